#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "model/CustomTree.h"
#include "model/Limits.h"
#include "model/XsTree.h"

using namespace velmora;

namespace {

// A root collection that frees its nodes with the test.
struct Tree {
    TNodeCollection root;
    template <class T>
    T* Add(TNodeItem* parent = nullptr) {
        auto* n = new T();
        if (parent)
            root.AddChild(n, parent);
        else
            root.Add(n);
        return n;
    }
};

}  // namespace

TEST(NodeTree, EmptyCollectionListsNothing) {
    TNodeCollection root;
    EXPECT_EQ(root.TreeText(0), "");
    EXPECT_EQ(root.First(), nullptr);
}

TEST(NodeTree, ListingIsDepthFirstWithOneDashPerLevel) {
    Tree t;
    auto* schema = t.Add<TSchema>();
    t.Add<TElement>(schema);
    auto* type = t.Add<TComplexType>(schema);
    auto* seq = t.Add<TSequence>(type);
    t.Add<TElement>(seq);
    EXPECT_EQ(t.root.TreeText(0), "TSchema\r\n-TElement\r\n-TComplexType\r\n--TSequence\r\n---TElement\r\n");
    EXPECT_EQ(t.root.TreeText(2), "--TSchema\r\n---TElement\r\n---TComplexType\r\n----TSequence\r\n-----TElement\r\n");
}

TEST(NodeTree, AddLinksChildrenAndSiblings) {
    Tree t;
    auto* schema = t.Add<TSchema>();
    auto* a = t.Add<TElement>(schema);
    auto* b = t.Add<TElement>(schema);
    auto* c = t.Add<TElement>(b);
    EXPECT_EQ(schema->FirstChild(), a);
    EXPECT_EQ(schema->LastChild(), b);
    EXPECT_EQ(a->Next, b);
    EXPECT_EQ(b->Next, nullptr);
    EXPECT_EQ(b->FirstChild(), c);
    EXPECT_EQ(b->LastChild(), c);
    EXPECT_EQ(a->Parent, schema);
    EXPECT_EQ(c->Parent, b);
    EXPECT_EQ(schema->Parent, nullptr);
    // Counting and indexing walk the siblings.
    EXPECT_EQ(schema->ChildCount(), 2u);
    EXPECT_EQ(schema->Child(0), a);
    EXPECT_EQ(schema->Child(1), b);
    EXPECT_EQ(schema->Child(2), nullptr);
}

TEST(NodeTree, ALeafHasNoChildren) {
    Tree t;
    auto* schema = t.Add<TSchema>();
    auto* leaf = t.Add<TElement>(schema);
    EXPECT_FALSE(leaf->HasChildren());
    EXPECT_EQ(leaf->FirstChild(), nullptr);
    EXPECT_EQ(leaf->LastChild(), nullptr);
    EXPECT_EQ(leaf->ChildCount(), 0u);
    EXPECT_EQ(t.root.TreeText(0), "TSchema\r\n-TElement\r\n");
}

// Nodes made in an arena take its memory and are freed with the tree like heap nodes.
TEST(NodeTree, NodesMadeInAnArenaListAndFreeLikeHeapNodes) {
    TNodeArena arena;
    TNodeCollection root;
    TXsdNode* schema = TSchema::ClassInfo.Create(&arena);
    root.Add(schema);
    TXsdNode* element = TElement::ClassInfo.Create(&arena);
    schema->AddChild(element);
    schema->AddChild(TElement::ClassInfo.Clone(&arena, *element));
    EXPECT_GE(arena.Used(), sizeof(TSchema) + 2 * sizeof(TElement));
    EXPECT_EQ(root.TreeText(0), "TSchema\r\n-TElement\r\n-TElement\r\n");
    root.Clear();
    EXPECT_EQ(root.Count(), 0u);
}

TEST(NodeTree, SeveralRootsAreListedAtDepthZero) {
    Tree t;
    auto* first = t.Add<TSchema>();
    t.Add<TElement>(first);
    auto* second = t.Add<TElement>();
    EXPECT_EQ(t.root.First(), first);
    EXPECT_EQ(t.root.Count(), 2u);
    EXPECT_EQ(t.root.Items(1), second);
    EXPECT_EQ(t.root.TreeText(0), "TSchema\r\n-TElement\r\nTElement\r\n");
}

TEST(NodeTree, ClearEmptiesAndTheNextAddBecomesFirst) {
    Tree t;
    auto* schema = t.Add<TSchema>();
    t.Add<TElement>(t.Add<TComplexType>(schema));
    t.root.Clear();
    EXPECT_EQ(t.root.Count(), 0u);
    EXPECT_EQ(t.root.First(), nullptr);
    auto* again = t.Add<TElement>();
    EXPECT_EQ(t.root.First(), again);
    EXPECT_EQ(again->Next, nullptr);
}

// Building, listing and freeing must not recurse as deep as the tree. A listing of a
// million levels would hold half a million million dashes: it is refused with a clear
// error, while a tree of ten thousand levels lists in full.
TEST(NodeTree, DeepTreesListAndFreeWithoutRecursion) {
    for (int depth : {10000, 1000000}) {
        Tree t;
        TNodeItem* parent = nullptr;
        for (int i = 0; i < depth; ++i) parent = parent ? static_cast<TNodeItem*>(t.Add<TElement>(parent)) : t.Add<TSchema>();
        const std::size_t size = 9 + std::size_t(depth - 1) * 10 + std::size_t(depth - 1) * depth / 2;
        if (depth == 10000) {
            const std::string listing = t.root.TreeText(0);
            EXPECT_EQ(listing.size(), size);
            const std::string lastLine = std::string(depth - 1, '-') + "TElement\r\n";
            EXPECT_EQ(listing.compare(listing.size() - lastLine.size(), lastLine.size(), lastLine), 0);
        } else {
            EXPECT_THROW(
                {
                    try {
                        t.root.TreeText(0);
                    } catch (const ELimitError& e) {
                        EXPECT_NE(std::string(e.what()).find(std::to_string(size)), std::string::npos);
                        throw;
                    }
                },
                ELimitError);
        }
        t.root.Clear();
        EXPECT_EQ(t.root.Count(), 0u);
    }
}

// A class test answers from the class's chain: for every class made from a tag and every
// class of the tables, it must agree with climbing the bases one by one.
TEST(NodeTree, ClassTestsAgreeWithTheBaseChain) {
    std::vector<const TNodeClassInfo*> all;
    for (const TNodeClassInfo* cls : NodeClassRegistry())
        for (const TNodeClassInfo* c = cls; c; c = c->Base)
            if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
    ASSERT_GT(all.size(), NodeClassRegistry().size());  // the abstract bases are there too
    for (const TNodeClassInfo* cls : all) {
        for (const TNodeClassInfo* other : all) {
            bool climbed = false;
            for (const TNodeClassInfo* c = cls; c; c = c->Base) climbed = climbed || c == other;
            EXPECT_EQ(cls->Derives(*other), climbed) << cls->Name << " / " << other->Name;
        }
    }
    const TElement element;
    EXPECT_TRUE(Is<TXsdAttributeElement>(&element));
    EXPECT_TRUE(Is<TXsdNode>(&element));
    EXPECT_FALSE(Is<TAttribute>(&element));
    EXPECT_FALSE(Is<TElement>(nullptr));
}
