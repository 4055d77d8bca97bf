/*
 * Turns XML names from a schema into text that can stand in Pascal source, either as an identifier
 * or inside a comment. One table of allowed bytes decides both the checks and the rewriting, so
 * they agree on what counts as an identifier byte. The Append functions add to a caller's string,
 * and the value-returning forms wrap them.
 */
#include "generator/Names.h"

#include <array>

namespace velmora {

namespace {

// Filled at compile time and indexed by unsigned byte; no byte from 0x80 up is allowed.
constexpr auto kIdentifierByte = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return t;
}();

bool IsIdentifierByte(unsigned char c) { return kIdentifierByte[c]; }

// A UTF-8 continuation byte: part of the character the byte before it began.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string_view LocalPart(std::string_view QName) {
    const std::size_t colon = QName.rfind(':');
    return colon == std::string_view::npos ? QName : QName.substr(colon + 1);
}

// Looks at form only, so a reserved word such as "type" passes.
bool IsPascalIdentifier(std::string_view Name) {
    if (Name.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(Name[0]);
    if (!IsIdentifierByte(first) || (first >= '0' && first <= '9')) return false;
    for (char c : Name)
        if (!IsIdentifierByte(static_cast<unsigned char>(c))) return false;
    return true;
}

// A leading digit does not count as a change: "2nd" gives false here, though IsPascalIdentifier
// rejects it.
bool NeedsIdentifierChange(std::string_view Name) {
    for (char c : Name)
        if (!IsIdentifierByte(static_cast<unsigned char>(c))) return true;
    return false;
}

// "größe" becomes "gr__e": each two-byte letter gives one "_".
void AppendIdentifier(std::string& Out, std::string_view Name) {
    bool inCharacter = false;  // within a character of several bytes
    const std::size_t n = Name.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A run of identifier bytes goes in whole.
        std::size_t run = i;
        while (run < n && IsIdentifierByte(static_cast<unsigned char>(Name[run]))) ++run;
        if (run > i) {
            Out.append(Name.data() + i, run - i);
            inCharacter = false;
            i = run;
            if (i == n) break;
        }
        const auto c = static_cast<unsigned char>(Name[i]);
        if (c >= 0x80 && IsContinuation(c) && inCharacter) {
            // the rest of a character already written as "_"
        } else {
            // A continuation byte with no character begun before it also lands here and gets its
            // own "_".
            Out += '_';
            inCharacter = c >= 0x80;
        }
    }
}

std::string Identifier(std::string_view Name) {
    std::string text;
    text.reserve(Name.size());
    AppendIdentifier(text, Name);
    return text;
}

void AppendCommentText(std::string& Out, std::string_view Text) {
    // Swaps one byte for one, so the length stays the same.
    for (char c : Text) Out += c == '}' ? ')' : c;
}

std::string CommentText(std::string_view Text) {
    std::string text;
    text.reserve(Text.size());
    AppendCommentText(text, Text);
    return text;
}

}  // namespace velmora
