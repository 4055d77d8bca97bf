// frmMain on Qt Widgets: the controls, menus and tool bar, thin. Every event goes to
// TMainLogic; the logic reaches the controls back through IWindowSystem.
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/MainLogic.h"
#include "ui/WindowSystem.h"

// Connects the main window's widgets to the logic that runs them. User actions and Qt events enter
// through the handlers and actions here and go on to FLogic, which answers with calls of the
// IWindowSystem overrides. Those calls name panes, tool buttons and menu items by identifiers, and
// Pane() and the two maps stand between these and the widgets. Text and selections are exchanged
// as bytes, in the terms of TPaneEditor.
class QAction;
class QLineEdit;
class QSplitter;
class QToolBar;

namespace velmora {

class TFindDialog;
class TPaneEditor;
class TfrmStatus;

// QMainWindow has to stay the first base: Qt's meta-object compiler takes the first one as the
// QObject.
class TfrmMain : public QMainWindow, public IWindowSystem {
    Q_OBJECT
public:
    // Arguments: the program's command-line arguments without its own name.
    explicit TfrmMain(std::vector<std::string> Arguments, QWidget* Parent = nullptr);
    ~TfrmMain() override;

    TMainLogic& Logic() { return FLogic; }
    TPaneEditor* memInput() const { return FInput; }
    TPaneEditor* memOutput() const { return FOutput; }
    TfrmStatus* frmStatus() const { return FStatus; }
    TFindDialog* FindDialog() const { return FFind; }
    // What ending the program does; by default the event loop is left once control
    // returns to it, without closing the window.
    std::function<void()> OnTerminate;

    // IWindowSystem
    TModalResult MessageBox(const std::string& Caption, const std::string& Text, TMsgIcon Icon,
                            TMsgButtons Buttons) override;
    // An empty optional differs from an empty string, so a dialog without a result can be told
    // from one with an empty result.
    std::optional<std::string> ExecuteOpenDialog(const std::string& Filter, const std::string& FileName) override;
    std::optional<std::string> ExecuteSaveDialog(const std::string& Filter, const std::string& FileName,
                                                 const std::string& InitialDir) override;
    std::optional<TPaneFont> ExecuteFontDialog(const TPaneFont& Font) override;
    std::optional<std::vector<std::string>> ExecuteCatalogsDialog(const std::vector<std::string>& Files) override;
    void ShowFindDialog() override;
    void CloseFindDialog() override;
    TFindSettings FindDialogSettings() const override;
    void SetFindDialogText(const std::string& Text) override;
    std::string PaneText(TPane Pane) const override;
    // TPaneEditor::ByteLength asks the editor for the size alone, while Bytes copies the whole
    // text.
    std::size_t PaneTextLength(TPane Pane) const override;
    // TPaneEditor::SetBytes handles events between pieces of 4 MiB, so a text of 10 MiB goes in as
    // 4, 4 and 2 with two rounds of events, during which other code can see a half-filled pane.
    void SetPaneText(TPane Pane, const std::string& Text) override;
    void ClearPane(TPane Pane) override;
    // The pane turns the distance of the stops into characters by dividing by four: stops 16 and
    // 32 give a tab width of 4. The list needs at least one stop.
    void SetPaneTabStops(TPane Pane, const TTabStops& TabStops) override;
    bool PaneFocused(TPane Pane) const override;
    bool PaneCanUndo(TPane Pane) const override;
    void PaneCommand(TPane Pane, TEditCommand Command) override;
    std::size_t PaneSelStart(TPane Pane) const override;
    std::size_t PaneSelLength(TPane Pane) const override;
    // TPaneEditor clamps both values to the text: in 10 bytes, start 8 with length 5 selects bytes
    // 8 to 10.
    void SetPaneSelection(TPane Pane, std::size_t Start, std::size_t Length) override;
    TPaneFont PaneFontOf(TPane Pane) const override;
    void SetPaneFont(TPane Pane, const TPaneFont& Font) override;
    int InputPaneWidth() const override;
    void SetInputPaneWidth(int Width) override;
    void SetCaption(const std::string& Caption) override;
    void SetModifiedMark(bool Modified) override;
    TWindowBounds WindowBounds() const override;
    void SetWindowBounds(const TWindowBounds& Bounds) override;
    TWindowState WindowState() const override;
    void SetWindowState(TWindowState State) override;
    void RegisterDropTarget() override;
    void CloseWindow() override;
    std::string ToolEditText(TToolEdit Edit) const override;
    void SetToolEditText(TToolEdit Edit, const std::string& Text) override;
    void SetToolButtonDown(TToolButton Button, bool Down) override;
    void SetToolButtonEnabled(TToolButton Button, bool Enabled) override;
    void SetMenuItemEnabled(TMenuItem Item, bool Enabled) override;
    void SetMenuItemCaption(TMenuItem Item, const std::string& Caption) override;
    void SetMenuItemVisible(TMenuItem Item, bool Visible) override;
    void SetMenuItemChecked(TMenuItem Item, bool Checked) override;
    void ShowStatusWindow() override;
    void HideStatusWindow() override;
    void SetStatusText(const std::string& Text) override;
    // Control is shared by reference with the running work, so it must outlive it.
    void RunInWorker(const std::function<void()>& Work, TRunControl& Control,
                     const std::function<std::string()>& Progress) override;
    bool FileExists(const std::string& Path) const override;
    bool FolderExists(const std::string& Path) const override;
    std::string ReadFile(const std::string& Path) override;
    void WriteFile(const std::string& Path, const std::string& Bytes) override;
    std::vector<std::string> CommandLineArguments() const override;
    void Terminate() override;

protected:
    // Qt calls this at every show, also after a hide, so placement meant for the first one needs a
    // flag that outlasts the call.
    void showEvent(QShowEvent* Event) override;
    // Ignoring the event keeps the window open; accepting it lets the close go on.
    void closeEvent(QCloseEvent* Event) override;
    // Qt sends the move and drop events only once this one has been accepted.
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    // Returning true keeps the event from Watched; what is not handled must go on.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanes();
    void Dispatch(const std::function<void()>& Handler);
    // Handler may be a temporary of the caller, so a connection that runs it later has to hold its
    // own copy.
    QAction* NewAction(const char* Name, const QString& Text, const std::function<void()>& Handler);
    TPaneEditor* Pane(TPane Pane) const;
    void PlaceAtFirstShow();

    // Members are built in the order declared: while FLogic is being constructed, FArguments does
    // not exist yet and no control pointer is set.
    TMainLogic FLogic;
    std::vector<std::string> FArguments;
    TPaneEditor* FInput = nullptr;
    TPaneEditor* FOutput = nullptr;
    QSplitter* FSplitter = nullptr;
    QToolBar* FToolBar = nullptr;
    QLineEdit* FCompanyName = nullptr;
    QLineEdit* FProgrammerName = nullptr;
    TfrmStatus* FStatus = nullptr;
    TFindDialog* FFind = nullptr;
    // Looking up a missing key with operator[] would insert a null action; find or at does not.
    std::map<TMenuItem, QAction*> FMenuItems;
    std::map<TToolButton, QAction*> FToolButtons;
    int FInputWidth = 369;
    bool FShown = false;
    bool FActiveBeforeStatus = false;
};

}  // namespace velmora
