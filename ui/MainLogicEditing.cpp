// frmMain: the Edit menu on the focused pane, its enabled state, find and font.
#include <algorithm>
#include <string>

#include "model/Text.h"
#include "ui/MainLogic.h"

namespace velmora {

namespace {

// FindInPane uses positions found in the folded text as positions in the pane, so folding must not
// change the length of the text.
std::string FoldAToZ(std::string_view Text) { return LowerCase(Text); }

}  // namespace

TPane TMainLogic::FocusedPane() const {
    if (W.PaneFocused(TPane::Input)) return TPane::Input;
    if (W.PaneFocused(TPane::Output)) return TPane::Output;
    return TPane::None;
}

// Without a focused pane the command is dropped.
void TMainLogic::EditCommand(TEditCommand Command) {
    const TPane pane = FocusedPane();
    if (pane != TPane::None) W.PaneCommand(pane, Command);
}

void TMainLogic::mnuUndoClick() { EditCommand(TEditCommand::Undo); }
void TMainLogic::mnuCutClick() { EditCommand(TEditCommand::Cut); }
void TMainLogic::mnuCopyClick() { EditCommand(TEditCommand::Copy); }
void TMainLogic::mnuPastClick() { EditCommand(TEditCommand::Paste); }
void TMainLogic::mnuSelectAllClick() { EditCommand(TEditCommand::SelectAll); }

void TMainLogic::PaneKeyDown(TPane Pane, int Key, TShiftState Shift) {
    // The modifiers are compared as a whole, so a further key held along with Ctrl keeps this from
    // matching.
    if (Key == 'A' && Shift == ssCtrl) W.PaneCommand(Pane, TEditCommand::SelectAll);
}

void TMainLogic::memInputKeyDown(int Key, TShiftState Shift) { PaneKeyDown(TPane::Input, Key, Shift); }
void TMainLogic::memOutputKeyDown(int Key, TShiftState Shift) { PaneKeyDown(TPane::Output, Key, Shift); }
// A key may have changed the text or the selection, so the menu and tool button states are worked
// out again when it is released.
void TMainLogic::memInputKeyUp() { MemoEnterExit(); }
void TMainLogic::memOutputKeyUp() { MemoEnterExit(); }

// Works out the state of the edit commands afresh on each call; with no pane focused they are all
// disabled. Paste needs only a focused pane, as the clipboard is not consulted.
void TMainLogic::MemoEnterExit() {
    bool undo = false, cut = false, copy = false, selectAll = false, paste = false;
    const TPane pane = FocusedPane();
    if (pane != TPane::None) {
        undo = W.PaneCanUndo(pane);
        cut = copy = W.PaneSelLength(TPane::Input) > 0 || W.PaneSelLength(TPane::Output) > 0;
        selectAll = W.PaneTextLength(pane) > 0;
        paste = true;
    }
    W.SetMenuItemEnabled(TMenuItem::mnuUndo, undo);
    W.SetMenuItemEnabled(TMenuItem::mnuCut, cut);
    W.SetMenuItemEnabled(TMenuItem::mnuCopy, copy);
    W.SetMenuItemEnabled(TMenuItem::mnuSelectAll, selectAll);
    W.SetMenuItemEnabled(TMenuItem::mnuPast, paste);
    W.SetToolButtonEnabled(TToolButton::tbtCut, cut);
    W.SetToolButtonEnabled(TToolButton::tbtCopy, copy);
    W.SetToolButtonEnabled(TToolButton::tbtPast, paste);
}

void TMainLogic::mnuFindClick() {
    const TPane pane = FocusedPane();
    if (pane == TPane::None) return;
    // Remembered before the dialog appears, because the dialog can take the focus from the pane.
    // FindDialogFind then searches this pane and does not ask for the focused one.
    SearchPane = pane;
    const std::size_t length = W.PaneSelLength(pane);
    if (length > 0) {
        const std::string text = W.PaneText(pane);
        // substr throws when its start lies beyond the text, hence the limit. With nothing
        // selected the dialog keeps its earlier find text.
        const std::size_t start = std::min(W.PaneSelStart(pane), text.size());
        const std::string selected = text.substr(start, length);
        if (!selected.empty()) W.SetFindDialogText(selected);
    }
    W.ShowFindDialog();
}

void TMainLogic::FindDialogFind() {
    FindInPane(SearchPane, W.FindDialogSettings());
    W.CloseFindDialog();
}

// Searches the pane focused now, which may differ from the one the dialog was opened for, with the
// settings the dialog still holds. If its text is empty, FindInPane returns without a message.
void TMainLogic::mnuFindNextClick() {
    SearchPane = FocusedPane();
    if (SearchPane == TPane::None) return;
    FindInPane(SearchPane, W.FindDialogSettings());
}

void TMainLogic::FindInPane(TPane Pane, const TFindSettings& Dialog) {
    if (Dialog.FindText.empty() || Pane == TPane::None) return;
    const std::string text = W.PaneText(Pane);
    // Both values are limited to the text, so S + L cannot pass its end and the substr calls below
    // cannot throw.
    const std::size_t S = std::min(W.PaneSelStart(Pane), text.size());
    const std::size_t L = std::min(W.PaneSelLength(Pane), text.size() - S);
    const std::string find = Dialog.MatchCase ? Dialog.FindText : FoldAToZ(Dialog.FindText);
    if (Dialog.Down) {
        const std::size_t E = S + L;
        const std::size_t from = E > 0 ? E - 1 : 0;
        const std::string searched = Dialog.MatchCase ? text.substr(from) : FoldAToZ(std::string_view(text).substr(from));
        const std::size_t p = searched.find(find);
        if (p != std::string::npos) {
            // p counts from the start of the searched part, so from is added back. In "Id: id"
            // with the caret at 3 and "id" sought, from is 2, the searched part is ": id", p is 2,
            // and the selection starts at 4.
            W.SetPaneSelection(Pane, from + p, find.size());
            return;
        }
    } else {
        // The last occurrence that ends at or before the selection's start.
        const std::string searched = Dialog.MatchCase ? text.substr(0, S) : FoldAToZ(std::string_view(text).substr(0, S));
        const std::size_t p = find.size() <= searched.size() ? searched.rfind(find) : std::string::npos;
        if (p != std::string::npos) {
            W.SetPaneSelection(Pane, p, find.size());
            return;
        }
    }
    // Nothing was found: the selection shrinks to a caret at its end before the message is shown.
    if (L > 0) W.SetPaneSelection(Pane, S + L, 0);
    Ask("Search string '" + find + "' not found.", TMsgIcon::Information, TMsgButtons::OK);
}

// The input pane's font stands for both panes, since a choice is applied to both. A cancelled
// dialog or the same font again changes and saves nothing.
void TMainLogic::mnuFontClick() {
    const TPaneFont current = W.PaneFontOf(TPane::Input);
    const std::optional<TPaneFont> chosen = W.ExecuteFontDialog(current);
    if (!chosen || *chosen == current) return;
    W.SetPaneFont(TPane::Input, *chosen);
    W.SetPaneFont(TPane::Output, *chosen);
    SaveFont(*chosen);
}

}  // namespace velmora
