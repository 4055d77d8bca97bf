// The real window as a desktop user works it: closing with unsaved changes, a run that
// is cancelled, a stored size larger than the screen, a font that is not installed, the
// keyboard's way into the menus, the panes' scroll bars and line numbers.
#include <Qsci/qscilexer.h>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <set>

#include "WindowTestSupport.h"
#include "reader/XmlSchema.h"
#include "settings/BriskRegistry.h"
#include "ui/PaneEditor.h"
#include "ui/StatusWindow.h"

namespace velmora::test {
namespace {

constexpr const char* kSaveQuestion = "Do you want to save the changes you made to the Delphi unit?";

class DesktopWindowTest : public ::testing::Test {
protected:
    TPrivateStore Store;
};

// A schema of Count complex types: large enough that its run is still going when the
// first events of the status window are handled.
std::string ManyTypes(int Count) {
    std::string text = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n";
    for (int i = 0; i < Count; ++i)
        text += "<xs:complexType name=\"T" + std::to_string(i) +
                "\"><xs:sequence><xs:element name=\"A\" type=\"xs:string\"/></xs:sequence></xs:complexType>\r\n";
    return text + "</xs:schema>\r\n";
}

TEST_F(DesktopWindowTest, ClosingWithAnEditedUnitAsksAndCancelKeepsTheWindow) {
    TTestWindow w;
    w.ShowActive();
    w.Logic().OpenSchemaFile("", "");  // a warning only: no such file
    w.Messages.clear();
    w.memOutput()->setFocus();
    QTest::keyClicks(w.memOutput(), "unit U;");
    EXPECT_TRUE(w.isWindowModified());
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("[*]")));

    EXPECT_FALSE(w.close());  // the question, answered Cancel
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(w.Messages.size(), 1u);
    EXPECT_EQ(w.Messages[0].Text, kSaveQuestion);
    EXPECT_EQ(w.memOutput()->Bytes(), "unit U;");

    w.Answers = {TModalResult::No};
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.Messages.size(), 2u);
}

TEST_F(DesktopWindowTest, AGeneratedUnitIsUnmodifiedAndAnEmptyPaneNeverAsks) {
    TTestWindow w;
    w.ShowActive();
    w.memInput()->SetBytes(NormalizeLineBreaks(kOrderSchema));
    w.memInput()->setFocus();
    w.Press(Qt::Key_F9);
    EXPECT_FALSE(w.memOutput()->Bytes().empty());
    EXPECT_FALSE(w.isWindowModified());
    w.memOutput()->ClearQuietly();
    w.Logic().memOutputChange();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(w.Messages.empty());
}

// Cancel in the status window ends the run with nothing changed; while it runs the
// status window is the only one that takes input and the pointer shows work going on.
TEST_F(DesktopWindowTest, CancelEndsARunningConversionWithNothingChanged) {
    TTestWindow w;
    w.ShowActive();
    w.memInput()->SetBytes(ManyTypes(20000));
    w.memOutput()->SetBytes("unit Old;");
    w.Answers = {TModalResult::No, TModalResult::No};  // keep the old unit unsaved, twice
    w.memInput()->setFocus();
    bool statusShown = false, modal = false, busy = false;
    // Cancel is pressed as soon as the run is on its worker (the pointer shows it).
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
        if (!QApplication::overrideCursor()) return;
        poll.stop();
        statusShown = w.frmStatus()->isVisible();
        modal = QApplication::activeModalWidget() == w.frmStatus();
        busy = QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        QTest::mouseClick(w.frmStatus()->btnCancel(), Qt::LeftButton);
    });
    poll.start();
    w.Press(Qt::Key_F9);
    EXPECT_FALSE(poll.isActive());
    EXPECT_TRUE(statusShown);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(busy);
    EXPECT_EQ(w.memOutput()->Bytes(), "unit Old;");
    EXPECT_FALSE(w.frmStatus()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(w.Messages.size(), 1u);  // the save question only: no error, no warning
    EXPECT_EQ(w.Messages[0].Text, kSaveQuestion);
    EXPECT_FALSE(w.Logic().Running());

    // Without Cancel the same run ends with its unit, the progress line counting classes.
    w.Press(Qt::Key_F9);
    EXPECT_NE(w.memOutput()->Bytes().find("T19999 = class"), std::string::npos);
    EXPECT_EQ(w.frmStatus()->lblProgress()->text().toStdString(), "20,000 classes");
}

// A stored size larger than the screen's room shrinks to fit it, the whole frame on
// the screen.
TEST_F(DesktopWindowTest, AnOversizedStoredWindowOpensWhollyOnTheScreen) {
    const TBriskRegistry registry;
    registry.WriteInteger(true, "Window", "Left", -3000);
    registry.WriteInteger(true, "Window", "Top", 9000);
    registry.WriteInteger(true, "Window", "Width", 5000);
    registry.WriteInteger(true, "Window", "Height", 4000);
    TTestWindow w;
    w.ShowActive();
    const QRect room = w.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(w.frameGeometry())) << "frame " << w.frameGeometry().x() << "," << w.frameGeometry().y()
                                                  << " " << w.frameGeometry().width() << "x"
                                                  << w.frameGeometry().height();
    EXPECT_TRUE(room.contains(w.geometry()));
}

