// Documents and recent files: the save-changes question, Clear, Open, drops, Save and
// Save As, the recent-file list and its menu, on the scripted window system.
#include <gtest/gtest.h>

#include "FakeWindowSystem.h"
#include "settings/BriskRegistry.h"
#include "ui/PathText.h"

namespace velmora::test {
namespace {

// The expected wording is spelled out in full, so a change to the text shown to the user has to be
// repeated here and in the close-question test below, which has its own copy.
constexpr const char* kSaveQuestion = "Do you want to save the changes you made to the Delphi unit?";

// Name goes in the brackets on the last line. It is whatever the command shows the user for the
// file, not the full path: "gone.xsd" after the open dialog, but the whole menu caption "2
// /s/.../gone.xsd" after a click on a recent entry.
std::string NotValid(const std::string& Name) {
    return "The document name or path is not valid. Try these suggestions.\r\n"
           "* Check the file permissions for the document or drive.\r\n"
           "* Use the File Open dialog box to locate the document.\r\n(" +
           Name + ")";
}

// Name is the bare file name: saving to "/u/Uorder.pas" asks about "Uorder.pas".
std::string Overwrite(const std::string& Name) {
    return "The file " + Name + " already exists.\r\nDo you want to replace the existing file?";
}

// Reads through a fresh registry object, so a test sees what was really stored and not what Logic
// holds in memory. The default "<absent>" keeps a value that was never written apart from one
// stored as an empty string.
std::string Stored(const std::string& Name) { return TBriskRegistry().ReadString(true, "Settings", Name, "<absent>"); }

// Each test loads the answers of the coming dialogs into Window (Answers for message boxes,
// OpenAnswers and SaveAnswers for file dialogs), calls a command on Logic, then checks what Window
// recorded and what flags Logic holds. An std::nullopt answer is a cancelled file dialog. Answers
// have to be set before the command runs, in the order in which its dialogs appear.
class DocumentTest : public LogicTest {
protected:
    void SetUp() override {
        Logic.FormCreate();
        // FormCreate may log window calls of its own; clearing them leaves later checks with the
        // entries of the tested command only.
        Window.Log.clear();
        // The line break is a bare \n on purpose: the open tests expect \r\n in the input pane,
        // which shows that loading normalizes it.
        Window.Files["/s/order.xsd"] = "<xs:schema>\n</xs:schema>";
        Window.Files["/s/other.xsd"] = "<xs:schema/>";
        // "/s" is registered as a folder so that the drop tests can offer a path that exists but
        // is not a file.
        Window.Folders = {"/s", "/u"};
    }
    // A generated unit in the output pane, as after Generate.
    void Generated() {
        // The output pane is still empty when Generate is clicked in the tests that use this, so
        // no save question comes up and no answer has to be queued.
        Window.Input.Text = "<xs:schema/>";
        Logic.tbtGenerateClick();
        Window.Log.clear();
    }
};

// ---- The save-changes question ----

TEST_F(DocumentTest, OutputChangeMarksTheUnitChanged) {
    Logic.memOutputChange();
    EXPECT_FALSE(Logic.UnitUnchanged);
}

TEST_F(DocumentTest, UnchangedUnitIsNotAskedAbout) {
    EXPECT_TRUE(Logic.ConfirmSaveChanges());
    EXPECT_TRUE(Window.Messages.empty());
}

// Result is what ConfirmSaveChanges returns: true lets the calling command go on. Written says
// whether the unit reached the file, and it is also the expected value of UnitUnchanged
// afterwards.
struct TQuestionCase {
    TModalResult Answer;
    bool SaveChosen;   // the save dialog's answer when it shows
    bool Result;
    bool Written;
};

class SaveQuestionTest : public DocumentTest, public ::testing::WithParamInterface<TQuestionCase> {};

TEST_P(SaveQuestionTest, AnswersDecideWhetherTheCommandGoesOn) {
    const TQuestionCase& c = GetParam();
    Window.Output.Text = "typed";
    Logic.UnitUnchanged = false;
    Window.Answers = {c.Answer};
    // Only Yes leads to the save dialog, so only then is an answer queued for it.
    if (c.Answer == TModalResult::Yes)
        Window.SaveAnswers = {c.SaveChosen ? std::optional<std::string>("/u/Uorder.pas") : std::nullopt};
    EXPECT_EQ(Logic.ConfirmSaveChanges(), c.Result);
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, kSaveQuestion);
    EXPECT_EQ(Window.Messages[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(Window.Messages[0].Buttons, TMsgButtons::YesNoCancel);
    // SetUp does not create this file, so its presence means that this save wrote it. Using count
    // avoids the entry that operator[] would add.
    EXPECT_EQ(Window.Files.count("/u/Uorder.pas") > 0, c.Written);
    // After No the flag stays false although the command may go on. Giving up the edit is left to
    // the command that asked: Clear and Open set the flag themselves.
    EXPECT_EQ(Logic.UnitUnchanged, c.Written);
}

// Yes with a cancelled save dialog counts as Cancel: nothing is written and the command stops. No
// is the one answer where the command goes on without a file.
INSTANTIATE_TEST_SUITE_P(Cases, SaveQuestionTest,
                         ::testing::Values(TQuestionCase{TModalResult::Yes, true, true, true},
                                           TQuestionCase{TModalResult::Yes, false, false, false},
                                           TQuestionCase{TModalResult::No, false, true, false},
                                           TQuestionCase{TModalResult::Cancel, false, false, false}));

TEST_F(DocumentTest, YesThenCancelledSaveStopsTheOpenCommand) {
    Window.Output.Text = "typed";
    Logic.UnitUnchanged = false;
    Window.Answers = {TModalResult::Yes};
    Window.SaveAnswers = {std::nullopt};
    Logic.tbtOpenClick();
    // The open dialog never appears, because the cancelled save makes the question return false
    // before Open gets that far.
    EXPECT_TRUE(Window.OpenDialogs.empty());
    EXPECT_FALSE(Logic.UnitUnchanged);
}

// ---- Save and Save As ----

TEST_F(DocumentTest, SaveAfterGenerateAsksOnceThenWritesTheSameFile) {
    // The schema's name supplies the preset unit name: "/s/order.xsd" gives "Uorder.pas".
    Logic.OpenDialogFileName = "/s/order.xsd";
    Generated();
    Window.SaveAnswers = {"/u/Uorder.pas"};
    EXPECT_TRUE(Logic.SaveUnit(false));
    ASSERT_EQ(Window.SaveDialogs.size(), 1u);
    EXPECT_EQ(Window.SaveDialogs[0].Filter, "Delphi unit (*.pas)|*.pas");
    EXPECT_EQ(Window.SaveDialogs[0].FileName, "Uorder.pas");
    // Nothing has been saved yet, so there is no folder to start in. After a save the dialog
    // starts in that file's folder, as the next test shows with "/u/".
    EXPECT_EQ(Window.SaveDialogs[0].InitialDir, "");
    EXPECT_EQ(Window.Files["/u/Uorder.pas"], Window.Output.Text);
    EXPECT_EQ(Logic.LastSavedFile, "/u/Uorder.pas");
    EXPECT_TRUE(Logic.UnitSavedToFile);

    Window.Output.Text += "// edited";
    // Setting the pane's text here stands for typing, and the handler is called by hand to mark
    // the unit changed.
    Logic.memOutputChange();
    Logic.tbtSaveClick();
    // Still one dialog: once UnitSavedToFile is set, Save writes straight to LastSavedFile.
    EXPECT_EQ(Window.SaveDialogs.size(), 1u);
    EXPECT_EQ(Window.Files["/u/Uorder.pas"], Window.Output.Text);
    EXPECT_TRUE(Logic.UnitUnchanged);
}

TEST_F(DocumentTest, SaveAsAlwaysAsksAndACancelledOneKeepsTheLastFile) {
    Logic.OpenDialogFileName = "/s/order.xsd";
    Generated();
    // The first answer is for Save, the second cancels Save As.
    Window.SaveAnswers = {"/u/Uorder.pas", std::nullopt};
    Logic.tbtSaveClick();
    Logic.mnuSaveAsClick();
    ASSERT_EQ(Window.SaveDialogs.size(), 2u);
    EXPECT_EQ(Window.SaveDialogs[1].InitialDir, "/u/");
    // Forgets the first save, so the last check sees only what the final Save writes.
    Window.Written.clear();
    Logic.tbtSaveClick();
    // The cancelled Save As left both the saved flag and the last file name alone, so Save needs
    // no dialog.
    EXPECT_EQ(Window.SaveDialogs.size(), 2u);
    EXPECT_EQ(Window.Written, std::vector<std::string>{"/u/Uorder.pas"});
}

TEST_F(DocumentTest, NoAtTheOverwriteQuestionAsksAgainAndTheCommandStops) {
    Logic.OpenDialogFileName = "/s/order.xsd";
    Window.Output.Text = "unit U;";
    Window.Files["/u/Uorder.pas"] = "old";
    Logic.UnitUnchanged = false;
    // Open asks about the changed unit: Yes, then No at the overwrite question, then a
    // new name in the repeated dialog.
    Window.Answers = {TModalResult::Yes, TModalResult::No};
    Window.SaveAnswers = {"/u/Uorder.pas", "/u/Unew.pas"};
    Logic.tbtOpenClick();
    ASSERT_EQ(Window.SaveDialogs.size(), 2u);
    EXPECT_EQ(Window.SaveDialogs[1].FileName, "Uorder.pas");
    // Message 0 is the save question, message 1 the overwrite question.
    EXPECT_EQ(Window.Messages[1].Text, Overwrite("Uorder.pas"));
    EXPECT_EQ(Window.Messages[1].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(Window.Files["/u/Uorder.pas"], "old");
    EXPECT_EQ(Window.Files["/u/Unew.pas"], "unit U;");
    EXPECT_EQ(Logic.LastSavedFile, "/u/Unew.pas");
    // The unit was saved under the new name, yet Open does not go on: a No at the overwrite
    // question ends the command even when the repeated dialog succeeds.
    EXPECT_TRUE(Window.OpenDialogs.empty());
}

// No is left out because it opens the save dialog again instead of ending the save; the test above
// covers it.
struct TOverwriteCase {
    TModalResult Answer;
    bool Result;
};

class OverwriteTest : public DocumentTest, public ::testing::WithParamInterface<TOverwriteCase> {};

TEST_P(OverwriteTest, YesReplacesCancelKeeps) {
    Window.Output.Text = "unit U;";
    Window.Files["/u/Uorder.pas"] = "old";
    // SaveUnit is called directly, without the save-changes question, so this single answer goes
    // to the overwrite question.
    Window.Answers = {GetParam().Answer};
    Window.SaveAnswers = {"/u/Uorder.pas"};
    EXPECT_EQ(Logic.SaveUnit(false), GetParam().Result);
    EXPECT_EQ(Window.Files["/u/Uorder.pas"], GetParam().Result ? "unit U;" : "old");
    EXPECT_EQ(Logic.UnitSavedToFile, GetParam().Result);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverwriteTest,
                         ::testing::Values(TOverwriteCase{TModalResult::Yes, true},
                                           TOverwriteCase{TModalResult::Cancel, false}));

TEST_F(DocumentTest, FailedWriteKeepsTheStateAndIsReported) {
    Window.Output.Text = "unit U;";
    Logic.UnitUnchanged = false;
    // A last file without UnitSavedToFile still brings up the save dialog, and its answer is the
    // path that cannot be written.
    Logic.LastSavedFile = "/u/Uprev.pas";
    Window.Unwritable = {"/u/Uorder.pas"};
    Window.SaveAnswers = {"/u/Uorder.pas"};
    // HandleEvent turns the failure inside the click into a message and returns false.
    EXPECT_FALSE(Logic.HandleEvent([&] { Logic.tbtSaveClick(); }));
    // File name and flags may change only after a successful write. Otherwise the next Save would
    // go silently to a file that was never created, or closing would drop the unit without a
    // question.
    EXPECT_EQ(Logic.LastSavedFile, "/u/Uprev.pas");
    EXPECT_FALSE(Logic.UnitUnchanged);
    EXPECT_FALSE(Logic.UnitSavedToFile);
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, "Cannot create file /u/Uorder.pas.");
}

TEST_F(DocumentTest, NoSchemaOpenedGivesNoPresetName) {
    Window.SaveAnswers = {std::nullopt};
    Logic.SaveUnit(false);
    ASSERT_EQ(Window.SaveDialogs.size(), 1u);
    EXPECT_EQ(Window.SaveDialogs[0].FileName, "");
}

// Schema is the path of the opened schema, Unit the file name offered for its Delphi unit.
struct TNameCase {
    const char* Schema;
    const char* Unit;
};

class DefaultUnitNameTest : public ::testing::TestWithParam<TNameCase> {};

TEST_P(DefaultUnitNameTest, DerivesFromTheSchemaName) {
    EXPECT_EQ(DefaultUnitFileName(GetParam().Schema), GetParam().Unit);
}

// The name is "U", then the schema's file name without its extension and without the characters
// "-", "_" and ".", then ".pas". For "my-schema_v1.xsd" the extension goes first, "my-schema_v1"
// becomes "myschemav1", and the result is "Umyschemav1.pas". A name without an extension leaves
// nothing after the "U", and a dot in a folder name, as in "/s.d/order", does not count as one.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultUnitNameTest,
                         ::testing::Values(TNameCase{"/s/order.xsd", "Uorder.pas"},
                                           TNameCase{"/s/my-schema_v1.xsd", "Umyschemav1.pas"},
                                           TNameCase{"/s/a.b.xsd", "Uab.pas"}, TNameCase{"/s/order", "U.pas"},
                                           TNameCase{"/s.d/order", "U.pas"}));

// ---- Clear ----

TEST_F(DocumentTest, ClearAfterNoLeavesNothingToAskAbout) {
    Logic.OpenSchemaFile("/s/order.xsd", "order.xsd");
    Window.Output.Text = "typed";
    Logic.memOutputChange();
    EXPECT_TRUE(Window.ModifiedMark);
    // Set by hand so that the check below proves that Clear resets it; otherwise Save would
    // overwrite the earlier file with the next unit.
    Logic.UnitSavedToFile = true;
    // Opening the schema logs tab stops too, so the log is emptied before Clear is tested.
    Window.Log.clear();
    Window.Answers = {TModalResult::No};
    Logic.tbtClearClick();
    EXPECT_TRUE(Window.Input.Text.empty());
    EXPECT_TRUE(Window.Output.Text.empty());
    EXPECT_EQ(Window.Caption, "Velmora");
    EXPECT_FALSE(Logic.UnitSavedToFile);
    EXPECT_TRUE(Logic.UnitUnchanged);
    EXPECT_FALSE(Window.ModifiedMark);
    // Clear empties the panes but leaves the recent-file list as it was.
    EXPECT_EQ(Logic.OpenedFiles[0], "/s/order.xsd");
    EXPECT_TRUE(Window.Logged("TabStops:Input") && Window.Logged("TabStops:Output"));
    // The edit was given up: the next command runs without a question.
    Window.Input.Text = "<xs:schema/>";
    Logic.tbtGenerateClick();
    // The count is still the one question asked by Clear.
    EXPECT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Runs.Calls.size(), 1u);
}

// An empty output pane holds nothing to lose, whatever the flag says (a failed run
// leaves the pane empty and the flag as it was).
TEST_F(DocumentTest, NoQuestionAboutAnEmptyPane) {
    // The flag alone would call for a question; the empty pane overrules it in both commands
    // below.
    Logic.UnitUnchanged = false;
    Window.OpenAnswers = {"/s/order.xsd"};
    Logic.tbtOpenClick();
    EXPECT_TRUE(Window.Messages.empty());
    EXPECT_EQ(Logic.OpenedFiles[0], "/s/order.xsd");
    EXPECT_TRUE(Logic.FormCloseQuery());
    EXPECT_TRUE(Window.Messages.empty());
}

// Closing asks the question Clear and Open ask: Cancel keeps the window, No closes
// without writing, Yes saves first (a cancelled save keeps the window).
struct TCloseCase {
    std::vector<TModalResult> Answers;
    std::optional<std::string> SaveAnswer;   // the save dialog's, when it opens
    bool Closes;
    bool Written;
};

// Built on LogicTest directly, so the test calls FormCreate itself and starts without the files
// DocumentTest adds.
class CloseQuestionTest : public LogicTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(CloseQuestionTest, ClosingWithAnUnsavedUnitAsks) {
    const TCloseCase& c = GetParam();
    Logic.FormCreate();
    Window.Output.Text = "typed";
    Logic.memOutputChange();
    Window.Answers.assign(c.Answers.begin(), c.Answers.end());
    if (c.SaveAnswer) Window.SaveAnswers = {c.SaveAnswer};
    // A Yes case without a save answer means that the user cancels the save dialog, so the cancel
    // is queued explicitly. For No and Cancel no dialog opens and nothing is queued.
    if (c.Answers.front() == TModalResult::Yes && !c.SaveAnswer) Window.SaveAnswers = {std::nullopt};
    EXPECT_EQ(Logic.FormCloseQuery(), c.Closes);
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, "Do you want to save the changes you made to the Delphi unit?");
    EXPECT_EQ(Window.Messages[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(Window.Written.size(), c.Written ? 1u : 0u);
    // The question itself never touches the pane, so the text is still there if the window stays
    // open.
    EXPECT_EQ(Window.Output.Text, "typed");
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseQuestionTest,
                         ::testing::Values(TCloseCase{{TModalResult::Cancel}, std::nullopt, false, false},
                                           TCloseCase{{TModalResult::No}, std::nullopt, true, false},
                                           TCloseCase{{TModalResult::Yes}, std::string("/u/U.pas"), true, true},
                                           TCloseCase{{TModalResult::Yes}, std::nullopt, false, false}));

// ---- Open ----

TEST_F(DocumentTest, OpenLoadsTheFileAndRecordsIt) {
    // An earlier entry shows two things: the dialog starts at the newest recent file, and that
    // file moves down one place after the open.
    Logic.OpenedFiles[0] = "/s/other.xsd";
    Window.OpenAnswers = {"/s/order.xsd"};
    Logic.tbtOpenClick();
    ASSERT_EQ(Window.OpenDialogs.size(), 1u);
    EXPECT_EQ(Window.OpenDialogs[0].Filter, "XML Schema (*.xsd)|*.xsd");
    EXPECT_EQ(Window.OpenDialogs[0].FileName, "/s/other.xsd");
    EXPECT_EQ(Window.Input.Text, "<xs:schema>\r\n</xs:schema>");
    EXPECT_EQ(Window.Caption, "Velmora - order.xsd");
    // Kept for later: it supplies the preset name in the save dialog.
    EXPECT_EQ(Logic.OpenDialogFileName, "/s/order.xsd");
    EXPECT_EQ(Logic.OpenedFiles[0], "/s/order.xsd");
    EXPECT_EQ(Logic.OpenedFiles[1], "/s/other.xsd");
    // The list is stored as part of the open, not only when the program closes.
    EXPECT_EQ(Stored("LastOpenedFile"), "/s/order.xsd");
    EXPECT_EQ(Stored("OpenedFile1"), "/s/order.xsd");
    EXPECT_EQ(Stored("OpenedFile2"), "/s/other.xsd");
    // Unused slots are stored as empty strings; a value that was not written would read
    // "<absent>".
    EXPECT_EQ(Stored("OpenedFile3"), "");
    EXPECT_TRUE(Window.MenuVisible[TMenuItem::mnuFileOpened1]);
    EXPECT_EQ(Window.MenuCaption[TMenuItem::mnuFileOpened1], "1 /s/.../order.xsd");
    EXPECT_TRUE(Logic.UnitUnchanged);
    EXPECT_FALSE(Logic.UnitSavedToFile);
    EXPECT_TRUE(Window.Logged("TabStops:Input"));
    // Opening alone starts no conversion; that needs AutoGenerate.
    EXPECT_TRUE(Runs.Calls.empty());
}

TEST_F(DocumentTest, CancelledOpenDialogChangesNothing) {
    // Set to true so that a reset before the dialog is answered would show up.
    Logic.UnitSavedToFile = true;
    Window.OpenAnswers = {std::nullopt};
    Logic.tbtOpenClick();
    EXPECT_TRUE(Logic.UnitSavedToFile);
    EXPECT_EQ(Window.Caption, "Velmora");
}

// The order matters: question, dialog, reset of the flags, then the check that the file exists.
// The edit was given up with No, so both flags are reset even though nothing is loaded. The
// caption and the recent list change only for a file that opens.
TEST_F(DocumentTest, OpenOfAMissingFileWarnsAndStillResetsTheFlags) {
    Window.Output.Text = "typed";
    Logic.UnitUnchanged = false;
    Logic.UnitSavedToFile = true;
    Window.Answers = {TModalResult::No};
    Window.OpenAnswers = {"/s/gone.xsd"};
    Logic.tbtOpenClick();
    ASSERT_EQ(Window.Messages.size(), 2u);
    EXPECT_EQ(Window.Messages[1].Text, NotValid("gone.xsd"));
    EXPECT_EQ(Window.Messages[1].Icon, TMsgIcon::Warning);
    EXPECT_EQ(Window.Messages[1].Buttons, TMsgButtons::OK);
    EXPECT_TRUE(Logic.UnitUnchanged);
    EXPECT_FALSE(Logic.UnitSavedToFile);
    EXPECT_EQ(Window.Caption, "Velmora");
    EXPECT_EQ(Logic.OpenedFiles[0], "");
}

// Unlike a missing file, this one is found and fails only when it is read. By then the panes are
// empty, but the caption and the recent list are not yet updated, so they never name a file that
// was not loaded.
TEST_F(DocumentTest, UnreadableFileIsReportedAfterThePanesWereCleared) {
    Window.Output.Text = "unit U;";
    Window.Unreadable = {"/s/order.xsd"};
    Window.OpenAnswers = {"/s/order.xsd"};
    EXPECT_FALSE(Logic.HandleEvent([&] { Logic.tbtOpenClick(); }));
    EXPECT_TRUE(Window.Output.Text.empty());
    EXPECT_EQ(Window.Caption, "Velmora");
    EXPECT_EQ(Logic.OpenedFiles[0], "");
    EXPECT_EQ(Window.Messages.back().Text, "Cannot open file /s/order.xsd.");
}

TEST_F(DocumentTest, AutoGenerateRunsAfterTheOpenAndAsksAgainAfterNo) {
    Logic.AutoGenerate = true;
    Window.Output.Text = "typed";
    Logic.UnitUnchanged = false;
    // No at the question of Open gives the edit up: the automatic run on the emptied
    // pane asks nothing more.
    Window.Answers = {TModalResult::No};
    Window.OpenAnswers = {"/s/order.xsd"};
    Logic.tbtOpenClick();
    EXPECT_EQ(Window.Messages.size(), 1u);
    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Runs.Calls[0].FileName, "/s/order.xsd");
    EXPECT_EQ(Window.Input.Text, "<xs:schema>\r\n</xs:schema>");
    EXPECT_EQ(Window.Output.Text, Runs.Unit);
    EXPECT_TRUE(Logic.UnitUnchanged);

    // An edit of the new unit is asked about again; Cancel keeps it and skips the open.
    Window.Output.Text = "typed again";
    Logic.memOutputChange();
    // Only the message box needs an answer: Cancel stops Open before its file dialog.
    Window.Answers = {TModalResult::Cancel};
    Logic.tbtOpenClick();
    EXPECT_EQ(Window.Messages.size(), 2u);
    EXPECT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Window.Output.Text, "typed again");
}

