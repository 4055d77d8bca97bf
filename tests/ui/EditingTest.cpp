// Editing and search: the Edit commands on the focused pane, their enabled state, Ctrl+A,
// Find, Find Next and one search step, on the scripted window system.
#include <gtest/gtest.h>

#include "FakeWindowSystem.h"

namespace velmora::test {
namespace {

// Drives the main window's logic through its handlers and one search step, and reads the outcome
// back from the scripted window. A test first sets pane text, selection, focus or find settings on
// Window, then calls Logic, then compares the pane, the recorded messages or the enabled flags.
// The table-driven suites do the same once per row. Each fixture derives from LogicTest, so
// googletest builds a new window and logic for every test and nothing carries over between them.
class EditingTest : public LogicTest {};

// One search step over a pane's bytes.
struct TFindCase {
    // Becomes part of the googletest test name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* Name;
    std::string Text;
    // Selection before the step, in bytes; a length of 0 is a bare caret at SelStart.
    std::size_t SelStart, SelLength;
    std::string Find;
    // With Down false, a match has to end at or before SelStart: in "foo x foo y" a selection at 6
    // gives the match at 0, while a caret at 10 gives the one at 6.
    bool Down, MatchCase;
    // Selection after the step. In the rows that miss, it collapses to the old end: 4 and 3 become
    // 7 and 0.
    std::size_t NewStart, NewLength;
    // The message quotes the search text in lower case when MatchCase is false, so 'Foo' is
    // reported as 'foo'; with MatchCase true it stays 'Foo'.
    const char* Message;   // nullptr: found, no message
};

class FindInPaneTest : public LogicTest, public ::testing::WithParamInterface<TFindCase> {};

TEST_P(FindInPaneTest, SelectsTheMatchOrReports) {
    const TFindCase& c = GetParam();
    Window.Output.Text = c.Text;
    Window.Output.SelStart = c.SelStart;
    Window.Output.SelLength = c.SelLength;
    Logic.FindInPane(TPane::Output, TFindSettings{c.Find, c.Down, c.MatchCase});
    EXPECT_EQ(Window.Output.SelStart, c.NewStart);
    EXPECT_EQ(Window.Output.SelLength, c.NewLength);
    if (!c.Message) {
        EXPECT_TRUE(Window.Messages.empty());
        return;
    }
    // ASSERT rather than EXPECT, because the lines below index Messages[0] and must not run on an
    // empty vector.
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, c.Message);
    EXPECT_EQ(Window.Messages[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(Window.Messages[0].Buttons, TMsgButtons::OK);
}

// The downward rows fit a search that starts one byte before the selection's end, or at 0 for a
// caret at 0. With 4 and 3 selected it starts at 6 and reaches the "foo" at 12; with the single
// "a" at 4 selected it starts at 4 and finds the same letter again; with a caret at 2 in "xfoo" it
// starts at 1 and matches there.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindInPaneTest,
    ::testing::Values(
        TFindCase{"DownFromTheStart", "abc foo def foo", 0, 0, "foo", true, false, 4, 3, nullptr},
        TFindCase{"DownAfterAMatch", "abc foo def foo", 4, 3, "foo", true, false, 12, 3, nullptr},
        TFindCase{"OneCharacterFindsItselfAgain", "a-b-a", 4, 1, "a", true, false, 4, 1, nullptr},
        TFindCase{"MatchJustBeforeTheCaret", "xfoo", 2, 0, "foo", true, false, 1, 3, nullptr},
        TFindCase{"DownFoldsAToZ", "a FOO", 0, 0, "Foo", true, false, 2, 3, nullptr},
        TFindCase{"DownMatchCaseFails", "a FOO", 0, 0, "Foo", true, true, 0, 0, "Search string 'Foo' not found."},
        TFindCase{"NotFoundCollapsesAndLowers", "bar", 1, 1, "Foo", true, false, 2, 0, "Search string 'foo' not found."},
        TFindCase{"UpFindsTheLastBeforeTheCaret", "foo x foo y", 10, 0, "foo", false, false, 6, 3, nullptr},
        TFindCase{"UpFromAMatch", "foo x foo y", 6, 3, "foo", false, false, 0, 3, nullptr},
        TFindCase{"UpMatchEndingAtTheSelection", "xfoo", 4, 0, "FOO", false, false, 1, 3, nullptr},
        TFindCase{"UpAtTheStart", "foo", 0, 0, "foo", false, false, 0, 0, "Search string 'foo' not found."},
        TFindCase{"UpMessageInReadingOrder", "xyz", 3, 0, "Bar", false, false, 3, 0, "Search string 'bar' not found."},
        TFindCase{"AccentedLettersAreNotFolded", "caf\xC3\x89", 0, 0, "caf\xC3\xA9", true, false, 0, 0,
                  "Search string 'caf\xC3\xA9' not found."},
        TFindCase{"NeverWrapsAround", "foo bar", 4, 3, "foo", true, false, 7, 0, "Search string 'foo' not found."}),
    [](const ::testing::TestParamInfo<TFindCase>& Info) { return std::string(Info.param.Name); });

// The fake's PaneRef throws for TPane::None, so the second call also proves that FindInPane
// returns before it touches a pane.
TEST_F(EditingTest, EmptyFindTextOrNoPaneDoesNothing) {
    Window.Output.Text = "foo";
    Logic.FindInPane(TPane::Output, TFindSettings{"", true, false});
    Logic.FindInPane(TPane::None, TFindSettings{"foo", true, false});
    EXPECT_TRUE(Window.Messages.empty());
    EXPECT_EQ(Window.Output.SelLength, 0u);
}

TEST_F(EditingTest, FindTakesTheFocusedPanesSelection) {
    Logic.mnuFindClick();
    EXPECT_FALSE(Window.FindDialogVisible);

    Window.Input.Text = "<xs:element name=\"order\"/>";
    Window.Input.Focused = true;
    // Ten bytes from offset 1 skip the "<" and cover exactly "xs:element".
    Window.Input.SelStart = 1;
    Window.Input.SelLength = 10;
    Logic.mnuFindClick();
    EXPECT_EQ(Logic.SearchPane, TPane::Input);
    EXPECT_EQ(Window.Find.FindText, "xs:element");
    EXPECT_TRUE(Window.FindDialogVisible);

    // An empty selection must leave the earlier find text in place instead of clearing it.
    Window.Input.SelLength = 0;
    Logic.mnuFindClick();
    EXPECT_EQ(Window.Find.FindText, "xs:element");
}

TEST_F(EditingTest, TheDialogsFindButtonSearchesOnceAndCloses) {
    Window.Input.Text = "one two one";
    Window.Input.Focused = true;
    Logic.mnuFindClick();
    // With the focus gone from the pane, the search can only reach Input through the SearchPane
    // that mnuFindClick stored.
    Window.Input.Focused = false;
    Window.Find = {"one", true, false};
    // Offset 2 lies inside the first "one", so the next match downward is the one at 8.
    Window.Input.SelStart = 2;
    Logic.FindDialogFind();
    EXPECT_EQ(Window.Input.SelStart, 8u);
    EXPECT_EQ(Window.Input.SelLength, 3u);
    EXPECT_FALSE(Window.FindDialogVisible);
}

TEST_F(EditingTest, FindNextUsesTheFocusedPane) {
    Window.Output.Text = "end; end.";
    Window.Find = {"end", true, false};
    // A pane left from an earlier search: Find Next must replace it from the current focus, even
    // when that gives None.
    Logic.SearchPane = TPane::Input;
    // Focus in a tool-bar edit: no pane has it.
    Logic.mnuFindNextClick();
    EXPECT_EQ(Logic.SearchPane, TPane::None);
    EXPECT_TRUE(Window.Messages.empty());

    Window.Output.Focused = true;
    // The first call selects the "end" at 0; the second goes on from there to the one at 5.
    Logic.mnuFindNextClick();
    Logic.mnuFindNextClick();
    EXPECT_EQ(Logic.SearchPane, TPane::Output);
    EXPECT_EQ(Window.Output.SelStart, 5u);
}

TEST_F(EditingTest, FindNextBeforeAnyFindTextDoesNothing) {
    Window.Output.Text = "text";
    Window.Output.Focused = true;
    Logic.mnuFindNextClick();
    EXPECT_TRUE(Window.Messages.empty());
    EXPECT_EQ(Window.Output.SelLength, 0u);
}

// The Edit commands act on the focused pane only.
TEST_F(EditingTest, EditCommandsGoToTheFocusedPane) {
    Logic.mnuCopyClick();
    EXPECT_TRUE(Window.Input.Commands.empty() && Window.Output.Commands.empty());
    Window.Output.Focused = true;
    Logic.mnuUndoClick();
    Logic.mnuCutClick();
    Logic.mnuCopyClick();
    Logic.mnuPastClick();
    Logic.mnuSelectAllClick();
    // Comparing the whole vector checks the order and also that each handler sends its command
    // exactly once.
    EXPECT_EQ(Window.Output.Commands, (std::vector<TEditCommand>{TEditCommand::Undo, TEditCommand::Cut, TEditCommand::Copy,
                                                                 TEditCommand::Paste, TEditCommand::SelectAll}));
    EXPECT_TRUE(Window.Input.Commands.empty());
}

struct TKeyCase {
    int Key;
    TShiftState Shift;
    bool SelectsAll;
};

class CtrlATest : public LogicTest, public ::testing::WithParamInterface<TKeyCase> {};

// Neither pane is focused here, so each key handler is expected to send the command to its own
// pane without asking for the focus.
TEST_P(CtrlATest, OnlyCtrlAloneWithASelectsAll) {
    Logic.memInputKeyDown(GetParam().Key, GetParam().Shift);
    Logic.memOutputKeyDown(GetParam().Key, GetParam().Shift);
    const std::vector<TEditCommand> expected =
        GetParam().SelectsAll ? std::vector<TEditCommand>{TEditCommand::SelectAll} : std::vector<TEditCommand>{};
    EXPECT_EQ(Window.Input.Commands, expected);
    EXPECT_EQ(Window.Output.Commands, expected);
}

// The shift state must equal ssCtrl exactly; a mere test for the Ctrl bit would let the rows with
// ssShift, ssAlt or ssLeft through.
INSTANTIATE_TEST_SUITE_P(Cases, CtrlATest,
                         ::testing::Values(TKeyCase{'A', ssCtrl, true}, TKeyCase{'A', ssCtrl | ssShift, false},
                                           TKeyCase{'A', ssCtrl | ssAlt, false}, TKeyCase{'A', ssCtrl | ssLeft, false},
                                           TKeyCase{'A', 0, false}, TKeyCase{'B', ssCtrl, false}));

// MemoEnterExit: the enabled state of the Edit commands.
struct TEnableCase {
    const char* Name;
    TPane Focus;
    // Given to both panes, whichever has the focus.
    bool CanUndo;
    std::size_t InputSel, OutputSel;
    const char* FocusedText;
    // Expected results. Cut and Copy share one flag: the rows expect them on when a pane has the
    // focus and either pane has a selection, as with 0 and 2 under Input focus.
    bool Undo, CutCopy, SelectAll, Paste;
};

class MemoEnterExitTest : public LogicTest, public ::testing::WithParamInterface<TEnableCase> {};

TEST_P(MemoEnterExitTest, EnablesWhatTheFocusedPaneAllows) {
    const TEnableCase& c = GetParam();
    Window.Input.SelLength = c.InputSel;
    Window.Output.SelLength = c.OutputSel;
    Window.Input.CanUndo = Window.Output.CanUndo = c.CanUndo;
    // PaneRef throws for None, so that row leaves both panes without focus or text.
    if (c.Focus != TPane::None) {
        Window.PaneRef(c.Focus).Focused = true;
        Window.PaneRef(c.Focus).Text = c.FocusedText;
    }
    Logic.MemoEnterExit();
    // at() throws for an item that was never set, so a state MemoEnterExit forgot fails the test;
    // operator[] would insert false and hide it.
    EXPECT_EQ(Window.MenuEnabled.at(TMenuItem::mnuUndo), c.Undo);
    EXPECT_EQ(Window.MenuEnabled.at(TMenuItem::mnuCut), c.CutCopy);
    EXPECT_EQ(Window.MenuEnabled.at(TMenuItem::mnuCopy), c.CutCopy);
    EXPECT_EQ(Window.MenuEnabled.at(TMenuItem::mnuSelectAll), c.SelectAll);
    EXPECT_EQ(Window.MenuEnabled.at(TMenuItem::mnuPast), c.Paste);
    EXPECT_EQ(Window.ButtonEnabled.at(TToolButton::tbtCut), c.CutCopy);
    EXPECT_EQ(Window.ButtonEnabled.at(TToolButton::tbtCopy), c.CutCopy);
    EXPECT_EQ(Window.ButtonEnabled.at(TToolButton::tbtPast), c.Paste);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoEnterExitTest,
    ::testing::Values(TEnableCase{"FocusInAToolBarEdit", TPane::None, true, 3, 3, "", false, false, false, false},
                      TEnableCase{"EmptyInputPane", TPane::Input, false, 0, 0, "", false, false, false, true},
                      TEnableCase{"InputWithUndo", TPane::Input, true, 0, 0, "x", true, false, true, true},
                      TEnableCase{"SelectionOnlyInTheOtherPane", TPane::Input, false, 0, 2, "x", false, true, true, true},
                      TEnableCase{"SelectionInTheFocusedPane", TPane::Output, false, 0, 1, "unit", false, true, true, true}),
    [](const ::testing::TestParamInfo<TEnableCase>& Info) { return std::string(Info.param.Name); });

TEST_F(EditingTest, KeyReleaseReevaluatesTheEnabledState) {
    Window.Output.Focused = true;
    Window.Output.Text = "unit";
    Logic.memOutputKeyUp();
    EXPECT_TRUE(Window.MenuEnabled.at(TMenuItem::mnuSelectAll));
    Window.Output.Focused = false;
    // The input pane's handler must also clear what the output pane's handler enabled, since the
    // state belongs to the window and not to one pane.
    Logic.memInputKeyUp();
    EXPECT_FALSE(Window.MenuEnabled.at(TMenuItem::mnuSelectAll));
}

}  // namespace
}  // namespace velmora::test