// A font that is not installed gives way to the system's fixed-width font at the stored
// size; the font dialog opens on that font, and OK without a change stores nothing.
TEST_F(DesktopWindowTest, AMissingFontFallsBackToTheFixedFontAndTheDialogShowsIt) {
    const TBriskRegistry registry;
    registry.WriteString(true, "Font", "Name", "No Such Font Family");
    registry.WriteInteger(true, "Font", "Height", -16);
    registry.WriteInteger(true, "Font", "Size", 12);
    TTestWindow w;
    w.ShowActive();
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (TPaneEditor* pane : {w.memInput(), w.memOutput()}) {
        const QFont font = pane->lexer()->defaultFont();
        EXPECT_EQ(font.family().toStdString(), fixed.toStdString());
        EXPECT_TRUE(QFontInfo(font).fixedPitch());
        EXPECT_NEAR(font.pointSizeF(), 12.0, 0.01);
    }
    QString shown;
    QTimer::singleShot(0, &w, [&] {
        if (auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->currentFont().family();
            dialog->accept();
        }
    });
    w.findChild<QAction*>("mnuFont")->trigger();
    EXPECT_EQ(shown.toStdString(), QFontInfo(w.memInput()->lexer()->defaultFont()).family().toStdString());
    EXPECT_EQ(w.memInput()->PaneFont().Name, "No Such Font Family");
    EXPECT_EQ(w.memOutput()->lexer()->defaultFont().family().toStdString(), fixed.toStdString());
    EXPECT_EQ(registry.ReadString(true, "Font", "Name", ""), "No Such Font Family");
    EXPECT_TRUE(w.Messages.empty());
}

// Every menu and item has a mnemonic, none twice in one menu.
TEST_F(DesktopWindowTest, EveryMenuAndItemHasItsOwnMnemonic) {
    TTestWindow w;
    w.Logic().OpenedFiles = {"/s/a.xsd", "/s/b.xsd", "", "", ""};
    w.Logic().UpdateRecentMenu();
    const auto mnemonic = [](const QString& Text) {
        const qsizetype at = Text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        return at < 0 ? QChar() : Text.at(at + 1).toLower();
    };
    std::set<QChar> bar;
    for (QAction* top : w.menuBar()->actions()) {
        const QChar key = mnemonic(top->text());
        EXPECT_FALSE(key.isNull()) << top->text().toStdString();
        EXPECT_TRUE(bar.insert(key).second) << top->text().toStdString();
        std::set<QChar> items;
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator() || !item->isVisible()) continue;
            const QChar itemKey = mnemonic(item->text());
            EXPECT_FALSE(itemKey.isNull()) << item->text().toStdString();
            EXPECT_TRUE(items.insert(itemKey).second) << item->text().toStdString();
        }
    }
    EXPECT_TRUE(w.findChild<QAction*>("mnuFileOpened2")->text().startsWith(QStringLiteral("&2 ")));
}

// From a pane: Alt+F opens the File menu, F10 the first menu, and an Alt+letter that no
// menu takes types nothing.
TEST_F(DesktopWindowTest, TheKeyboardReachesTheMenusFromAPane) {
    TTestWindow w;
    w.ShowActive();
    w.memInput()->setFocus();
    auto* file = w.findChild<QMenu*>("mnuFile");
    struct TKeyCase {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QMenu* Opens;
    };
    for (const TKeyCase& c : {TKeyCase{Qt::Key_F, Qt::AltModifier, file}, TKeyCase{Qt::Key_F10, Qt::NoModifier, file},
                              TKeyCase{Qt::Key_Q, Qt::AltModifier, nullptr}}) {
        w.Press(c.Key, c.Modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), c.Opens) << QKeySequence(c.Key | c.Modifiers).toString().toStdString();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QCoreApplication::processEvents();
        w.memInput()->setFocus();
    }
    EXPECT_EQ(w.memInput()->Bytes(), "");
    // Alt alone, pressed and released, puts the menu bar in keyboard mode.
    w.Press(Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_NE(w.menuBar()->activeAction(), nullptr);
}

// The panes hold code, which reads left to right in every language: their horizontal
// scroll bars stand at the left end on column 0 and move right with the view, also when
// the program runs right to left (a right-to-left language).
TEST_F(DesktopWindowTest, HorizontalScrollBarsRunTheWayTheTextMoves) {
    struct TRestoreDirection {
        ~TRestoreDirection() { QApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    QApplication::setLayoutDirection(Qt::RightToLeft);
    TTestWindow w;
    w.ShowActive();
    for (TPaneEditor* pane : {w.memInput(), w.memOutput()}) {
        pane->SetBytes(std::string(2000, 'x') + "\r\nshort\r\n");
        // The editor widens its scroll range a moment after it painted the long line.
        (void)w.grab();
        QTest::qWait(150);
        QScrollBar* bar = pane->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), bar->minimum());
        EXPECT_EQ(bar->value(), bar->minimum());
        EXPECT_EQ(bar->layoutDirection(), Qt::LeftToRight);
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        EXPECT_LT(thumb.center().x(), bar->width() / 2);
        bar->setValue(bar->minimum() + 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(pane->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 200);
    }
}

// The line-number margin widens with the line count: a millionth line fits.
TEST_F(DesktopWindowTest, TheLineNumberMarginFitsTheLastLineNumber) {
    TTestWindow w;
    TPaneEditor* pane = w.memOutput();
    pane->SetBytes("unit U;\r\n");
    const int narrow = pane->marginWidth(0);
    std::string lines;
    for (int i = 0; i < 1000000; ++i) lines += "\r\n";
    pane->SetBytes(lines);
    const QFontMetrics metrics(pane->lexer()->defaultFont());
    EXPECT_GT(pane->marginWidth(0), narrow);
    EXPECT_GE(pane->marginWidth(0), metrics.horizontalAdvance(QStringLiteral("1000001")));
}

}  // namespace
}  // namespace velmora::test
