// Names, references and types: IdentifierName, FindDeclaration, IsNamedType, the type
// and default readers.
#include <gtest/gtest.h>

#include "generator/NodeOperations.h"
#include "ClassFixture.h"
#include "generator/Names.h"
#include "generator/Resolution.h"

namespace velmora {
namespace {

using test::TLoaded;

// The tests check how names become Delphi identifiers and how the generator finds what a name in a
// schema refers to. Two work on plain strings. The others load a schema, or build a tree by hand
// where included documents matter, and then ask TypeValue and DefaultValue about a node or query
// the index that IndexOf returns for a root. Declarations are found in document order below that
// root, so the position of nodes in the test schemas is part of what is tested.
struct NameCase {
    const char* name;
    const char* expected;
};

TEST(IdentifierName, ReservedWordsGetTwoUnderscoresWhateverTheirCase) {
    // Only a whole word counts as reserved: typed and Type_ stay as they are. The comparison
    // ignores letter case, but the spelling of the input is kept in front of the underscores, so
    // TRUE gives TRUE__.
    const NameCase cases[] = {
        {"type", "type__"}, {"Class", "Class__"}, {"TRUE", "TRUE__"}, {"record", "record__"},
        {"End", "End__"},   {"typed", "typed"},   {"Type_", "Type_"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(IdentifierName(std::string_view(c.name)), c.expected) << c.name;
}

// A byte outside A-Z, a-z, 0-9 and "_" becomes "_", one for each UTF-8 character.
TEST(IdentifierName, OtherBytesBecomeOneUnderscorePerCharacter) {
    // The euro sign is three bytes and gives one underscore, while the two neighbouring letters in
    // Größe give two. A stray continuation byte counts by itself after a plain character, as in
    // x\x80y, but is absorbed after another byte outside ASCII. One literal is split in two
    // because a hex escape takes in every hex digit that follows, and the letter a would become
    // part of it.
    const NameCase cases[] = {
        {"a-b.c", "a_b_c"},     {"Größe", "Gr__e"},   {"\xE2\x82\xACx", "_x"},       {"x\x80y", "x_y"},
        {"\xC3\xB6\x80z", "_z"}, {"\xC3\xB6" "a\x80", "_a_"}, {"plain_Name9", "plain_Name9"}, {"..", "__"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Identifier(c.name), c.expected) << c.name;
}

// The node a case asks about: the first reference, else the first declaration named x.
TXsdAttributeElement* Subject(TLoaded& s) {
    TXsdAttributeElement *named = nullptr, *reference = nullptr;
    WalkBelow(s.Schema(), [&](TNodeItem* n) {
        if (auto* e = dynamic_cast<TXsdAttributeElement*>(n)) {
            if (!e->Ref().empty() && !reference) reference = e;
            if (e->NameAttr() == "x" && !named) named = e;
        }
        return TWalkStep::Descend;
    });
    return reference ? reference : named;
}

struct TypeCase {
    const char* what;
    const char* body;
    const char* expected;
};

TEST(TypeValue, ResolvesTypeAttributesInlineTypesAndReferences) {
    // Type names are matched by their local part and with exact letter case, so tns:Address finds
    // Address and address does not. A type found in the schema wins over a built-in one, and a
    // name that is neither falls back to String. Inline types are followed down to their
    // restriction or extension: an enumeration gets a type of its own, TxType, while a pattern
    // leaves just the base.
    const TypeCase cases[] = {
        {"built-in type, mapped", R"(<xs:element name="x" type="xs:unsignedShort"/>)", "Word"},
        {"complexType of the schema", R"(<xs:element name="x" type="Address"/><xs:complexType name="Address"/>)",
         "TAddress"},
        {"simpleType of the schema, declared after its use",
         R"(<xs:element name="x" type="Code"/><xs:simpleType name="Code"><xs:restriction base="xs:string"><xs:pattern value="[A-Z]+"/></xs:restriction></xs:simpleType>)",
         "TCode"},
        {"unknown type: its value as text", R"(<xs:element name="x" type="tns:Other"/>)", "String"},
        {"names are exact", R"(<xs:element name="x" type="address"/><xs:complexType name="Address"/>)", "String"},
        {"a prefixed name by its local part", R"(<xs:element name="x" type="tns:Address"/><xs:complexType name="Address"/>)",
         "TAddress"},
        {"a name that is no identifier as one", R"(<xs:element name="x" type="a-b.c"/><xs:complexType name="a-b.c"/>)",
         "Ta_b_c"},
        {"built-in name the schema declares too",
         R"(<xs:element name="x" type="xs:string"/><xs:complexType name="String"/>)", "TString"},
        {"inline enumeration",
         R"(<xs:element name="x"><xs:simpleType><xs:restriction base="xs:string"><xs:enumeration value="a"/></xs:restriction></xs:simpleType></xs:element>)",
         "TxType"},
        {"inline pattern gives the base",
         R"(<xs:element name="x"><xs:simpleType><xs:restriction base="xs:int"><xs:pattern value="[0-9]"/></xs:restriction></xs:simpleType></xs:element>)",
         "Integer"},
        {"simpleContent extension gives the base",
         R"(<xs:element name="x"><xs:complexType><xs:simpleContent><xs:extension base="xs:decimal"/></xs:simpleContent></xs:complexType></xs:element>)",
         "Double"},
        {"chain passes a first child that is no restriction",
         R"(<xs:attribute name="x"><xs:simpleType><xs:list itemType="xs:int"/></xs:simpleType><xs:simpleType><xs:restriction base="xs:boolean"/></xs:simpleType></xs:attribute>)",
         "Boolean"},
        {"reference takes the declaration's type",
         R"(<xs:complexType name="C"><xs:sequence><xs:element ref="g"/></xs:sequence></xs:complexType><xs:element name="g" type="xs:int"/>)",
         "Integer"},
        {"reference finds the first declaration in document order, also a local one",
         R"(<xs:complexType name="C"><xs:sequence><xs:element name="x" type="xs:int"/></xs:sequence></xs:complexType><xs:element ref="x"/><xs:element name="x" type="xs:date"/>)",
         "Integer"},
        {"attribute reference finds an attribute, not an element of that name",
         R"(<xs:element name="g" type="xs:int"/><xs:attribute name="g" type="xs:boolean"/><xs:attributeGroup name="G"><xs:attribute ref="g"/></xs:attributeGroup>)",
         "Boolean"},
    };
    for (const TypeCase& c : cases) {
        TLoaded s(c.body);
        TXsdAttributeElement* node = Subject(s);
        // Asserted because the next line dereferences the node; a row without a reference or an x
        // would otherwise crash the run.
        ASSERT_NE(node, nullptr) << c.what;
        EXPECT_EQ(TypeValue(s.Ctx(), *node), c.expected) << c.what;
    }
}

TEST(TypeValue, TypesDeclaredInAnIncludedDocumentGetThePrefix) {
    // Built by hand: an included document's schema below an include node.
    TNodeCollection root;
    // Creates the node class from the tag itself: the text up to the first blank, slash or bracket
    // is xs:element, and the part after the colon gives Telement for the lookup. A tag without a
    // colon works too, as npos plus one is zero and the whole name is kept. The result of the
    // lookup is used unchecked, so the tag must belong to a known node class. Without a parent the
    // node becomes a root.
    auto add = [&](TNodeItem* parent, std::string_view tag) {
        std::string_view name = tag.substr(1, tag.find_first_of(" />") - 1);
        std::string className = "T";
        className += name.substr(name.find(':') + 1);
        TXsdNode* node = FindNodeClass(className)->Create(nullptr);
        if (parent)
            root.AddChild(node, parent);
        else
            root.Add(node);
        ParseAttributes(*node, tag);
        return node;
    };
    // The tree holds three documents below the outer one: common.xsd directly, middle.xsd, and
    // common.xsd again inside middle.xsd. Local is declared by the outer document and by
    // middle.xsd but not by common.xsd, whereas Shared is declared only in common.xsd.
    TXsdNode* schema = add(nullptr, "<xs:schema>");
    TXsdNode* include = add(schema, R"(<xs:include schemaLocation="common.xsd"/>)");
    TXsdNode* included = add(include, "<xs:schema>");
    auto* inner = dynamic_cast<TElement*>(add(included, R"(<xs:element name="y" type="Local"/>)"));
    add(included, R"(<xs:complexType name="Shared"/>)");
    // The same document included a second time, one level deeper, below a document that
    // declares Local itself.
    TXsdNode* middle = add(add(schema, R"(<xs:include schemaLocation="middle.xsd"/>)"), "<xs:schema>");
    auto* middleY = dynamic_cast<TElement*>(add(middle, R"(<xs:element name="y" type="Local"/>)"));
    TXsdNode* again = add(add(middle, R"(<xs:include schemaLocation="common.xsd"/>)"), "<xs:schema>");
    auto* innerAgain = dynamic_cast<TElement*>(add(again, R"(<xs:element name="y" type="Local"/>)"));
    add(again, R"(<xs:complexType name="Shared"/>)");
    add(middle, R"(<xs:complexType name="Local"/>)");
    auto* outer = dynamic_cast<TElement*>(add(schema, R"(<xs:element name="x" type="Shared"/>)"));
    add(schema, R"(<xs:complexType name="Local"/>)");
    TGenerationContext ctx(*schema);
    // A lookup reaches down into included documents: Shared is declared two levels below the outer
    // schema and is still found from there.
    EXPECT_EQ(TypeValue(ctx, *outer), "TShared");
    // Lookups from inside an included document search that document only: a type it
    // does not know holds its value as text.
    EXPECT_EQ(TypeValue(ctx, *inner), "String");
    // Both documents around this copy declare Local, yet neither is consulted, so a lookup does
    // not climb to the including document.
    EXPECT_EQ(TypeValue(ctx, *innerAgain), "String");
    EXPECT_EQ(TypeValue(ctx, *middleY), "TLocal");
    // The first declaration in document order below each root: the outer document meets
    // the first copy of common.xsd, the middle one its own copy.
    EXPECT_EQ(IndexOf(ctx, *schema).Declaration(TElement::ClassInfo, "y"), inner);
    EXPECT_EQ(IndexOf(ctx, *middle).Declaration(TElement::ClassInfo, "y"), middleY);
    EXPECT_EQ(IndexOf(ctx, *again).Declaration(TElement::ClassInfo, "y"), innerAgain);
    // The element x exists, but in the outermost schema, which lies above this root and is
    // therefore not part of its index.
    EXPECT_EQ(IndexOf(ctx, *again).Declaration(TElement::ClassInfo, "x"), nullptr);
}

TEST(DefaultValue, AReferenceInheritsItsDeclarationsDefault) {
    TLoaded s(R"(<xs:attribute name="a" type="xs:int" default="7"/>
        <xs:complexType name="C"><xs:attribute ref="a"/><xs:attribute ref="missing"/><xs:attribute name="b" default="x"/></xs:complexType>)");
    // Index 1 selects the second attribute that answers to a, which is the reference inside C;
    // index 0 would be the declaration with the default written on it.
    EXPECT_EQ(DefaultValue(s.Ctx(), s.Node<TAttribute>("a", 1)), "7");
    // A reference without a declaration gives an empty default and no failure.
    EXPECT_EQ(DefaultValue(s.Ctx(), s.Node<TAttribute>("missing")), "");
    EXPECT_EQ(DefaultValue(s.Ctx(), s.Node<TAttribute>("b")), "x");
}

TEST(FindDeclaration, FirstDeclarationOfTheClassOrASubclassWithTheExactName) {
    TLoaded s(R"(<xs:element ref="n"/><xs:group name="n"/><xs:element name="n" type="xs:int"/>
        <xs:complexType name="N"/><xs:element name="n" type="xs:string"/>)");
    const TSchemaIndex& index = IndexOf(s.Ctx(), s.Schema());
    EXPECT_EQ(index.Declaration(TElement::ClassInfo, "n"), &s.Node<TElement>("n", 1));  // not the reference
    // The class passed in is a common base, so any declaration kind qualifies and the group wins
    // as the first one named n. The element before it is passed over because it is a reference.
    EXPECT_EQ(index.Declaration(TXsdIdNameRef::ClassInfo, "n"), &s.Node<TGroup>("n"));
    EXPECT_EQ(index.Declaration(TXsdIdNameRef::ClassInfo, "N"), &s.Node<TComplexType>("N"));
    EXPECT_EQ(index.Declaration(TAttribute::ClassInfo, "n"), nullptr);
    EXPECT_NE(index.NamedType("N"), nullptr);
    // The group and two elements are called n, but none of them is a type, and the complexType N
    // differs in letter case.
    EXPECT_EQ(index.NamedType("n"), nullptr);
    EXPECT_EQ(index.ComplexType("N"), &s.Node<TComplexType>("N"));
}

// A schema with more declarations than the index keeps names of at hand: each name still
// finds its own declaration.
TEST(FindDeclaration, EveryNameOfALargeSchemaFindsItsOwnDeclaration) {
    // The count has to stay above the number of names the index keeps at hand, or the test would
    // no longer reach the slower path.
    constexpr int kCount = 20000;
    std::string body;
    for (int i = 0; i < kCount; ++i) {
        body += "<xs:element name=\"e";
        body += std::to_string(i);
        body += "\"/>";
    }
    TLoaded s(body);
    const TSchemaIndex& index = IndexOf(s.Ctx(), s.Schema());
    for (int i = 0; i < kCount; ++i) {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'e');
        const TXsdIdNameRef* found = index.Declaration(TElement::ClassInfo, name);
        // Checked before the name is read through the pointer. Comparing the name afterwards
        // catches an index that returns some other element, which a test for null alone would
        // miss.
        ASSERT_NE(found, nullptr) << name;
        ASSERT_EQ(found->Name(), name);
    }
}

}  // namespace
}  // namespace velmora