// ---- Recent entries and drops ----

TEST_F(DocumentTest, RecentEntryWithAMissingFileStaysInTheList) {
    Logic.OpenedFiles = {"/s/order.xsd", "/s/gone.xsd", "", "", ""};
    // The warning quotes the entry's menu caption, so the menu has to be filled before the click.
    Logic.UpdateRecentMenu();
    // Menu entries count from 1 and the array from 0: entry 2 is OpenedFiles[1].
    Logic.mnuFileOpenedClick(2);
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, NotValid("2 /s/.../gone.xsd"));
    EXPECT_EQ(Logic.OpenedFiles[1], "/s/gone.xsd");
    Logic.mnuFileOpenedClick(1);
    EXPECT_EQ(Window.Caption, "Velmora - order.xsd");
}

// Paths is the whole list of one drop. Opens says whether its first path leads to a loaded schema.
struct TDropCase {
    std::vector<std::string> Paths;
    bool Opens;
};

class DropTest : public DocumentTest, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(DropTest, AsksFirstThenOpensOnlyAnExistingFile) {
    Window.Output.Text = "typed";
    Logic.UnitUnchanged = false;
    Window.Answers = {TModalResult::No};
    // The question comes before the paths are looked at, so even an empty drop asks it.
    Logic.WMDropFiles(GetParam().Paths);
    ASSERT_GE(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, kSaveQuestion);
    EXPECT_EQ(Window.Messages.size(), 1u);   // a missing file is ignored silently
    EXPECT_EQ(Window.Caption, GetParam().Opens ? "Velmora - order.xsd" : "Velmora");
    // If nothing opens, the flag stays false in spite of the No: the typed text is still in the
    // pane and still counts as unsaved.
    EXPECT_EQ(Logic.UnitUnchanged, GetParam().Opens);
}

