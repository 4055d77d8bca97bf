// The conversion commands of the main window: Generate, View Tree, the result check,
// the command line and the error report, on the scripted window system.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeWindowSystem.h"
#include "reader/XmlSchema.h"
#include "settings/BriskRegistry.h"
#include "ui/PathText.h"

namespace velmora::test {
namespace {

// Drives the main window's logic without a real window: a test sets pane text, flags and scripted
// answers, calls a click handler or FormShow, and then reads what Window and Runs recorded.
// Window.Log keeps the window calls in order, which is how the tests check that the status shows
// before the output changes. Most conversions go to the scripted Runs, whose text and failures a
// test can choose; one test uses the real schema reader. FormCreate has to come before the
// commands, and the log is cleared after it where only the command's own entries should count.
constexpr const char* kEmptyInput = "Can't convert an empty XML Schema Diagram (XSD).";
constexpr const char* kEmptyResult =
    "Can't convert the XML Schema Diagram (XSD) to Delphi Classes\r\n"
    "The schema is probable incorrect or is written in an old standard.";

// Index of the first log entry equal to Entry, or the log's size.
std::size_t At(const TFakeWindowSystem& W, const std::string& Entry) {
    // A missing entry gives Log.size(), which is larger than any real index and therefore fails as
    // the left side of EXPECT_LT.
    return static_cast<std::size_t>(std::find(W.Log.begin(), W.Log.end(), Entry) - W.Log.begin());
}

class ConversionTest : public LogicTest {
protected:
    void SetUp() override {
        Logic.FormCreate();
        // FormCreate itself sends tab stops to the panes; without clearing, the checks for
        // "TabStops:Output" would find those entries.
        Window.Log.clear();
    }
};

TEST_F(ConversionTest, GenerateRunsEveryStepInOrder) {
    Window.Input.Text = "<xs:schema/>";
    // The full path goes to the run, while the status text below names only order.xsd.
    Logic.OpenedFiles[0] = "/data/order.xsd";
    Window.Edits[TToolEdit::edtProgrammerName] = "Ann";
    Window.Edits[TToolEdit::edtCompanyName] = "Acme";

    Logic.tbtGenerateClick();

    // ASSERT and not EXPECT, because the next line indexes the vector and must not run when it is
    // empty.
    ASSERT_EQ(Runs.Calls.size(), 1u);
    const auto& call = Runs.Calls[0];
    EXPECT_EQ(call.Text, "<xs:schema/>");
    EXPECT_EQ(call.FileName, "/data/order.xsd");
    EXPECT_EQ(call.GenerateFileName, "/data/order.xsd");
    EXPECT_EQ(call.Programmer, "Ann");
    EXPECT_EQ(call.Company, "Acme");
    EXPECT_EQ(Window.StatusTexts,
              (std::vector<std::string>{"Loading Nodes of XML Schema order.xsd", "Generating Delphi Classes"}));
    // The pane must hold exactly what the scripted run returned.
    EXPECT_EQ(Window.Output.Text, Runs.Unit);
    EXPECT_FALSE(Window.StatusVisible);
    EXPECT_EQ(Runs.Alive, 0);
    // Freshly generated text counts as unchanged, so a following run does not ask about saving,
    // but it has not been written to a file yet.
    EXPECT_TRUE(Logic.UnitUnchanged);
    EXPECT_FALSE(Logic.UnitSavedToFile);
    EXPECT_TRUE(Window.Messages.empty());
    EXPECT_LT(At(Window, "ShowStatus"), At(Window, "Clear:Output"));
    EXPECT_LT(At(Window, "Clear:Output"), At(Window, "SetText:Output"));
    EXPECT_LT(At(Window, "SetText:Output"), At(Window, "HideStatus"));
    // Generate sends the tab positions to the output pane again, after the run.
    EXPECT_LT(At(Window, "HideStatus"), At(Window, "TabStops:Output"));
    // Being last also proves that the entry is in the log at all, which the comparison above
    // cannot show by itself.
    EXPECT_EQ(Window.Log.back(), "TabStops:Output");
}

TEST_F(ConversionTest, ViewTreePutsTheListingAndLeavesTabStops) {
    Window.Input.Text = "<xs:schema/>";
    Logic.OpenedFiles[0] = "/data/order.xsd";
    // Set to true beforehand so that the false expected below is a change made by the command.
    Logic.UnitSavedToFile = true;

    Logic.tbtViewTreeClick();

    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_TRUE(Runs.Calls[0].Tree);
    // The tree listing replaces generation and does not follow it: the same run is asked for one
    // of the two.
    EXPECT_FALSE(Runs.Calls[0].Generated);
    EXPECT_EQ(Window.StatusTexts,
              (std::vector<std::string>{"Loading Nodes of XML Schema order.xsd", "Generating Node Tree"}));
    EXPECT_EQ(Window.Output.Text, Runs.Tree);
    // Unlike Generate, View Tree does not send the tab positions again.
    EXPECT_FALSE(Window.Logged("TabStops:Output"));
    EXPECT_TRUE(Logic.UnitUnchanged);
    EXPECT_FALSE(Logic.UnitSavedToFile);
    EXPECT_FALSE(Window.StatusVisible);
}

TEST_F(ConversionTest, EmptyInputShowsTheInformationWhileTheStatusShows) {
    // Called directly with empty text, without the click handler and its pane.
    Logic.GenerateClasses("");
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, kEmptyInput);
    EXPECT_EQ(Window.Messages[0].Caption, "Velmora");
    EXPECT_EQ(Window.Messages[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(Window.Messages[0].Buttons, TMsgButtons::OK);
    // The message has to fall between showing and hiding the status window, so its log position is
    // compared with both.
    const std::size_t shown = At(Window, std::string("Message:") + kEmptyInput);
    EXPECT_LT(At(Window, "ShowStatus"), shown);
    EXPECT_LT(shown, At(Window, "HideStatus"));
    EXPECT_TRUE(Window.Output.Text.empty());
    // The flag stays true although nothing was generated, so the empty attempt leads to no save
    // question.
    EXPECT_TRUE(Logic.UnitUnchanged);
}

TEST_F(ConversionTest, NoFileOpenedGivesAnEmptyFileName) {
    Window.Input.Text = "<xs:schema/>";
    Logic.tbtGenerateClick();
    ASSERT_EQ(Runs.Calls.size(), 1u);
    // With no file name the text simply ends after its blank; the run still takes place.
    EXPECT_EQ(Window.StatusTexts.front(), "Loading Nodes of XML Schema ");
    EXPECT_EQ(Runs.Calls[0].FileName, "");
    EXPECT_EQ(Runs.Calls[0].GenerateFileName, "");
}

TEST_F(ConversionTest, RunTextReachesThePaneWithCrLfLineBreaks) {
    Window.Input.Text = "<xs:schema/>";
    // Holds a lone LF and a lone CR, so copying the run's text to the pane unconverted would not
    // pass.
    Runs.Unit = "unit U;\ninterface\rend.";
    Logic.tbtGenerateClick();
    EXPECT_EQ(Window.Output.Text, NormalizeLineBreaks(Runs.Unit));
}

// CheckConversionResult: which message for which pane contents.
struct TResultCase {
    // Contents of the two panes when the check is called; no conversion runs in these cases.
    const char* Input;
    const char* Output;
    const char* Message;   // nullptr: none
    // Compared only when Message is set; the case without a message fills it just to complete the
    // entry.
    TMsgIcon Icon;
};

class CheckConversionResultTest : public LogicTest, public ::testing::WithParamInterface<TResultCase> {};

// Calls the check alone on prepared panes, which separates the choice of message from the run that
// normally precedes it.
TEST_P(CheckConversionResultTest, ReportsEmptyInputOrResult) {
    const TResultCase& c = GetParam();
    Window.Input.Text = c.Input;
    Window.Output.Text = c.Output;
    Logic.CheckConversionResult();
    if (!c.Message) {
        // No message at all is the expected outcome here, so there is no Messages[0] to look at.
        EXPECT_TRUE(Window.Messages.empty());
        return;
    }
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, c.Message);
    EXPECT_EQ(Window.Messages[0].Icon, c.Icon);
    EXPECT_EQ(Window.Messages[0].Buttons, TMsgButtons::OK);
}

// All four combinations of empty and filled panes. Empty input wins over the result: with "" and
// "unit U;" the message is still about the input, and only a filled input with an empty output
// gives the warning.
INSTANTIATE_TEST_SUITE_P(Cases, CheckConversionResultTest,
                         ::testing::Values(TResultCase{"", "", kEmptyInput, TMsgIcon::Information},
                                           TResultCase{"", "unit U;", kEmptyInput, TMsgIcon::Information},
                                           TResultCase{"<xs:schema/>", "", kEmptyResult, TMsgIcon::Warning},
                                           TResultCase{"<xs:schema/>", "unit U;", nullptr, TMsgIcon::Information}));

TEST_F(ConversionTest, EmptyResultAfterViewTreeWarns) {
    Window.Input.Text = "no schema here";
    // Makes the scripted listing succeed with empty text, which is a warning and not the error
    // report of a failing run.
    Runs.Tree.clear();
    Logic.tbtViewTreeClick();
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, kEmptyResult);
    EXPECT_EQ(Window.Messages[0].Icon, TMsgIcon::Warning);
}

// A failing run: which step fails, for Generate and View Tree.
struct TFailureCase {
    // True clicks View Tree, false clicks Generate.
    bool Tree;
    // True fails the first step, loading; false fails the second, whichever of unit or listing it
    // makes.
    bool InLoad;
};

class FailingRunTest : public LogicTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(FailingRunTest, EndsTheRunAndReachesTheErrorReport) {
    // Done here because this fixture derives from LogicTest directly and does not get the SetUp of
    // ConversionTest.
    Logic.FormCreate();
    Window.Log.clear();
    Window.Input.Text = "<xs:schema><xs:include schemaLocation=\"gone.xsd\"/></xs:schema>";
    Window.Output.Text = "old unit";
    // False stands for text edited by the user, which makes the command ask about saving first.
    Logic.UnitUnchanged = false;
    Logic.UnitSavedToFile = true;
    // No discards the edited text and lets the run go on; Cancel would end the command before any
    // step.
    Window.Answers = {TModalResult::No};   // the save-changes question
    (GetParam().InLoad ? Runs.FailLoad : Runs.FailGenerate) = "Cannot open file gone.xsd";

