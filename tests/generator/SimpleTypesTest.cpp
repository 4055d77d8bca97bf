/*
 * Checks how simple types come out as Pascal declarations, from schema fragments loaded through
 * the reader. The first test compares two whole sections of the generated unit, so headings, blank
 * lines and CR LF count as much as the names. The second puts questions to single restriction and
 * union nodes, and the third asks only whether a restriction makes an enumerated type, for short
 * and long value lists. Each case loads a tree of its own, and the reader must stay alive while
 * its nodes or a generation context over them are in use.
 */
#include <gtest/gtest.h>

#include "generator/NodeOperations.h"
#include "TreeBuilder.h"
#include "generator/UnitAssembly.h"

namespace velmora {
namespace {

// Each schema fragment with the lines it gives in "{ Enumerations }" and in
// "{ Custom Types }" (empty: the section stays a bare empty line).
TEST(SimpleTypes, EnumerationAndCustomTypeLines) {
    // The expected names show where a type's name comes from. A named enumeration gets T, its name
    // and Type (Color gives TColorType), while a custom type gets no suffix (ZipCode gives
    // TZipCode). An anonymous one inside an attribute is named after the owner and the attribute,
    // so Order with status gives TOrderstatusType; without an owning element or complex type the
    // attribute stands alone, as in TlangType and TdirType. A row whose two texts are both empty
    // expects no declaration in either section.
    const struct {
        const char* Fragment;
        const char* Enumerations;
        const char* CustomTypes;
    } cases[] = {
        {"<xs:simpleType name=\"Color\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"red\"/>"
         "<xs:enumeration value=\"green\"/><xs:enumeration value=\"blue\"/></xs:restriction></xs:simpleType>",
         "  TColorType = (red, green, blue);\r\n", ""},
        {"<xs:simpleType name=\"Size\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"10\"/>"
         "<xs:enumeration value=\"20\"/></xs:restriction></xs:simpleType>",
         "  TSizeType = String;{ 10, 20 }\r\n", ""},
        // Reserved words in any case, and blanks and hyphens, keep values from being identifiers.
        {"<xs:simpleType name=\"Kind\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"Class\"/>"
         "<xs:enumeration value=\"object\"/></xs:restriction></xs:simpleType>",
         "  TKindType = String;{ Class, object }\r\n", ""},
        {"<xs:simpleType name=\"Block\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"BEGIN\"/>"
         "<xs:enumeration value=\"end\"/></xs:restriction></xs:simpleType>",
         "  TBlockType = String;{ BEGIN, end }\r\n", ""},
        {"<xs:simpleType name=\"Mode\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"read only\"/>"
         "<xs:enumeration value=\"read-write\"/></xs:restriction></xs:simpleType>",
         "  TModeType = String;{ read only, read-write }\r\n", ""},
        // A value that is no identifier by the compiler's rule (a dot, an empty value, a
        // letter beyond ASCII), and two values that differ by case alone, give the String form.
        {"<xs:simpleType name=\"Dotted\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"a.b\"/>"
         "<xs:enumeration value=\"\"/></xs:restriction></xs:simpleType>",
         "  TDottedType = String;{ a.b,  }\r\n", ""},
        {"<xs:simpleType name=\"Accent\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"\xC3\x89t\xC3\xA9\"/>"
         "</xs:restriction></xs:simpleType>",
         "  TAccentType = String;{ \xC3\x89t\xC3\xA9 }\r\n", ""},
        {"<xs:simpleType name=\"Unit\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"m\"/>"
         "<xs:enumeration value=\"M\"/></xs:restriction></xs:simpleType>",
         "  TUnitType = String;{ m, M }\r\n", ""},
        // A "}" in a value would end the comment early.
        {"<xs:simpleType name=\"Brace\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"a}\"/>"
         "</xs:restriction></xs:simpleType>",
         "  TBraceType = String;{ a) }\r\n", ""},
        {"<xs:complexType name=\"Shirt\"><xs:sequence><xs:element name=\"size\"><xs:simpleType>"
         "<xs:restriction base=\"xs:string\"><xs:enumeration value=\"small\"/><xs:enumeration value=\"medium\"/>"
         "<xs:enumeration value=\"large\"/></xs:restriction></xs:simpleType></xs:element></xs:sequence>"
         "</xs:complexType>",
         "  TsizeType = (small, medium, large);\r\n", ""},
        {"<xs:complexType name=\"Order\"><xs:attribute name=\"status\"><xs:simpleType>"
         "<xs:restriction base=\"xs:string\"><xs:enumeration value=\"open\"/><xs:enumeration value=\"closed\"/>"
         "</xs:restriction></xs:simpleType></xs:attribute></xs:complexType>",
         "  TOrderstatusType = (open, closed);\r\n", ""},
        {"<xs:element name=\"item\"><xs:complexType><xs:attribute name=\"kind\"><xs:simpleType>"
         "<xs:restriction base=\"xs:string\"><xs:enumeration value=\"a\"/><xs:enumeration value=\"b\"/>"
         "</xs:restriction></xs:simpleType></xs:attribute></xs:complexType></xs:element>",
         "  TitemkindType = (a, b);\r\n", ""},
        {"<xs:attribute name=\"lang\"><xs:simpleType><xs:restriction base=\"xs:string\">"
         "<xs:enumeration value=\"en\"/><xs:enumeration value=\"fr\"/></xs:restriction></xs:simpleType>"
         "</xs:attribute>",
         "  TlangType = (en, fr);\r\n", ""},
        {"<xs:attributeGroup name=\"common\"><xs:attribute name=\"dir\"><xs:simpleType>"
         "<xs:restriction base=\"xs:string\"><xs:enumeration value=\"ltr\"/><xs:enumeration value=\"rtl\"/>"
         "</xs:restriction></xs:simpleType></xs:attribute></xs:attributeGroup>",
         "  TdirType = (ltr, rtl);\r\n", ""},
        {"<xs:simpleType name=\"ZipCode\"><xs:restriction base=\"xs:string\"><xs:pattern value=\"[0-9]{5}\"/>"
         "<xs:enumeration value=\"x\"/></xs:restriction></xs:simpleType>",
         "", "  TZipCode = String;\r\n"},
        {"<xs:simpleType name=\"Amount\"><xs:restriction base=\"xs:decimal\"/></xs:simpleType>", "",
         "  TAmount = Double;\r\n"},
        // A base the load does not know gives String and stays in view; a known one is a
        // type reference like any other, declared before the alias that names it.
        {"<xs:simpleType name=\"ShortCode\"><xs:restriction base=\"Code\"/></xs:simpleType>", "",
         "  TShortCode = String; { unknown type Code }\r\n"},
        {"<xs:simpleType name=\"ShortCode\"><xs:restriction base=\"tns:Code\"/></xs:simpleType>"
         "<xs:simpleType name=\"Code\"><xs:restriction base=\"xs:string\"/></xs:simpleType>", "",
         "  TCode = String;\r\n  TShortCode = TCode;\r\n"},
        // Every named simple type declares the type its references name: facets other
        // than a pure enumeration, a list, keep the base's type.
        {"<xs:simpleType name=\"Code\"><xs:restriction base=\"xs:string\"><xs:maxLength value=\"4\"/>"
         "</xs:restriction></xs:simpleType>",
         "", "  TCode = String;\r\n"},
        {"<xs:simpleType name=\"latitudeType\"><xs:restriction base=\"xs:decimal\"><xs:minInclusive value=\"-90\"/>"
         "</xs:restriction></xs:simpleType>",
         "", "  TlatitudeType = Double;\r\n"},
        {"<xs:simpleType name=\"Mixed\"><xs:union memberTypes=\"xs:int xs:string\"/></xs:simpleType>", "",
         "  TMixed = String;\r\n"},
        {"<xs:simpleType name=\"Codes\"><xs:list itemType=\"xs:string\"/></xs:simpleType>", "",
         "  TCodes = String;\r\n"},
        // A name that is no identifier is written as one.
        {"<xs:simpleType name=\"zip-code\"><xs:restriction base=\"xs:string\"/></xs:simpleType>", "",
         "  Tzip_code = String;\r\n"},
        {"<xs:element name=\"zip\"><xs:simpleType><xs:restriction base=\"xs:string\">"
         "<xs:pattern value=\"[0-9]+\"/></xs:restriction></xs:simpleType></xs:element>",
         "", ""},
        {"<xs:simpleType name=\"Half\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"a\"/>"
         "<xs:length value=\"1\"/></xs:restriction></xs:simpleType>",
         "", "  THalf = String;\r\n"},
        {"<xs:complexType name=\"Price\"><xs:simpleContent><xs:extension base=\"xs:decimal\">"
         "<xs:attribute name=\"currency\" type=\"xs:string\"/></xs:extension></xs:simpleContent>"
         "</xs:complexType>",
         "", ""},
    };
    for (const auto& c : cases) {
        // The schema reference points into the tree this reader holds, so the reader has to stay
        // in a named variable for the whole pass; a temporary would leave the reference dangling.
        auto reader = test::LoadSchema(c.Fragment);
        TSchema& schema = test::SchemaOf(*reader);
        // The first character tells whether lines are expected. With lines, the section is the
        // heading, an empty line, the lines and a closing empty line: for Size "{ Enumerations }",
        // a blank, "  TSizeType = String;{ 10, 20 }" and a blank. The std::string conversion is
        // needed because two character pointers cannot be added.
        const std::string enumerations = *c.Enumerations ? "{ Enumerations }\r\n\r\n" + std::string(c.Enumerations) + "\r\n" : "\r\n";
        const std::string customTypes = *c.CustomTypes ? "{ Custom Types }\r\n\r\n" + std::string(c.CustomTypes) + "\r\n" : "\r\n";
        // The context keeps answers by node number, which mean something only for the tree it was
        // made from, hence a new one for each row. Both sections are asked of the same context, so
        // answers kept by the first must not disturb the second.
        TGenerationContext ctx(schema);
        EXPECT_EQ(EnumerationsSection(ctx, schema), enumerations) << c.Fragment;
        EXPECT_EQ(CustomTypesSection(ctx, schema), customTypes) << c.Fragment;
    }
}

TEST(SimpleTypes, RestrictionAndUnionAnswers) {
    // Three children of the schema, reached below by index: 0 is a simple type with a value that
    // is no identifier, 1 a named simple type holding a union, 2 an element with a union directly
    // inside it. Reordering them breaks the Child calls.
    auto reader = test::LoadSchema(
        "<xs:simpleType name=\"Color\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"red\"/>"
        "<xs:enumeration value=\"it's\"/></xs:restriction></xs:simpleType>"
        "<xs:simpleType name=\"Mixed\"><xs:union/></xs:simpleType>"
        "<xs:element name=\"e\"><xs:union/></xs:element>");
    TSchema& schema = test::SchemaOf(*reader);
    TGenerationContext ctx(schema);
    auto* restriction = dynamic_cast<TRestriction*>(schema.Child(0)->FirstChild());
    ASSERT_NE(restriction, nullptr);
    // Having enumeration values and being an enumerated type are separate answers: this
    // restriction has values, yet one of them rules out the enumerated form.
    EXPECT_TRUE(HasEnumeration(*restriction));
    EXPECT_FALSE(IsEnumType(*restriction));  // it's is no identifier
    EXPECT_EQ(EnumValues(*restriction), "red, it's");
    // Pascal writes a quote inside a string literal as two, so it's becomes 'it''s'; the plain
    // list above keeps the value as it stands.
    EXPECT_EQ(QuotedEnumValues(*restriction), "'red', 'it''s'");
    // The array starts at 0, so the high bound is the number of values less one: two values give
    // 1, and array[0..1] below.
    EXPECT_EQ(EnumArrayHigh(*restriction), 1);
    EXPECT_EQ(EnumArrayDeclaration(ctx, *restriction),
              "  TColorTypeValues: array[0..1] of String = ('red', 'it''s');\r\n");

    auto* named = dynamic_cast<TUnion*>(schema.Child(1)->FirstChild());
    auto* misplaced = dynamic_cast<TUnion*>(schema.Child(2)->FirstChild());
    ASSERT_NE(named, nullptr);
    ASSERT_NE(misplaced, nullptr);
    EXPECT_EQ(EnumTypeName(ctx, *named), "TMixed");
    // The misplaced union has no simple type above it to lend a name, so the answer is an empty
    // string rather than a name made from the element e.
    EXPECT_EQ(EnumTypeName(ctx, *misplaced), "");
    EXPECT_FALSE(HasEnumeration(*named));
    EXPECT_EQ(EnumDeclaration(ctx, *named), "");
}


// The value i of a list: "va", "vb", ..., "vz", "vba", ... (digits make no enumerated value).
std::string Word(int i) {
    // Writes i in base 26 with a as zero, lowest digit first, so each new letter goes in front: 25
    // gives "vz", 26 gives a then b, hence "vba", and 39 gives "vbn". The loop runs at least once,
    // so 0 still gets a letter. Different numbers from 0 up give different words, all in lower
    // case.
    std::string letters;
    do {
        letters.insert(letters.begin(), static_cast<char>('a' + i % 26));
        i /= 26;
    } while (i > 0);
    return "v" + letters;
}

// An enumerated type has identifier values that differ by more than letter case: with
// a few values and with many (the two are checked two ways), the clash first or last.
TEST(SimpleTypes, EnumeratedValuesMayNotDifferByCaseAlone) {
    // Builds a restriction of count generated values, with last added at the end unless it is
    // empty. The text goes in unescaped, so last must hold no double quote or markup.
    auto values = [](int count, const std::string& last) {
        std::string text = "<xs:simpleType name=\"Code\"><xs:restriction base=\"xs:string\">";
        for (int i = 0; i < count; ++i) text += "<xs:enumeration value=\"" + Word(i) + "\"/>";
        if (!last.empty()) text += "<xs:enumeration value=\"" + last + "\"/>";
        return text + "</xs:restriction></xs:simpleType>";
    };
    // A non-empty Last makes the list one longer than Count, so the rows with 15 and 16 test 16
    // and 17 values. With 15 the words run from "va" to "vo": "VO" clashes with the final one and
    // "Vd" with one in the middle. With 40 they end at "vbn", so "VBN" clashes while "vbo", the
    // next word, is new. "it's" fails as no identifier, without any clash.
    const struct {
        int Count;
        std::string Last;
        bool Enumerated;
    } cases[] = {
        {1, "", true},     {1, "VA", false},   {1, "vaa", true},  {15, "VO", false}, {15, "Vd", false},
        {15, "w", true},   {16, "vA", false},  {16, "VP", false}, {16, "x", true},  {40, "VBN", false},
        {40, "VC", false}, {40, "vbo", true},  {40, "it's", false},
    };
    for (const auto& c : cases) {
        auto reader = test::LoadSchema(values(c.Count, c.Last));
        TSchema& schema = test::SchemaOf(*reader);
        auto* restriction = dynamic_cast<TRestriction*>(schema.Child(0)->FirstChild());
        // A failed assertion leaves the whole test, skipping the remaining rows, but keeps the
        // null pointer from being dereferenced below.
        ASSERT_NE(restriction, nullptr);
        EXPECT_EQ(IsEnumType(*restriction), c.Enumerated) << c.Count << " " << c.Last;
    }
}

}  // namespace
}  // namespace velmora
