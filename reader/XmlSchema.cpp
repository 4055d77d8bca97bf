#include "reader/XmlSchema.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#ifdef _WIN32
#include "model/WindowsApi.h"
#else
#include <unistd.h>
#endif

#include "model/FlatHash.h"
#include "model/Limits.h"
#include "model/Pages.h"
#include "model/Text.h"
#include "reader/LineBreaks.h"
#include "reader/Locations.h"

namespace velmora {

// The state of one walk over one text.
struct TXmlSchema::Walk {
    std::string_view FileName;
    // The prefix the document binds to the XML Schema namespace, beside the "xs" ones:
    // its built-in type names map like xs: ones.
    std::string_view XsdPrefix;
    const Document* Doc;
    // One entry per opening XSD tag still open in this walk: did it make a node? An
    // opening tag that makes none (an unknown element name) has its closing tag passed
    // over too, so that opening and closing tags stay balanced.
    std::vector<bool> Opened;
    // The child this walk appended last to the node it stands at, or null: where the next
    // node is appended goes from there (a walk of an include's document below may have
    // appended more since).
    TNodeItem* Last = nullptr;
};

// ---------------------------------------------------------------------------
// Preprocessing: each cut is one pass of find and move over one buffer.

namespace {

#ifdef __SSE2__
// Sixty-four bytes of text, loaded once, and the places where they hold a given byte:
// bit i of a mask stands for byte i.
struct TBlock64 {
    __m128i Part[4];
    explicit TBlock64(const char* p) {
        for (int k = 0; k < 4; ++k) Part[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    }
    uint64_t Equal(char c) const {
        const __m128i want = _mm_set1_epi8(c);
        uint64_t mask = 0;
        for (int k = 0; k < 4; ++k)
            mask |= uint64_t(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Part[k], want)))) << (16 * k);
        return mask;
    }
};

// The places in the 64 bytes at p that hold c.
uint64_t BytesEqual(const char* p, char c) { return TBlock64(p).Equal(c); }
#endif

// Bit i of the result: the parity of Mask's bits 0 to i.
uint64_t PrefixParity(uint64_t Mask) {
    Mask ^= Mask << 1;
    Mask ^= Mask << 2;
    Mask ^= Mask << 4;
    Mask ^= Mask << 8;
    Mask ^= Mask << 16;
    Mask ^= Mask << 32;
    return Mask;
}

// Position of needle (not empty) in hay at or after from, or npos. The markers looked
// for are short and their first byte ("<" or "-") is common in schema text: a place is
// compared whole only when it holds the needle's first byte and, as far on as the needle
// is long, its last byte.
std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from) {
    if (from > hay.size() || needle.size() > hay.size() - from) return std::string_view::npos;
    const std::size_t m = needle.size();
    const char* const base = hay.data();
    std::size_t i = from;
#ifdef __SSE2__
    // Sixty-four places at a time, while the needle from the last of them lies inside hay.
    if (m >= 2) {
        for (; i + 63 + m <= hay.size(); i += 64) {
            for (uint64_t c = BytesEqual(base + i, needle[0]) & BytesEqual(base + i + m - 1, needle[m - 1]); c; c &= c - 1) {
                const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(c));
                if (std::memcmp(base + at + 1, needle.data() + 1, m - 2) == 0) return at;
            }
        }
    }
#endif
    const char* p = base + i;
    const char* const last = base + hay.size() - m;  // the last possible start
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, needle[0], static_cast<std::size_t>(last - p) + 1));
        if (!p) break;
        if (p[m - 1] == needle.back() && std::memcmp(p + 1, needle.data() + 1, m - 1) == 0)
            return static_cast<std::size_t>(p - base);
        ++p;
    }
    return std::string_view::npos;
}

// Removes, in place, what stands between every Open marker and the first Close marker
// after it; both markers stay. An Open marker with no Close after it leaves the rest
// as it is (and sets *Unclosed when given). The text only shrinks, so the kept pieces
// move down within the buffer. FindOpen(from) gives the next Open marker at or after
// from, or npos. Answers whether it removed anything.
//
// A second cut with the same markers removes nothing: each kept Open marker has its
// Close marker right after it, and the joins make no marker (none of them holds a line
// break, so changing the line breaks between the two cuts makes none either).
template <class FindOpen>
bool CutBetweenFound(std::string& text, std::string_view open, std::string_view close, FindOpen findOpen,
                     bool* Unclosed = nullptr) {
    const std::string_view src(text);
    std::size_t write = 0, read = 0;
    auto keep = [&](std::size_t to) {  // keeps [read, to)
        if (write != read) std::memmove(text.data() + write, text.data() + read, to - read);
        write += to - read;
        read = to;
    };
    for (std::size_t p = findOpen(0); p != std::string_view::npos;) {
        const std::size_t afterOpen = p + open.size();
        const std::size_t q = Find(src, close, afterOpen);
        if (q == std::string_view::npos) {  // no close marker: the rest stays as it is
            if (Unclosed) *Unclosed = true;
            break;
        }
        keep(afterOpen);
        read = q;  // the content goes; the close marker is kept with what follows
        p = findOpen(q + close.size());
    }
    keep(src.size());
    const bool cut = write != src.size();
    text.resize(write);
    return cut;
}

bool CutBetween(std::string& text, std::string_view open, std::string_view close) {
    const std::string_view src(text);
    return CutBetweenFound(text, open, close, [&](std::size_t from) { return Find(src, open, from); });
}

// The documentation markers a comment cut passed in the text it kept. A marker that
// no kept text holds stands nowhere after the cut, nor after any later one: the cuts
// only remove, and their joins spell no marker (see CutBetween). Its own cut is then
// passed over, which saves a whole pass over the text.
struct TMarkersSeen {
    bool XsdDocumentation = false;  // "<xsd:documentation>"
    bool XsDocumentation = false;   // "<xs:documentation>"
    bool Documentation = false;     // "<documentation>"
};

constexpr std::string_view kCommentOpen = "<!--", kCommentClose = "-->";

// Notes the documentation marker, if any, that begins at p (a "<" with Room bytes from
// it to the end of the text).
void NoteMarker(const char* p, std::size_t Room, TMarkersSeen& Seen) {
    auto at = [&](std::string_view marker) { return Room >= marker.size() && std::memcmp(p, marker.data(), marker.size()) == 0; };
    switch (Room > 1 ? p[1] : '\0') {
        case 'x':
            Seen.XsdDocumentation = Seen.XsdDocumentation || at("<xsd:documentation>");
            Seen.XsDocumentation = Seen.XsDocumentation || at("<xs:documentation>");
            break;
        case 'd':
            Seen.Documentation = Seen.Documentation || at("<documentation>");
            break;
        default:
            break;
    }
}