    // HandleEvent turns the exception into the error report and returns false, as it does for
    // events of the real window.
    const bool ok = Logic.HandleEvent([&] { GetParam().Tree ? Logic.tbtViewTreeClick() : Logic.tbtGenerateClick(); });

    EXPECT_FALSE(ok);
    EXPECT_FALSE(Window.StatusVisible);
    EXPECT_EQ(Runs.Alive, 0);
    // A failed run leaves the output pane empty, whereas a cancelled one keeps the old text.
    EXPECT_TRUE(Window.Output.Text.empty());
    // Both flags keep the values set above, since they are updated only by a run that succeeds.
    EXPECT_FALSE(Logic.UnitUnchanged);
    EXPECT_TRUE(Logic.UnitSavedToFile);
    EXPECT_FALSE(Window.Logged("TabStops:Output"));
    ASSERT_EQ(Window.Messages.size(), 2u);   // the question, then the error report only
    // The scripted text has no full stop; the error report adds it.
    EXPECT_EQ(Window.Messages[1].Text, "Cannot open file gone.xsd.");
    EXPECT_EQ(Window.Messages[1].Caption, "Velmora");
    EXPECT_EQ(Window.Messages[1].Icon, TMsgIcon::Error);
    EXPECT_EQ(Window.Messages[1].Buttons, TMsgButtons::OK);
}

// Each command with each failing step.
INSTANTIATE_TEST_SUITE_P(Cases, FailingRunTest,
                         ::testing::Values(TFailureCase{false, true}, TFailureCase{false, false},
                                           TFailureCase{true, true}, TFailureCase{true, false}));

// Cancel during either step of a run: nothing changes, neither the panes nor the flags,
// and no message follows.
struct TCancelCase {
    bool Tree;
    // Worker step at which Cancel arrives: 1 is the load, 2 the generation or listing.
    int Step;
};

class CancelledRunTest : public LogicTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(CancelledRunTest, LeavesEverythingAsItWas) {
    Logic.FormCreate();
    Window.Input.Text = "<xs:schema/>";
    Window.Output.Text = "old unit";
    Logic.UnitSavedToFile = true;
    // Cleared after FormCreate for the same reason as in ConversionTest: its tab stops would spoil
    // the check below.
    Window.Log.clear();
    Window.CancelAtStep = GetParam().Step;
    // True, because a cancelled run is not a failure and must not reach the error report.
    EXPECT_TRUE(Logic.HandleEvent([&] { GetParam().Tree ? Logic.tbtViewTreeClick() : Logic.tbtGenerateClick(); }));
    // Equal counts show that no step starts after the cancelled one; with Step 1 the second is
    // never reached.
    EXPECT_EQ(Window.WorkerSteps, GetParam().Step);
    EXPECT_EQ(Window.Output.Text, "old unit");
    // The old text must not be cleared and put back; the log shows that the pane was not cleared
    // at any time.
    EXPECT_FALSE(Window.Logged("Clear:Output"));
    EXPECT_FALSE(Window.Logged("TabStops:Output"));
    EXPECT_TRUE(Logic.UnitUnchanged);
    EXPECT_TRUE(Logic.UnitSavedToFile);
    EXPECT_FALSE(Window.StatusVisible);
    EXPECT_EQ(Runs.Alive, 0);
    EXPECT_TRUE(Window.Messages.empty());
    // A run flag left set would block later commands, which the repeated Generate below also
    // checks.
    EXPECT_FALSE(Logic.Running());
    // The next run goes ahead as usual.
    Window.CancelAtStep = 0;
    // With CancelAtStep at 0 no step is cancelled, and both run through.
    Logic.tbtGenerateClick();
    EXPECT_EQ(Window.Output.Text, Runs.Unit);
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelledRunTest,
                         ::testing::Values(TCancelCase{false, 1}, TCancelCase{false, 2}, TCancelCase{true, 1},
                                           TCancelCase{true, 2}));

// The load and the generation are two worker steps, each named in the status window
// before it starts.
TEST_F(ConversionTest, EachStepRunsOnTheWorkerAfterItsStatus) {
    // No file is opened, so the status entry searched for below ends in a blank.
    Window.Input.Text = "<xs:schema/>";
    Logic.tbtGenerateClick();
    EXPECT_EQ(Window.WorkerSteps, 2);
    const std::size_t loading = At(Window, "Status:Loading Nodes of XML Schema ");
    const std::size_t generating = At(Window, "Status:Generating Delphi Classes");
    // The search starts at the loading status, so it finds the first worker step after it. That
    // step must lie before the generating status: the order is status, worker, status. If the
    // loading entry were missing, the search would start at the end and the comparison would fail.
    const auto worker = std::find(Window.Log.begin() + static_cast<std::ptrdiff_t>(loading), Window.Log.end(), "Worker");
    EXPECT_LT(static_cast<std::size_t>(worker - Window.Log.begin()), generating);
    EXPECT_LT(generating, At(Window, "SetText:Output"));
}

struct TProgressCase {
    TRunStage Stage;
    // Every case fills all three, though each stage shows only some, so a count from the wrong
    // stage would be noticed.
    uint64_t Documents, Nodes, Classes;
    const char* Text;
};

class ProgressTextTest : public ::testing::TestWithParam<TProgressCase> {};

TEST_P(ProgressTextTest, NamesTheCountsOfTheStage) {
    const TProgressCase& c = GetParam();
    // A bare control is enough, as the text is computed from its fields without a run or a window.
    TRunControl control;
    control.Stage = c.Stage;
    control.Documents = c.Documents;
    control.Nodes = c.Nodes;
    control.Classes = c.Classes;
    EXPECT_EQ(TMainLogic::RunProgressText(control), c.Text);
}

// Reading names documents and nodes and leaves out the 9 classes of the first case; Generating
// names classes only, Listing nodes only. A count of 1 takes the singular, and thousands are
// parted by commas: 1234567 becomes 1,234,567.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressTextTest,
                         ::testing::Values(TProgressCase{TRunStage::Reading, 1, 1, 9, "1 document, 1 node"},
                                           TProgressCase{TRunStage::Reading, 12, 1234567, 0, "12 documents, 1,234,567 nodes"},
                                           TProgressCase{TRunStage::Generating, 3, 999, 1000, "1,000 classes"},
                                           TProgressCase{TRunStage::Generating, 0, 0, 1, "1 class"},
                                           TProgressCase{TRunStage::Listing, 0, 100, 0, "100 nodes"}));