// With two files only the first is opened, hence the caption "order.xsd". A folder, an empty list,
// an empty path, a missing file and an overlong name open nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DropTest,
                         ::testing::Values(TDropCase{{"/s/order.xsd", "/s/other.xsd"}, true},
                                           TDropCase{{"/s"}, false}, TDropCase{{}, false}, TDropCase{{""}, false},
                                           TDropCase{{"/s/gone.xsd"}, false},
                                           TDropCase{{"/s/" + std::string(260, 'x') + ".xsd"}, false}));

TEST_F(DocumentTest, LongDroppedPathIsCutTo255Characters) {
    // "/s/" has 3 characters and the name 252, together 255. The dropped path has 13 more, and
    // only the cut one exists in Window, so the file can open only if the path was cut at exactly
    // that length.
    const std::string path = "/s/" + std::string(252, 'x');
    Window.Files[path] = "<xs:schema/>";
    Logic.WMDropFiles({path + "-and-more.xsd"});
    EXPECT_EQ(Logic.OpenedFiles[0], path);
}

// ---- The recent-file list ----

TEST_F(DocumentTest, ReopenedFileMovesToTheTop) {
    // The file is in the third slot: it moves to the first, the two before it shift down by one,
    // and no second copy remains.
    Logic.OpenedFiles = {"/a.xsd", "/b.xsd", "/c.xsd", "", ""};
    Logic.AddRecentFile("/c.xsd");
    EXPECT_EQ(Logic.OpenedFiles, (std::array<std::string, 5>{"/c.xsd", "/a.xsd", "/b.xsd", "", ""}));
}