// CutBetween for comments, noting the documentation markers of the kept text on the
// way: every "<" the search for the next comment meets is looked at once.
TMarkersSeen CutComments(std::string& text) {
    TMarkersSeen seen;
    const char* const begin = text.data();
    const std::size_t n = text.size();
    // The next comment's start at or after from (npos: none), each "<" before it noted.
    auto nextComment = [&](std::size_t from) {
        std::size_t i = from;
#ifdef __SSE2__
        // Sixty-four places at a time, while the block after them lies inside the text.
        // A "<" is looked at only where a comment may start ("!" after it) or where a
        // marker not seen yet may (its ">" as far on as it is long): the masks of "<",
        // "!" and ">" of each block, and of the block after it for the bytes that follow.
        static_assert(std::string_view("<xsd:documentation").size() < 64, "a marker ends within the next block");
        if (i + 128 <= n) {
            TBlock64 block(begin + i);
            uint64_t lt = block.Equal('<'), bang = block.Equal('!'), gt = block.Equal('>');
            for (; i + 128 <= n; i += 64) {
                const TBlock64 after(begin + i + 64);
                const uint64_t ltAfter = after.Equal('<'), bangAfter = after.Equal('!'), gtAfter = after.Equal('>');
                // Bit k: the byte Ahead places after byte k of the block is ">".
                const auto gtAhead = [&](unsigned Ahead) { return gt >> Ahead | gtAfter << (64 - Ahead); };
                uint64_t ends = 0;
                if (!seen.Documentation) ends |= gtAhead(std::string_view("<documentation").size());
                if (!seen.XsDocumentation) ends |= gtAhead(std::string_view("<xs:documentation").size());
                if (!seen.XsdDocumentation) ends |= gtAhead(std::string_view("<xsd:documentation").size());
                for (uint64_t c = lt & ((bang >> 1 | bangAfter << 63) | ends); c; c &= c - 1) {
                    const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(c));
                    if (std::memcmp(begin + at, kCommentOpen.data(), kCommentOpen.size()) == 0) return at;
                    NoteMarker(begin + at, n - at, seen);
                }
                lt = ltAfter;
                bang = bangAfter;
                gt = gtAfter;
            }
        }
#endif
        while (i < n) {
            const void* hit = std::memchr(begin + i, '<', n - i);
            if (!hit) break;
            i = static_cast<std::size_t>(static_cast<const char*>(hit) - begin);
            const std::size_t room = n - i;
            if (room >= kCommentOpen.size() && std::memcmp(begin + i, kCommentOpen.data(), kCommentOpen.size()) == 0)
                return i;
            NoteMarker(begin + i, room, seen);
            ++i;
        }
        return std::string_view::npos;
    };
    bool unclosed = false;
    CutBetweenFound(text, kCommentOpen, kCommentClose, nextComment, &unclosed);
    // The rest after a comment left open stays unread: any marker may stand in it.
    if (unclosed) seen = TMarkersSeen{true, true, true};
    return seen;
}

}  // namespace

namespace {

constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

// Every tag of the text in order, in one pass: "<" and ">" outside double quotes, where
// every double quote anywhere in the text toggles the quote state. Visit(span) answers
// whether to go on.
template <class Visit>
void ForEachTag(std::string_view text, Visit&& visit) {
    const char* const begin = text.data();
    const std::size_t n = text.size();
    bool inQuotes = false, open = false;
    std::size_t start = 0;
    // A "<" or ">" outside quotes; false once the visitor has had enough.
    auto bracket = [&](std::size_t i) {
        if (begin[i] == '<') {
            start = i;
            open = true;
        } else if (open) {
            open = false;
            return visit(TTagSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(i + 1 - start)});
        }
        return true;
    };
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixty-four bytes at a time: which of them stand inside quotes follows from the
    // quotes' places alone (the parity of the quotes up to each byte, and the state the
    // block began in), so only the brackets outside quotes are looked at one by one,
    // however many quoted values the tags hold.
    for (; i + 64 <= n; i += 64) {
        const TBlock64 block(begin + i);
        const uint64_t quoted = PrefixParity(block.Equal('"')) ^ (inQuotes ? ~uint64_t(0) : 0);
        inQuotes = (quoted >> 63) != 0;
        for (uint64_t mask = (block.Equal('<') | block.Equal('>')) & ~quoted; mask; mask &= mask - 1)
            if (!bracket(i + static_cast<std::size_t>(__builtin_ctzll(mask)))) return;
    }
#endif
    for (; i < n; ++i) {
        const char c = begin[i];
        if (c == '"') inQuotes = !inQuotes;
        else if ((c == '<' || c == '>') && !inQuotes && !bracket(i)) return;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsName(char c) { return IsBlank(c) || c == '/' || c == '>' || c == '<' || c == '='; }

// The element name of a start or end tag ("<" or "</" skipped), up to a blank, "/" or ">".
std::string_view TagName(std::string_view tag, bool& Closing) {
    std::size_t b = 1;
    Closing = tag.size() > 1 && tag[1] == '/';
    if (Closing) ++b;
    std::size_t e = b;
    while (e < tag.size() && !EndsName(tag[e])) ++e;
    return tag.substr(b, e - b);
}

// The namespace declarations of a start tag that bind the XML Schema namespace. The
// attributes are read as XML writes them: any blanks around "=", either quote.
void ReadBindings(std::string_view tag, TXsdBinding& Binding) {
    bool closing = false;
    std::size_t i = 1 + TagName(tag, closing).size();
    const std::size_t n = tag.size();
    while (i < n) {
        while (i < n && IsBlank(tag[i])) ++i;
        const std::size_t nameBegin = i;
        while (i < n && !EndsName(tag[i])) ++i;
        const std::string_view name = tag.substr(nameBegin, i - nameBegin);
        while (i < n && IsBlank(tag[i])) ++i;
        if (name.empty() || i >= n || tag[i] != '=') {
            if (name.empty()) ++i;  // "/" or ">" or a stray byte
            continue;
        }
        ++i;
        while (i < n && IsBlank(tag[i])) ++i;
        if (i >= n || (tag[i] != '"' && tag[i] != '\'')) continue;
        const char quote = tag[i++];
        const std::size_t valueBegin = i;
        while (i < n && tag[i] != quote) ++i;
        const std::string_view value = tag.substr(valueBegin, i - valueBegin);
        ++i;
        if (Trim(value) != kXsdNamespace) continue;
        if (name == "xmlns") {
            Binding.Default = true;
        } else if (StartsWith(name, "xmlns:") && name.size() > 6 && Binding.Prefix.empty()) {
            const std::string_view prefix = name.substr(6);
            // Prefixes that begin with "xs" are XSD tags anyway.
            if (!StartsWith(prefix, "xs")) Binding.Prefix.assign(prefix).append(":");
        }
    }
}

}  // namespace

TXsdBinding FindXsdBinding(std::string_view text) {
    TXsdBinding binding;
    ForEachTag(text, [&](TTagSpan span) {
        const std::string_view tag = text.substr(span.Offset, span.Length);
        bool closing = false;
        const std::string_view name = TagName(tag, closing);
        if (closing || name.empty() || name[0] == '?' || name[0] == '!') return true;
        const std::size_t colon = name.find(':');
        if (name.substr(colon == std::string_view::npos ? 0 : colon + 1) != "schema") return true;
        ReadBindings(tag, binding);
        return false;  // the first schema element decides
    });
    return binding;
}

// Comments first, then the content of documentation elements of either prefix: three
// cuts in this order, each one pass over one buffer (a documentation form the comment
// cut found nowhere is not looked for again). Then the documentation elements as the
// document's own binding writes them.
TXsdBinding PreprocessInPlace(std::string& t, bool* Settled) {
    // The three fixed cuts cannot make each other's markers (none of them ends inside
    // another's, nor does a join spell one), so after them all three find nothing more.
    const TMarkersSeen seen = CutComments(t);
    if (seen.XsdDocumentation) CutBetween(t, "<xsd:documentation>", "</xsd:documentation>");
    if (seen.XsDocumentation) CutBetween(t, "<xs:documentation>", "</xs:documentation>");
    TXsdBinding binding = FindXsdBinding(t);
    bool cut = false;
    if (binding.Default && seen.Documentation) cut = CutBetween(t, "<documentation>", "</documentation>");
    if (!binding.Prefix.empty())
        cut = CutBetween(t, "<" + binding.Prefix + "documentation>", "</" + binding.Prefix + "documentation>") || cut;
    if (Settled) *Settled = !cut;
    return binding;
}

std::string Preprocess(std::string_view text) {
    std::string t(text);
    PreprocessInPlace(t);
    return t;
}

std::vector<TTagSpan> CutTags(std::string_view text) {
    std::vector<TTagSpan> tags;
    tags.reserve(text.size() / 48);
    ForEachTag(text, [&](TTagSpan span) {
        tags.push_back(span);
        return true;
    });
    return tags;
}

bool IsXsdTag(std::string_view tag) {
    tag = Trim(tag);
    return StartsWith(tag, "<xs") || StartsWith(tag, "</xs");
}

TTagKind ClassifyTag(std::string_view tag) {
    tag = Trim(tag);
    const bool endsEmpty = EndsWith(tag, "/>");
    const bool endsPlain = EndsWith(tag, ">") && !endsEmpty;
    if (StartsWith(tag, "</xs")) return endsPlain ? TTagKind::tagClose : TTagKind::tagOther;
    if (StartsWith(tag, "<xs")) {
        if (endsEmpty) return TTagKind::tagEmpty;
        if (endsPlain) return TTagKind::tagOpen;
    }
    return TTagKind::tagOther;
}

namespace {

// The bytes that end a local name: "/", "<", ">" and the blanks.
constexpr std::array<bool, 256> kEndsLocalName = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("/<> \t\r\n")) t[c] = true;
    return t;
}();

}  // namespace