TEST_F(ConversionTest, CancelAtTheSaveQuestionSkipsTheRun) {
    Window.Input.Text = "<xs:schema/>";
    Window.Output.Text = "typed by the user";
    Logic.UnitUnchanged = false;
    // Cancel gives up the command itself, unlike the No of FailingRunTest, which drops the text
    // and goes on.
    Window.Answers = {TModalResult::Cancel};
    Logic.tbtGenerateClick();
    EXPECT_TRUE(Runs.Calls.empty());
    // The question comes before the status window, so a declined command does not even show it.
    EXPECT_FALSE(Window.Logged("ShowStatus"));
    EXPECT_EQ(Window.Output.Text, "typed by the user");
}

TEST_F(ConversionTest, AutoGenerateSwitchTogglesThePressedLook) {
    // The two clicks below only mean on and then off when the switch starts off.
    ASSERT_FALSE(Logic.AutoGenerate);
    Logic.tbtAutoGenerateClick();
    EXPECT_TRUE(Logic.AutoGenerate);
    EXPECT_TRUE(Window.ButtonDown[TToolButton::tbtAutoGenerate]);
    Logic.tbtAutoGenerateClick();
    EXPECT_FALSE(Logic.AutoGenerate);
    EXPECT_FALSE(Window.ButtonDown[TToolButton::tbtAutoGenerate]);
    // The switch acts on later opens; pressing it converts nothing by itself.
    EXPECT_TRUE(Runs.Calls.empty());
}

