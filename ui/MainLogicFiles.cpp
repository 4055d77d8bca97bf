// frmMain: clearing, opening schema files, saving units, the recent-file list.
#include <string>

#include "reader/FileIO.h"
#include "settings/BriskRegistry.h"
#include "ui/MainLogic.h"
#include "ui/PathText.h"

namespace velmora {

namespace {

constexpr const char* kSaveChangesQuestion = "Do you want to save the changes you made to the Delphi unit?";
constexpr const char* kOpenFilter = "XML Schema (*.xsd)|*.xsd";
constexpr const char* kSaveFilter = "Delphi unit (*.pas)|*.pas";
constexpr std::size_t kMaxDroppedPath = 255;

std::string NotValidMessage(const std::string& DisplayName) {
    return "The document name or path is not valid. Try these suggestions.\r\n"
           "* Check the file permissions for the document or drive.\r\n"
           "* Use the File Open dialog box to locate the document.\r\n(" +
           DisplayName + ")";
}

std::string OverwriteQuestion(const std::string& FileName) {
    return "The file " + std::string(FileNamePart(FileName)) + " already exists.\r\n" +
           "Do you want to replace the existing file?";
}

// Index 0 is mnuFileOpened1 and index 2 lies two values further on, so the enum's recent-file
// items must stay consecutive and in order.
TMenuItem RecentEntry(std::size_t Index) {
    return static_cast<TMenuItem>(static_cast<int>(TMenuItem::mnuFileOpened1) + static_cast<int>(Index));
}

}  // namespace

void TMainLogic::memOutputChange() {
    // Only the first change after the unit was marked unchanged has to set the caption's mark;
    // later ones find it set.
    if (UnitUnchanged) MarkUnit(false);
}

// True means that the calling command may go on.
bool TMainLogic::ConfirmSaveChanges() {
    // Nothing is lost with an empty pane: no question about it.
    if (UnitUnchanged || W.PaneTextLength(TPane::Output) == 0) return true;
    switch (Ask(kSaveChangesQuestion, TMsgIcon::Warning, TMsgButtons::YesNoCancel)) {
        case TModalResult::Yes:
            // A save dialog that is cancelled gives false here, which stops the calling command as
            // Cancel does, so the unsaved unit stays in the pane.
            return SaveUnit(false);
        case TModalResult::No:
            return true;
        default:
            return false;
    }
}

void TMainLogic::tbtClearClick() {
    if (!ConfirmSaveChanges()) return;
    // The next Save has to ask for a name again. LastSavedFile is kept, and its folder is still
    // offered by the save dialog.
    UnitSavedToFile = false;
    W.ClearPane(TPane::Input);
    W.ClearPane(TPane::Output);
    MarkUnit(true);
    W.SetCaption(ApplicationTitle);
    SendTabStops(TPane::Input);
    SendTabStops(TPane::Output);
}

void TMainLogic::tbtOpenClick() {
    if (!ConfirmSaveChanges()) return;
    OpenDialogFileName = OpenedFiles[0];
    const std::optional<std::string> chosen = W.ExecuteOpenDialog(kOpenFilter, OpenDialogFileName);
    if (!chosen) return;
    OpenDialogFileName = *chosen;
    OpenSchemaFile(*chosen, std::string(FileNamePart(*chosen)));
    UnitSavedToFile = false;
    MarkUnit(true);
}

void TMainLogic::tbtSaveClick() { SaveUnit(false); }

void TMainLogic::mnuSaveAsClick() { SaveUnit(true); }

void TMainLogic::mnuFileOpenedClick(int Entry) {
    if (Entry < 1 || Entry > static_cast<int>(RecentCount)) return;
    if (!ConfirmSaveChanges()) return;
    // Has to be a copy: AddRecentFile moves the entries of OpenedFiles while it still needs the
    // name. A reference to entry 3 would read as the old entry 4 once the list has closed up.
    const std::string fileName = OpenedFiles[Entry - 1];
    OpenSchemaFile(fileName, std::to_string(Entry) + " " + ShortenPath(fileName));
}

// Only the first dropped item is considered, and one that does not exist as a file is ignored
// without a message.
void TMainLogic::WMDropFiles(const std::vector<std::string>& Paths) {
    if (!ConfirmSaveChanges()) return;
    if (Paths.empty()) return;
    const std::string path = Paths.front().substr(0, kMaxDroppedPath);
    if (path.empty()) return;
    if (!W.FileExists(path)) return;
    OpenSchemaFile(path, std::string(FileNamePart(path)));
}

// Does not ask about unsaved output; the menu, dialog and drop handlers do that before they call
// it. DisplayName is used only in the message for a missing file, and in that case the panes and
// the recent files stay untouched.
bool TMainLogic::OpenSchemaFile(const std::string& FileName, const std::string& DisplayName) {
    bool loaded = false;
    if (!W.FileExists(FileName)) {
        Ask(NotValidMessage(DisplayName), TMsgIcon::Warning, TMsgButtons::OK);
    } else {
        W.ClearPane(TPane::Input);
        W.ClearPane(TPane::Output);
        PutPaneText(TPane::Input, W.ReadFile(FileName));
        OpenDialogFileName = FileName;
        W.SetCaption(std::string(ApplicationTitle) + " - " + std::string(FileNamePart(FileName)));
        AddRecentFile(FileName);
        UpdateRecentMenu();
        // AddRecentFile has just put this file at index 0. The run's own question about unsaved
        // changes does not come up, because the output pane was emptied above.
        if (AutoGenerate) GenerateClasses(OpenedFiles[0]);
        UnitSavedToFile = false;
        MarkUnit(true);
        loaded = true;
    }
    SendTabStops(TPane::Input);
    return loaded;
}

bool TMainLogic::SaveUnit(bool SaveAs) {
    // A unit already written since the last run, clear or open goes to the same file again, with
    // neither a dialog nor the question about replacing it.
    if (UnitSavedToFile && !SaveAs) {
        W.WriteFile(LastSavedFile, W.PaneText(TPane::Output));
        MarkUnit(true);
        return true;
    }
    return SaveUnitWithDialog();
}

bool TMainLogic::SaveUnitWithDialog() {
    std::string preset;
    // The proposed name comes from the schema file, while the proposed folder is that of the unit
    // saved last.
    if (!OpenDialogFileName.empty()) preset = DefaultUnitFileName(OpenDialogFileName);
    const std::optional<std::string> chosen =
        W.ExecuteSaveDialog(kSaveFilter, preset, FolderPathWithSeparator(LastSavedFile));
    if (!chosen) return false;
    if (W.FileExists(*chosen)) {
        switch (Ask(OverwriteQuestion(*chosen), TMsgIcon::Warning, TMsgButtons::YesNoCancel)) {
            case TModalResult::Yes:
                break;
            case TModalResult::No:
                // The dialog again, with the default name derived anew; what it leads to
                // stands, but the command that asked for this save does not go on.
                SaveUnitWithDialog();
                return false;
            default:
                return false;
        }
    }
    WriteUnit(*chosen);
    return true;
}

void TMainLogic::WriteUnit(const std::string& FileName) {
    // Writing comes first: if it throws, LastSavedFile and both marks stay as they were and the
    // unit still counts as unsaved.
    W.WriteFile(FileName, W.PaneText(TPane::Output));
    LastSavedFile = FileName;
    MarkUnit(true);
    UnitSavedToFile = true;
}

// Moves a known file to the front instead of listing it twice. With A, B, C, D, E, adding C first
// closes the gap to A, B, D, E and an empty slot, then shifts to C, A, B, D, E. Adding a new F
// gives F, A, B, C, D, and E drops out.
void TMainLogic::AddRecentFile(const std::string& FileName) {
    for (std::size_t i = 0; i < RecentCount; ++i) {
        if (!SameRecentPath(FileName, OpenedFiles[i])) continue;
        for (std::size_t j = i; j + 1 < RecentCount; ++j) OpenedFiles[j] = OpenedFiles[j + 1];
        OpenedFiles[RecentCount - 1].clear();
    }
    // Runs from the end down, so each entry is copied before it is overwritten.
    for (std::size_t j = RecentCount - 1; j > 0; --j) OpenedFiles[j] = OpenedFiles[j - 1];
    OpenedFiles[0] = FileName;

    TBriskRegistry registry;
    registry.WriteString(true, "Settings", "LastOpenedFile", FileName);
    // Empty slots are written as well, so that they replace names stored there earlier.
    for (std::size_t n = 0; n < RecentCount; ++n)
        registry.WriteString(true, "Settings", "OpenedFile" + std::to_string(n + 1), OpenedFiles[n]);
}

void TMainLogic::UpdateRecentMenu() {
    // Everything is hidden first, so an item whose slot has become empty does not stay in the
    // menu.
    for (std::size_t k = 0; k < RecentCount; ++k) W.SetMenuItemVisible(RecentEntry(k), false);
    for (std::size_t k = 0; k < RecentCount; ++k) {
        if (OpenedFiles[k].empty()) continue;
        // The number shown is the slot's own and matches the Entry that mnuFileOpenedClick takes,
        // so an empty slot leaves a gap: with slots 1 and 3 filled, the items read 1 and 3.
        W.SetMenuItemCaption(RecentEntry(k), std::to_string(k + 1) + " " + ShortenPath(OpenedFiles[k]));
        W.SetMenuItemVisible(RecentEntry(k), true);
    }
}

}  // namespace velmora
