#include "generator/UnitAssembly.h"

#include <gtest/gtest.h>

#include "EnvGuard.h"
#include "TreeBuilder.h"
#include "generator/ClassList.h"
#include "generator/UnitDate.h"

namespace velmora {
namespace {

using test::TEnvGuard;

// Only letters and digits of ASCII stay: the name must be an identifier.
TEST(UnitNameFromFile, KeepsTheLettersAndDigitsOfTheNameBeforeTheLastDot) {
    const struct {
        const char* FileName;
        const char* Unit;
    } cases[] = {
        {"C:\\Schemas\\order-codes_v2.xsd", "Uordercodesv2"},
        {"../shared/Address_Book.xsd", "UAddressBook"},
        {"http://example.com/a/common-types.xsd", "Ucommontypes"},
        {"orders.rev.xsd", "Uordersrev"},
        {"My Schema.XSD", "UMySchema"},
        {"UBL-Invoice-2.5.xsd", "UUBLInvoice25"},
        {"pain.001.001.10_1.xsd", "Upain001001101"},
        {"\xC3\x89tat{x}.xsd", "Utatx"},
        {"ses.xsd", "Uses_"},
        {"C:/mixed\\sep/last.xsd", "Ulast"},
        {"folder.v2/noextension", "U"},
        {"noextension", "U"},
        {"", "U"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnitNameFromFile(c.FileName), c.Unit) << c.FileName;
}

TEST(WrapLine, BreaksAfterTheLastBreakCharacterBeforeColumn79) {
    const std::string as(77, 'a');
    const std::string seventy(70, 'a');
    const struct {
        std::string Text;
        bool Indent;
        std::string Wrapped;
    } cases[] = {
        {"  TA = (a, b);\r\n", true, "  TA = (a, b);\r\n"},
        {as + "-bbbb", true, as + "-\r\n    bbbb"},
        {std::string(100, 'x'), false, std::string(100, 'x')},
        // Nothing breaks inside quotes: the break waits for the closing quote.
        {seventy + " 'bb cc dd ee' end", false, seventy + " \r\n  'bb cc dd ee' end"},
        // A break already in the text is kept and restarts the column count.
        {"abc\r\n  " + seventy + " tail", false, "abc\r\n  " + seventy + " tail"},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapLine(c.Text, c.Indent), c.Wrapped) << c.Text;
}

TEST(UnitSections, LongEnumerationsWrapWithFourBlanksAfterABlankAndFiveAfterAComma) {
    auto reader = test::LoadSchema(
        "<xs:simpleType name=\"Weekday\"><xs:restriction base=\"xs:string\">"
        "<xs:enumeration value=\"monday\"/><xs:enumeration value=\"tuesday\"/>"
        "<xs:enumeration value=\"wednesday\"/><xs:enumeration value=\"thursday\"/>"
        "<xs:enumeration value=\"friday\"/><xs:enumeration value=\"saturday\"/>"
        "<xs:enumeration value=\"sunday\"/><xs:enumeration value=\"holiday\"/>"
        "</xs:restriction></xs:simpleType>"
        "<xs:simpleType name=\"Size\"><xs:restriction base=\"xs:string\">"
        "<xs:enumeration value=\"10\"/><xs:enumeration value=\"20\"/><xs:enumeration value=\"30\"/>"
        "<xs:enumeration value=\"40\"/><xs:enumeration value=\"50\"/><xs:enumeration value=\"60\"/>"
        "<xs:enumeration value=\"70\"/><xs:enumeration value=\"80\"/><xs:enumeration value=\"90\"/>"
        "<xs:enumeration value=\"100\"/><xs:enumeration value=\"110\"/><xs:enumeration value=\"120\"/>"
        "<xs:enumeration value=\"130\"/><xs:enumeration value=\"140\"/><xs:enumeration value=\"150\"/>"
        "</xs:restriction></xs:simpleType>");
    TGenerationContext ctx(test::SchemaOf(*reader));
    EXPECT_EQ(EnumerationsSection(ctx, test::SchemaOf(*reader)),
              "{ Enumerations }\r\n\r\n"
              "  TWeekdayType = (monday, tuesday, wednesday, thursday, friday, saturday, \r\n"
              "    sunday, holiday);\r\n"
              "  TSizeType = String;{ 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130,\r\n"
              "     140, 150 }\r\n"
              "\r\n");
}

// Includes and imports at the top name units, each once; their schemas' declarations
// stay out of this unit, and so do the includes inside them. A redefined document is
// not read, so it names no unit.
TEST(UnitSections, SchemaLocationsNameUnitsAndHideTheirDeclarations) {
    test::TTreeBuilder tree;
    TSchema* root = tree.Schema;
    TXsdNode* include = tree.Add(root, "<xs:include schemaLocation=\"common-types.xsd\"/>");
    TXsdNode* included = tree.Add(include, "<xs:schema>");
    tree.Add(tree.Add(tree.Add(included, "<xs:simpleType name=\"Hidden\">"), "<xs:restriction base=\"xs:string\">"),
             "<xs:enumeration value=\"x\"/>");
    tree.Add(tree.Add(included, "<xs:simpleType name=\"HiddenCode\">"), "<xs:restriction base=\"xs:string\"/>");
    tree.Add(included, "<xs:include schemaLocation=\"deeper.xsd\"/>");
    tree.Add(root, "<xs:import namespace=\"urn:a\" schemaLocation=\"../shared/Address_Book.xsd\"/>");
    tree.Add(root, "<xs:redefine schemaLocation=\"http://example.com/schemas/order_types.xsd\"/>");
    tree.Add(root, "<xs:include schemaLocation=\"customer-data.xsd\"/>");
    tree.Add(root, "<xs:include schemaLocation=\"sub/common_types.xsd\"/>");  // the same unit again
    tree.Add(root, "<xs:import namespace=\"urn:only-declared\"/>");  // names no unit
    tree.Add(tree.Add(tree.Add(root, "<xs:simpleType name=\"Shown\">"), "<xs:restriction base=\"xs:string\">"),
             "<xs:enumeration value=\"y\"/>");
    tree.Add(tree.Add(root, "<xs:simpleType name=\"Code\">"), "<xs:restriction base=\"xs:string\"/>");

    TGenerationContext ctx(*root);
    EXPECT_EQ(UsesClause(ctx, *root),
              "uses \r\n"
              "   InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils, Ucommontypes, \r\n"
              "    UAddressBook, Ucustomerdata;\r\n"
              "\r\n");
    EXPECT_EQ(EnumerationsSection(ctx, *root), "{ Enumerations }\r\n\r\n  TShownType = (y);\r\n\r\n");
    EXPECT_EQ(CustomTypesSection(ctx, *root), "{ Custom Types }\r\n\r\n  TCode = String;\r\n\r\n");
}

TEST(UnitSections, ClassesPrintForwardDeclarationsThenArraysThenClassesInRegistrationOrder) {
    test::TTreeBuilder tree;
    TGenerationContext ctx(*tree.Schema);
    TClassCollection& classes = ctx.Classes;
    EXPECT_EQ(ClassesSection(ctx, *tree.Schema), "");
    classes.AddClass("TA", "A;", false);
    classes.AddClass("TAArray", "AA;", true);
    classes.AddClass("TB", "B;", false);
    classes.AddClass("TB", "B again;", false);  // no check here, so both stand
    EXPECT_EQ(ClassesSection(ctx, *tree.Schema),
              "{ Forward Declarations }\r\n\r\n"
              "  TA = class;\r\n  TB = class;\r\n  TB = class;\r\n\r\n\r\n"
              "{ Array of classes }\r\n\r\nAA;\r\n\r\n"
              "{ Classes }\r\n\r\nA;B;B again;\r\n\r\n");
}

TEST(GenerateUnit, EmptySchemaAndEmptyNamesGiveTheBareFrame) {
    TEnvGuard epoch("SOURCE_DATE_EPOCH", test::kFixedEpoch);
    auto reader = test::LoadSchema("");
    const std::string unit = GenerateUnit(reader->MainSchema(), "", "", "");
    EXPECT_NE(unit.find("\r\n  U\r\n\r\n  Copyright (C) 2024 \r\n  Author(s): , \r\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("  Generated on 5 Mar 2024 from .\r\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\r\nunit U;\r\n\r\ninterface\r\n\r\n"), std::string::npos) << unit;
    // No "type" line: a type section must declare something.
    const std::string tail = "SysUtils;\r\n\r\n\r\n\r\nImplementation\r\n\r\nend.\r\n";
    ASSERT_GE(unit.size(), tail.size());
    EXPECT_EQ(unit.substr(unit.size() - tail.size()), tail);
}

TEST(GenerateUnit, ALongFileNameWrapsTheNoteWithTwoBlanks) {
    TEnvGuard epoch("SOURCE_DATE_EPOCH", test::kFixedEpoch);
    auto reader = test::LoadSchema("");
    const std::string unit = GenerateUnit(reader->MainSchema(), 
        "schemas/a-very-long-schema-file-name-that-goes-past-the-wrap-column.xsd", "", "");
    EXPECT_NE(unit.find("  Notes:\r\n"
                        "  Generated on 5 Mar 2024 from a-very-long-schema-file-name-that-goes-past-\r\n"
                        "  the-wrap-column.xsd.\r\n\r\n"),
              std::string::npos)
        << unit;
}

TEST(UnitDate, IsTheUtcDateOfSourceDateEpochWhateverTheTimeZone) {
    TEnvGuard zone("TZ", "PLUS14-14");                        // UTC+14: already 5 March there
    TEnvGuard epoch("SOURCE_DATE_EPOCH", "1709596799");       // 4 March 2024, 23:59:59 UTC
    const TUnitDate date = UnitDate();
    EXPECT_EQ(FormatUnitDate(date), "4 Mar 2024");
}

TEST(UnitDate, FormatsDayWithoutLeadingZeroAndEnglishMonth) {
    const struct {
        TUnitDate Date;
        const char* Text;
    } cases[] = {
        {{2024, 3, 5}, "5 Mar 2024"},
        {{1999, 12, 31}, "31 Dec 1999"},
        {{2025, 1, 9}, "9 Jan 2025"},
        {{2026, 9, 30}, "30 Sep 2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatUnitDate(c.Date), c.Text);
}

}  // namespace
}  // namespace velmora
