// One text pane of the main window: a code editor that holds bytes. The editor runs in
// its UTF-8 mode but text goes in and out as raw bytes, so bytes that are not valid UTF-8
// stay as they are (shown as hex blobs); positions and lengths count bytes.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <cstddef>
#include <string>

#include "ui/PaneFont.h"
#include "ui/WindowSystem.h"

class QsciLexer;

namespace velmora {

class TPaneEditor : public QsciScintilla {
    Q_OBJECT
public:
    // The lexer becomes the editor's child.
    TPaneEditor(QsciLexer* Lexer, QWidget* Parent = nullptr);

    std::string Bytes() const;
    std::size_t ByteLength() const;
    // Replaces the text; a fresh undo memory starts with it, and the text counts as saved.
    // A large text is taken in pieces, the window's events (not the user's input) handled
    // between them.
    void SetBytes(const std::string& Text);
    // Clears the text without reporting a change of it.
    void ClearQuietly();
    // The text as it stands counts as saved: the next edit is reported again.
    void MarkSaved();
    // True while ClearQuietly runs: its change notifications are not the user's.
    bool Clearing() const { return FClearing; }

    std::size_t SelStart() const;
    std::size_t SelLength() const;
    void SetSelection(std::size_t Start, std::size_t Length);

    // Uniform tab stops: the distance between two stops in dialog units (a quarter of the
    // average character width).
    void SetTabStops(const TTabStops& Stops);

    const TPaneFont& PaneFont() const { return FFont; }
    void SetPaneFont(const TPaneFont& Font);

signals:
    // The first change of the text since it was set, cleared or marked saved (by the user,
    // or by SetBytes replacing a text).
    void Edited();

private:
    // The line-number margin holds the pane's largest line number.
    void FitLineNumberMargin();
    static constexpr int kMinMarginDigits = 6;
    // Bytes of typing a pane holds room for beyond a text it was given.
    static constexpr std::size_t kTypingReserve = std::size_t(1) << 20;
    // Bytes of a large text appended at a time (some tens of milliseconds each).
    static constexpr std::size_t kAppendPiece = std::size_t(4) << 20;

    QsciLexer* FLexer;
    int FMarginDigits = 0;
    TPaneFont FFont;
    bool FClearing = false;
};

// The Qt font for a pane font: face name, pixel height (as points at the screen's
// resolution), style.
QFont ToQFont(const TPaneFont& Font, int ScreenPixelsPerInch);

}  // namespace velmora
