/*
 * Converts a pane font's values to and from their settings text and does the rounding between
 * pixels and points. Style names are written and read through one table, so ParseFontStyle takes
 * back what FontStyleText gives. The parsers throw on text they don't know instead of falling back
 * to a default.
 */
#include "ui/PaneFont.h"

#include <array>
#include <cstdlib>
#include <stdexcept>

#include "model/Text.h"

namespace velmora {

namespace {

constexpr std::array<std::pair<TFontStyle, std::string_view>, 4> kStyleNames{{
    {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}}};

bool IsStyleSeparator(char c) { return c == ',' || c == ' ' || c == ']'; }

}  // namespace

// Divides magnitudes and puts the sign back afterwards, which makes halves round away from zero on
// both sides. For -11 * 72 / 96: (792 + 48) / 96 is 8, so the result is -8. A result beyond int
// also gives -1, which can't be told from a true -1.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long ap = p < 0 ? -p : p;
    // Widened before the negation, as the lowest int has no positive counterpart in int.
    const long long ac = c < 0 ? -static_cast<long long>(c) : c;
    const long long q = (ap + ac / 2) / ac;
    const long long r = ((p < 0) != (c < 0)) ? -q : q;
    if (r > INT32_MAX || r < INT32_MIN) return -1;
    return static_cast<int>(r);
}

std::string FontStyleText(TFontStyles Style) {
    std::string out;
    for (const auto& [flag, name] : kStyleNames) {
        if (!(Style & flag)) continue;
        if (!out.empty()) out += ',';
        out += name;
    }
    return out;
}

TFontStyles ParseFontStyle(std::string_view Text) {
    std::size_t i = 0;
    while (i < Text.size() && (Text[i] == '[' || Text[i] == ' ')) ++i;
    TFontStyles result = 0;
    for (;;) {
        const std::size_t start = i;
        while (i < Text.size() && !IsStyleSeparator(Text[i])) ++i;
        const std::string_view name = Text.substr(start, i - start);
        while (i < Text.size() && IsStyleSeparator(Text[i])) ++i;
        // The only way out without an error: the end of the text, or a separator where the first
        // name should be, as in "[]".
        if (name.empty()) return result;
        bool known = false;
        for (const auto& [flag, styleName] : kStyleNames) {
            if (SameText(name, styleName)) {
                result |= flag;
                known = true;
            }
        }
        if (!known) throw std::runtime_error("Invalid property element: " + std::string(name));
    }
}

std::int32_t ParseColorText(std::string_view Text) {
    int32_t value = 0;
    if (ParseDecimal(Text, value)) return value;
    std::string_view digits;
    if (StartsWith(Text, "$")) digits = Text.substr(1);
    else if (StartsWith(Text, "0x") || StartsWith(Text, "0X")) digits = Text.substr(2);
    // Eight digits fill 32 bits exactly, so v can't overflow; a prefix without digits falls
    // through to the error.
    if (!digits.empty() && digits.size() <= 8) {
        uint32_t v = 0;
        bool ok = true;
        for (char c : digits) {
            int d = (c >= '0' && c <= '9') ? c - '0' : (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f') ? LowerAscii(c) - 'a' + 10 : -1;
            if (d < 0) { ok = false; break; }
            v = v * 16 + static_cast<uint32_t>(d);
        }
        // The top bit becomes the sign: "$FF000008" gives -16777208, which is clWindowText.
        if (ok) return static_cast<int32_t>(v);
    }
    throw std::runtime_error("'" + std::string(Text) + "' is not a valid integer value");
}

}  // namespace velmora
