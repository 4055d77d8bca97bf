// The main window frmMain without its toolkit: the window's state and every handler of
// its controls. It reaches the screen, the dialogs and the file system only through
// IWindowSystem; the Qt window forwards its events here.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ui/PaneFont.h"
#include "ui/SchemaRun.h"
#include "ui/WindowSystem.h"

namespace velmora {

class TMainLogic {
public:
    static constexpr const char* ApplicationTitle = "Velmora";
    static constexpr std::size_t RecentCount = 5;

    explicit TMainLogic(IWindowSystem& Window, TSchemaRunFactory SchemaRuns = XmlSchemaRunFactory());

    // ---- State kept by the window ----
    // Run Generate after every schema file that is opened.
    bool AutoGenerate = false;
    // Generate writes one unit for the schema's whole family: its own types and those of
    // every document it includes or imports, none of them named in the uses clause.
    bool FamilyUnit = false;
    // XML catalog files through which imported and included URLs are resolved (after
    // those XML_CATALOG_FILES names); fetched documents are kept in the user's cache.
    std::vector<std::string> CatalogFiles;
    // Tab positions in dialog units: 8, 16, ..., 808 (one stop every two average
    // character widths).
    TTabStops TabStops{};
    // The unit file last written; Save writes there again while UnitSavedToFile holds.
    std::string LastSavedFile;
    // The most recently opened schema files, newest first; entry k lives at index k - 1,
    // an empty string is an empty slot. Entry 1 is the schema file name every run uses.
    std::array<std::string, RecentCount> OpenedFiles;
    // The output pane holds nothing the user would lose.
    bool UnitUnchanged = true;
    // The unit has been written since the last run, clear or open.
    bool UnitSavedToFile = false;
    // The pane the find dialog searches.
    TPane SearchPane = TPane::None;
    // The open dialog's file name: the schema file last opened, the save dialog's source
    // of the default unit name.
    std::string OpenDialogFileName;

    // ---- The window's life ----
    void FormCreate();
    void FormShow();
    // Whether the window may close: the unsaved unit is saved or given up first.
    bool FormCloseQuery();
    void FormClose();
    void mnuExitClick();

    // ---- Conversion commands ----
    void tbtGenerateClick();
    void tbtViewTreeClick();
    void tbtAutoGenerateClick();
    void mnuFamilyUnitClick();
    void mnuCatalogsClick();
    void GenerateClasses(const std::string& FileName);
    void ViewSchemaTree(const std::string& FileName);
    void CheckConversionResult();
    void RunCommandLine();
    // The status window's progress line for a run as far as Control tells.
    static std::string RunProgressText(const TRunControl& Control);
    // A conversion run is under way.
    bool Running() const { return FRunning; }

    // ---- Documents and recent files ----
    void memOutputChange();
    bool ConfirmSaveChanges();
    void tbtClearClick();
    void tbtOpenClick();
    void tbtSaveClick();
    void mnuSaveAsClick();
    // Entry 1 to 5 of the recent-file list.
    void mnuFileOpenedClick(int Entry);
    // The paths of the dropped items, in order.
    void WMDropFiles(const std::vector<std::string>& Paths);
    bool OpenSchemaFile(const std::string& FileName, const std::string& DisplayName);
    bool SaveUnit(bool SaveAs);
    void AddRecentFile(const std::string& FileName);
    void UpdateRecentMenu();

    // ---- Editing and search ----
    void mnuUndoClick();
    void mnuCutClick();
    void mnuCopyClick();
    void mnuPastClick();
    void mnuSelectAllClick();
    void memInputKeyDown(int Key, TShiftState Shift);
    void memOutputKeyDown(int Key, TShiftState Shift);
    void memInputKeyUp();
    void memOutputKeyUp();
    void MemoEnterExit();
    void mnuFindClick();
    void FindDialogFind();
    void mnuFindNextClick();
    void FindInPane(TPane Pane, const TFindSettings& Dialog);
    void mnuFontClick();
    // The input pane if it has the keyboard focus, else the output pane if it has it.
    TPane FocusedPane() const;

    // ---- Preferences ----
    void LoadPreferences();
    void SavePreferences();
    void LoadWindowPlacement();
    void LoadSettings();
    void LoadRecentFiles();
    void LoadFont();
    void SaveWindowPlacement();
    void SaveSettings();
    void SaveFont(const TPaneFont& Font);

    // ---- The application's error report ----
    // Runs one event's handler; a failure that escapes it is reported. False when the
    // handler failed.
    bool HandleEvent(const std::function<void()>& Handler);
    // The message box of the error report: the message (a full stop appended when its
    // last character's code is greater than that of "."), caption "Velmora", error icon, OK.
    void ShowException(const std::string& Message);

private:
    enum class TRunKind { Unit, Tree };
    void ConversionRun(const std::string& FileName, TRunKind Kind);
    void PutPaneText(TPane Pane, const std::string& Text);
    // Sets UnitUnchanged and the caption's mark with it.
    void MarkUnit(bool Unchanged);
    void SendTabStops(TPane Pane);
    TModalResult Ask(const std::string& Text, TMsgIcon Icon, TMsgButtons Buttons);
    void WriteUnit(const std::string& FileName);
    bool SaveUnitWithDialog();
    void EditCommand(TEditCommand Command);
    void PaneKeyDown(TPane Pane, int Key, TShiftState Shift);

    IWindowSystem& W;
    TSchemaRunFactory FSchemaRuns;
    bool FRunning = false;
};

}  // namespace velmora
