#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/Limits.h"
#include "model/Text.h"
#include "model/XsTree.h"

using namespace velmora;

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;

Records Tokenize(std::string_view tag) {
    TElement node;
    ParseAttributes(node, tag);
    Records r;
    for (const auto& rec : node.Properties) r.emplace_back(rec.AttrName(), rec.AttrValue());
    return r;
}

// A node bound from a tag; the tag text stays alive with it (properties are views).
template <class T>
struct Bound {
    std::string tag;
    std::unique_ptr<T> node;
    explicit Bound(std::string t) : tag(std::move(t)), node(std::make_unique<T>()) {
        ParseAttributes(*node, tag);
    }
    T* operator->() { return node.get(); }
};

}  // namespace

struct TokenCase {
    const char* tag;
    Records records;
};

class Tokenizer : public testing::TestWithParam<TokenCase> {};

// The records of a node in a load's arena: texts the node keeps (runs with gaps) are
// copied into the arena instead of beside the records on the heap.
Records TokenizeInArena(std::string_view tag) {
    TNodeArena arena;
    TAttributeParser parser(&arena);
    TElement* node = TNodeItem::Make<TElement>(&arena);
    parser.Parse(*node, tag);
    Records r;
    for (const auto& rec : node->Properties) r.emplace_back(rec.AttrName(), rec.AttrValue());
    delete node;
    return r;
}

TEST_P(Tokenizer, GivesTheRecordsOfTheTag) {
    EXPECT_EQ(Tokenize(GetParam().tag), GetParam().records);
    EXPECT_EQ(TokenizeInArena(GetParam().tag), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Tokenizer,
    testing::Values(
        TokenCase{R"(<xsd:element name="a" type="xsd:string"/>)", {{"name", "a"}, {"type", "xsd:string"}}},
        TokenCase{R"(<xsd:attribute name = "b"   use="required" />)", {{"name", "b"}, {"use", "required"}}},
        TokenCase{R"(<xsd:enumeration value="A" />)", {{"value", "A"}}},
        // Single quotes delimit a value they open, as XML allows; inside either quote the
        // other is an ordinary character, and so is an apostrophe anywhere else.
        TokenCase{R"(<xsd:element name='a' type='b'/>)", {{"name", "a"}, {"type", "b"}}},
        TokenCase{R"(<xs:element name = 'a"b>c' fixed="it's"/>)", {{"name", "a\"b>c"}, {"fixed", "it's"}}},
        TokenCase{R"(<xs:element name="a" x'y="b"/>)", {{"name", "a"}, {"x'y", "b"}}},
        TokenCase{R"(<xsd:element name=a/>)", {{"name", ""}}},
        TokenCase{R"(<xsd:element name="a b/c>=d"/>)", {{"name", "a b/c>=d"}}},
        // A tab, CR or LF outside quotes is a blank: attributes on lines of their own split.
        TokenCase{"<xs:element\r\n    name=\"a\"\r\n    type=\"b\"/>", {{"name", "a"}, {"type", "b"}}},
        TokenCase{"<xs:element name=\"a\"\ttype=\"b\"/>", {{"name", "a"}, {"type", "b"}}},
        // Inside quotes a line break stays part of the value.
        TokenCase{"<xs:element name=\"a\r\nb\"/>", {{"name", "a\r\nb"}}},
        // Text after a closing quote runs into the value until the next boundary, and
        // an attribute glued to it gives its value to the record before.
        TokenCase{R"(<xs:element name="a"x type="b"/>)", {{"name", "ax"}, {"type", "b"}}},
        TokenCase{R"(<xs:element name="a"type="b"/>)", {{"name", "b"}}},
        // Entity references are not unescaped; values are trimmed.
        TokenCase{R"(<xs:element fixed="  a&amp;b "/>)", {{"fixed", "a&amp;b"}}},
        TokenCase{R"(<xs:schema>)", {}}));

// Tags written the common way are read more directly than by the tokenizer: the records
// must be the same for any tag, common or not. Random tags, mostly near the common way.
TEST(Tokenizer, TheDirectReadingGivesTheTokenizersRecords) {
    std::mt19937 random(20261216);
    auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
    auto some = [&](std::string_view from, int most) {
        std::string text;
        for (int k = static_cast<int>(random() % (most + 1)); k > 0; --k) text += pick(from);
        return text;
    };
    auto records = [](TXsdNode& node) {
        Records r;
        for (const auto& rec : node.Properties) r.emplace_back(rec.AttrName(), rec.AttrValue());
        return r;
    };
    int common = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string tag = "<xs:" + some("ab", 3);
        for (int a = static_cast<int>(random() % 4); a > 0; --a) {
            tag += random() % 8 ? some(" \t\r\n", 2) : "";
            tag += some("ab:'", 4);
            tag += random() % 8 ? "=" : some(" =", 2);
            const char quote = random() % 4 ? '"' : '\'';
            tag += random() % 16 ? std::string(1, quote) : "";
            tag += some(" ab'\"/>=\t", 5);
            tag += random() % 16 ? std::string(1, quote) : "";
        }
        tag += some(" /", 2) + ">";
        if (random() % 32 == 0) tag[random() % tag.size()] = pick("<>/=\"' a");
        TElement direct, tokenized;
        TAttributeParser parser;
        parser.Parse(direct, tag);
        parser.Tokenize(tokenized, tag);
        ASSERT_EQ(records(direct), records(tokenized)) << testing::PrintToString(tag);
        common += !direct.Properties.empty();
    }
    EXPECT_GT(common, 5000);  // the cases reach attributes, not only their absence
}