// ---- The whole family in one unit ----

TEST_F(ConversionTest, FamilyItemDecidesWhatEachGenerateAsksFor) {
    Window.Input.Text = "<xs:schema/>";
    // Has to come before the next line, whose [] would insert a missing item as false and hide
    // that FormCreate never set it.
    ASSERT_EQ(Window.MenuChecked.count(TMenuItem::mnuFamilyUnit), 1u) << "FormCreate shows the item's state";
    EXPECT_FALSE(Window.MenuChecked[TMenuItem::mnuFamilyUnit]);
    Logic.tbtGenerateClick();
    Logic.mnuFamilyUnitClick();
    EXPECT_TRUE(Window.MenuChecked[TMenuItem::mnuFamilyUnit]);
    Logic.tbtGenerateClick();
    Logic.tbtViewTreeClick();
    Logic.mnuFamilyUnitClick();
    EXPECT_FALSE(Window.MenuChecked[TMenuItem::mnuFamilyUnit]);
    Logic.tbtGenerateClick();

    // Four runs in order: a unit with the switch off, a unit with it on, a tree, and a unit with
    // it off again.
    ASSERT_EQ(Runs.Calls.size(), 4u);
    // Family is optional, and an empty one does not equal false, so this also proves that the
    // choice was passed on.
    EXPECT_EQ(Runs.Calls[0].Family, false);
    EXPECT_EQ(Runs.Calls[1].Family, true);
    EXPECT_FALSE(Runs.Calls[2].Family.has_value());   // the tree listing makes no unit
    EXPECT_EQ(Runs.Calls[3].Family, false);
    // Toggling runs nothing and leaves the other switch alone.
    EXPECT_FALSE(Logic.AutoGenerate);
    EXPECT_FALSE(Window.ButtonDown[TToolButton::tbtAutoGenerate]);
}