// The name after the first ":" outside quotes, up to "/", "<", ">" or any blank (a tab
// or a line break ends it too: long start tags are broken over lines).
std::string_view LocalName(std::string_view tag) {
    tag = Trim(tag);
    bool inQuotes = false;
    std::size_t i = 0;
    for (; i < tag.size(); ++i) {
        if (tag[i] == '"') inQuotes = !inQuotes;
        else if (tag[i] == ':' && !inQuotes) break;
    }
    if (i == tag.size()) return {};
    const std::size_t b = i + 1;
    std::size_t e = b;
    while (e < tag.size() && !kEndsLocalName[static_cast<unsigned char>(tag[e])]) ++e;
    return tag.substr(b, e - b);
}

TTagKind ClassifyBoundTag(std::string_view tag, const TXsdBinding& Binding, std::string_view& Local) {
    Local = {};
    tag = Trim(tag);
    if (!Binding.Any() || tag.size() < 3 || tag[0] != '<') return TTagKind::tagOther;
    bool closing = false;
    std::string_view name = TagName(tag, closing);
    if (!Binding.Prefix.empty() && StartsWith(name, Binding.Prefix)) {
        name.remove_prefix(Binding.Prefix.size());
    } else {
        // The default namespace: an unprefixed name that begins like an XML name.
        const char first = name.empty() ? '\0' : name[0];
        const bool nameStart = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_';
        if (!Binding.Default || !nameStart || name.find(':') != std::string_view::npos) return TTagKind::tagOther;
    }
    if (name.empty()) return TTagKind::tagOther;
    const bool endsEmpty = EndsWith(tag, "/>");
    const bool endsPlain = EndsWith(tag, ">") && !endsEmpty;
    TTagKind kind = TTagKind::tagOther;
    if (closing)
        kind = endsPlain ? TTagKind::tagClose : TTagKind::tagOther;
    else
        kind = endsEmpty ? TTagKind::tagEmpty : endsPlain ? TTagKind::tagOpen : TTagKind::tagOther;
    if (kind != TTagKind::tagOther) Local = name;
    return kind;
}

namespace {

struct TLineBreakCount {
    std::size_t Crs = 0, Lfs = 0, Pairs = 0;  // CR, LF, CR LF
};

// One pass without branches, in blocks whose byte counters cannot overflow, so that
// the compiler counts many bytes at once.
TLineBreakCount CountLineBreaks(std::string_view text) {
    TLineBreakCount count;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i + 1 < n) {
        const std::size_t stop = std::min(n - 1, i + 255);
        unsigned char crs = 0, lfs = 0, pairs = 0;
        for (; i < stop; ++i) {
            crs += p[i] == '\r';
            lfs += p[i] == '\n';
            pairs += (p[i] == '\r') & (p[i + 1] == '\n');
        }
        count.Crs += crs;
        count.Lfs += lfs;
        count.Pairs += pairs;
    }
    if (n > 0) {
        count.Crs += p[n - 1] == '\r';
        count.Lfs += p[n - 1] == '\n';
    }
    return count;
}

[[noreturn]] void ThrowTextTooLarge(std::size_t MaxBytes) {
    throw ELimitError("The text is larger than " + ByteCountText(MaxBytes) +
                      " once its line breaks are CR LF (the document size limit)");
}

}  // namespace

namespace {

// The appender converts its pieces in spans of about this size, each counted first: a
// span that is CR LF throughout (most of a text with a stray LF here and there) is
// copied whole, and only the others are converted line by line.
constexpr std::size_t kLineBreakSpanBytes = 4096;

// The span's line breaks made CR LF at W, which has room for them.
void ConvertSpan(const char* begin, const char* end, const TLineBreakCount& count, char* w) {
    if (count.Crs + count.Lfs > static_cast<std::size_t>(end - begin) / 16) {
        // Dense with line breaks (short lines, runs of empty ones): byte by byte.
        for (const char* p = begin; p < end; ++p) {
            const char c = *p;
            if (c == '\r' || c == '\n') {
                *w++ = '\r';
                *w++ = '\n';
                if (c == '\r' && p + 1 < end && p[1] == '\n') ++p;
            } else {
                *w++ = c;
            }
        }
        return;
    }
    // Runs without a line break are copied whole. The next CR and the next LF are each
    // found by memchr and looked for again only once the scan has passed them.
    auto next = [end](const char* from, char c) {
        const void* p = from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
        return p ? static_cast<const char*>(p) : end;
    };
    const char* pos = begin;
    const char* cr = count.Crs ? next(pos, '\r') : end;
    const char* lf = next(pos, '\n');
    while (pos < end) {
        if (cr < pos) cr = next(pos, '\r');
        if (lf < pos) lf = next(pos, '\n');
        const char* br = cr < lf ? cr : lf;
        std::memcpy(w, pos, static_cast<std::size_t>(br - pos));
        w += br - pos;
        if (br == end) break;
        *w++ = '\r';
        *w++ = '\n';
        pos = br + (br == cr && br + 1 == lf ? 2 : 1);
    }
}

}  // namespace

void TCrLfAppender::Append(std::string_view Piece) {
    if (Piece.empty()) return;
    const bool endsWithCr = Piece.back() == '\r';
    if (FAfterCr && Piece.front() == '\n') Piece.remove_prefix(1);
    FAfterCr = endsWithCr;
    const char* const end = Piece.data() + Piece.size();
    for (const char* begin = Piece.data(); begin < end;) {
        // A span never ends between a CR and an LF.
        const char* stop = begin + std::min(kLineBreakSpanBytes, static_cast<std::size_t>(end - begin));
        while (stop < end && stop[-1] == '\r') ++stop;
        const std::string_view span(begin, static_cast<std::size_t>(stop - begin));
        // Every lone CR and every LF not after a CR gains a byte (a CR that ends the piece
        // counts as lone: its LF, first in the next piece, is skipped there).
        const TLineBreakCount count = CountLineBreaks(span);
        const std::size_t size = span.size() + count.Crs + count.Lfs - 2 * count.Pairs;
        if (size > FMaxBytes - std::min(FMaxBytes, FOut.size())) ThrowTextTooLarge(FMaxBytes);
        if (size == span.size()) {  // CR LF throughout already
            FOut.append(span);
        } else {
            const std::size_t at = FOut.size();
            FOut.resize(at + size);
            ConvertSpan(begin, stop, count, FOut.data() + at);
        }
        begin = stop;
    }
}