struct TextCase {
    const char* in;
    const char* out;
};

TEST(NameHelpers, NormalizeAttrName) {
    for (const TextCase& c : std::vector<TextCase>{{"targetNamespace", "Targetnamespace"},
                                                   {"xmlns:xsd", "Xmlnsxsd"},
                                                   {"xml:lang", "Xmllang"},
                                                   {":x", "X"},
                                                   {"1abc", "1abc"},
                                                   {"", ""}})
        EXPECT_EQ(NormalizeAttrName(c.in), c.out) << c.in;
}

// Case-blind comparison agrees with lower-casing both sides, for every pair of bytes and
// for texts that differ in size or in one place only.
TEST(NameHelpers, SameTextIgnoresTheCaseOfLettersOnly) {
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            const std::string a(1, static_cast<char>(x)), b(1, static_cast<char>(y));
            ASSERT_EQ(SameText(a, b), LowerAscii(a[0]) == LowerAscii(b[0])) << x << " " << y;
        }
    EXPECT_TRUE(SameText("complexType", "COMPLEXTYPE"));
    EXPECT_FALSE(SameText("complexType", "complexTyp"));
    EXPECT_FALSE(SameText("complex@ype", "complex`ype"));  // 0x40 and 0x60 differ in the 0x20 bit only
    EXPECT_TRUE(SameText("", ""));
    // Beyond eight bytes: equal words, then a word that differs in case or in a byte.
    EXPECT_TRUE(SameText("abcdefgh", "abcdefgh"));
    EXPECT_TRUE(SameText("abcdefghIJKLMNOPq", "abcdefghijklmnopQ"));
    EXPECT_FALSE(SameText("abcdefghijklmnop", "abcdefghijklmnoq"));
    EXPECT_FALSE(SameText("abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwX!"));
    EXPECT_FALSE(SameText("abcdefgh@", "abcdefgh`"));
}

TEST(NameHelpers, StripPrefix) {
    for (const TextCase& c : std::vector<TextCase>{{"xsd:Order", "Order"},
                                                   {"xs:Order", "Order"},
                                                   {"xml:lang", "lang"},
                                                   {"tns:Order", "tns:Order"},
                                                   {"XSD:int", "XSD:int"},
                                                   {"xsd:", ""}})
        EXPECT_EQ(StripPrefix(c.in), c.out) << c.in;
}

TEST(NameHelpers, XsdToDelphiType) {
    for (const TextCase& c : std::vector<TextCase>{{"xsd:dateTime", "String"},
                                                   {"xs:unsignedShort", "Word"},
                                                   {"xsd:long", "Double"},
                                                   {"xs:base64Binary", "Int64"},
                                                   {"xsd:NormalizedString", "String"},
                                                   {"tns:Order", "tns:Order"},
                                                   {"xs:Order", "Order"},
                                                   {"xsd:byte", "Shortint"},
                                                   {"xsd:positiveInteger", "Longword"},
                                                   {"xsd:boolean", "Boolean"},
                                                   {"int", "Integer"},
                                                   {"XSD:int", "XSD:int"}})
        EXPECT_EQ(XsdToDelphiType(c.in), c.out) << c.in;
}

