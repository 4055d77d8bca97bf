#include "generator/ClassTemplates.h"

#include <algorithm>
#include <array>

#include "model/Text.h"

namespace velmora {

std::string ClassFrame(std::string_view ClassName, std::string_view PrivateLines,
                       std::string_view PublicLines, std::string_view PublishedLines) {
    static constexpr std::string_view kHeadTail = " = class(TRemotable)\r\n";
    static constexpr std::string_view kPrivate = "  private\r\n";
    static constexpr std::string_view kPublic = "  public\r\n";
    static constexpr std::string_view kPublished = "  published\r\n";
    static constexpr std::string_view kEnd = "  end;\r\n\r\n";
    std::string text;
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

void HolderClass(std::string_view ClassName, std::string_view MemberName, TClassCollection& Classes) {
    std::string holder;
    holder.reserve(ClassName.size() + 1);
    holder += ClassName;
    holder += '2';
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
    Classes.AddClass(std::move(name), std::move(text), true);
}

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
static_assert(std::is_sorted(kReservedWords.begin(), kReservedWords.end()), "binary search needs sorted words");

constexpr std::size_t kLongestReservedWord = 14;  // "initialization", "resourcestring"

}  // namespace

bool IsReservedWord(std::string_view Name) {
    if (Name.empty() || Name.size() > kLongestReservedWord) return false;
    char buffer[kLongestReservedWord];
    for (std::size_t i = 0; i < Name.size(); ++i) buffer[i] = LowerAscii(Name[i]);
    const std::string_view lowered(buffer, Name.size());
    return std::binary_search(kReservedWords.begin(), kReservedWords.end(), lowered);
}

}  // namespace velmora
