/*
 * Compares the Delphi text that the class templates build with literal expected text, byte for
 * byte, since these pieces are joined into units as they are. One test follows the path from a
 * class frame through a collection, which gathers holder and array classes and refuses repeated
 * names, to the constructor bodies. The other checks the lookup of reserved words with a table of
 * hits and near misses.
 */
#include "generator/ClassTemplates.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ClassTemplates, FrameHolderArrayAndConstructorTexts) {
    // The field and property texts go in unchanged and must bring their own indentation and \r\n.
    // The frame adds the section lines and the blank line that parts it from the next class.
    EXPECT_EQ(ClassFrame("TMoney", "    Fcurrency: String;\r\n", kConstructorDeclaration,
                         "    property currency: String read Fcurrency write Fcurrency stored AS_ATTRIBUTE;\r\n"),
              "  TMoney = class(TRemotable)\r\n"
              "  private\r\n"
              "    Fcurrency: String;\r\n"
              "  public\r\n"
              "    constructor Create; override;\r\n"
              "  published\r\n"
              "    property currency: String read Fcurrency write Fcurrency stored AS_ATTRIBUTE;\r\n"
              "  end;\r\n"
              "\r\n");

    // Shared by the four calls below, whose order matters: each second call meets the entry that
    // the call before it added.
    TClassCollection classes;
    HolderClass("TAddress", "Address", classes);
    HolderClass("TAddress", "Other", classes);  // the holder exists: nothing more
    ArrayTypeDeclaration("Titem", "Titem", classes);
    // Would be named TITEMArray, which Delphi takes for the same identifier as TitemArray, so a
    // second entry would not compile.
    ArrayTypeDeclaration("TITEM", "TITEM2", classes);  // names compare without regard to case
    ASSERT_EQ(classes.Count(), 2u);
    // The holder's name is the held type's name with a 2 added, while the member keeps the name
    // from the first call, Address.
    EXPECT_EQ(classes.Items(0).StringClassName, "TAddress2");
    EXPECT_FALSE(classes.Items(0).IsArray);
    EXPECT_EQ(classes.Items(0).StringClass,
              "  TAddress2 = class(TRemotable)\r\n"
              "  private\r\n"
              "    FAddress: TAddress;\r\n"
              "  public\r\n"
              "    constructor Create; override;\r\n"
              "  published\r\n"
              "    property Address: TAddress read FAddress write FAddress;\r\n"
              "  end;\r\n"
              "\r\n");
    EXPECT_EQ(classes.Items(1).StringClassName, "TitemArray");
    EXPECT_TRUE(classes.Items(1).IsArray);
    EXPECT_EQ(classes.Items(1).StringClass, "  TitemArray = array of Titem;\r\n");
    // The lookup passes over blanks around the name as well as case.
    EXPECT_TRUE(classes.ClassExists(" taddress2 "));

    // true adds the xoHolderClass line. The given statements come last, after the options and just
    // before end.
    EXPECT_EQ(ConstructorText("TAddress", true, "  zip := 0;\r\n"),
              "{ TAddress }\r\n"
              "\r\n"
              "constructor TAddress.Create;\r\n"
              "begin\r\n"
              "  inherited Create;\r\n"
              "  Include(FSerializationOptions, xoAttributeOnLastMember);\r\n"
              "  Include(FSerializationOptions, xoInlineArrays);\r\n"
              "  Include(FSerializationOptions, xoHolderClass);\r\n"
              "  zip := 0;\r\n"
              "end;\r\n"
              "\r\n");
    // With false and no statements both parts vanish without leaving an empty line.
    EXPECT_EQ(ConstructorText("TAddress2", false, ""),
              "{ TAddress2 }\r\n"
              "\r\n"
              "constructor TAddress2.Create;\r\n"
              "begin\r\n"
              "  inherited Create;\r\n"
              "  Include(FSerializationOptions, xoAttributeOnLastMember);\r\n"
              "  Include(FSerializationOptions, xoInlineArrays);\r\n"
              "end;\r\n"
              "\r\n");
}

TEST(ClassTemplates, ReservedWordsIgnoreCase) {
    // The misses lie close to real words: a letter more or less, a blank inside, no text at all. {
    // directly follows z in ASCII, which makes "{or" a border case for a lookup by first letter.
    const struct {
        const char* Name;
        bool Reserved;
    } cases[] = {
        {"type", true},   {"Property", true}, {"UNIT", true},    {"class", true},  {"True", true},
        {"false", true},  {"end", true},      {"Begin", true},   {"and", true},    {"xor", true},
        {"resourcestring", true}, {"of", true}, {"String", true}, {"Types", false}, {"ends", false},
        {"Color", false}, {"", false},        {"t", false},      {"initializationx", false}, {"ty pe", false},
        // Words that share a length and a first letter, and names beside them.
        {"shl", true},    {"SHR", true},      {"set", true},     {"shx", false},   {"is", true},
        {"If", true},     {"in", true},       {"ix", false},     {"_is", false},   {"{or", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsReservedWord(c.Name), c.Reserved) << c.Name;
}

}  // namespace
}  // namespace velmora