TEST_F(ConversionTest, AutoGenerateAfterAnOpenMakesTheFamilyUnit) {
    Window.Files["/s/order.xsd"] = "<xs:schema/>";
    // Scripted answer of the file dialog that tbtOpenClick shows.
    Window.OpenAnswers = {std::string("/s/order.xsd")};
    Logic.tbtAutoGenerateClick();
    Logic.mnuFamilyUnitClick();
    // Generate is not clicked: the single run comes from the open, and it has to respect the
    // family switch as well.
    Logic.tbtOpenClick();
    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Runs.Calls[0].FileName, "/s/order.xsd");
    EXPECT_EQ(Runs.Calls[0].Family, true);
}

TEST_F(ConversionTest, TheRealSchemaReaderFillsTheOutputPane) {
    // Built without Runs.Factory(), so the conversion does not go to the scripted runs.
    TMainLogic real(Window);
    // The fake window then works with this logic and not with the fixture's.
    Window.Logic = &real;
    const std::string schema =
        "<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
        "  <xs:element name=\"note\" type=\"xs:string\"/>\n</xs:schema>\n";
    Window.Input.Text = NormalizeLineBreaks(schema);
    real.OpenedFiles[0] = "/data/note.xsd";
    real.tbtViewTreeClick();
    TXmlSchema direct;
    // Loads the same pane text under the same name, so the listing made directly must match the
    // one the command made.
    direct.LoadNodes(Window.Input.Text, "/data/note.xsd");
    EXPECT_EQ(Window.Output.Text, NormalizeLineBreaks(direct.NodeTree()));
    // Two empty listings would also be equal; this rules that out.
    EXPECT_FALSE(Window.Output.Text.empty());
}