struct OccursCase {
    const char* attrs;
    uint32_t min, max;
};

TEST(Binding, OccurrenceCounts) {
    for (const OccursCase& c : std::vector<OccursCase>{
             {"", 0, 0},
             {R"(maxOccurs="unbounded")", 0, limits::kUnboundedOccurs},
             {R"(maxOccurs="Unbounded")", 0, 1},
             {R"(maxOccurs="-2")", 0, 0},
             {R"(maxOccurs="many")", 0, 1},
             {R"(maxOccurs="3")", 0, 3},
             {R"(maxOccurs="99999999999")", 0, 1},  // outside 32 bits: not a number
             {R"(minOccurs="x")", 0, 0},
             {R"(minOccurs="unbounded")", 0, 0},
             {R"(minOccurs="2" maxOccurs="+5")", 2, 5},
             {R"(minOccurs="1 ")", 1, 0},  // values are trimmed before reading
         }) {
        Bound<TElement> e(std::string("<xs:element ") + c.attrs + "/>");
        EXPECT_EQ(e->MinOccurs, c.min) << c.attrs;
        EXPECT_EQ(e->MaxOccurs, c.max) << c.attrs;
    }
}

TEST(Binding, TypesAreMappedAndOtherValuesOnlyLoseTheirPrefix) {
    Bound<TElement> e(R"(<xs:element name="xs:a" type="xsd:int" ref="xsd:string" default="xs:q" substitutionGroup="tns:g"/>)");
    EXPECT_EQ(e->NameAttr(), "a");
    EXPECT_EQ(e->TypeAttr(), "Integer");
    EXPECT_EQ(e->Ref(), "string");  // a ref is never type-mapped
    EXPECT_EQ(e->DefaultAttr(), "q");
    EXPECT_EQ(e->SubstitutionGroup(), "tns:g");

    Bound<TRestriction> r(R"(<xs:restriction base="xs:decimal">)");
    EXPECT_EQ(r->Base(), "Double");
    Bound<TList> l(R"(<xs:list itemType="xs:int"/>)");
    EXPECT_EQ(l->ItemType(), "int");  // prefix stripped, not mapped
}

TEST(Binding, ValueSuffixAndSharedNames) {
    Bound<TAttribute> a(R"(<xs:attribute name="n" use="required" type="T" default="1" fixed="2" form="qualified"/>)");
    EXPECT_EQ(a->UseValue(), "required");
    EXPECT_EQ(a->DefaultAttr(), "1");
    EXPECT_EQ(a->Fixed(), "2");
    EXPECT_EQ(a->Form(), "qualified");

    Bound<TComplexType> c(R"(<xs:complexType name="C" abstract="true" mixed="false">)");
    EXPECT_EQ(c->AbstractValue(), "true");
    EXPECT_EQ(c->Mixed(), "false");

    // refer and ref are one value.
    Bound<TKeyref> k(R"(<xs:keyref name="k" refer="tns:key"/>)");
    EXPECT_EQ(k->Ref(), "tns:key");
    EXPECT_EQ(k->Name(), "k");

    // Name reads as Ref when no name is given.
    Bound<TElement> r(R"(<xs:element ref="xs:item"/>)");
    EXPECT_EQ(r->Name(), "item");
    EXPECT_EQ(r->NameAttr(), "");
}

TEST(Binding, SchemaAttributes) {
    Bound<TSchema> s(R"(<xs:schema xmlns:xsd="x1" xmlns:xsi="x2" xmlns="x3" xsi:schemaLocation="x4" )"
                     R"(targetNamespace="urn:t" attributeFormDefault="qualified" elementFormDefault="e" version="1">)");
    EXPECT_EQ(s->XmlnsXsd(), "x1");
    EXPECT_EQ(s->XmlnsXsi(), "x2");
    EXPECT_EQ(s->Xmlns(), "x3");
    EXPECT_EQ(s->XsiSchemaLocation(), "x4");
    EXPECT_EQ(s->TargetNamespace(), "urn:t");
    EXPECT_EQ(s->ElementFormDefault(), "e");
    EXPECT_EQ(s->Version(), "1");
    EXPECT_EQ(s->AttributeFromDefault(), "");  // attributeFormDefault binds to nothing
}

