#include "ui/PaneEditor.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>

#include <algorithm>

namespace velmora {

namespace {

// A pane font's colour: $00BBGGRR, or a system colour (negative), taken from the palette.
QColor ToQColor(std::int32_t Color, const QPalette& Palette) {
    if (Color < 0) return Palette.color(QPalette::Active, QPalette::Text);
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

// The editor's own accessibility support converts byte positions to character offsets by
// counting from the start of the text, on every caret move: in a pane of 40 MB that is a
// tenth of a second a keystroke. While no assistive technology listens, a pane is made
// known as a plain editable-text widget instead; with one listening, it gets the
// editor's full support (and its cost).
QAccessibleInterface* PaneAccessible(const QString& ClassName, QObject* Object) {
    if (ClassName != QLatin1String(TPaneEditor::staticMetaObject.className()) || QAccessible::isActive()) return nullptr;
    auto* widget = qobject_cast<QWidget*>(Object);
    return widget ? new QAccessibleWidget(widget, QAccessible::EditableText) : nullptr;
}

}  // namespace

QFont ToQFont(const TPaneFont& Font, int ScreenPixelsPerInch) {
    // A face that is not installed gives way to the system's fixed-width font, not to
    // whatever the font matcher finds first.
    QString family = QString::fromUtf8(Font.Name);
    if (!QFontDatabase::hasFamily(family)) family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont font(family);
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
    // Code reads left to right whatever the language of the rest of the window: a
    // right-to-left scroll bar would run against the text.
    setLayoutDirection(Qt::LeftToRight);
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
    // After the editor's own factory (installed by the first editor), so asked first.
    static const bool paneAccessibleInstalled = [] {
        QAccessible::installFactory(&PaneAccessible);
        return true;
    }();
    (void)paneAccessibleInstalled;
    FLexer->setParent(this);
    setLexer(FLexer);
    // The editor's accessibility support counts the characters from the start of the text
    // up to every inserted or deleted piece (a tenth of a second per keystroke in the
    // middle of 40 MB): the pane asks for no notice of text changes, and learns of the
    // user's edits from the save point instead.
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(SC_MOD_CHANGEMARKER | SC_MOD_CHANGEFOLD));
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, [this] {
        if (!FClearing) emit Edited();
    });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TPaneEditor::FitLineNumberMargin);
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
    // Room for the user's typing beyond the text: the editor's buffer would otherwise
    // be full, and the first keystrokes would copy all of a large text to a larger one.
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(Text.size() + kTypingReserve));
    // A large text goes in by pieces, with the window's events (but the user's input)
    // handled between them, so that the window keeps repainting.
    for (std::size_t at = 0; at < Text.size();) {
        const std::size_t piece = std::min(kAppendPiece, Text.size() - at);
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(piece), Text.data() + at);
        at += piece;
        if (at < Text.size()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0UL);
    FitLineNumberMargin();
}

void TPaneEditor::MarkSaved() { SendScintilla(SCI_SETSAVEPOINT); }

void TPaneEditor::ClearQuietly() {
    FClearing = true;
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    FClearing = false;
    FitLineNumberMargin();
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
    FMarginDigits = 0;
    FitLineNumberMargin();
}

void TPaneEditor::FitLineNumberMargin() {
    int digits = kMinMarginDigits;
    for (long lines = std::max(1, this->lines()); lines >= 1000000; lines /= 10) ++digits;
    if (digits == FMarginDigits) return;
    FMarginDigits = digits;
    setMarginWidth(0, QString(digits, QLatin1Char('0')));
}

}  // namespace velmora