std::string NormalizeLineBreaks(std::string_view text, std::size_t MaxBytes) {
    // Measured first, so that the result is reserved once, exactly, instead of growing
    // by copies (a text of lone CRs doubles).
    const TLineBreakCount count = CountLineBreaks(text);
    const std::size_t size = text.size() + count.Crs + count.Lfs - 2 * count.Pairs;
    if (size > MaxBytes) ThrowTextTooLarge(MaxBytes);
    std::string out;
    out.reserve(size);
    TakePages(out.data(), size);  // all of them are written
    TCrLfAppender(out, MaxBytes).Append(text);
    return out;
}

namespace {

// The line breaks to change, found back to front: the last CR and the last LF before a
// place, each by the C library's backward search where there is one, and looked for
// again only once the scan has passed it, so that the text is searched once.
class TBreakScan {
public:
    TBreakScan(const char* Text, bool LoneCrs) : FText(Text), FLoneCrs(LoneCrs) {}

    // Where the run of text ending at End starts: just after the last line break before
    // End that is to change (a lone CR or a lone LF), or at 0. CR LF pairs stay inside
    // the run. A text without lone CRs changes only at lone LFs: its CRs are not looked for.
    std::size_t RunStart(std::size_t End) {
        for (std::size_t e = End;;) {
            const std::size_t lf = Last(FLf, '\n', e);  // places + 1; 0: none
            const std::size_t cr = FLoneCrs ? Last(FCr, '\r', e) : 0;
            if (cr > lf) return cr;  // a CR after the last LF: no LF follows it, it is lone
            if (lf == 0) return 0;
            const std::size_t at = lf - 1;
            if (at == 0 || FText[at - 1] != '\r') return lf;  // a lone LF
            e = at - 1;  // CR LF: both stay in the run
        }
    }

private:
    static constexpr std::size_t kUnknown = SIZE_MAX;

    // The place + 1 of the last C before e (0: none), from Found when it still holds.
    std::size_t Last(std::size_t& Found, char C, std::size_t e) {
        if (Found != kUnknown && Found <= e) return Found;
#ifdef __GLIBC__
        const void* at = memrchr(FText, C, e);
        Found = at ? static_cast<std::size_t>(static_cast<const char*>(at) - FText) + 1 : 0;
#else
        while (e > 0 && FText[e - 1] != C) --e;
        Found = e;
#endif
        return Found;
    }

    const char* FText;
    bool FLoneCrs;
    std::size_t FCr = kUnknown, FLf = kUnknown;
};

}  // namespace

void NormalizeLineBreaksInPlace(std::string& text, std::size_t MaxBytes) {
    const TLineBreakCount count = CountLineBreaks(text);
    const std::size_t old = text.size();
    const std::size_t size = old + count.Crs + count.Lfs - 2 * count.Pairs;
    if (size > MaxBytes) ThrowTextTooLarge(MaxBytes);
    if (size == old) return;  // every line break is CR LF already
    text.reserve(size);
    text.resize(size);
    // Back to front: the write position never passes the read position, and once they
    // meet, everything before them is CR LF already.
    char* const d = text.data();
    TBreakScan scan(d, count.Crs > count.Pairs);
    std::size_t r = old, w = size;
    while (r < w) {
        const std::size_t s = scan.RunStart(r);
        w -= r - s;
        std::memmove(d + w, d + s, r - s);
        r = s;
        if (r == 0) break;
        const char c = d[--r];
        if (c == '\n' && r > 0 && d[r - 1] == '\r') --r;
        d[--w] = '\n';
        d[--w] = '\r';
    }
}

