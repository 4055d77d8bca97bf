// The real window on the offscreen platform: shortcuts, the command line, preferences
// across a restart, the find dialog.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "generator/UnitAssembly.h"
#include "WindowTestSupport.h"
#include "reader/XmlSchema.h"
#include "ui/FindDialog.h"
#include "ui/PaneEditor.h"
#include "ui/StatusWindow.h"

namespace velmora::test {
namespace {

// Builds a main window in each test, drives it by keys, actions, clicks, direct calls or
// command-line arguments, and checks the panes, files and preferences that result. Two tests take
// their expected unit from the schema reader and generator called directly, so they check that the
// window passes on the right input and options, not the wording of a unit. The store belongs to
// the fixture and outlives the windows of a test body, so a second window there finds what the
// first one wrote. Shortcuts that act on a pane need the window shown and that pane focused first.
class WindowTest : public ::testing::Test {
protected:
    TPrivateStore Store;
};

TEST_F(WindowTest, F9ConvertsAndF5ListsTheSchemaPane) {
    TTestWindow w;
    w.ShowActive();
    // The pane is compared with normalized text throughout, so the schema goes through the same
    // normalization before both the window and the direct reader get it.
    const std::string schema = NormalizeLineBreaks(kOrderSchema);
    w.memInput()->SetBytes(schema);
    w.memInput()->setFocus();

    w.Press(Qt::Key_F9);
    TXmlSchema direct;
    // The empty path matches the window's case: the schema was put into the pane and belongs to no
    // file.
    direct.LoadNodes(schema, "");
    const std::string unit = NormalizeLineBreaks(GenerateUnit(direct.MainSchema(), "", "", ""));
    EXPECT_FALSE(unit.empty());
    EXPECT_EQ(w.memOutput()->Bytes(), unit);
    EXPECT_FALSE(w.frmStatus()->isVisible());
    // The status window is hidden by now but keeps its last caption, which shows that the
    // conversion went through it.
    EXPECT_EQ(w.frmStatus()->lblStatus()->text().toStdString(), "Generating Delphi Classes");

    w.Press(Qt::Key_F5);
    EXPECT_EQ(w.memOutput()->Bytes(), NormalizeLineBreaks(direct.NodeTree()));
    EXPECT_TRUE(w.Messages.empty());
    EXPECT_TRUE(w.Logic().UnitUnchanged);
}

TEST_F(WindowTest, TwoArgumentsConvertUnattendedAndEnd) {
    const auto schemaFile = Store.Dir / "order.xsd";
    const auto unitFile = Store.Dir / "Uorder.pas";
    WriteTextFile(schemaFile, kOrderSchema);
    TTestWindow w({schemaFile.string(), unitFile.string()});
    w.ShowActive();
    // An assertion, because the files and panes below mean nothing unless the unattended run has
    // come to its end.
    ASSERT_TRUE(w.Terminated);
    EXPECT_TRUE(w.Messages.empty());
    EXPECT_EQ(ReadTextFile(unitFile), w.memOutput()->Bytes());
    EXPECT_FALSE(w.memOutput()->Bytes().empty());
    // The file was written with the raw text; the pane holds it with normalized line breaks.
    EXPECT_EQ(w.memInput()->Bytes(), NormalizeLineBreaks(kOrderSchema));
}

TEST_F(WindowTest, PanesKeepBytesThatAreNotUtf8) {
    TTestWindow w;
    // The length is given because of the zero byte: without it the string would end after 6 of its
    // 10 bytes.
    const std::string bytes = std::string("caf\xE9 \xFF\x00z\r\n", 10);
    w.SetPaneText(TPane::Input, bytes);
    EXPECT_EQ(w.PaneText(TPane::Input), bytes);
    // Offset 3 is the byte E9, after the three letters of "caf". It must count as one position
    // although it is not valid UTF-8 on its own.
    w.SetPaneSelection(TPane::Input, 3, 1);
    EXPECT_EQ(w.PaneSelStart(TPane::Input), 3u);
    EXPECT_EQ(w.PaneSelLength(TPane::Input), 1u);
}

// The error report shows the file messages without the system's cause.
TEST_F(WindowTest, FileFailuresCarryTheMessagesOfTheErrorReport) {
    TTestWindow w;
    const std::string folder = Store.Dir.string();
    const std::string missing = (Store.Dir / "no-such-folder" / "U.pas").string();
    // Returns the exception's text, or "no failure" when nothing is thrown, so a missing exception
    // shows up as a plain text mismatch.
    auto failure = [](auto&& run) {
        try {
            run();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    // A folder exists but is no readable file; it must fail like a missing one instead of giving
    // empty text.
    EXPECT_EQ(failure([&] { w.ReadFile(folder); }), "Cannot open file " + folder);
    EXPECT_EQ(failure([&] { w.ReadFile(missing); }), "Cannot open file " + missing);
    // Writing does not create the missing parent folder.
    EXPECT_EQ(failure([&] { w.WriteFile(missing, "unit"); }), "Cannot create file " + missing);
}

TEST_F(WindowTest, PreferencesWrittenAtCloseAreReadAtTheNextStart) {
    {
        // The inner block destroys this window before the next one is built, so the values below
        // can only come from the store.
        TTestWindow w;
        w.ShowActive();
        w.resize(820, 560);
        w.SetInputPaneWidth(300);
        w.findChild<QLineEdit*>("edtProgrammerName")->setText("Ann");
        w.findChild<QLineEdit*>("edtCompanyName")->setText("Acme");
        w.findChild<QAction*>("tbtAutoGenerate")->trigger();
        w.findChild<QAction*>("mnuFamilyUnit")->trigger();
        EXPECT_TRUE(w.Logic().FamilyUnit);
        ASSERT_TRUE(w.close());
    }
    TTestWindow next;
    // Checked before the window is shown: size, pane width and switches are already restored by
    // construction.
    EXPECT_EQ(next.size(), QSize(820, 560));
    EXPECT_EQ(next.InputPaneWidth(), 300);
    EXPECT_EQ(next.findChild<QLineEdit*>("edtProgrammerName")->text(), "Ann");
    EXPECT_EQ(next.findChild<QLineEdit*>("edtCompanyName")->text(), "Acme");
    EXPECT_TRUE(next.Logic().AutoGenerate);
    EXPECT_TRUE(next.findChild<QAction*>("tbtAutoGenerate")->isChecked());
    EXPECT_TRUE(next.Logic().FamilyUnit);
    EXPECT_TRUE(next.findChild<QAction*>("mnuFamilyUnit")->isChecked());
    next.ShowActive();
    // Showing the window runs the layout, which must leave the restored pane width alone.
    EXPECT_EQ(next.memInput()->width(), 300);
    EXPECT_TRUE(next.Messages.empty());
}

// The item stands in the Tools menu; its mnemonic, pressed in the open menu, turns the
// switch on and off again.
TEST_F(WindowTest, FamilyItemTogglesByItsMnemonicInTheToolsMenu) {
    TTestWindow w;
    w.ShowActive();
    auto* tools = w.findChild<QMenu*>("mnuTools");
    auto* item = w.findChild<QAction*>("mnuFamilyUnit");
    ASSERT_TRUE(tools && item);
    ASSERT_TRUE(tools->actions().contains(item));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    // The item starts unchecked, so the first pass turns it on and the second turns it off.
    for (const bool expected : {true, false}) {
        // popup() returns at once, where exec() would block the test until the menu closed. The
        // key may be sent only once the menu is exposed.
        tools->popup(w.mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tools));
        QTest::keyClick(tools, Qt::Key_F);
        QCoreApplication::processEvents();
        EXPECT_FALSE(tools->isVisible());
        EXPECT_EQ(item->isChecked(), expected);
        EXPECT_EQ(w.Logic().FamilyUnit, expected);
    }
    EXPECT_TRUE(w.Messages.empty());
}

// F9 hands the item's state to the schema reader: the unit in the pane is the one the
// reader makes with the same options, for a schema that includes another document.
TEST_F(WindowTest, F9MakesTheUnitTheFamilyItemAsksFor) {
    const auto folder = Store.Dir;
    WriteTextFile(folder / "inc.xsd",
                  "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
                  "  <xs:complexType name=\"Address\"><xs:sequence>\n"
                  "    <xs:element name=\"Street\" type=\"xs:string\"/>\n"
                  "  </xs:sequence></xs:complexType>\n</xs:schema>\n");
    const std::string mainFile = (folder / "main.xsd").string();
    WriteTextFile(mainFile,
                  "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
                  "  <xs:include schemaLocation=\"inc.xsd\"/>\n"
                  "  <xs:element name=\"ShipTo\" type=\"Address\"/>\n</xs:schema>\n");
    TTestWindow w;
    w.ShowActive();
    ASSERT_TRUE(w.Logic().OpenSchemaFile(mainFile, "main.xsd"));
    // Reads the pane's bytes, not the file's, but passes the file's path so that the relative
    // "inc.xsd" is found beside main.xsd.
    const auto direct = [&](bool Family) {
        TXmlSchema schema;
        schema.LoadNodes(w.memInput()->Bytes(), mainFile);
        return NormalizeLineBreaks(GenerateUnit(schema.MainSchema(), mainFile, "", "", TUnitOptions{Family}));
    };
    for (const bool family : {true, false}) {
        // The action toggles, so it is triggered only when the state differs from the wanted one.
        if (w.Logic().FamilyUnit != family) w.findChild<QAction*>("mnuFamilyUnit")->trigger();
        w.memInput()->setFocus();
        w.Press(Qt::Key_F9);
        EXPECT_EQ(w.memOutput()->Bytes(), direct(family)) << "family " << family;
        EXPECT_FALSE(w.memOutput()->Bytes().empty());
    }
    EXPECT_TRUE(w.Messages.empty());
}

TEST_F(WindowTest, FindDialogsButtonSelectsTheNextMatch) {
    TTestWindow w;
    w.ShowActive();
    w.memInput()->SetBytes("<xs:element name=\"a\"/>\r\n<xs:element name=\"b\"/>");
    w.memInput()->setFocus();
    w.Press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.FindDialog()->isVisible());
    // Capitals against a lower-case text: the match below shows that the search ignores case.
    w.FindDialog()->FindEdit()->setText("ELEMENT");
    QTest::mouseClick(w.FindDialog()->FindButton(), Qt::LeftButton);
    EXPECT_FALSE(w.FindDialog()->isVisible());
    // In "<xs:element" the word starts after the 4 characters "<xs:" and is 7 long.
    EXPECT_EQ(w.memInput()->SelStart(), 4u);
    EXPECT_EQ(w.memInput()->SelLength(), 7u);
    // Find Next goes on from there in the focused pane.
    w.memInput()->setFocus();
    w.Press(Qt::Key_F3);
    // The first line has 22 characters and its CR LF counts as 2, so the second line starts at 24
    // and its match at 24 + 4 = 28.
    EXPECT_EQ(w.memInput()->SelStart(), 28u);
    EXPECT_TRUE(w.Messages.empty());
}

TEST_F(WindowTest, CtrlASelectsThePaneAlsoWithTheMenuItemDisabled) {
    TTestWindow w;
    w.ShowActive();
    w.memOutput()->SetBytes("unit U;");
    w.memOutput()->setFocus();
    // A disabled action does not fire its shortcut, so the selection below has to come from the
    // pane's own handling of the key.
    w.findChild<QAction*>("mnuSelectAll")->setEnabled(false);
    w.Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.memOutput()->SelStart(), 0u);
    EXPECT_EQ(w.memOutput()->SelLength(), 7u);
    EXPECT_EQ(w.memOutput()->Bytes(), "unit U;");
    // The key's release re-evaluated the Edit commands: the pane has text and the focus.
    EXPECT_TRUE(w.findChild<QAction*>("mnuSelectAll")->isEnabled());
}

}  // namespace
}  // namespace velmora::test

// InitGoogleTest comes first to take its own flags out of argv. The environment must be registered
// before RUN_ALL_TESTS, which sets it up ahead of the first test; the framework owns and deletes
// it, so it must not be deleted here.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new velmora::test::TQtEnvironment);
    return RUN_ALL_TESTS();
}
