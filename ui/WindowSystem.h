// What the main window's logic needs of the window system. The Qt window implements it;
// the tests implement it with a scripted fake. No toolkit types appear here: text is bytes
// (std::string), positions and lengths count bytes, line breaks in texts are CR LF.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/RunControl.h"
#include "ui/PaneFont.h"

namespace velmora {

// The two text panes: memInput (schema text) and memOutput (unit text).
enum class TPane { None, Input, Output };

// The two edits on the tool bar.
enum class TToolEdit { edtCompanyName, edtProgrammerName };

enum class TMsgIcon { Information, Warning, Error };
enum class TMsgButtons { OK, YesNoCancel };   // with Yes, No, Cancel: Yes is the default, Esc gives Cancel
enum class TModalResult { OK, Yes, No, Cancel };

// Menu items whose enabled state, caption, visibility or check mark the logic sets.
enum class TMenuItem {
    mnuUndo, mnuCut, mnuCopy, mnuPast, mnuSelectAll,
    mnuFileOpened1, mnuFileOpened2, mnuFileOpened3, mnuFileOpened4, mnuFileOpened5,
    mnuFamilyUnit,
};
// Tool buttons whose enabled state or pressed look the logic sets.
enum class TToolButton { tbtCut, tbtCopy, tbtPast, tbtAutoGenerate };

// Editing commands a pane carries out itself (system clipboard).
enum class TEditCommand { Undo, Cut, Copy, Paste, SelectAll };

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// The window's placement: left and top edge, width and height, in the window system's
// logical pixels.
struct TWindowBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TWindowBounds&) const = default;
};

// Tab positions in dialog units (a quarter of the average character width each).
using TTabStops = std::array<int, 101>;

// The find dialog's own state, kept between uses.
struct TFindSettings {
    std::string FindText;
    bool Down = true;
    bool MatchCase = false;
};

// Key modifiers and mouse buttons held while a key is pressed.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = unsigned;

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // Message boxes: a modal box with caption, text, icon and buttons; the button chosen.
    virtual TModalResult MessageBox(const std::string& Caption, const std::string& Text, TMsgIcon Icon,
                                    TMsgButtons Buttons) = 0;

    // Modal file dialogs. Filter: "Label|pattern" pairs separated by "|". The chosen path,
    // or nothing when cancelled. The open dialog's choice need not exist; the save dialog
    // adds no extension and asks nothing about existing files.
    virtual std::optional<std::string> ExecuteOpenDialog(const std::string& Filter, const std::string& FileName) = 0;
    virtual std::optional<std::string> ExecuteSaveDialog(const std::string& Filter, const std::string& FileName,
                                                         const std::string& InitialDir) = 0;
    // Modal font dialog initialised with the font; the chosen font, or nothing when cancelled.
    virtual std::optional<TPaneFont> ExecuteFontDialog(const TPaneFont& Font) = 0;
    // Modal dialog editing the list of XML catalog files, one per line; the new list, or
    // nothing when cancelled.
    virtual std::optional<std::vector<std::string>> ExecuteCatalogsDialog(const std::vector<std::string>& Files) = 0;

    // The modeless find dialog.
    virtual void ShowFindDialog() = 0;
    virtual void CloseFindDialog() = 0;
    virtual TFindSettings FindDialogSettings() const = 0;
    virtual void SetFindDialogText(const std::string& Text) = 0;

    // Panes. Setting text replaces the whole text; a change of the output pane's text
    // (by the user or by SetPaneText) reaches memOutputChange. Clearing is no change.
    virtual std::string PaneText(TPane Pane) const = 0;
    virtual std::size_t PaneTextLength(TPane Pane) const = 0;
    virtual void SetPaneText(TPane Pane, const std::string& Text) = 0;
    virtual void ClearPane(TPane Pane) = 0;
    virtual void SetPaneTabStops(TPane Pane, const TTabStops& TabStops) = 0;
    virtual bool PaneFocused(TPane Pane) const = 0;
    virtual bool PaneCanUndo(TPane Pane) const = 0;
    virtual void PaneCommand(TPane Pane, TEditCommand Command) = 0;
    virtual std::size_t PaneSelStart(TPane Pane) const = 0;
    virtual std::size_t PaneSelLength(TPane Pane) const = 0;
    virtual void SetPaneSelection(TPane Pane, std::size_t Start, std::size_t Length) = 0;
    virtual TPaneFont PaneFontOf(TPane Pane) const = 0;
    virtual void SetPaneFont(TPane Pane, const TPaneFont& Font) = 0;
    // Width of the input pane; the output pane takes the rest.
    virtual int InputPaneWidth() const = 0;
    virtual void SetInputPaneWidth(int Width) = 0;

    // The main window.
    virtual void SetCaption(const std::string& Caption) = 0;
    // The caption's mark of unsaved changes (the window system's own: an asterisk).
    virtual void SetModifiedMark(bool Modified) = 0;
    virtual TWindowBounds WindowBounds() const = 0;
    virtual void SetWindowBounds(const TWindowBounds& Bounds) = 0;
    virtual TWindowState WindowState() const = 0;
    virtual void SetWindowState(TWindowState State) = 0;
    virtual void RegisterDropTarget() = 0;
    virtual void CloseWindow() = 0;
    virtual std::string ToolEditText(TToolEdit Edit) const = 0;
    virtual void SetToolEditText(TToolEdit Edit, const std::string& Text) = 0;
    virtual void SetToolButtonDown(TToolButton Button, bool Down) = 0;
    virtual void SetToolButtonEnabled(TToolButton Button, bool Enabled) = 0;
    virtual void SetMenuItemEnabled(TMenuItem Item, bool Enabled) = 0;
    virtual void SetMenuItemCaption(TMenuItem Item, const std::string& Caption) = 0;
    virtual void SetMenuItemVisible(TMenuItem Item, bool Visible) = 0;
    virtual void SetMenuItemChecked(TMenuItem Item, bool Checked) = 0;

    // The status window: shown and hidden by the runs; its label is repainted at once.
    virtual void ShowStatusWindow() = 0;
    virtual void HideStatusWindow() = 0;
    virtual void SetStatusText(const std::string& Text) = 0;
    // Runs Work on a worker thread and returns once it has ended; what Work raised is
    // raised here. Meanwhile the window is repainted but takes no input, the pointer
    // shows that work goes on, and the status window (shown by the caller) offers
    // Cancel, which calls Control.Cancel(), and shows Progress() a few times a second.
    // Work must not call this interface.
    virtual void RunInWorker(const std::function<void()>& Work, TRunControl& Control,
                             const std::function<std::string()>& Progress) = 0;

    // The file system: whole files as bytes. ReadFile and WriteFile raise a failure
    // with the message; WriteFile writes the whole file or nothing.
    virtual bool FileExists(const std::string& Path) const = 0;
    virtual bool FolderExists(const std::string& Path) const = 0;
    virtual std::string ReadFile(const std::string& Path) = 0;
    virtual void WriteFile(const std::string& Path, const std::string& Bytes) = 0;

    // The program: its command-line arguments (without the program's own name) and the
    // request to end it without closing the window.
    virtual std::vector<std::string> CommandLineArguments() const = 0;
    virtual void Terminate() = 0;
};

}  // namespace velmora
