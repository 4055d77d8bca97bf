// Schemas nested a million tags deep generate without exhausting the stack: the
// generator's walks, its member expansion and its type chains do not recurse along
// the tree.
#include <gtest/gtest.h>

#include <string>

#include "generator/NodeOperations.h"
#include "generator/UnitAssembly.h"
#include "generator/GenerationContext.h"
#include "model/XsTree.h"

namespace velmora {
namespace {

// These tests feed the generator hand-built trees and check the text that comes back. TChain owns
// the root collection and hangs nodes below its schema, with Append deepening the chain and Below
// adding a node without moving the chain's end. The first three tests build about a million levels
// of one tree. The last keeps the tree shallow and makes the chain out of base references between
// sibling types. A walk that recursed per level would run out of stack here instead of failing an
// expectation.
constexpr int kDepth = 1000000;

// A tree whose nodes are added one below the other. Tags must outlive the tree.
class TChain {
public:
    // Bottom copies Schema, so Schema has to stay declared before it: members are initialised in
    // declaration order, not in the order of this list.
    TChain() : Schema(new TSchema()), Bottom(Schema) { FRoot.Add(Schema); }

    template <class T>
    T* Below(TNodeItem* Parent, std::string_view Tag) {
        auto* node = new T();
        // The node is linked into the tree before its attributes are parsed, and Bottom stays put,
        // so siblings can be added under one parent.
        FRoot.AddChild(node, Parent);
        ParseAttributes(*node, Tag);
        return node;
    }
    template <class T>
    T* Append(std::string_view Tag) {
        T* node = Below<T>(Bottom, Tag);
        Bottom = node;
        return node;
    }

    std::string Unit() { return GenerateUnit(*Schema, "deep.xsd", "", ""); }

    TSchema* Schema;
    TNodeItem* Bottom;

private:
    TNodeCollection FRoot;
};

// Counts matches that do not overlap. The text searched for must not be empty, since the search
// would then find the same position again and never end.
std::size_t Count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(DeepTree, NestedElementsEachGetTheirClass) {
    TChain t;
    // Three levels per pass, last at level 999996, which makes 333333 passes and 999999 nodes
    // below the schema.
    for (int level = 0; level + 3 <= kDepth; level += 3) {
        t.Append<TElement>(R"(<xs:element name="e" maxOccurs="unbounded"/>)");
        t.Append<TComplexType>("<xs:complexType>");
        t.Append<TSequence>("<xs:sequence>");
    }
    const std::string unit = t.Unit();
    // One class name, one class, one holder and one array type however deep.
    EXPECT_EQ(Count(unit, " = class(TRemotable)"), 2u);
    EXPECT_EQ(Count(unit, "  TeArray = array of Te2;"), 1u);
    EXPECT_EQ(Count(unit, "constructor Te.Create;"), 1u);
}

TEST(DeepTree, NestedChoicesAndSequencesExpandWithoutRecursion) {
    TChain t;
    auto* type = t.Append<TComplexType>(R"(<xs:complexType name="Deep">)");
    // Choice and sequence must alternate, because a sequence directly in a sequence, or a choice
    // in a choice, contributes no members. With the type above and the leaf below, the 499999
    // pairs make 1000000 levels.
    for (int level = 1; level + 2 < kDepth; level += 2) {
        t.Append<TChoice>("<xs:choice>");
        t.Append<TSequence>("<xs:sequence>");
    }
    t.Below<TElement>(t.Bottom, R"(<xs:element name="leaf" type="xs:int"/>)");
    TGenerationContext ctx(*type);
    EXPECT_EQ(MemberDeclarations(ctx, *dynamic_cast<TDelphiVariables*>(type->FirstChild()), 0), "    Fleaf: Integer;\r\n");
}

TEST(DeepTree, TypeChainsAndRestrictionSearchesAreIterative) {
    TChain t;
    auto* attribute = t.Append<TAttribute>(R"(<xs:attribute name="a" default="5">)");
    // Adds 999998 types, so attribute, types and restriction together are 1000000 levels. The base
    // that decides the attribute's type sits at the very end.
    for (int level = 1; level + 1 < kDepth; ++level) t.Append<TComplexType>("<xs:complexType>");
    t.Append<TRestriction>(R"(<xs:restriction base="xs:int">)");
    TGenerationContext ctx(*attribute);
    EXPECT_EQ(TypeValue(ctx, *attribute), "Integer");
    TRestriction* restriction = nullptr;
    EXPECT_TRUE(FindRestriction(*attribute, restriction));
    EXPECT_EQ(restriction, t.Bottom);
    EXPECT_EQ(DefaultStatements(ctx, *attribute), "  a := 5;\r\n");
}

TEST(DeepTree, AChainOfExtensionsExpandsEveryBase) {
    // Each type extends the next one: the members of every base follow, deepest last.
    constexpr int kTypes = 2000;
    TChain t;
    std::vector<std::string> tags;
    tags.reserve(3 * kTypes);
    std::vector<TComplexType*> types;
    for (int i = 0; i < kTypes; ++i) {
        // Type T0 extends T1, and so on to T1999, whose base T2000 is declared nowhere and so ends
        // the chain. The strings are complete before the first one is parsed, because growing the
        // vector later could move text that nodes still view.
        tags.push_back(R"(<xs:complexType name="T)" + std::to_string(i) + R"(">)");
        tags.push_back(R"(<xs:extension base="T)" + std::to_string(i + 1) + R"(">)");
        tags.push_back(R"(<xs:attribute name="a)" + std::to_string(i) + R"(" type="xs:int"/>)");
    }
    for (int i = 0; i < kTypes; ++i) {
        auto* type = t.Below<TComplexType>(t.Schema, tags[3 * i]);
        auto* content = t.Below<TComplexContent>(type, "<xs:complexContent>");
        auto* extension = t.Below<TExtension>(content, tags[3 * i + 1]);
        t.Below<TAttribute>(extension, tags[3 * i + 2]);
        types.push_back(type);
    }
    TGenerationContext ctx(*t.Schema);
    const std::string members = MemberDeclarations(ctx, *dynamic_cast<TDelphiVariables*>(types[0]->FirstChild()), 0);
    EXPECT_EQ(Count(members, ": Integer;"), std::size_t(kTypes));
    // The last line is 20 characters plus the line break, hence 22: the text must end with the
    // member of the deepest base.
    EXPECT_EQ(members.rfind("    Fa1999: Integer;\r\n"), members.size() - 22);
}

}  // namespace
}  // namespace velmora
