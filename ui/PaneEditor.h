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
    // Replaces the text; a fresh undo memory starts with it.
    void SetBytes(const std::string& Text);
    // Clears the text without reporting a change of it.
    void ClearQuietly();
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

private:
    QsciLexer* FLexer;
    TPaneFont FFont;
    bool FClearing = false;
};

// The Qt font for a pane font: face name, pixel height (as points at the screen's
// resolution), style.
QFont ToQFont(const TPaneFont& Font, int ScreenPixelsPerInch);

}  // namespace velmora
