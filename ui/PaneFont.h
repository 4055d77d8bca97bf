// The font both panes share, in the terms the settings keep it: colour in the Delphi
// encoding, height in pixels, face name, the resolution the size refers to, style set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Style flags, in the order their names are written.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// A colour as a signed 32-bit value: an RGB colour is $00BBGGRR; negative values name
// system colours (clWindowText is the system's window-text colour).
inline constexpr std::int32_t clWindowText = -16777208;   // $FF000008

// Windows' MulDiv: a * b / c rounded to the nearest integer, halves away from zero;
// -1 when c is 0.
int MulDiv(int a, int b, int c);

struct TPaneFont {
    std::int32_t Color = clWindowText;
    int Height = -11;   // pixels; negative: character height, positive: cell height
    std::string Name = "Courier New";
    int PixelsPerInch = 96;
    TFontStyles Style = 0;

    // Size in points, derived from the height and the resolution.
    int Size() const { return -MulDiv(Height, 72, PixelsPerInch); }
    // Setting the size sets the height for the current resolution.
    void SetSize(int Points) { Height = -MulDiv(Points, PixelsPerInch, 72); }

    bool operator==(const TPaneFont&) const = default;
};

// "fsBold,fsItalic": the style names joined by "," in the fixed order, empty for none.
std::string FontStyleText(TFontStyles Style);
// The reverse: blanks and a leading "[" are skipped, names are separated by ",", " " or
// "]", each matched against the four names without regard to letter case. Fails with
// "Invalid property element: NAME" for any other name.
TFontStyles ParseFontStyle(std::string_view Text);
// A colour's text: decimal, or hexadecimal after "$" or "0x". Fails with
// "'TEXT' is not a valid integer value".
std::int32_t ParseColorText(std::string_view Text);

}  // namespace velmora
