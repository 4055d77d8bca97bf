/*
 * Builds the Object Pascal text of generated classes, array types and constructors, and tells
 * which names are reserved words. HolderClass and ArrayTypeDeclaration derive a name by adding a
 * suffix, return if the collection already has it, and otherwise register the new text there.
 * ClassFrame and ConstructorText only return text, so registering or placing it is up to the
 * caller. The reserved-word lookup uses a table computed at compile time.
 */
#include "generator/ClassTemplates.h"

#include <algorithm>
#include <array>

#include "model/Text.h"

namespace velmora {

// The three line blocks are inserted as they are, so each must bring its own indentation and line
// ends. An empty block leaves just its section heading.
std::string ClassFrame(std::string_view ClassName, std::string_view PrivateLines,
                       std::string_view PublicLines, std::string_view PublishedLines) {
    static constexpr std::string_view kHeadTail = " = class(TRemotable)\r\n";
    static constexpr std::string_view kPrivate = "  private\r\n";
    static constexpr std::string_view kPublic = "  public\r\n";
    static constexpr std::string_view kPublished = "  published\r\n";
    static constexpr std::string_view kEnd = "  end;\r\n\r\n";
    std::string text;
    // The sum is the exact final length, the first 2 being the indentation, so the appends below
    // need no further allocation.
    text.reserve(2 + ClassName.size() + kHeadTail.size() + kPrivate.size() + PrivateLines.size() +
                 kPublic.size() + PublicLines.size() + kPublished.size() + PublishedLines.size() + kEnd.size());
    text += "  ";
    text += ClassName;
    text += kHeadTail;
    text += kPrivate;
    text += PrivateLines;
    text += kPublic;
    text += PublicLines;
    text += kPublished;
    text += PublishedLines;
    text += kEnd;
    return text;
}

// For class TFoo and member Bar this registers TFoo2, with the field "FBar: TFoo;" and a property
// Bar that reads and writes FBar.
void HolderClass(std::string_view ClassName, std::string_view MemberName, TClassCollection& Classes) {
    std::string holder;
    holder.reserve(ClassName.size() + 1);
    holder += ClassName;
    holder += '2';
    // The lookup ignores case, and any class already using the name counts, so repeated calls add
    // one holder at most.
    if (Classes.ClassExists(holder)) return;

    std::string field;
    field.reserve(8 + MemberName.size() + ClassName.size());
    field += "    F";
    field += MemberName;
    field += ": ";
    field += ClassName;
    field += ';';
    field += CRLF;

    std::string property;
    property.reserve(32 + 3 * MemberName.size() + ClassName.size());
    property += "    property ";
    property += MemberName;
    property += ": ";
    property += ClassName;
    property += " read F";
    property += MemberName;
    property += " write F";
    property += MemberName;
    property += ';';
    property += CRLF;

    std::string text = ClassFrame(holder, field, kConstructorDeclaration, property);
    // No owner is passed, so OwnerOf answers nullptr for a holder class.
    Classes.AddClass(std::move(holder), std::move(text), false);
}

void ArrayTypeDeclaration(std::string_view ClassName, std::string_view ElementType, TClassCollection& Classes) {
    std::string name;
    name.reserve(ClassName.size() + 5);
    name += ClassName;
    name += "Array";
    if (Classes.ClassExists(name)) return;

    std::string text;
    text.reserve(16 + name.size() + ElementType.size());
    text += "  ";
    text += name;
    text += " = array of ";
    text += ElementType;
    text += ';';
    text += CRLF;
    // The true flag puts the text in the array store, apart from the class texts. For TFoo the
    // registered name is TFooArray.
    Classes.AddClass(std::move(name), std::move(text), true);
}

// Statements land after the inherited call and the option lines, just before the closing end, so
// they must be complete lines with their own line ends.
std::string ConstructorText(std::string_view N, bool HolderOption, std::string_view Statements) {
    static constexpr std::string_view kBegin = ".Create;\r\nbegin\r\n  inherited Create;\r\n";
    static constexpr std::string_view kOptions =
        "  Include(FSerializationOptions, xoAttributeOnLastMember);\r\n"
        "  Include(FSerializationOptions, xoInlineArrays);\r\n";
    static constexpr std::string_view kHolderOption = "  Include(FSerializationOptions, xoHolderClass);\r\n";
    static constexpr std::string_view kEnd = "end;\r\n\r\n";
    std::string text;
    text.reserve(32 + 2 * N.size() + kBegin.size() + kOptions.size() + kHolderOption.size() +
                 Statements.size() + kEnd.size());
    text += "{ ";
    text += N;
    text += " }\r\n\r\n";
    text += "constructor ";
    text += N;
    text += kBegin;
    text += kOptions;
    if (HolderOption) text += kHolderOption;
    text += Statements;
    text += kEnd;
    return text;
}

namespace {

// Lower case, sorted: every word that cannot name a property or an enumeration value.
constexpr std::array<std::string_view, 66> kReservedWords = {
    "and", "array", "as", "asm", "begin", "case", "class", "const", "constructor",
    "destructor", "dispinterface", "div", "do", "downto", "else", "end", "except",
    "exports", "false", "file", "finalization", "finally", "for", "function",
    "goto", "if", "implementation", "in", "inherited", "initialization", "inline",
    "interface", "is", "label", "library", "mod", "nil", "not", "object", "of",
    "or", "packed", "procedure", "program", "property", "raise", "record", "repeat",
    "resourcestring", "set", "shl", "shr", "string", "then", "threadvar", "to",
    "true", "try", "type", "unit", "until", "uses", "var", "while", "with", "xor"};

// Sizes the bucket table and bounds the lookup, so it must grow if a longer word joins the list.
constexpr std::size_t kLongestReservedWord = 14;  // "initialization", "resourcestring"

// The words in buckets by length and first letter: a name is compared with the few
// words of its bucket only (the generator asks this for every member name).
struct TReservedBuckets {
    // 15 lengths, 0 to 14, by 26 letters make 390 buckets.
    static constexpr std::size_t kBuckets = (kLongestReservedWord + 1) * 26;
    static constexpr std::size_t BucketOf(std::size_t Length, char First) {
        // First must be a lower-case letter from a to z, or the index falls into another row or
        // outside the table. Length 2 with 'i' gives 2 * 26 + 8 = 60.
        return Length * 26 + static_cast<std::size_t>(First - 'a');
    }
    std::array<std::string_view, kReservedWords.size()> Words{};
    // A byte is enough for offsets up to 66. The extra last entry gives the final bucket an end.
    std::array<uint8_t, kBuckets + 1> Start{};  // bucket b holds Words[Start[b], Start[b + 1])
};

constexpr TReservedBuckets kReservedBuckets = [] {
    TReservedBuckets t;
    std::array<uint8_t, TReservedBuckets::kBuckets + 1> count{};
    // A counting sort: each count is stored one place up, so the running sum in the next loop
    // turns the counts into start offsets. Only "as" and "do" come before bucket 60, which holds
    // "if", "in" and "is", so Start[60] is 2 and Start[61] is 5.
    for (std::string_view word : kReservedWords) ++count[TReservedBuckets::BucketOf(word.size(), word[0]) + 1];
    for (std::size_t b = 0; b < TReservedBuckets::kBuckets; ++b) t.Start[b + 1] = static_cast<uint8_t>(t.Start[b] + count[b + 1]);
    std::array<uint8_t, TReservedBuckets::kBuckets> filled{};
    for (std::string_view word : kReservedWords) {
        const std::size_t b = TReservedBuckets::BucketOf(word.size(), word[0]);
        // filled counts the words already placed in the bucket, so words sharing one sit side by
        // side in list order.
        t.Words[t.Start[b] + filled[b]++] = word;
    }
    return t;
}();

}  // namespace

bool IsReservedWord(std::string_view Name) {
    // Longer names must stop here, as their bucket would lie past the table.
    if (Name.empty() || Name.size() > kLongestReservedWord) return false;
    const char first = LowerAscii(Name[0]);
    // Names that start with a digit, an underscore or a non-ASCII byte have no bucket.
    if (first < 'a' || first > 'z') return false;
    const std::size_t bucket = TReservedBuckets::BucketOf(Name.size(), first);
    // "Begin" has length 5 and first letter 'b', so it goes to bucket 131 and is compared with
    // "begin" alone. An empty bucket has equal bounds and skips the loop.
    for (std::size_t i = kReservedBuckets.Start[bucket]; i < kReservedBuckets.Start[bucket + 1]; ++i)
        if (SameText(Name, kReservedBuckets.Words[i])) return true;
    return false;
}

}  // namespace velmora
