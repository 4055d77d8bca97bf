// The rules this generator follows where the emission rules leave a case open: one
// test per rule, numbered as the rules are.
#include <gtest/gtest.h>

#include "generator/NodeOperations.h"
#include "ClassFixture.h"
#include "generator/Resolution.h"

namespace velmora {
namespace {

using test::Crlf;
using test::TLoaded;

// The complex type inside "a" has no name and "x" has no type. An empty name must not lead from
// the one to the other, so the lookup gives null and "x" falls back to String.
TEST(Rule01, AnEmptyNameIsNoNamedType) {
    TLoaded s(R"(<xs:element name="a"><xs:complexType><xs:sequence/></xs:complexType></xs:element>
        <xs:complexType name="C"><xs:sequence><xs:element name="x"/></xs:sequence></xs:complexType>)");
    EXPECT_EQ(IndexOf(s.Ctx(), s.Schema()).NamedType(""), nullptr);
    EXPECT_EQ(TypeValue(s.Ctx(), s.Node<TElement>("x")), "String");
}

TEST(Rule02, NoTypeReadsString) {
    TLoaded s(R"(<xs:complexType name="C"><xs:sequence><xs:element name="x"/><xs:element ref="missing"/></xs:sequence>
        <xs:attribute name="a"/></xs:complexType>)");
    // The attribute's field comes first although the schema writes it after the sequence. The
    // unresolved reference still gets a field, named after its ref and typed String like the
    // untyped element.
    EXPECT_EQ(s.Fields("TC"), Crlf("    Fa: String;\n    Fx: String;\n    Fmissing: String;\n"));
}

// The reference must carry the "Type" suffix, TColorType and not TColor, because that is the name
// the enumeration is declared under; otherwise the field would name an undeclared type.
TEST(Rule03, ANamedEnumerationIsReferencedByItsEnumerationTypeName) {
    TLoaded s(R"(<xs:simpleType name="Color"><xs:restriction base="xs:string"><xs:enumeration value="red"/></xs:restriction></xs:simpleType>
        <xs:element name="x" type="Color"/>)");
    EXPECT_NE(s.Unit().find("  TColorType = (red);\r\n"), std::string::npos);
    EXPECT_EQ(s.Fields("Tx"), Crlf("    Fx: TColorType;\n"));
}

// Code has a pattern but no enumeration, so its name gets the prefix alone: TCode, without the
// suffix Rule03 expects. The maxLength added inline does not change the type name.
TEST(Rule04, AnInlineBaseNamingASchemaTypeGetsThePrefix) {
    TLoaded s(R"(<xs:simpleType name="Code"><xs:restriction base="xs:string"><xs:pattern value="[a-z]"/></xs:restriction></xs:simpleType>
        <xs:element name="x"><xs:simpleType><xs:restriction base="Code"><xs:maxLength value="3"/></xs:restriction></xs:simpleType></xs:element>)");
    EXPECT_EQ(TypeValue(s.Ctx(), s.Node<TElement>("x")), "TCode");
}

TEST(Rule05, AReferenceAssignsItsDeclarationsDefault) {
    TLoaded s(R"(<xs:attribute name="lang" type="xs:string" default="en"/>
        <xs:complexType name="C"><xs:attribute ref="lang"/></xs:complexType>)");
    // The reference has no default of its own, so 'en' can come from the global attribute alone.
    // ConstructorBody cuts off the serialisation options, which leaves just the assignments to
    // compare.
    EXPECT_EQ(s.ConstructorBody("TC"), Crlf("  lang := 'en';\n"));
}

// Covers four named types that have no sequence or other model: a value with an attribute, a value
// restricted to an enumeration, a wildcard attribute, and nothing at all. Each must have a class,
// since an element can name it as its type, as "p" does with Price.
TEST(Rule06, ANamedTypeWithoutModelOrAttributesIsDeclared) {
    TLoaded s(R"(<xs:complexType name="Price"><xs:simpleContent><xs:extension base="xs:decimal">
          <xs:attribute name="currency" type="xs:string"/></xs:extension></xs:simpleContent></xs:complexType>
        <xs:complexType name="Size"><xs:simpleContent><xs:restriction base="xs:string"><xs:enumeration value="S"/>
          </xs:restriction></xs:simpleContent></xs:complexType>
        <xs:complexType name="Open"><xs:anyAttribute/></xs:complexType>
        <xs:complexType name="Empty"/>
        <xs:element name="p" type="Price"/>)");
    // The simple value becomes a member named after the type itself, typed from the base
    // (xs:decimal gives Double), and precedes the attributes.
    EXPECT_EQ(s.Fields("TPrice"), Crlf("    FPrice: Double;\n    Fcurrency: String;\n"));
    // AS_ATTRIBUTE marks currency alone; the value property must stay without it.
    EXPECT_EQ(s.Properties("TPrice"), Crlf("    property Price: Double read FPrice write FPrice;\n"
                                           "    property currency: String read Fcurrency write Fcurrency stored AS_ATTRIBUTE;\n"));
    EXPECT_EQ(s.Fields("TSize"), Crlf("    FSize: TSizeType;\n"));
    EXPECT_EQ(s.ClassText("TOpen"), Crlf("  TOpen = class(TRemotable)\n  private\n  public\n"
                                         "    constructor Create; override;\n  published\n  end;\n\n"));
    // An empty type too: members may be typed with it.
    EXPECT_EQ(s.ClassText("TEmpty"), Crlf("  TEmpty = class(TRemotable)\n  private\n  public\n"
                                          "    constructor Create; override;\n  published\n  end;\n\n"));
    // The declarations promise a constructor, so the unit must also hold its body; "(none)" is
    // what the fixture returns when it finds no such text.
    EXPECT_NE(s.Constructor("TEmpty"), "(none)");
    EXPECT_NE(s.Constructor("TPrice"), "(none)");
    EXPECT_EQ(s.Fields("Tp"), Crlf("    Fp: TPrice;\n"));
}

// The element and the complex type both lead to the name TFoo. The element comes first in the
// document and its field FFoo stays; the type's field for "a" appears nowhere, and no second or
// renamed class is registered.
TEST(Rule07, TheFirstRegistrationOfAClassNameWins) {
    TLoaded s(R"(<xs:element name="Foo" type="xs:int"/>
        <xs:complexType name="Foo"><xs:sequence><xs:element name="a" type="xs:int"/></xs:sequence></xs:complexType>)");
    EXPECT_EQ(s.Fields("TFoo"), Crlf("    FFoo: Integer;\n"));
    EXPECT_EQ(s.ClassNames(), "TFoo");
}

// Identity constraints and appinfo say nothing of an element's value: a repeated element
// of a type with a unique constraint is a repeated leaf, and its class and array are
// declared; so is a global element with appinfo.
TEST(Rule07, AnElementWithOnlyIdentityConstraintsIsALeaf) {
    TLoaded s(R"(<xs:complexType name="C"><xs:sequence><xs:element name="r" type="xs:int" maxOccurs="unbounded">
          <xs:unique name="u"><xs:selector xpath="a"/><xs:field xpath="@b"/></xs:unique></xs:element>
        </xs:sequence></xs:complexType>)");
    // maxOccurs="unbounded" turns the member into an array type, which in turn needs the class Tr
    // for its items; hence the three names below, the containing class first.
    EXPECT_EQ(s.Fields("TC"), Crlf("    Fr: TrArray;\n"));
    EXPECT_EQ(s.ClassNames(), "TC Tr TrArray");
    EXPECT_EQ(s.Fields("Tr"), Crlf("    Fr: Integer;\n"));
    TLoaded g(R"(<xs:element name="g" type="xs:int"><xs:annotation><xs:appinfo>old</xs:appinfo></xs:annotation></xs:element>)");
    EXPECT_EQ(g.Fields("Tg"), Crlf("    Fg: Integer;\n"));
}

// The counterpart of the TEmpty case in Rule06: a named empty type is declared, but an empty type
// written inline gives its element no class, and the member is a plain String.
TEST(Rule08, AnEmptyComplexTypeIsNoReasonForAClass) {
    TLoaded s(R"(<xs:complexType name="C"><xs:sequence><xs:element name="x"><xs:complexType/></xs:element></xs:sequence></xs:complexType>)");
    EXPECT_FALSE(NeedsClass(s.Ctx(), s.Node<TElement>("x")));
    EXPECT_EQ(s.Fields("TC"), Crlf("    Fx: String;\n"));
}

TEST(Rule09, AnUnresolvedReferenceFindsNothingAnywhere) {
    TLoaded s(R"(<xs:complexType name="C"><xs:sequence><xs:element ref="nowhere"/></xs:sequence>
        <xs:attributeGroup ref="nogroup"/></xs:complexType>)");
    TElement& e = s.Node<TElement>("nowhere");
    EXPECT_FALSE(NeedsClass(s.Ctx(), e));
    EXPECT_FALSE(HasSimpleContent(s.Ctx(), e));
    EXPECT_EQ(s.Fields("TC"), Crlf("    Fnowhere: String;\n"));
    // The missing attribute group adds no field, yet C still gets the second class TC2, as the
    // types with both a sequence and an attribute do in Rule13. In Rule07 a type with just a
    // sequence gets none.
    EXPECT_EQ(s.ClassNames(), "TC TC2");
}

// The repetition sits on the group reference, so the members of G can't be merged into TC as
// Rule11 shows for a single reference. TC gets one array member named after the group instead, and
// the group's own field moves to TG.
TEST(Rule10, ARepeatedGroupInAChoiceIsOneArrayMember) {
    TLoaded s(R"(<xs:group name="G"><xs:sequence><xs:element name="g" type="xs:int"/></xs:sequence></xs:group>
        <xs:complexType name="C"><xs:choice><xs:group ref="G" maxOccurs="3"/></xs:choice></xs:complexType>)");
    EXPECT_EQ(s.Fields("TC"), Crlf("    FG: TGArray;\n"));
    EXPECT_EQ(s.Properties("TC"), Crlf("    property G: TGArray read FG write FG;\n"));
    // The array it names is declared, of a class of the group's members.
    EXPECT_EQ(s.ClassNames(), "TC TG TGArray");
    EXPECT_EQ(s.Fields("TG"), Crlf("    Fg: Integer;\n"));
}

// Three kinds of cycle: a group that refers to itself, a type that extends itself, and two types
// that extend each other. Expansion has to stop at a definition it is already inside, or it would
// not end; members met before that point are kept, once each.
TEST(Rule11, CyclesAreCutOnReentry) {
    TLoaded s(R"(<xs:group name="G"><xs:choice><xs:element name="a" type="xs:int"/><xs:group ref="G"/></xs:choice></xs:group>
        <xs:complexType name="C"><xs:choice><xs:group ref="G"/></xs:choice></xs:complexType>
        <xs:complexType name="Self"><xs:complexContent><xs:extension base="Self"><xs:attribute name="s" type="xs:int"/></xs:extension></xs:complexContent></xs:complexType>
        <xs:complexType name="A"><xs:complexContent><xs:extension base="B"><xs:attribute name="a" type="xs:int"/></xs:extension></xs:complexContent></xs:complexType>
        <xs:complexType name="B"><xs:complexContent><xs:extension base="A"><xs:attribute name="b" type="xs:int"/></xs:extension></xs:complexContent></xs:complexType>)");
    EXPECT_EQ(s.Fields("TC"), Crlf("    Fa: Integer;\n"));
    EXPECT_EQ(s.Fields("TSelf"), Crlf("    Fs: Integer;\n"));
    // Own members come before those of the base. For TA that is "a", then "b" from B, then A
    // again, where it stops; TB runs the same circle from the other side and so has the reverse
    // order.
    EXPECT_EQ(s.Fields("TA"), Crlf("    Fa: Integer;\n    Fb: Integer;\n"));
    EXPECT_EQ(s.Fields("TB"), Crlf("    Fb: Integer;\n    Fa: Integer;\n"));
}

// Builds by hand the tree of a schema that includes another: schema, include, inner schema,
// declarations. The parent of "g" and "T" is the inner schema, not the outermost one, and they
// must count as global all the same.
TEST(Rule12, TheRootOfAnIncludedDocumentMakesItsChildrenGlobal) {
    TNodeCollection root;
    // A null parent puts the node at the top of the tree, otherwise it goes below the parent,
    // which must have been added before. The result has the type TXsdNode*, hence the casts where
    // an element or complex type is needed.
    auto add = [&](TNodeItem* parent, TXsdNode* node, std::string_view tag) {
        if (parent)
            root.AddChild(node, parent);
        else
            root.Add(node);
        ParseAttributes(*node, tag);
        return node;
    };
    TXsdNode* schema = add(nullptr, new TSchema(), "<xs:schema>");
    TXsdNode* include = add(schema, new TInclude(), R"(<xs:include schemaLocation="a.xsd"/>)");
    TXsdNode* included = add(include, new TSchema(), "<xs:schema>");
    auto* element = static_cast<TElement*>(add(included, new TElement(), R"(<xs:element name="g" type="xs:int"/>)"));
    auto* type = static_cast<TComplexType*>(add(included, new TComplexType(), R"(<xs:complexType name="T"/>)"));
    add(type, new TAttribute(), R"(<xs:attribute name="a" type="xs:int"/>)");
    TGenerationContext ctx(*schema);
    // "g" has the plain type xs:int, so nothing but its global position calls for a class.
    EXPECT_TRUE(NeedsClass(ctx, *element));
    EXPECT_NE(ClassFunctions(ctx, *type), "");
}

// Both types have a sequence and an attribute and so get a second class, with the suffix 2, that
// holds the first. Its property would be named by a Pascal reserved word and gets "__" appended.
// "Record" is caught despite its capital, as Pascal ignores case.
TEST(Rule13, AHolderPropertyFollowsTheReservedWordRule) {
    TLoaded s(R"(<xs:complexType name="Record"><xs:sequence><xs:element name="a" type="xs:int"/></xs:sequence>
        <xs:attribute name="b" type="xs:int"/></xs:complexType>
        <xs:element name="end"><xs:complexType><xs:sequence><xs:element name="a" type="xs:int"/></xs:sequence>
        <xs:attribute name="b" type="xs:int"/></xs:complexType></xs:element>)");
    // The field and class names keep the plain word, since the prefixes F and T already make them
    // valid identifiers.
    EXPECT_EQ(s.Fields("TRecord2"), Crlf("    FRecord: TRecord;\n"));
    EXPECT_EQ(s.Properties("TRecord2"), Crlf("    property Record__: TRecord read FRecord write FRecord;\n"));
    EXPECT_EQ(s.Fields("Tend2"), Crlf("    Fend: Tend;\n"));
    EXPECT_EQ(s.Properties("Tend2"), Crlf("    property end__: Tend read Fend write Fend;\n"));
}

}  // namespace
}  // namespace velmora