TEST_F(DocumentTest, SixthFileDropsTheOldest) {
    // All five slots are taken, so every entry shifts down and "/5.xsd" falls off the end.
    Logic.OpenedFiles = {"/1.xsd", "/2.xsd", "/3.xsd", "/4.xsd", "/5.xsd"};
    Logic.AddRecentFile("/6.xsd");
    EXPECT_EQ(Logic.OpenedFiles, (std::array<std::string, 5>{"/6.xsd", "/1.xsd", "/2.xsd", "/3.xsd", "/4.xsd"}));
    EXPECT_EQ(Stored("OpenedFile5"), "/4.xsd");
    EXPECT_EQ(Stored("LastOpenedFile"), "/6.xsd");
}

TEST_F(DocumentTest, LetterCaseTellsFilesApartWhereTheFileSystemDoes) {
    Logic.OpenedFiles = {"/s/Order.xsd", "/s/b.xsd", "", "", ""};
    Logic.AddRecentFile("/s/order.xsd");
#ifdef _WIN32
    // Here the two spellings name one file, so the new spelling replaces the old one and the list
    // does not grow.
    EXPECT_EQ(Logic.OpenedFiles, (std::array<std::string, 5>{"/s/order.xsd", "/s/b.xsd", "", "", ""}));
#else
    // Here they are two files, and both stay in the list.
    EXPECT_EQ(Logic.OpenedFiles, (std::array<std::string, 5>{"/s/order.xsd", "/s/Order.xsd", "/s/b.xsd", "", ""}));
#endif
}