std::optional<std::size_t> ParseByteCount(std::string_view text) {
    std::size_t i = 0, value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        const std::size_t digit = static_cast<std::size_t>(text[i] - '0');
        if (value > (SIZE_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
        ++i;
    }
    if (i == 0) return std::nullopt;
    std::string_view unit = text.substr(i);
    if (unit.empty() || SameText(unit, "b")) return value;
    int shift = 0;
    switch (LowerAscii(unit[0])) {
        case 'k': shift = 10; break;
        case 'm': shift = 20; break;
        case 'g': shift = 30; break;
        case 't': shift = 40; break;
        default: return std::nullopt;
    }
    unit.remove_prefix(1);
    if (!unit.empty() && !SameText(unit, "b") && !SameText(unit, "ib")) return std::nullopt;
    if (value > (SIZE_MAX >> shift)) return std::nullopt;
    return value << shift;
}

std::optional<std::size_t> MemoryBudgetFromEnvironment(std::string& Error) {
    const char* value = std::getenv("VELMORA_MAX_MEMORY");
    if (!value || !*value) return std::nullopt;
    const std::optional<std::size_t> bytes = ParseByteCount(value);
    if (!bytes || *bytes < limits::kMinLoadMemoryBytes) {
        Error = "VELMORA_MAX_MEMORY=" + std::string(value) + " is no memory budget (a count of bytes such as 512M or 2G, at least " +
                ByteCountText(limits::kMinLoadMemoryBytes) + ")";
        return std::nullopt;
    }
    return bytes;
}

std::size_t DefaultLoadMemoryBytes() {
    std::string error;
    if (const auto fromEnvironment = MemoryBudgetFromEnvironment(error)) return *fromEnvironment;
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return limits::kFallbackLoadMemoryBytes;
    const std::size_t share = static_cast<std::size_t>(status.ullTotalPhys / limits::kLoadMemoryShareOfPhysical);
#else
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return limits::kFallbackLoadMemoryBytes;
    const std::size_t share =
        static_cast<std::size_t>(pages) / limits::kLoadMemoryShareOfPhysical * static_cast<std::size_t>(pageSize);
#endif
    return std::max(limits::kMinLoadMemoryBytes, std::min(share, limits::kMaxLoadMemoryBytes));
}

// ---------------------------------------------------------------------------

namespace {

// The local names a tag may have: "T" + local name for each node class, and the two
// whose tags the walk passes over (annotation and documentation come first, so that
// they stay passed over whatever class bears their name). Looked up without regard to
// case, no copy of the name made.
struct TTagName {
    const TNodeClassInfo* Class = nullptr;
    bool PassOver = false;
};
// The names are few and short: their size and three of their letters tell most of them
// apart, and hashing them costs a few operations whatever their size.
struct TTagNameHash {
    std::size_t operator()(std::string_view Name) const {
        if (Name.empty()) return 0;
        const auto at = [&](std::size_t i) { return uint64_t(static_cast<unsigned char>(LowerAscii(Name[i]))); };
        const uint64_t mixed = (uint64_t(Name.size()) << 24 | at(0) << 16 | at(Name.size() / 2) << 8 | at(Name.size() - 1)) *
                               0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> 32);
    }
};
// The names as schemas spell them, each class's name with its first letter in lower
// case (complexType for TComplexType), looked up by their size and bytes first: a few
// compares of whole names, where a hash and a compare that ignores case cost several
// times as much. A name in another case is found in the table that ignores it.
class TTagNames {
public:
    TTagNames() {
        auto add = [&](std::string_view Name, const TNodeClassInfo* Class, bool PassOver) {
            std::string spelt(Name);
            if (!spelt.empty()) spelt[0] = LowerAscii(spelt[0]);
            bool added = false;
            TAnyCase::TEntry& e = FAnyCase.Insert(spelt, &added);
            if (added) e.Second = TTagName{Class, PassOver};  // the first of a name stays
        };
        add("annotation", nullptr, true);
        add("documentation", nullptr, true);
        for (const TNodeClassInfo* c : NodeClassRegistry()) add(c->Name + 1, c, false);
        // The table is complete: its entries stay where they are.
        FAnyCase.ForEach([&](const TAnyCase::TEntry& e) {
            if (e.First.empty()) return;
            if (e.First.size() >= FBySize.size()) FBySize.resize(e.First.size() + 1);
            FBySize[e.First.size()].push_back({e.First, &e.Second});
        });
    }
    // FBySize views into FAnyCase's keys: the table stays where it was made.
    TTagNames(const TTagNames&) = delete;
    TTagNames& operator=(const TTagNames&) = delete;

    const TTagName* Find(std::string_view Name) const {
        if (!Name.empty() && Name.size() < FBySize.size())
            for (const TSpelt& s : FBySize[Name.size()])
                if (s.Name[0] == Name[0] && std::memcmp(s.Name.data(), Name.data(), Name.size()) == 0) return s.Value;
        const TAnyCase::TEntry* e = FAnyCase.Find(Name);
        return e ? &e->Second : nullptr;
    }

private:
    using TAnyCase = TFlatHash<std::string, TTagName, TTagNameHash, TNoCaseEqual>;
    TAnyCase FAnyCase;
    struct TSpelt {
        std::string_view Name;
        const TTagName* Value;
    };
    std::vector<std::vector<TSpelt>> FBySize;  // by the size of the name
};

const TTagNames& TagNames() {
    static const TTagNames names;
    return names;
}

// A tag as CutTags cuts it ("<" to ">") that opens with "<xs:", "<xsd:", "</xs:" or
// "</xsd:": its kind and local name, as ClassifyTag and LocalName give them, in one pass
// over the name. False for any other tag. The text the tag stands in goes on to TextEnd:
// the name may be read in blocks that pass the tag's end, never the text's.
bool ClassifyPlainXsdTag(std::string_view tag, const char* TextEnd, TTagKind& Kind, std::string_view& Name) {
    const std::size_t n = tag.size();
    if (n < 5 || tag[0] != '<' || tag[n - 1] != '>') return false;
    const bool closing = tag[1] == '/';
    const std::size_t p = closing ? 2 : 1;  // the prefix
    if (n < p + 4 || tag[p] != 'x' || tag[p + 1] != 's') return false;
    const std::size_t colon = tag[p + 2] == 'd' ? p + 3 : p + 2;
    if (colon + 1 >= n || tag[colon] != ':') return false;
    const bool endsEmpty = tag[n - 2] == '/';
    if (closing)
        Kind = endsEmpty ? TTagKind::tagOther : TTagKind::tagClose;
    else
        Kind = endsEmpty ? TTagKind::tagEmpty : TTagKind::tagOpen;
    std::size_t e = colon + 1;
#ifdef __SSE2__
    // Sixteen bytes at a time while they lie inside the text: the first byte that ends
    // the name ("/", "<", ">" or a blank), from a mask. The tag's closing ">" ends it at
    // the latest, so a block that passes the tag's end finds it there.
    const __m128i slash = _mm_set1_epi8('/'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'),
                  space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const auto readable = static_cast<std::size_t>(TextEnd - tag.data());  // at least n
    for (; e + 16 <= readable; e += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tag.data() + e));
        const __m128i ends = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, slash), _mm_cmpeq_epi8(v, lt)), _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, space))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, lf)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(ends))) {
            e += static_cast<std::size_t>(__builtin_ctz(mask));
            Name = std::string_view(tag.data() + colon + 1, e - (colon + 1));  // inside the tag
            return true;
        }
    }
#endif
    while (e < n && !kEndsLocalName[static_cast<unsigned char>(tag[e])]) ++e;
    Name = std::string_view(tag.data() + colon + 1, e - (colon + 1));  // inside the tag
    return true;
}

// What the walk does with a tag, from its text alone: XSD opening, empty and closing
// tags count; annotation and documentation tags and anything else are passed over. An
// opening tag of an unknown element keeps its kind with no class: its closing tag must
// be passed over too.
struct TTagAction {
    const TNodeClassInfo* Class;
    uint8_t Kind;  // a TTagKind; tagOther: the walk passes the tag over
};

TTagAction ActionOf(std::string_view tag, const char* TextEnd, const TXsdBinding& Binding) {
    constexpr uint8_t kOther = static_cast<uint8_t>(TTagKind::tagOther);
    TTagKind kind;
    std::string_view name;
    if (!ClassifyPlainXsdTag(tag, TextEnd, kind, name)) {
        if (IsXsdTag(tag)) {
            kind = ClassifyTag(tag);
            name = LocalName(tag);
        } else {
            kind = ClassifyBoundTag(tag, Binding, name);
        }
    }
    if (kind == TTagKind::tagOther) return {nullptr, kOther};
    const TTagName* known = TagNames().Find(name);
    if (known && known->PassOver) return {nullptr, kOther};
    const TNodeClassInfo* cls = kind == TTagKind::tagClose || !known ? nullptr : known->Class;
    return {cls, static_cast<uint8_t>(kind)};
}

// The steps of a walk of a document's tags (see Document::Steps): the walk's own rules
// played once. An opening tag that makes no node (an unknown element) has its closing
// tag passed over too, so that opening and closing tags stay balanced; a closing tag
// with none open climbs.
std::vector<TDocumentCache::Document::Step> PlanWalk(std::string_view Text, const std::vector<TTagSpan>& Tags,
                                                     const TXsdBinding& Binding) {
    std::vector<TDocumentCache::Document::Step> steps;
    std::vector<bool> opened;
    for (std::size_t i = 0; i < Tags.size(); ++i) {
        const TTagAction action = ActionOf(Text.substr(Tags[i].Offset, Tags[i].Length), Text.data() + Text.size(), Binding);
        const auto tag = static_cast<uint32_t>(i);
        switch (static_cast<TTagKind>(action.Kind)) {
            case TTagKind::tagOpen:
                opened.push_back(action.Class != nullptr);
                if (action.Class) steps.push_back({action.Class, tag, true});
                break;
            case TTagKind::tagEmpty:
                if (action.Class) steps.push_back({action.Class, tag, false});
                break;
            case TTagKind::tagClose:
                if (!opened.empty()) {
                    const bool madeNode = opened.back();
                    opened.pop_back();
                    if (!madeNode) break;
                }
                steps.push_back({nullptr, tag, false});
                break;
            case TTagKind::tagOther:
                break;
        }
    }
    steps.shrink_to_fit();
    return steps;
}

}  // namespace

TXmlSchema::TXmlSchema() : TXmlSchema(MakePlatformHttpClient()) {}

TXmlSchema::TXmlSchema(std::unique_ptr<IHttpClient> HttpClient)
    : FRoot(std::make_unique<TNodeCollection>()), FHttpClient(std::move(HttpClient)) {
    FHttpClient->SetAccept("text/*");
    FSource = std::make_unique<TStandardDocumentSource>(*FHttpClient);
}

TXmlSchema::TXmlSchema(std::unique_ptr<IDocumentSource> Source) : TXmlSchema(MakePlatformHttpClient()) {
    FSource = std::move(Source);
}

void TXmlSchema::SetFetchRoutes(TFetchRoutes Routes) {
    FSource = std::make_unique<TRoutedDocumentSource>(*FHttpClient, std::move(Routes));
}

