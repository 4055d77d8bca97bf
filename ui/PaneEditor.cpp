#include "ui/PaneEditor.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>

#include <QColor>
#include <QFont>
#include <QPalette>

#include <algorithm>

namespace velmora {

namespace {

// A pane font's colour: $00BBGGRR, or a system colour (negative), taken from the palette.
QColor ToQColor(std::int32_t Color, const QPalette& Palette) {
    if (Color < 0) return Palette.color(QPalette::Active, QPalette::Text);
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

}  // namespace

QFont ToQFont(const TPaneFont& Font, int ScreenPixelsPerInch) {
    QFont font(QString::fromUtf8(Font.Name));
    font.setStyleHint(QFont::TypeWriter);
    // A negative height is the character height; a positive (cell) height is taken as
    // character height too. Heights out of any sensible range fall back to the design one.
    int pixels = Font.Height < 0 ? -Font.Height : Font.Height;
    if (pixels < 1 || pixels > 1000) pixels = 11;
    // The editor takes sizes in points: the pixel height at the screen's resolution.
    font.setPointSizeF(pixels * 72.0 / std::max(1, ScreenPixelsPerInch));
    font.setBold(Font.Style & fsBold);
    font.setItalic(Font.Style & fsItalic);
    font.setUnderline(Font.Style & fsUnderline);
    font.setStrikeOut(Font.Style & fsStrikeOut);
    return font;
}

TPaneEditor::TPaneEditor(QsciLexer* Lexer, QWidget* Parent) : QsciScintilla(Parent), FLexer(Lexer) {
    setUtf8(true);
    setEolMode(EolWindows);
    setEolVisibility(false);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1UL);
    setWrapMode(WrapNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setScrollWidthTracking(true);
    setScrollWidth(1);
    setIndentationsUseTabs(true);
    setAutoIndent(false);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    setFolding(NoFoldStyle);
    // Ctrl+A is the pane's own key handler's (it selects all also while the menu item is
    // disabled).
    if (QsciCommand* selectAll = standardCommands()->find(QsciCommand::SelectAll)) {
        selectAll->setKey(0);
        selectAll->setAlternateKey(0);
    }
    FLexer->setParent(this);
    setLexer(FLexer);
    FFont.PixelsPerInch = std::max(1, logicalDpiY());
    SetPaneFont(FFont);
}

std::string TPaneEditor::Bytes() const {
    const std::size_t length = ByteLength();
    if (length == 0) return {};
    const char* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return data ? std::string(data, length) : std::string();
}

std::size_t TPaneEditor::ByteLength() const {
    const long length = SendScintilla(SCI_GETLENGTH);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

void TPaneEditor::SetBytes(const std::string& Text) {
    // SCI_SETTEXT stops at a zero byte; appending by length keeps every byte.
    SendScintilla(SCI_CLEARALL);
    if (!Text.empty()) SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(Text.size()), Text.data());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_GOTOPOS, 0UL);
}

void TPaneEditor::ClearQuietly() {
    FClearing = true;
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    FClearing = false;
}

std::size_t TPaneEditor::SelStart() const {
    return static_cast<std::size_t>(std::max(0L, SendScintilla(SCI_GETSELECTIONSTART)));
}

std::size_t TPaneEditor::SelLength() const {
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    return end > start ? static_cast<std::size_t>(end - start) : 0;
}

void TPaneEditor::SetSelection(std::size_t Start, std::size_t Length) {
    const std::size_t length = ByteLength();
    const std::size_t start = std::min(Start, length);
    const std::size_t end = std::min(start + std::min(Length, length), length);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
    SendScintilla(SCI_SCROLLCARET);
}

void TPaneEditor::SetTabStops(const TTabStops& Stops) {
    // The stops are uniform: their distance in dialog units, four to a character.
    const int step = Stops.size() > 1 ? Stops[1] - Stops[0] : Stops[0];
    setTabWidth(std::max(1, step / 4));
}

void TPaneEditor::SetPaneFont(const TPaneFont& Font) {
    FFont = Font;
    const QFont font = ToQFont(Font, std::max(1, logicalDpiY()));
    FLexer->setDefaultFont(font);
    FLexer->setFont(font, -1);
    // The colour paints plain text; markup and keywords keep the lexer's colours.
    const QColor color = ToQColor(Font.Color, palette());
    FLexer->setDefaultColor(color);
    FLexer->setColor(color, 0);
    setFont(font);
    setMarginsFont(font);
    setMarginWidth(0, QStringLiteral("000000"));
}

}  // namespace velmora
