// Member lines of elements and attributes, the members that content models give a
// class, and the default assignments of constructors.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "generator/Members.h"
#include "generator/NodeOperations.h"
#include "ClassFixture.h"

namespace velmora {
namespace {

using test::Crlf;
using test::TLoaded;

// The tests load small schemas through TLoaded and compare the Delphi text generated from them
// with literals. The first two ask ElementMember and AttributeMember for one node's lines, the
// next ones read the fields, constructor bodies and class lists of whole generated classes, and
// the last checks TMemberNames against a slow model of its naming rule. Most are tables in which a
// row holds a schema fragment and its expected output. Expected text is written with plain line
// feeds and passes through Crlf before the comparison.
struct MemberCase {
    const char* what;
    const char* body;
    const char* subject;  // the element or attribute asked (the first of that name)
    const char* fields;
    const char* properties;
};

TEST(ElementMember, FieldAndPropertyLines) {
    // An element's type depends on how often it occurs. With maxOccurs 2 or unbounded the member
    // is an array, TxArray; with minOccurs 2 and no maxOccurs it is the class Tx; with maxOccurs 1
    // it stays the plain type. A fixed value drops the write part of the property. The reserved
    // word type changes the property to type__ but leaves the field Ftype, which is no reserved
    // word once it has the F. One element can give two members: price yields its own value and
    // then the currency attribute of its simple content.
    const MemberCase cases[] = {
        {"fixed value: read-only", R"(<xs:element name="x" type="xs:int" fixed="3"/>)", "x", "    Fx: Integer;\n",
         "    property x: Integer read Fx;\n"},
        {"reserved name: the property only", R"(<xs:element name="type" type="xs:string"/>)", "type",
         "    Ftype: String;\n", "    property type__: String read Ftype write Ftype;\n"},
        {"repeated", R"(<xs:element name="x" type="xs:int" maxOccurs="2"/>)", "x", "    Fx: TxArray;\n",
         "    property x: TxArray read Fx write Fx;\n"},
        {"maxOccurs 1 is a single occurrence", R"(<xs:element name="x" type="xs:int" maxOccurs="1"/>)", "x",
         "    Fx: Integer;\n", "    property x: Integer read Fx write Fx;\n"},
        {"minOccurs above 1 needs a class", R"(<xs:element name="x" type="xs:int" minOccurs="2"/>)", "x",
         "    Fx: Tx;\n", "    property x: Tx read Fx write Fx;\n"},
        {"repeated reference",
         R"(<xs:element ref="g" maxOccurs="unbounded"/></xs:sequence></xs:complexType><xs:element name="g" type="xs:int"/><xs:complexType name="D"><xs:sequence>)",
         "g", "    Fg: TgArray;\n", "    property g: TgArray read Fg write Fg;\n"},
        {"reference to a declaration that needs a class",
         R"(<xs:element ref="g"/></xs:sequence></xs:complexType><xs:element name="g"><xs:complexType><xs:sequence/></xs:complexType></xs:element><xs:complexType name="D"><xs:sequence>)",
         "g", "    Fg: Tg;\n", "    property g: Tg read Fg write Fg;\n"},
        {"reference to a typed declaration",
         R"(<xs:element ref="g"/></xs:sequence></xs:complexType><xs:element name="g" type="xs:boolean"/><xs:complexType name="D"><xs:sequence>)",
         "g", "    Fg: Boolean;\n", "    property g: Boolean read Fg write Fg;\n"},
        {"typed with a declaration that has attributes: its holder",
         R"(<xs:element name="x" type="Money"/></xs:sequence></xs:complexType><xs:complexType name="Money"><xs:attribute name="c" type="xs:string"/></xs:complexType><xs:complexType name="D"><xs:sequence>)",
         "x", "    Fx: TMoney2;\n", "    property x: TMoney2 read Fx write Fx;\n"},
        {"simple content without a class: its attributes follow",
         R"(<xs:element name="price"><xs:complexType><xs:simpleContent><xs:extension base="xs:decimal"><xs:attribute name="currency" type="xs:string"/></xs:extension></xs:simpleContent></xs:complexType></xs:element>)",
         "price", "    Fprice: Double;\n    Fcurrency: String;\n",
         "    property price: Double read Fprice write Fprice;\n"
         "    property currency: String read Fcurrency write Fcurrency stored AS_ATTRIBUTE;\n"},
    };
    for (const MemberCase& c : cases) {
        // The fragment lands inside the sequence of type C. A row that needs a global declaration
        // closes that sequence and type itself, adds the declaration, and opens a type D with a
        // sequence, which the closing tags appended here then finish. Without that D the schema
        // text would not be balanced.
        TLoaded s(std::string(R"(<xs:complexType name="C"><xs:sequence>)") + c.body + "</xs:sequence></xs:complexType>");
        // In the reference rows both the reference and its declaration answer to g. The reference
        // stands first in the document, so it is the node asked.
        TElement& e = s.Node<TElement>(c.subject);
        // The last argument selects the section of the class: 0 gives the private field lines, 2
        // the property lines. Both come from the same node and must agree on the field name, as
        // the property reads and writes that field.
        EXPECT_EQ(ElementMember(s.Ctx(), e, 0), Crlf(c.fields)) << c.what;
        EXPECT_EQ(ElementMember(s.Ctx(), e, 2), Crlf(c.properties)) << c.what;
    }
}

TEST(AttributeMember, FieldAndPropertyLines) {
    // Attribute properties differ from element properties by the ending stored AS_ATTRIBUTE, which
    // is kept when a fixed value removes the write part. The type differs too: for the type Money,
    // which has an attribute, an element member is the holder TMoney2 while an attribute member
    // stays TMoney. A reference such as xml:lang is resolved by its local part, so the member is
    // called lang and takes the String type of that declaration.
    const MemberCase cases[] = {
        {"fixed value: read-only", R"(<xs:attribute name="x" type="xs:int" fixed="1"/>)", "x", "    Fx: Integer;\n",
         "    property x: Integer read Fx stored AS_ATTRIBUTE;\n"},
        {"reserved name", R"(<xs:attribute name="class" type="xs:string"/>)", "class", "    Fclass: String;\n",
         "    property class__: String read Fclass write Fclass stored AS_ATTRIBUTE;\n"},
        {"reference: the declaration's name and type",
         R"(<xs:attribute ref="xml:lang"/></xs:complexType><xs:attribute name="lang" type="xs:language"/><xs:complexType name="D">)",
         "lang", "    Flang: String;\n", "    property lang: String read Flang write Flang stored AS_ATTRIBUTE;\n"},
        {"use changes nothing", R"(<xs:attribute name="x" type="xs:int" use="prohibited"/>)", "x",
         "    Fx: Integer;\n", "    property x: Integer read Fx write Fx stored AS_ATTRIBUTE;\n"},
        {"never a holder type",
         R"(<xs:attribute name="x" type="Money"/></xs:complexType><xs:complexType name="Money"><xs:attribute name="c" type="xs:string"/></xs:complexType><xs:complexType name="D">)",
         "x", "    Fx: TMoney;\n", "    property x: TMoney read Fx write Fx stored AS_ATTRIBUTE;\n"},
    };
    for (const MemberCase& c : cases) {
        // As with elements, a row may close type C, declare something globally and open type D,
        // whose end tag is the one appended here.
        TLoaded s(std::string(R"(<xs:complexType name="C">)") + c.body + "</xs:complexType>");
        TAttribute& a = s.Node<TAttribute>(c.subject);
        EXPECT_EQ(AttributeMember(s.Ctx(), a, 0), Crlf(c.fields)) << c.what;
        EXPECT_EQ(AttributeMember(s.Ctx(), a, 2), Crlf(c.properties)) << c.what;
    }
}

// One row for tests that look at generated classes. The body is schema content, className the
// Delphi class to inspect, and expected the text that class must give.
struct ClassCase {
    const char* what;
    const char* body;
    // Left empty in the registration test, which compares the names of all classes of the unit and
    // not the text of one.
    const char* className;
    const char* expected;
};

TEST(ContentModels, MembersOfTheClass) {
    // The group G and the base type B are put in front of every row's body, so rows can refer to
    // them without declaring them. A row must not declare another G or B, since a lookup by name
    // takes the first declaration in document order.
    const char* group = R"(<xs:group name="G"><xs:sequence><xs:element name="g1" type="xs:int"/></xs:sequence></xs:group>)";
    const char* base =
        R"(<xs:complexType name="B"><xs:sequence><xs:element name="b" type="xs:int"/></xs:sequence><xs:attribute name="notCopied" type="xs:int"/></xs:complexType>)";
    // Nesting decides what counts. In an extension, attributes that are its direct children become
    // members, while elements inside its sequence do not. In the long chain C extends T3, T2, T1
    // and B in turn: z, y and x sit in such sequences and vanish, a3 is a direct attribute of T3's
    // extension, and b comes from the sequence of B, so Fa3 and Fb remain. The circular rows have
    // to end as well as give the right members: D extends E, E extends C, C extends D, and Fe
    // appears once.
    const ClassCase cases[] = {
        {"a group reference in a sequence gives nothing",
         R"(<xs:complexType name="C"><xs:sequence><xs:element name="a" type="xs:int"/><xs:group ref="G"/></xs:sequence></xs:complexType>)",
         "TC", "    Fa: Integer;\n"},
        {"a group reference in a choice gives the group's members",
         R"(<xs:complexType name="C"><xs:choice><xs:element name="a" type="xs:int"/><xs:group ref="G"/></xs:choice></xs:complexType>)",
         "TC", "    Fa: Integer;\n    Fg1: Integer;\n"},
        {"a sequence in a sequence gives nothing, one in a choice its elements, a choice in a choice nothing",
         R"(<xs:complexType name="C"><xs:sequence><xs:sequence><xs:element name="lost" type="xs:int"/></xs:sequence><xs:choice><xs:sequence><xs:element name="kept" type="xs:int"/></xs:sequence><xs:choice><xs:element name="deeper" type="xs:int"/></xs:choice></xs:choice></xs:sequence></xs:complexType>)",
         "TC", "    Fkept: Integer;\n"},
        {"complexContent restriction gives nothing",
         R"(<xs:complexType name="C"><xs:complexContent><xs:restriction base="B"><xs:sequence><xs:element name="b" type="xs:int"/></xs:sequence></xs:restriction></xs:complexContent></xs:complexType>)",
         "TC", ""},
        {"extension: its own attributes and elements, then the base's content model",
         R"(<xs:complexType name="C"><xs:complexContent><xs:extension base="B"><xs:sequence><xs:element name="inSequence" type="xs:int"/></xs:sequence><xs:attribute name="own" type="xs:string"/></xs:extension></xs:complexContent></xs:complexType>)",
         "TC", "    Fown: String;\n    Fb: Integer;\n"},
        {"extension without children: not even the base",
         R"(<xs:complexType name="C"><xs:complexContent><xs:extension base="B"/></xs:complexContent></xs:complexType>)",
         "TC", ""},
        {"extension of a built-in type: its own members only",
         R"(<xs:complexType name="C"><xs:complexContent><xs:extension base="xs:anyType"><xs:attribute name="a" type="xs:int"/></xs:extension></xs:complexContent></xs:complexType>)",
         "TC", "    Fa: Integer;\n"},
        {"a chain of types without members of their own: the members from its first type with some",
         R"(<xs:complexType name="T1"><xs:complexContent><xs:extension base="B"><xs:sequence><xs:element name="x" type="xs:int"/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>)"
         R"(<xs:complexType name="T2"><xs:complexContent><xs:extension base="T1"><xs:sequence><xs:element name="y" type="xs:int"/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>)"
         R"(<xs:complexType name="T3"><xs:complexContent><xs:extension base="T2"><xs:attribute name="a3" type="xs:int"/></xs:extension></xs:complexContent></xs:complexType>)"
         R"(<xs:complexType name="C"><xs:complexContent><xs:extension base="T3"><xs:sequence><xs:element name="z" type="xs:int"/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>)",
         "TC", "    Fa3: Integer;\n    Fb: Integer;\n"},
        {"a circle of such types ends where a type comes again",
         R"(<xs:complexType name="P1"><xs:complexContent><xs:extension base="P2"><xs:sequence/></xs:extension></xs:complexContent></xs:complexType>)"
         R"(<xs:complexType name="P2"><xs:complexContent><xs:extension base="P3"><xs:sequence/></xs:extension></xs:complexContent></xs:complexType>)"
         R"(<xs:complexType name="P3"><xs:complexContent><xs:extension base="P1"><xs:sequence/></xs:extension></xs:complexContent></xs:complexType>)"
         R"(<xs:complexType name="C"><xs:complexContent><xs:extension base="P1"><xs:attribute name="own" type="xs:int"/></xs:extension></xs:complexContent></xs:complexType>)",
         "TC", "    Fown: Integer;\n"},
        {"a circle back to the class ends at the class",
         R"(<xs:complexType name="C"><xs:complexContent><xs:extension base="D"><xs:sequence/></xs:extension></xs:complexContent></xs:complexType>)"
         R"(<xs:complexType name="D"><xs:complexContent><xs:extension base="E"><xs:sequence/></xs:extension></xs:complexContent></xs:complexType>)"
         R"(<xs:complexType name="E"><xs:complexContent><xs:extension base="C"><xs:attribute name="e" type="xs:int"/></xs:extension></xs:complexContent></xs:complexType>)",
         "TD", "    Fe: Integer;\n"},
        {"attributes come before particles",
         R"(<xs:complexType name="C"><xs:sequence><xs:element name="e" type="xs:int"/></xs:sequence><xs:attribute name="a" type="xs:int"/></xs:complexType>)",
         "TC", "    Fa: Integer;\n    Fe: Integer;\n"},
        {"a member named like the constructor, a name its body uses or an earlier member takes a suffix",
         R"(<xs:complexType name="C"><xs:sequence><xs:element name="create" type="xs:int"/><xs:element name="Include" type="xs:int"/><xs:element name="serializationOptions" type="xs:int"/><xs:element name="xoHolderClass" type="xs:int"/><xs:element name="a" type="xs:int"/><xs:element name="A" type="xs:int"/><xs:element name="a_2" type="xs:int"/></xs:sequence></xs:complexType>)",
         "TC",
         "    Fcreate_2: Integer; { create }\n    FInclude_2: Integer; { Include }\n"
         "    FserializationOptions_2: Integer; { serializationOptions }\n    FxoHolderClass_2: Integer; { xoHolderClass }\n"
         "    Fa: Integer;\n    FA_2: Integer; { A }\n    Fa_2_2: Integer; { a_2 }\n"},
        {"an attributeGroup gives its own attributes only",
         R"(<xs:attributeGroup name="Inner"><xs:attribute name="i" type="xs:int"/></xs:attributeGroup><xs:attributeGroup name="Outer"><xs:attribute name="o" type="xs:int"/><xs:attributeGroup ref="Inner"/></xs:attributeGroup><xs:complexType name="C"><xs:attributeGroup ref="Outer"/></xs:complexType>)",
         "TC", "    Fo: Integer;\n"},
    };
    for (const ClassCase& c : cases) {
        // Each row gets a schema of its own, so names taken or classes registered by one row
        // cannot change the suffixes in the next. In the renaming row, for instance, a takes the
        // name first, A becomes A_2 because Delphi ignores letter case, and a_2 then collides with
        // that and becomes a_2_2.
        TLoaded s(std::string(group) + base + c.body);
        EXPECT_EQ(s.Fields(c.className), Crlf(c.expected)) << c.what;
    }
}

TEST(ConstructorStatements, DefaultAssignments) {
    // A named type of 20 values, beyond those compared in turn.
    std::string manyValues = R"(<xs:simpleType name="Many"><xs:restriction base="xs:string">)";
    // Generates the values ka to kt. The default kr is the eighteenth of them, KD matches kd in
    // another letter case and is written as the schema spells it, and pink is not among them.
    for (char c = 'a'; c < 'a' + 20; ++c) manyValues += std::string("<xs:enumeration value=\"k") + c + "\"/>";
    manyValues += R"(</xs:restriction></xs:simpleType><xs:complexType name="C"><xs:attribute name="a" type="Many" default="kr"/>)"
                  R"(<xs:attribute name="b" type="Many" default="KD"/><xs:attribute name="c" type="Many" default="pink"/></xs:complexType>)";
    // The form of a default follows the Delphi type: text and dates are quoted, numbers are bare,
    // and the boolean 1 becomes True. A value that is no constant of its type is kept in braces,
    // which Delphi reads as a comment, so the statement has no effect. In the qualification row
    // both enumerations declare yes; the first one's value is written bare, while the second is
    // written as TBType.no although no itself does not clash. The row for many values points into
    // manyValues, so that string must be complete here and stay unchanged while the table is used.
    const ClassCase cases[] = {
        {"String values quoted (a quote doubled), others bare",
         R"(<xs:complexType name="C"><xs:sequence><xs:element name="code" type="xs:string" default="x"/><xs:element name="count" type="xs:int" default="5"/><xs:element name="quote" type="xs:normalizedString" default="it's"/></xs:sequence></xs:complexType>)",
         "TC", "  code := 'x';\n  count := 5;\n  quote := 'it''s';\n"},
        {"none from a choice, nor from an element with a class of its own",
         R"(<xs:complexType name="C"><xs:sequence><xs:choice><xs:element name="inChoice" type="xs:int" default="1"/></xs:choice><xs:element name="repeated" type="xs:int" default="2" maxOccurs="3"/></xs:sequence></xs:complexType>)",
         "TC", ""},
        {"a repeated leaf's class assigns its default",
         R"(<xs:complexType name="C"><xs:sequence><xs:element name="repeated" type="xs:int" default="2" maxOccurs="3"/></xs:sequence></xs:complexType>)",
         "Trepeated", "  repeated := 2;\n"},
        {"none from an extension's attributes",
         R"(<xs:complexType name="C"><xs:complexContent><xs:extension base="xs:anyType"><xs:attribute name="a" type="xs:int" default="1"/></xs:extension></xs:complexContent></xs:complexType>)",
         "TC", ""},
        {"an attribute of a named simple type takes its base's form, a date quoted, an untyped reserved name quoted",
         R"(<xs:simpleType name="Code"><xs:restriction base="xs:string"><xs:pattern value="[a-z]+"/></xs:restriction></xs:simpleType><xs:complexType name="C"><xs:attribute name="a" type="Code" default="abc"/><xs:attribute name="d" type="xs:date" default="2024-01-01"/><xs:attribute name="class" default="k"/></xs:complexType>)",
         "TC", "  a := 'abc';\n  d := '2024-01-01';\n  class__ := 'k';\n"},
        {"an enumeration value of a named type bare, one it does not declare and a number that is none as comments",
         R"(<xs:simpleType name="Color"><xs:restriction base="xs:string"><xs:enumeration value="red"/><xs:enumeration value="blue"/></xs:restriction></xs:simpleType><xs:complexType name="C"><xs:attribute name="a" type="Color" default="blue"/><xs:attribute name="b" type="Color" default="pink"/><xs:attribute name="n" type="xs:int" default="many"/><xs:attribute name="f" type="xs:boolean" default="1"/></xs:complexType>)",
         "TC", "  a := blue;\n  { b := pink; }\n  { n := many; }\n  f := True;\n"},
        {"the same from a type of many values, found letter case ignored", manyValues.c_str(),
         "TC", "  a := kr;\n  b := KD;\n  { c := pink; }\n"},
        {"a value of an enumeration whose values are other identifiers of the unit is qualified",
         R"(<xs:simpleType name="A"><xs:restriction base="xs:string"><xs:enumeration value="yes"/></xs:restriction></xs:simpleType><xs:simpleType name="B"><xs:restriction base="xs:string"><xs:enumeration value="yes"/><xs:enumeration value="no"/></xs:restriction></xs:simpleType><xs:complexType name="C"><xs:attribute name="a" type="A" default="yes"/><xs:attribute name="b" type="B" default="no"/></xs:complexType>)",
         "TC", "  a := yes;\n  b := TBType.no;\n"},
        {"an inline restriction that is no enumerated type keeps quotes",
         R"(<xs:complexType name="C"><xs:attribute name="n" default="10"><xs:simpleType><xs:restriction base="xs:int"><xs:enumeration value="10"/></xs:restriction></xs:simpleType></xs:attribute></xs:complexType>)",
         "TC", "  n := '10';\n"},
        {"a global element of a simple type assigns nothing", R"(<xs:element name="g" type="xs:int" default="3"/>)",
         "Tg", ""},
        {"the attributes of a simple-content element assign in its class",
         R"(<xs:element name="g"><xs:complexType><xs:simpleContent><xs:extension base="xs:int"><xs:attribute name="scale" type="xs:string" default="kg"/></xs:extension></xs:simpleContent></xs:complexType></xs:element>)",
         "Tg", "  scale := 'kg';\n"},
    };
    for (const ClassCase& c : cases) {
        TLoaded s(c.body);
        // Only the statements between begin and end matter here, so a class without default
        // assignments is expected to give an empty text.
        EXPECT_EQ(s.ConstructorBody(c.className), Crlf(c.expected)) << c.what;
    }
}


TEST(ElementClasses, RegistrationOrderHoldersAndArrays) {
    // Here expected is the list of generated classes in the order they are registered, separated
    // by blanks. The checks after the loop pick rows by index, so a new row belongs at the end. In
    // the first row Tg comes from the global element and TC from the type, and the repeated
    // reference inside C then adds the holder Tg2 and TgArray.
    const ClassCase cases[] = {
        {"a repeated reference: a holder of the declaration's class and an array of holders",
         R"(<xs:element name="g" type="xs:int"/><xs:complexType name="C"><xs:sequence><xs:element ref="g" maxOccurs="unbounded"/></xs:sequence></xs:complexType>)",
         "", "Tg TC Tg2 TgArray"},
        {"a reference that occurs once registers nothing",
         R"(<xs:element name="g"><xs:complexType><xs:sequence><xs:element name="v" type="xs:int"/></xs:sequence></xs:complexType></xs:element><xs:complexType name="C"><xs:sequence><xs:element ref="g"/></xs:sequence></xs:complexType>)",
         "", "Tg TC"},
        {"walk order: a global element's class, then the nested ones, holder before array",
         R"(<xs:element name="top"><xs:complexType><xs:sequence><xs:element name="row" maxOccurs="unbounded"><xs:complexType><xs:sequence><xs:element name="cell" type="xs:int"/></xs:sequence><xs:attribute name="n" type="xs:int"/></xs:complexType></xs:element></xs:sequence></xs:complexType></xs:element>)",
         "", "Ttop Trow Trow2 TrowArray"},
    };
    for (const ClassCase& c : cases) {
        TLoaded s(c.body);
        EXPECT_EQ(s.ClassNames(), c.expected) << c.what;
    }

    TLoaded reference(cases[0].body);
    // The holder wraps one value of the declaration's class, and the array is built from holders:
    // TgArray is an array of Tg2, whose field g is a Tg.
    EXPECT_EQ(reference.Fields("Tg2"), Crlf("    Fg: Tg;\n"));
    EXPECT_EQ(reference.ClassText("TgArray"), Crlf("  TgArray = array of Tg2;\n"));
    // The option xoHolderClass in the constructor marks a class as a holder, so it is looked for
    // there and not in the class declaration.
    EXPECT_NE(reference.Constructor("Tg2").find("xoHolderClass"), std::string::npos);

    TLoaded once(cases[1].body);
    const std::string& unit = once.Unit();
    // This has to be asserted first. If the constructor were absent, both searches below would
    // return npos, compare equal and let the test pass. With one match guaranteed, equal first and
    // last positions mean that it occurs exactly once.
    ASSERT_NE(unit.find("constructor Tg.Create;"), std::string::npos);
    EXPECT_EQ(unit.find("constructor Tg.Create;"), unit.rfind("constructor Tg.Create;"));

    TLoaded nested(cases[2].body);
    EXPECT_EQ(nested.ClassText("TrowArray"), Crlf("  TrowArray = array of Trow2;\n"));
    // The option belongs to the holder alone: Trow carries the cell and the attribute n itself,
    // and Trow2 is the one that wraps it.
    EXPECT_EQ(nested.Constructor("Trow").find("xoHolderClass"), std::string::npos);
    EXPECT_NE(nested.Constructor("Trow2").find("xoHolderClass"), std::string::npos);
}

TEST(ElementClasses, OwnClassPropertyIsWritableAndFollowsTheReservedWordRule) {
    // The same fixed value gives a read-only property when the element is a member of another
    // class. In the class made for a global element the property keeps its write part, so this
    // case guards the difference between the two paths.
    TLoaded s(R"(<xs:element name="g" type="xs:int" fixed="1"/><xs:element name="type" type="xs:string"/>)");
    EXPECT_EQ(s.Properties("Tg"), Crlf("    property g: Integer read Fg write Fg;\n"));
    EXPECT_EQ(s.Properties("Ttype"), Crlf("    property type__: String read Ftype write Ftype;\n"));
}


// Member names against a plain model of the rule: a name is free when neither it nor
// its field's name ("F" + name) is taken or reserved, letter case ignored; a name not
// free gets "_2", "_3", .... Enough names, some long, to pass from the class's few
// names to the set, and names that a rename of another name would take ("X_2", "x_4").
TEST(MemberNames, TakeFollowsTheRuleForFewAndManyNames) {
    // Written in lower case because the model compares lowered names. The entry
    // fserializationoptions is a field name: it makes SerializationOptions unavailable through its
    // field, whereas create blocks the name itself.
    const std::vector<std::string> reserved = {"create", "include", "fserializationoptions", "xoattributeonlastmember",
                                               "xoinlinearrays", "xoholderclass"};
    std::vector<std::string> taken;  // lower case
    auto lower = [](std::string s) {
        for (char& c : s) c = LowerAscii(c);
        return s;
    };
    // A plain scan over both lists, slow but easy to check by eye, which is what makes it usable
    // as a reference for the faster lookup in TMemberNames.
    auto used = [&](const std::string& name) {
        const std::string l = lower(name);
        for (const std::string& r : reserved)
            if (l == r) return true;
        for (const std::string& t : taken)
            if (l == t) return true;
        return false;
    };
    // The stems are chosen to collide. Once a is taken its field Fa is taken too, so fa and Fa
    // both need a suffix, and ffa clashes in the same way with the field of a plain fa. X_2
    // competes with the name a second x receives. The two long stems have different lengths and
    // therefore do not collide with one another, only with their own repeats.
    const std::vector<std::string> stems = {"a", "A", "fa", "Fa", "ffa", "Create", "SerializationOptions", "x", "X_2", "x_4",
                                            std::string(300, 'q'), std::string(120, 'Q'), "Include", "b"};
    // One object serves all 400 draws, so the names taken accumulate and its answers depend on
    // everything drawn before.
    TMemberNames names("TClass");
    // The standard fixes the output of mt19937 for a given seed, and the remainder is taken
    // directly and not through a distribution, whose results may differ between libraries. The
    // sequence of names is therefore the same everywhere and a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        const std::string ident = stems[random() % stems.size()];
        std::string expected = ident;
        // The number is appended to the original name and not to the previous attempt. If x and
        // x_2 are taken, the next x tries x_2 and then x_3, never x_2_2; a stem X_2 in the same
        // state becomes X_2_2, because its own text is the starting point. A candidate is rejected
        // when its field name is taken, even if the name itself is free.
        for (int n = 2; used(expected) || used("F" + expected); ++n) expected = ident + "_" + std::to_string(n);
        taken.push_back(lower(expected));
        // The field name is recorded beside the name. Without it the model would call fa free
        // after a had been taken, although the class already has a field Fa.
        taken.push_back(lower("F" + expected));
        // Stops at the first difference, since every later answer depends on the names taken so
        // far and would only add misleading failures. The index in the message tells how many
        // draws led up to it.
        ASSERT_EQ(names.Take(ident), expected) << i;
    }
}

}  // namespace
}  // namespace velmora