TXmlSchema::~TXmlSchema() {
    FRoot.reset();  // the tree first: its nodes point into the documents
    DeleteLoose();
    FDocuments.clear();
    FSource.reset();  // the standard source refers to the client
    FHttpClient.reset();
}

void TXmlSchema::LoadNodes(std::string_view Text, std::string_view FileName) {
    LoadNodesOwned(std::string(Text), FileName);
}

std::size_t TXmlSchema::UnitTextRoom() const {
    std::size_t held = FArena ? FArena->Held() : 0;
    for (const std::shared_ptr<Document>& d : FDocuments)
        held += d->Text.capacity() + d->Tags.capacity() * sizeof(TTagSpan) + d->Steps.capacity() * sizeof(Document::Step) +
                d->Made.capacity() * sizeof(TXsdNode*);
    const std::size_t max = FLoadLimits.MaxMemoryBytes;
    return std::min(limits::kMaxUnitBytes, (max - std::min(max, held)) / 2);
}

void TXmlSchema::DeleteLoose() {
    for (TXsdNode* node : FLoose) delete node;  // arena memory stays with its arena
    FLoose.clear();
}

void TXmlSchema::LoadNodesOwned(std::string&& Text, std::string_view FileName) {
    FRoot->Clear();
    DeleteLoose();
    FArena = std::make_unique<TNodeArena>();  // the old tree's memory goes with the old arena
    FAttributes.SetArena(FArena.get());
    FByLocation.Clear();
    FDocuments.clear();
    static std::atomic<uint64_t> loads{0};
    FLoadId = ++loads;
    FDepth = 0;
    FWalks = 0;
    FNodes = 0;
    FRepeats.reset();
    FCountedNodes = 0;
    FRecording = 0;
    FContextCuts = 0;
    FEscapes = 0;
    FDeepest = 0;
    FDocumentBytes = 0;
    FHttpClient->BeginLoad();
    FSource->BeginLoad();
    // The budget holds while the tree is built; what the generator adds later is not the load's.
    FArena->SetLimit(FLoadLimits.MaxMemoryBytes);
    struct LiftLimit {
        TNodeArena& Arena;
        ~LiftLimit() { Arena.SetLimit(SIZE_MAX); }
    } liftLimit{*FArena};
    if (FControl) {
        FControl->Stage.store(TRunStage::Reading, std::memory_order_relaxed);
        FControl->Documents.store(0, std::memory_order_relaxed);
        FControl->Nodes.store(0, std::memory_order_relaxed);
    }
    Document& doc = AddDocument(std::move(Text), FileName, false);
    // The main text heads the chain of walks: an include that leads back to its file is a cycle.
    std::string key;
    if (IsRemoteLocation(FileName)) {
        key = 'u' + NormalizeUrl(FileName);
    } else if (auto canonical = FSource->LocateFile(std::string(FileName))) {
        key = 'f' + *canonical;
    }
    if (!key.empty()) FByLocation.Emplace(key, &doc);
    struct Heading {  // the main text heads the chain for as long as its walk lasts
        Document& Doc;
        explicit Heading(Document& d) : Doc(d) { Doc.Walking = true; }
        ~Heading() { Doc.Walking = false; }
    } heading(doc);
    FMainDocument = &doc;
    FMainFileName.assign(FileName);
    FCounted = false;
    FFailed.Clear();
    FCircleToMain = false;
    WalkTags(doc, FileName, nullptr);
    ReleaseWalkTables();
    if (auto* schema = dynamic_cast<TSchema*>(FRoot->First())) {
        schema->InCircle = FCircleToMain;
        schema->LoadedNodes = static_cast<uint32_t>(std::min<std::size_t>(FNodes, UINT32_MAX));
        // Numbers count on through one tree only: repeats are kept when it is the only one.
        // An include's own children (a malformed include, where only an annotation may
        // stand) follow its document's nodes below it: its subtree is then more than
        // the repeat, which is dropped.
        if (FRepeats && !schema->Next) {
            // (A folded include has no children of its own: its tag is empty.)
            std::erase_if(FRepeats->Walks, [](const TRepeatedWalks::TWalk& w) {
                return w.Nodes == 0 ||
                       (w.At != TRepeatedWalks::kFolded && w.Include->LastChild()->Number >= w.Begin + w.Nodes);
            });
            if (!FRepeats->Walks.empty()) schema->Repeats = std::move(FRepeats);
        }
    }
    FRepeats.reset();
    if (FControl) FControl->Nodes.store(FNodes, std::memory_order_relaxed);
}

TXmlSchema::Document& TXmlSchema::AddDocument(std::string Text, std::string_view FileName, bool Included,
                                              const TXsdBinding* Settled) {
    if (FControl) {
        FControl->ThrowIfCancelled();
        FControl->Documents.fetch_add(1, std::memory_order_relaxed);
    }
    auto doc = std::make_shared<Document>();
    doc->Text = std::move(Text);
    doc->Binding = Settled ? *Settled : PreprocessInPlace(doc->Text);
    if (doc->Text.size() > FLoadLimits.MaxDocumentBytes)
        throw ELimitError("The schema " + HideUserInfo(FileName) + " is larger than " +
                          ByteCountText(FLoadLimits.MaxDocumentBytes) + " (the document size limit)");
    ChargeMemory(doc->Text.capacity(), FileName);
    doc->Tags = CutTags(doc->Text);
    ChargeMemory(doc->Tags.capacity() * sizeof(TTagSpan), FileName);
    // An included document may be walked many times: what each tag does is decided once.
    // The main text is walked once and decides as it goes.
    if (Included) {
        doc->Steps = PlanWalk(doc->Text, doc->Tags, doc->Binding);
        doc->Planned = true;
        ChargeMemory(doc->Steps.capacity() * sizeof(Document::Step), FileName);
    }
    FDocuments.push_back(std::move(doc));
    return *FDocuments.back();
}

void TXmlSchema::WalkTags(Document& doc, std::string_view FileName, TNodeItem* StartParent) {
    Walk walk{FileName, doc.Binding.Prefix, &doc, {}};
    if (doc.Planned) {
        // A document walked again: the load is counted first, once (see CountFinalSize).
        if (doc.WalkedInLoad == FLoadId && !FCounted) CountFinalSize();
        doc.WalkedInLoad = FLoadId;
        PrepareMade(doc, FileName);
        WalkSteps(walk, doc, 0, StartParent, true);
        return;
    }
    // The main text decides as it goes, until a count plans it (see CountFinalSize): the
    // walk then goes on by the steps after the tag it stands at.
    TNodeItem* current = StartParent;
    const std::string_view text(doc.Text);
    TXsdNode* once = nullptr;  // the main text keeps no nodes for later walks: there are none
    for (std::size_t i = 0; i < doc.Tags.size(); ++i) {
        const std::string_view tag = text.substr(doc.Tags[i].Offset, doc.Tags[i].Length);
        const TTagAction action = ActionOf(tag, text.data() + text.size(), doc.Binding);
        switch (static_cast<TTagKind>(action.Kind)) {
            case TTagKind::tagOpen:
                walk.Opened.push_back(action.Class != nullptr);
                if (action.Class) {
                    current = CreateNode(walk, current, *action.Class, tag, once = nullptr, true);
                    walk.Last = nullptr;
                }
                break;
            case TTagKind::tagEmpty:
                if (action.Class) walk.Last = CreateNode(walk, current, *action.Class, tag, once = nullptr, false);
                break;
            case TTagKind::tagClose:
                if (!walk.Opened.empty()) {
                    const bool madeNode = walk.Opened.back();
                    walk.Opened.pop_back();
                    if (!madeNode) break;
                }
                // Each closing tag climbs exactly one level; above the top it stays nil.
                walk.Last = current;
                current = current ? current->Parent : nullptr;
                break;
            case TTagKind::tagOther:
                break;
        }
        if (doc.Planned) {
            const auto after = std::upper_bound(doc.Steps.begin(), doc.Steps.end(), i,
                                                [](std::size_t tag, const Document::Step& step) { return tag < step.Tag; });
            WalkSteps(walk, doc, static_cast<std::size_t>(after - doc.Steps.begin()), current, false);
            return;
        }
    }
}