TEST_F(ConversionTest, FormCreateFillsAndSendsTheTabStops) {
    // SetUp has already called FormCreate on the fixture's objects, so a new pair shows what the
    // first call alone does.
    TFakeWindowSystem fresh;
    TMainLogic logic(fresh, Runs.Factory());
    fresh.Logic = &logic;
    logic.FormCreate();
    EXPECT_TRUE(fresh.DropTarget);
    EXPECT_EQ(logic.SearchPane, TPane::None);
    EXPECT_TRUE(logic.UnitUnchanged);
    EXPECT_FALSE(logic.UnitSavedToFile);
    // Both are dereferenced below, which needs them to be set.
    ASSERT_TRUE(fresh.Input.TabStops && fresh.Output.TabStops);
    EXPECT_EQ(logic.TabStops.front(), 8);
    EXPECT_EQ(logic.TabStops.back(), 808);
    // From 8 to 808 in steps of 8 makes (808 - 8) / 8 + 1 = 101 stops.
    for (std::size_t i = 1; i < logic.TabStops.size(); ++i) EXPECT_EQ(logic.TabStops[i] - logic.TabStops[i - 1], 8);
    EXPECT_EQ(*fresh.Input.TabStops, logic.TabStops);
    EXPECT_EQ(*fresh.Output.TabStops, logic.TabStops);
    // at() throws when the button's state was never sent, where [] would quietly give false.
    EXPECT_FALSE(fresh.ButtonDown.at(TToolButton::tbtAutoGenerate));
}

// ---- The command line ----

class CommandLineTest : public LogicTest {
protected:
    void SetUp() override {
        // Stored with plain LF, so the tests can see the line breaks change to CR LF on the way to
        // the pane.
        Window.Files["/in/order.xsd"] = "<xs:schema>\n</xs:schema>\n";
        // The folders that exist for the fake window; a unit file elsewhere is refused.
        Window.Folders = {"/out", "/"};
        Logic.FormCreate();
        Window.Log.clear();
    }
};

struct TCommandLineCase {
    // Without the program's name: first the schema, then the unit file to write.
    std::vector<std::string> Arguments;
    bool Converts;
};

class CommandLineConditionTest : public CommandLineTest, public ::testing::WithParamInterface<TCommandLineCase> {};

TEST_P(CommandLineConditionTest, ConvertsOnlyWhenEveryConditionHolds) {
    // Present in every case, but it matters only to the one that names it as its target.
    Window.Files["/out/exists.pas"] = "keep";
    Window.Arguments = GetParam().Arguments;
    Logic.FormShow();
    if (!GetParam().Converts) {
        // A refused command line must leave no trace: no run, no file, no text in the pane, and
        // the program stays open.
        EXPECT_TRUE(Runs.Calls.empty());
        EXPECT_TRUE(Window.Written.empty());
        EXPECT_FALSE(Window.Terminated);
        EXPECT_TRUE(Window.Input.Text.empty());
        EXPECT_EQ(Logic.OpenedFiles[0], "");
        return;
    }
    // Read only after the return above, since refused cases may have fewer than two arguments.
    const std::string& unitFile = GetParam().Arguments[1];
    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Runs.Calls[0].FileName, "/in/order.xsd");
    EXPECT_EQ(Runs.Calls[0].Text, "<xs:schema>\r\n</xs:schema>\r\n");
    EXPECT_EQ(Logic.OpenedFiles[0], "/in/order.xsd");
    // Comparing the whole list also shows that nothing else was written.
    EXPECT_EQ(Window.Written, std::vector<std::string>{unitFile});
    EXPECT_EQ(Window.Files[unitFile], Window.Output.Text);
    EXPECT_EQ(Window.Files[unitFile], Runs.Unit);
    EXPECT_TRUE(Window.Terminated);
    // The file has to be written before the program is told to end.
    EXPECT_LT(At(Window, "Write:" + unitFile), At(Window, "Terminate"));
}