TEST(Binding, LaterAttributeWinsAndUnknownOnesAreIgnored) {
    Bound<TElement> e(R"(<xs:element name="a" bogus="x" name="b" nillable="true"/>)");
    EXPECT_EQ(e->NameAttr(), "b");
    EXPECT_FALSE(e->Nullable);
    Bound<TLength> f(R"(<xs:length value="7" id="x"/>)");
    EXPECT_EQ(f->Value, 0u);  // the facets' numbers are not read
    Bound<TEnumeration> en(R"(<xs:enumeration value="xs:A" />)");
    EXPECT_EQ(en->Value(), "A");
}

// Attributes on separate lines with no blank between them were once pasted into one.
TEST(Binding, AttributeStartingALineAfterAClosingQuote) {
    Bound<TInclude> inc("<xs:include id=\"i\"\nschemaLocation=\"common.xsd\"/>");
    EXPECT_EQ(inc->ID(), "i");
    EXPECT_EQ(inc->SchemaLocation(), "common.xsd");
}

TEST(Registry, FindNodeClass) {
    EXPECT_EQ(NodeClassRegistry().size(), 42u);
    EXPECT_EQ(FindNodeClass("Tcomplextype"), &TComplexType::ClassInfo);
    EXPECT_EQ(FindNodeClass("TSCHEMA"), &TSchema::ClassInfo);
    EXPECT_EQ(FindNodeClass("TXsdNode"), nullptr);  // a base, not registered
    EXPECT_EQ(FindNodeClass("Tbogus"), nullptr);
    for (const TNodeClassInfo* c : NodeClassRegistry()) {
        ASSERT_NE(c->Create, nullptr) << c->Name;
        std::unique_ptr<TXsdNode> n(c->Create(nullptr));
        EXPECT_STREQ(n->ClassName(), c->Name);
    }
}

TEST(Registry, PropertiesAreFoundOnBasesWithoutRegardToCase) {
    EXPECT_NE(FindProperty(TElement::ClassInfo, "id"), nullptr);            // from TXsdId
    EXPECT_NE(FindProperty(TElement::ClassInfo, "TYPEVALUE"), nullptr);     // from TXsdAttributeElement
    EXPECT_NE(FindProperty(TAny::ClassInfo, "namespace"), nullptr);
    EXPECT_EQ(FindProperty(TEnumeration::ClassInfo, "ID"), nullptr);       // facets carry no id
    EXPECT_EQ(FindProperty(TAppInfo::ClassInfo, "ID"), nullptr);
}

// A copy made from the same tag reads the records of the node it copies until it
// changes them; texts a node keeps stay valid while its records grow. In a load's
// arena and on the heap alike.
TEST(AttributeRecords, CopiesShareUntilChangedAndKeptTextsStay) {
    for (const bool inArena : {true, false}) {
        SCOPED_TRACE(inArena ? "arena" : "heap");
        TNodeArena arena;
        TNodeArena* where = inArena ? &arena : nullptr;
        TAttributeParser parser(where);
        const std::string tag = R"(<xs:element name="a"x type="b"/>)";
        TXsdNode* original = TNodeItem::Make<TElement>(where);
        parser.Parse(*original, tag);
        TXsdNode* copy = TElement::ClassInfo.Clone(where, *original);
        ASSERT_EQ(copy->Properties.size(), 2u);
        EXPECT_EQ(copy->Properties.begin(), original->Properties.begin());
        EXPECT_EQ(static_cast<TElement*>(copy)->Name(), "ax");

        copy->Properties.Edit()[0].SetAttrValue("c");
        EXPECT_EQ(original->Properties.begin()->AttrValue(), "ax");
        EXPECT_EQ(copy->Properties.begin()->AttrValue(), "c");

        // The original's records grow well past their first block.
        for (int i = 0; i < 20; ++i) {
            const TNodePropertyRec more{"extra", "value"};
            original->Properties.Append(&more, 1, where);
        }
        EXPECT_EQ(original->Properties.size(), 22u);
        EXPECT_EQ(original->Properties.begin()->AttrValue(), "ax");
        EXPECT_EQ((original->Properties.end() - 1)->AttrName(), "extra");
        delete copy;
        delete original;
    }
}