// The steps of doc from First on, below Parent; KeepMade: the nodes made are kept for
// later walks of the document to copy (an included document).
void TXmlSchema::WalkSteps(Walk& walk, Document& doc, std::size_t First, TNodeItem* Parent, bool KeepMade) {
    TNodeItem* current = Parent;
    const std::string_view text(doc.Text);
    TXsdNode* once = nullptr;
    for (std::size_t i = First; i < doc.Steps.size(); ++i) {
        const Document::Step& step = doc.Steps[i];
        if (!step.Class) {  // each closing tag climbs exactly one level; above the top it stays nil
            if (KeepMade && current == Parent) ++FEscapes;  // an included document climbs above its include
            walk.Last = current;
            current = current ? current->Parent : nullptr;
            continue;
        }
        const TTagSpan span = doc.Tags[step.Tag];
        TXsdNode* node =
            CreateNode(walk, current, *step.Class, text.substr(span.Offset, span.Length), KeepMade ? doc.Made[i] : (once = nullptr),
                       step.Opens);
        if (step.Opens) {
            current = node;
            walk.Last = nullptr;
        } else {
            walk.Last = node;
        }
    }
}

void TXmlSchema::ReleaseWalkTables() {
    FAttributes.Release();
    for (const std::shared_ptr<Document>& d : FDocuments) {
        std::vector<TXsdNode*>().swap(d->Made);
        d->MadeInLoad = 0;
        // The main text is never walked again; an included document may be, by a later
        // load that shares the cache.
        if (FCache && d.get() != FMainDocument) continue;
        std::vector<TTagSpan>().swap(d->Tags);
        std::vector<Document::Step>().swap(d->Steps);
        d->Planned = false;
    }
}

void TXmlSchema::PrepareMade(Document& doc, std::string_view FileName) {
    if (doc.MadeInLoad == FLoadId) return;  // prepared by an earlier walk (or count) of this load
    ChargeMemory(doc.Steps.size() * sizeof(TXsdNode*), FileName);
    doc.Made.assign(doc.Steps.size(), nullptr);  // one per step (only those that make a node use theirs)
    doc.MadeInLoad = FLoadId;
}

void TXmlSchema::ChargeMemory(std::size_t Bytes, std::string_view FileName) {
    const std::size_t max = FLoadLimits.MaxMemoryBytes;
    FDocumentBytes += Bytes;
    if (FDocumentBytes > max || FArena->Held() > max - FDocumentBytes) ThrowMemoryBudget(FileName);
    FArena->SetLimit(max - FDocumentBytes);
}

void TXmlSchema::ThrowMemoryBudget(std::string_view FileName) const {
    throw ELimitError("The load takes more than " + ByteCountText(FLoadLimits.MaxMemoryBytes) +
                      " of memory (the memory budget) in " + HideUserInfo(FileName));
}

TXsdNode* TXmlSchema::CreateNode(Walk& walk, TNodeItem* Parent, const TNodeClassInfo& cls, std::string_view tag,
                                 TXsdNode*& Made, bool Opens) {
    if (++FNodes > FLoadLimits.MaxNodes)
        throw ELimitError("The tree grows past " + std::to_string(FLoadLimits.MaxNodes) + " nodes (the node limit) in " +
                          HideUserInfo(walk.FileName));
    try {
        return MakeNode(walk, Parent, cls, tag, Made, Opens);
    } catch (const TNodeArena::ELimitReached&) {
        // The arena holds the nodes against what the documents left of the budget.
        ThrowMemoryBudget(walk.FileName);
    }
}

TXsdNode* TXmlSchema::MakeNode(Walk& walk, TNodeItem* Parent, const TNodeClassInfo& cls, std::string_view tag,
                               TXsdNode*& Made, bool Opens) {
    if (FControl && FNodes % 4096 == 0) {
        FControl->Nodes.store(FNodes, std::memory_order_relaxed);
        FControl->ThrowIfCancelled();
    }
    // A tag met again in another walk of its document gives the same values: the node
    // made the first time is copied instead of reading the attributes again.
    const bool copy = Made && cls.Clone;
    TXsdNode* node = copy ? cls.Clone(FArena.get(), *Made) : cls.Create(FArena.get());
    if (Parent)
        Parent->AddChild(node, walk.Last);
    else
        FRoot->Add(node);
    // Nodes are made in document order, each as the last child of a node on the path the
    // walk is on (an include's document below the include): the order they are made in
    // is the tree's pre-order, which the generator's tables go by. Each root's tree
    // counts from 0.
    if (!Parent) FNextNumber = 0;
    node->Number = FNextNumber++;
    if (!copy) FAttributes.Parse(*node, tag, walk.XsdPrefix);
    if (FRecording) {
        std::vector<TNodeItem*>& noted = FRepeats->Nodes;
        // Room at once for every node the count said the load still makes: a list grown
        // by doubling would touch about twice its final memory. Room never written
        // takes none, so the budget is charged as the list fills.
        if (noted.size() == noted.capacity())
            noted.reserve(std::max(noted.capacity() * 2,
                                   noted.size() + (FCountedNodes >= FNodes ? FCountedNodes - FNodes + 1 : 0)));
        noted.push_back(node);
        constexpr std::size_t kChargeStep = 4096;  // nodes noted between two charges
        if (noted.size() % kChargeStep == 0) ChargeMemory(kChargeStep * sizeof(TNodeItem*), walk.FileName);
    }
    if (!Made) Made = node;
    if (&cls == &TSchema::ClassInfo) static_cast<TSchema*>(node)->Document = walk.Doc;
    if (&cls == &TInclude::ClassInfo || &cls == &TImport::ClassInfo)
        ResolveSchemaLocation(static_cast<TXsdIdSchemaLoc&>(*node), walk.FileName, Opens);
    return node;
}

// ---------------------------------------------------------------------------
// The count of a load's final size.

struct TXmlSchema::Count {
    std::size_t Nodes = 0;
    std::size_t Bytes = 0;  // the least the nodes take
    std::size_t Walks = 0;
    std::size_t Depth = 0;
    TCancelPoll<4096> Poll;
    // What a walk of a document added, kept when the walk was whole: no document below
    // it was left out for standing in the chain above (a circle, other than one back to
    // the main document) or past the depth limit. Such a walk adds the same wherever the
    // document is included again under the same name, as long as its deepest include
    // stays within the depth limit; a family that includes one document in a hundred
    // places is counted in one walk of each document.
    struct Walked {
        std::string Name;
        std::size_t Nodes = 0, Bytes = 0, Walks = 0;
        std::size_t Deepest = 0;  // the depth of its deepest include, below its own
        bool Includes = false;    // has it any include at all
    };
    TFlatHash<const Document*, Walked> Done;
    std::size_t Cuts = 0;     // includes left out: in the chain, or too deep
    std::size_t Deepest = 0;  // the depth of the deepest include met so far
    bool Includes = false;
};