// Each refused case breaks one condition: too few or too many arguments, no such schema, a unit
// file already there, a path without a folder, and a folder that does not exist. The last case has
// the root as its folder, which must count as one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineConditionTest,
    ::testing::Values(TCommandLineCase{{}, false},
                      TCommandLineCase{{"/in/order.xsd", "/out/u.pas", "extra"}, false},
                      TCommandLineCase{{"/in/missing.xsd", "/out/u.pas"}, false},
                      TCommandLineCase{{"/in/order.xsd", "/out/exists.pas"}, false},
                      TCommandLineCase{{"/in/order.xsd", "u.pas"}, false},
                      TCommandLineCase{{"/in/order.xsd", "/nowhere/u.pas"}, false},
                      TCommandLineCase{{"/in/order.xsd", "/out/u.pas"}, true},
                      TCommandLineCase{{"/in/order.xsd", "/u.pas"}, true}));

// One argument is a schema to open, as a file manager passes it; Auto Generate converts it.
TEST_F(CommandLineTest, OneArgumentOpensTheSchema) {
    // The order matters: both passes use the same panes, and the empty output expected with the
    // switch off would not hold after a conversion.
    for (const bool autoGenerate : {false, true}) {
        Logic.AutoGenerate = autoGenerate;
        Runs.Calls.clear();
        // The extra "/." must be gone from the stored name, which is checked as /in/order.xsd.
        Window.Arguments = {"/in/./order.xsd"};
        Logic.FormShow();
        EXPECT_EQ(Window.Input.Text, "<xs:schema>\r\n</xs:schema>\r\n");
        EXPECT_EQ(Logic.OpenedFiles[0], "/in/order.xsd");
        EXPECT_EQ(Window.Caption, "Velmora - order.xsd");
        EXPECT_EQ(Runs.Calls.size(), autoGenerate ? 1u : 0u);
        EXPECT_EQ(Window.Output.Text, autoGenerate ? Runs.Unit : "");
        // Opening by one argument is ordinary use, so the program stays, in contrast to the
        // two-argument conversion.
        EXPECT_FALSE(Window.Terminated);
        EXPECT_TRUE(Window.Written.empty());
    }
    Window.Arguments = {"/in/missing.xsd"};
    Logic.FormShow();
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Icon, TMsgIcon::Warning);
    EXPECT_NE(Window.Messages[0].Text.find("(missing.xsd)"), std::string::npos);
    // A failed open keeps the file opened before.
    EXPECT_EQ(Logic.OpenedFiles[0], "/in/order.xsd");
}

TEST_F(CommandLineTest, DoesNotWriteTheSettingsStore) {
    Window.Arguments = {"/in/order.xsd", "/out/u.pas"};
    Logic.FormShow();
    ASSERT_TRUE(Window.Terminated);
    EXPECT_FALSE(TBriskRegistry().ValueExists(true, "Settings", "LastOpenedFile"));
    // A missing value would return "unset", so "" means the entry is stored and empty and the
    // converted schema was not recorded there.
    EXPECT_EQ(TBriskRegistry().ReadString(true, "Settings", "OpenedFile1", "unset"), "");
}

// The unattended conversion at start follows the stored family switch.
TEST_F(LogicTest, CommandLineConversionFollowsTheStoredFamilySwitch) {
    // Stored before FormCreate, which picks up the switch. CommandLineTest has already called
    // FormCreate in its SetUp, so this test uses LogicTest.
    TBriskRegistry().WriteBool(true, "Settings", "Family Unit", true);
    Window.Files["/in/order.xsd"] = "<xs:schema/>";
    Window.Folders = {"/out"};
    Window.Arguments = {"/in/order.xsd", "/out/u.pas"};
    Logic.FormCreate();
    Logic.FormShow();
    ASSERT_TRUE(Window.Terminated);
    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Runs.Calls[0].Family, true);
}

TEST_F(CommandLineTest, EmptyResultWritesAnEmptyFileAfterTheWarning) {
    Window.Arguments = {"/in/order.xsd", "/out/u.pas"};
    // An empty result only warns: the file is still written, with no content, and the program
    // still ends.
    Runs.Unit.clear();
    Logic.FormShow();
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, kEmptyResult);
    // at() throws when the file is missing, so an unwritten file cannot pass as an empty one.
    EXPECT_EQ(Window.Files.at("/out/u.pas"), "");
    EXPECT_TRUE(Window.Terminated);
}

