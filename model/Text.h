// Byte-string helpers shared by every subsystem. Text is bytes; letter case is
// folded for A to Z only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace velmora {

// Every line break the program writes.
inline constexpr std::string_view CRLF = "\r\n";

inline constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// The N bytes at p with A to Z made a to z. Bounds held in locals, so that the loop need
// not read the string's size again after each byte written (a char may alias it), and
// is vectorised.
inline void LowerAsciiInPlace(char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) p[i] = LowerAscii(p[i]);
}

inline std::string LowerCase(std::string_view s) {
    std::string r(s);
    LowerAsciiInPlace(r.data(), r.size());
    return r;
}

// Equal with the letters A to Z taken as a to z. Equal bytes pass at once, eight at a
// time where they can; two that differ pass only as the two cases of one letter (they
// differ in the 0x20 bit alone).
inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const std::size_t n = b.size();  // (b is the constant where there is one: its size bounds the reads)
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) break;
    }
    // The bytes left after equal words, at once where they fill a word together with
    // bytes already compared: two reads that overlap.
    if (i + 8 > n && n >= 4) {
        const std::size_t w = n >= 8 ? 8 : 4, at = n - w;
        uint64_t x = 0, y = 0, x2 = 0, y2 = 0;
        std::memcpy(&x, a.data() + at, w);
        std::memcpy(&y, b.data() + at, w);
        if (w == 4) {
            std::memcpy(&x2, a.data(), 4);
            std::memcpy(&y2, b.data(), 4);
        }
        if (x == y && x2 == y2) return true;
    }
    for (; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        const unsigned lower = x | 0x20u;
        if ((x ^ y) != 0x20u || lower < 'a' || lower > 'z') return false;
    }
    return true;
}

inline bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
inline bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Trim: removes leading and trailing characters at or below the blank (spaces and control characters).
inline std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// "Read as a decimal integer": an optional sign, then digits and nothing else, within
// the signed 32-bit range. False when the text is not such a number.
inline bool ParseDecimal(std::string_view s, int32_t& out) {
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i == s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// "4 GiB", "512 MiB", "1000 bytes": a count of bytes as a message names it.
inline std::string ByteCountText(std::size_t bytes) {
    constexpr std::size_t KiB = 1024, MiB = KiB << 10, GiB = MiB << 10;
    // A limit one byte short of a whole count (the document limit, 4 GiB less one byte,
    // so that offsets fit in 32 bits) is named by that count.
    if (bytes >= GiB && (bytes + 1) % GiB == 0) return std::to_string((bytes + 1) / GiB) + " GiB";
    if (bytes >= GiB && bytes % GiB == 0) return std::to_string(bytes / GiB) + " GiB";
    if (bytes >= MiB && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
    if (bytes >= KiB && bytes % KiB == 0) return std::to_string(bytes / KiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace velmora