namespace {

// The least memory a node of the class takes: the node object as the arena aligns it
// (its links to parent, children and siblings are inside it; copies share their
// attribute records).
std::size_t LeastNodeBytes(const TNodeClassInfo& cls) {
    constexpr std::size_t align = TNodeArena::kAlign;
    return (std::max(cls.Size, sizeof(TXsdNode)) + align - 1) & ~(align - 1);
}

}  // namespace

void TXmlSchema::CountFinalSize() {
    FCounted = true;
    Count count{0, 0, 0, 0, TCancelPoll<4096>(FControl), {}, 0, 0, false};
    struct Heading {
        Document& Doc;
        explicit Heading(Document& d) : Doc(d) { Doc.Counting = true; }
        ~Heading() { Doc.Counting = false; }
    } heading(*FMainDocument);
    // The main text's tags are decided here once for the count and the rest of its walk,
    // where the steps fit well within the budget; else each is decided twice.
    Document& main = *FMainDocument;
    const std::size_t room = FLoadLimits.MaxMemoryBytes - std::min(FLoadLimits.MaxMemoryBytes, FDocumentBytes + FArena->Held());
    if (!main.Planned && main.Tags.size() * sizeof(Document::Step) <= room / 4) {
        main.Steps = PlanWalk(main.Text, main.Tags, main.Binding);
        main.Planned = true;
        ChargeMemory(main.Steps.capacity() * sizeof(Document::Step), FMainFileName);
    }
    CountWalk(main, FMainFileName, count);
    FCountedNodes = count.Nodes;
}

// The walk of WalkTags and ResolveSchemaLocation, counting: every tag that would make a
// node counts one, every include or import walks its document below it as the load
// would (a document in the current chain is not walked again). What cannot be read is
// left out here; the load meets the same error where it reaches it.
void TXmlSchema::CountWalk(Document& doc, std::string_view FileName, Count& count) {
    // What this walk adds, and whether it may stand for later walks of the document.
    const std::size_t entryDepth = count.Depth, nodes = count.Nodes, bytes = count.Bytes, walks = count.Walks;
    const std::size_t cuts = count.Cuts, outerDeepest = count.Deepest;
    const bool outerIncludes = count.Includes;
    count.Deepest = entryDepth;
    count.Includes = false;
    CountTags(doc, FileName, count);
    if (count.Cuts == cuts) {
        Count::Walked& walked = count.Done.Insert(&doc).Second;
        walked = Count::Walked{std::string(FileName), count.Nodes - nodes, count.Bytes - bytes, count.Walks - walks,
                               count.Deepest - entryDepth, count.Includes};
    }
    count.Deepest = std::max(count.Deepest, outerDeepest);
    count.Includes = count.Includes || outerIncludes;
}

void TXmlSchema::CountTags(Document& doc, std::string_view FileName, Count& count) {
    const bool planned = doc.Planned;
    const bool included = planned && &doc != FMainDocument;  // keeps its nodes for later walks
    if (included) PrepareMade(doc, FileName);
    const std::string_view text(doc.Text);
    const std::size_t n = planned ? doc.Steps.size() : doc.Tags.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Planned: the steps that make a node; else every tag, decided here.
        const TTagSpan span = doc.Tags[planned ? doc.Steps[i].Tag : i];
        const std::string_view tag = text.substr(span.Offset, span.Length);
        const TNodeClassInfo* cls;
        if (planned) {
            cls = doc.Steps[i].Class;
        } else {
            const TTagAction action = ActionOf(tag, text.data() + text.size(), doc.Binding);
            const auto kind = static_cast<TTagKind>(action.Kind);
            cls = kind == TTagKind::tagOpen || kind == TTagKind::tagEmpty ? action.Class : nullptr;
        }
        if (!cls) continue;
        if (++count.Nodes > FLoadLimits.MaxNodes)
            throw ELimitError("The tree grows past " + std::to_string(FLoadLimits.MaxNodes) +
                              " nodes (the node limit) in " + HideUserInfo(FileName));
        count.Bytes += LeastNodeBytes(*cls);
        if (count.Bytes > FLoadLimits.MaxMemoryBytes - std::min(FLoadLimits.MaxMemoryBytes, FDocumentBytes))
            ThrowMemoryBudget(FileName);
        count.Poll();
        const bool isImport = cls == &TImport::ClassInfo;
        if (!isImport && cls != &TInclude::ClassInfo) continue;

        // The location as the node made from the tag holds it: the node of the document's
        // first walk, or one made here (kept for that walk, which copies it).
        TXsdNode* proto = included ? doc.Made[i] : nullptr;
        if (!proto) {
            FLoose.reserve(FLoose.size() + 1);  // room first: the node is never lost
            try {
                proto = cls->Create(FArena.get());
            } catch (const TNodeArena::ELimitReached&) {
                ThrowMemoryBudget(FileName);
            }
            FLoose.push_back(proto);
            FAttributes.Parse(*proto, tag, doc.Binding.Prefix);
            if (included) doc.Made[i] = proto;
        }
        std::string name;
        Document* target = nullptr;
        try {
            target = IncludedDocument(isImport, static_cast<TXsdIdSchemaLoc&>(*proto).SchemaLocation(), FileName, name);
        } catch (const ECancelled&) {
            throw;
        } catch (const ELimitError&) {
            throw;
        } catch (...) {
            FFailed.Emplace(name, std::current_exception());
        }
        if (!target) continue;
        count.Includes = true;
        count.Deepest = std::max(count.Deepest, count.Depth);
        if (target->Counting || count.Depth >= limits::kMaxIncludeDepth) {
            // The main document stands in every chain: leaving it out is the same everywhere.
            if (target != FMainDocument || count.Depth >= limits::kMaxIncludeDepth) ++count.Cuts;
            continue;
        }
        if (AddWalked(*target, name, count)) continue;
        if (++count.Walks > FLoadLimits.MaxWalks) throw WalkLimitError(name);
        const Document::TChainLink link(target->Counting, count.Depth);
        CountWalk(*target, name, count);
    }
}

// Adds a whole earlier walk of Target under Name instead of walking it again, when the
// counts stay within every limit on the way: else the walk itself meets the limit where
// the load would, and names that place.
bool TXmlSchema::AddWalked(Document& Target, std::string_view Name, Count& count) {
    const auto* found = count.Done.Find(&Target);
    if (!found) return false;
    const Count::Walked& w = found->Second;
    // Its includes would stand one deeper than where the walk found them.
    if (w.Name != Name || (w.Includes && count.Depth + 1 + w.Deepest >= limits::kMaxIncludeDepth)) return false;
    const std::size_t room = FLoadLimits.MaxMemoryBytes - std::min(FLoadLimits.MaxMemoryBytes, FDocumentBytes);
    if (count.Nodes + w.Nodes > FLoadLimits.MaxNodes || count.Bytes + w.Bytes > room ||
        count.Walks + 1 + w.Walks > FLoadLimits.MaxWalks)
        return false;
    count.Nodes += w.Nodes;
    count.Bytes += w.Bytes;
    count.Walks += 1 + w.Walks;
    if (w.Includes) count.Deepest = std::max(count.Deepest, count.Depth + 1 + w.Deepest);
    count.Poll();
    return true;
}

TSchema* TXmlSchema::MainSchema() { return FRoot->Count() ? dynamic_cast<TSchema*>(FRoot->First()) : nullptr; }

std::string TXmlSchema::NodeTree() const { return FRoot->TreeText(0); }

}  // namespace velmora