TEST_F(CommandLineTest, FailingRunIsReportedAndTheProgramStays) {
    Window.Arguments = {"/in/order.xsd", "/out/u.pas"};
    Runs.FailLoad = "Cannot open file /in/part.xsd";
    // FormShow goes through HandleEvent here because the failure leaves it as an exception.
    EXPECT_FALSE(Logic.HandleEvent([&] { Logic.FormShow(); }));
    EXPECT_TRUE(Window.Written.empty());
    EXPECT_FALSE(Window.Terminated);
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(Window.Messages[0].Text, "Cannot open file /in/part.xsd.");
    // The schema was put in the pane before the run failed and stays there to be looked at.
    EXPECT_FALSE(Window.Input.Text.empty());
}

TEST_F(CommandLineTest, FailingWriteIsReportedAndTheProgramStays) {
    Window.Arguments = {"/in/order.xsd", "/out/u.pas"};
    // The conversion succeeds and only the write fails, so this covers the step between the run
    // and the end of the program.
    Window.Unwritable = {"/out/u.pas"};
    EXPECT_FALSE(Logic.HandleEvent([&] { Logic.FormShow(); }));
    EXPECT_FALSE(Window.Terminated);
    EXPECT_EQ(Window.Files.count("/out/u.pas"), 0u);
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, "Cannot create file /out/u.pas.");
}

// The folder part of the command line's second argument.
struct TFolderCase {
    const char* Path;
    const char* Folder;
};

class FolderPartTest : public ::testing::TestWithParam<TFolderCase> {};

// Needs neither window nor logic, as the function works on the text of the path alone.
TEST_P(FolderPartTest, FollowsThePlatformSeparator) {
    EXPECT_EQ(CommandLineFolderPart(GetParam().Path), GetParam().Folder);
}

// The path is cut at the last separator. That separator is dropped, except when it is the root, as
// in "/out.pas", or follows another one, as in "a//b.pas". A bare file name gives "", the reason
// "u.pas" is refused on the command line.
INSTANTIATE_TEST_SUITE_P(Cases, FolderPartTest,
                         ::testing::Values(TFolderCase{"/home/ann/out.pas", "/home/ann"}, TFolderCase{"/out.pas", "/"},
                                           TFolderCase{"out.pas", ""}, TFolderCase{"a//b.pas", "a//"},
                                           TFolderCase{"./b.pas", "."}, TFolderCase{"/home/ann/", "/home/ann"}));

// ---- The error report's full stop ----

struct TStopCase {
    const char* Message;
    const char* Shown;
};

class ErrorReportTest : public LogicTest, public ::testing::WithParamInterface<TStopCase> {};

TEST_P(ErrorReportTest, AppendsAFullStopAfterCharactersAboveIt) {
    const std::string message = GetParam().Message;
    // The lambda stands in for any event handler; only the exception's text reaches the report.
    EXPECT_FALSE(Logic.HandleEvent([&] { throw std::runtime_error(message); }));
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, GetParam().Shown);
    EXPECT_EQ(Window.Messages[0].Caption, "Velmora");
    EXPECT_EQ(Window.Messages[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(Window.Messages[0].Buttons, TMsgButtons::OK);
}

// The last character decides. "/" comes right after "." in character order and gets a stop, as
// letters and digits do; ")", "!", "-" and the blank come before it and get none. The last byte of
// "café" is A9, which must be compared as 169 and not as a negative char. An empty message has no
// last character and stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorReportTest,
                         ::testing::Values(TStopCase{"Failed", "Failed."}, TStopCase{"Code 7", "Code 7."},
                                           TStopCase{"ends in /", "ends in /."}, TStopCase{"done.", "done."},
                                           TStopCase{"(see above)", "(see above)"}, TStopCase{"stop!", "stop!"},
                                           TStopCase{"blank ", "blank "}, TStopCase{"dash-", "dash-"},
                                           TStopCase{"caf\xC3\xA9", "caf\xC3\xA9."}, TStopCase{"", ""}));

// Counterpart to the failing cases: true is returned and no message box appears when the handler
// ends normally.
TEST_F(LogicTest, HandlerWithoutFailureShowsNothing) {
    EXPECT_TRUE(Logic.HandleEvent([] {}));
    EXPECT_TRUE(Window.Messages.empty());
}

}  // namespace
}  // namespace velmora::test