// An entry's number belongs to its slot, not to its place among the visible ones: with slot 2
// empty, the third file still shows "3", which matches the index its click passes on.
TEST_F(DocumentTest, RecentMenuLeavesAGapForAnEmptySlot) {
    Logic.OpenedFiles = {"/s/order.xsd", "", "/s/other.xsd", "", ""};
    Logic.UpdateRecentMenu();
    EXPECT_TRUE(Window.MenuVisible[TMenuItem::mnuFileOpened1]);
    EXPECT_FALSE(Window.MenuVisible[TMenuItem::mnuFileOpened2]);
    EXPECT_TRUE(Window.MenuVisible[TMenuItem::mnuFileOpened3]);
    EXPECT_EQ(Window.MenuCaption[TMenuItem::mnuFileOpened3], "3 /s/.../other.xsd");
    EXPECT_FALSE(Window.MenuVisible[TMenuItem::mnuFileOpened4]);
}

// Path is the full path, Shown the shortened text used in the recent-file captions.
struct TShortenCase {
    const char* Path;
    const char* Shown;
};

class ShortenPathTest : public ::testing::TestWithParam<TShortenCase> {};

TEST_P(ShortenPathTest, KeepsAPrefixAndTheName) { EXPECT_EQ(ShortenPath(GetParam().Path), GetParam().Shown); }

#ifndef _WIN32
// The result is a run of whole leading folders, "...", and the file name. In the second case
// "customer/schemas/current" drops out of the middle. The dots appear even when no folder was left
// out or there is none, as in ".../order.xsd". A very long file name is itself cut, here to 32
// characters plus "...". The paths are written with forward slashes, so these cases run outside
// Windows only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortenPathTest,
    ::testing::Values(
        TShortenCase{"/schemas/order.xsd", "/schemas/.../order.xsd"},
        TShortenCase{"/data/projects/interfaces/customer/schemas/current/customer-account.xsd",
                     "/data/projects/interfaces/.../customer-account.xsd"},
        TShortenCase{"order.xsd", ".../order.xsd"},
        TShortenCase{"/a/an_extremely_long_schema_file_name_for_testing.xsd", "/a/.../an_extremely_long_schema_file_na..."}));
#endif

}  // namespace
}  // namespace velmora::test
