#include "generator/NodeOperations.h"
#include "generator/TreeSearch.h"

#include <gtest/gtest.h>

#include "TreeBuilder.h"
#include "generator/UnitAssembly.h"

namespace velmora {
namespace {

// Asked of the first child of the schema (an element or complexType); each case is
// asked twice of one generation context, which keeps answers, and of a fresh one each time.
TEST(TreeSearch, ContentAndClassAttributeSearches) {
    const struct {
        const char* Fragment;
        bool Content;
        bool ClassAttributes;
    } cases[] = {
        {"<xs:complexType name=\"A\"><xs:sequence/></xs:complexType>", true, false},
        {"<xs:element name=\"e\"><xs:complexType><xs:sequence><xs:element name=\"x\"/></xs:sequence>"
         "</xs:complexType><xs:key name=\"k\"/><xs:unique name=\"u\"/><xs:keyref name=\"r\" refer=\"k\"/>"
         "</xs:element>",
         true, false},
        {"<xs:element name=\"e\"><xs:complexType><xs:simpleContent/></xs:complexType></xs:element>", true, false},
        {"<xs:element name=\"e\"><xs:simpleType><xs:restriction base=\"xs:string\"/></xs:simpleType></xs:element>",
         false, false},
        {"<xs:complexType name=\"A\"><xs:attribute name=\"a\"/></xs:complexType>", false, true},
        {"<xs:complexType name=\"A\"><xs:attributeGroup ref=\"g\"/></xs:complexType>", false, true},
        {"<xs:element name=\"e\"><xs:complexType><xs:choice/><xs:attribute name=\"a\"/></xs:complexType>"
         "</xs:element>",
         true, true},
        {"<xs:complexType name=\"A\"><xs:complexContent><xs:extension base=\"B\"><xs:attribute name=\"a\"/>"
         "</xs:extension></xs:complexContent></xs:complexType>",
         true, false},
        // Nested elements are searched for content but not for attributes.
        {"<xs:element name=\"e\"><xs:element name=\"n\"><xs:complexType><xs:sequence/>"
         "<xs:attribute name=\"a\"/></xs:complexType></xs:element></xs:element>",
         true, false},
        {"<xs:element name=\"e\"><xs:annotation/><xs:complexType><xs:all><xs:element name=\"n\">"
         "<xs:complexType><xs:attribute name=\"a\"/></xs:complexType></xs:element></xs:all></xs:complexType>"
         "</xs:element>",
         true, false},
    };
    for (const auto& c : cases) {
        auto reader = test::LoadSchema(c.Fragment);
        TNodeItem& node = *test::SchemaOf(*reader).FirstChild();
        for (bool kept : {false, true}) {
            TGenerationContext shared(node);
            for (int asked = 0; asked < 2; ++asked) {
                TGenerationContext fresh(node);
                TGenerationContext& ctx = kept ? shared : fresh;
                EXPECT_EQ(SubtreeHasContent(ctx, node), c.Content) << c.Fragment << " kept " << kept;
                EXPECT_EQ(SubtreeHasClassAttributes(ctx, node), c.ClassAttributes) << c.Fragment << " kept " << kept;
            }
        }
    }
}

TEST(TreeSearch, SchemaRootIsTheNearestSchemaAbove) {
    test::TTreeBuilder tree;
    auto* include = tree.Add(tree.Schema, "<xs:include schemaLocation=\"other.xsd\"/>");
    auto* inner = tree.Add(include, "<xs:schema>");
    auto* element = dynamic_cast<TElement*>(tree.Add(tree.Add(inner, "<xs:sequence>"), "<xs:element name=\"a\"/>"));
    auto* outer = dynamic_cast<TElement*>(tree.Add(tree.Schema, "<xs:element name=\"b\"/>"));
    TNodeCollection loose;
    auto* alone = new TElement();
    loose.Add(alone);
    TGenerationContext ctx(*tree.Schema);
    TGenerationContext aloneCtx(*alone);
    for (int asked = 0; asked < 2; ++asked) {  // the second time from the kept answers
        EXPECT_EQ(SchemaRootOf(ctx, *element), inner);
        EXPECT_EQ(SchemaRootOf(ctx, *outer), tree.Schema);
        EXPECT_EQ(SchemaRootOf(aloneCtx, *alone), alone);
    }
}

// A tree 200,000 nodes deep: nested anonymous simple types (far more than a
// recursive walk survives on a usual stack): every walk and search goes through.
TEST(TreeSearch, DeepTreesNeedNoDeepStack) {
    constexpr int kLevels = 100000;  // a simple type and a restriction each
    test::TTreeBuilder tree;
    TNodeItem* top = tree.Add(tree.Schema, "<xs:simpleType name=\"Deep\">");
    TNodeItem* node = tree.Add(top, "<xs:restriction>");
    for (int i = 1; i < kLevels; ++i) {
        TNodeItem* simpleType = new TSimpleType();
        tree.Root.AddChild(simpleType, node);
        node = new TRestriction();
        tree.Root.AddChild(node, simpleType);
    }
    tree.Add(node, "<xs:enumeration value=\"a\"/>");
    tree.Add(node, "<xs:enumeration value=\"b\"/>");

    {
        TGenerationContext ctx(*top);
        EXPECT_EQ(ctx.NodeCount(), 2u * kLevels + 3);
        EXPECT_FALSE(SubtreeHasContent(ctx, *top));
        EXPECT_FALSE(SubtreeHasClassAttributes(ctx, *top));
        EXPECT_EQ(SchemaRootOf(ctx, *node->FirstChild()), tree.Schema);
        EXPECT_EQ(EnumerationsSection(ctx, *tree.Schema), "{ Enumerations }\r\n\r\n  TDeepType = (a, b);\r\n\r\n");
    }
    const std::string unit = GenerateUnit(*tree.Schema, "deep.xsd", "", "");
    EXPECT_NE(unit.find("  TDeepType = (a, b);\r\n"), std::string::npos);
    // A node added since: the next run numbers the tree again and sees it.
    tree.Add(node, "<xs:simpleContent/>");
    TGenerationContext again(*top);
    EXPECT_EQ(again.NodeCount(), 2u * kLevels + 4);
    EXPECT_TRUE(SubtreeHasContent(again, *top));
}

}  // namespace
}  // namespace velmora
