#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/CustomTree.h"
#include "model/Limits.h"
#include "model/Walk.h"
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

// The arena hands out aligned, separate pieces of every size, within the pages it has
// taken of its block, past the block's end, and in blocks of their own, and keeps count
// of them; each piece keeps what was written into it.
TEST(NodeTree, TheArenaHandsOutSeparatePiecesOfEverySize) {
    TNodeArena arena;
    struct Piece {
        unsigned char* At;
        std::size_t Size;
    };
    std::vector<Piece> pieces;
    std::size_t asked = 0;
    // Sizes from a byte to more than a quarter block, in an order that crosses the
    // arena's steps of taken pages and its blocks' ends many times.
    for (std::size_t i = 0; asked < (std::size_t(9) << 20); ++i) {
        const std::size_t size = i % 97 == 0 ? (std::size_t(600) << 10) : 1 + (i * 7919) % 70000;
        auto* at = static_cast<unsigned char*>(arena.Allocate(size));
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % TNodeArena::kAlign, 0u);
        std::fill(at, at + size, static_cast<unsigned char>(i));
        pieces.push_back({at, size});
        asked += (size + TNodeArena::kAlign - 1) & ~(TNodeArena::kAlign - 1);
    }
    EXPECT_EQ(arena.Used(), asked);
    EXPECT_GE(arena.Held(), asked);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const auto value = static_cast<unsigned char>(i);
        ASSERT_TRUE(std::all_of(p.At, p.At + p.Size, [&](unsigned char c) { return c == value; })) << "piece " << i;
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.At < b.At; });
    for (std::size_t i = 1; i < pieces.size(); ++i)
        EXPECT_LE(pieces[i - 1].At + pieces[i - 1].Size, pieces[i].At) << "pieces overlap";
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

// The class names and numbers of Top's subtree, one line per node, in pre-order.
std::vector<std::string> NumberedListing(const TNodeItem& Top) {
    std::vector<std::string> out;
    WalkTree(Top, [&](TNodeItem& n, uint32_t depth) {
        out.push_back(std::to_string(depth) + " " + n.ClassName() + " " + std::to_string(n.Number));
        return TWalkStep::Descend;
    });
    return out;
}

// A folded node stands for a copy of its source's subtree, numbered on from its own
// number, made one level at a time as it is read.
TEST(NodeTree, AFoldedNodeReadsAsACopyOfItsSourceNumberedFromItself) {
    Tree t;
    auto* top = t.Add<TSchema>();
    auto* first = t.Add<TInclude>(top);
    auto* schema = t.Add<TSchema>(first);
    auto* type = t.Add<TComplexType>(schema);
    t.Add<TElement>(t.Add<TSequence>(type));
    t.Add<TAttribute>(type);
    t.Add<TElement>(schema);
    auto* second = t.Add<TInclude>(top);
    auto* third = t.Add<TInclude>(top);
    auto* last = t.Add<TElement>(top);
    NumberTree(*top);  // first 1, its subtree 2..7, second 8, third 9
    const uint32_t size = 6;
    third->Number = second->Number + 1 + size;
    last->Number = third->Number + 1 + size;
    EXPECT_THROW(first->Fold(*second), std::logic_error);  // a node with children folds over nothing
    EXPECT_THROW(last->Fold(*second), std::logic_error);   // nor over a node without children
    second->Fold(*first);
    third->Fold(*second);  // over the source of a fold: its source
    EXPECT_TRUE(second->Folded() && second->HasChildren());
    EXPECT_EQ(&third->FoldSource(), first);
    // A node found by number unfolds only the path to it: the type's siblings stay folded.
    TNodeFinder finder;
    TNodeItem* deep = finder.Find(*top, third->Number + 4);
    ASSERT_NE(deep, nullptr);
    EXPECT_STREQ(deep->ClassName(), "TElement");
    EXPECT_EQ(deep->Parent->Parent->Parent->Parent, third);
    EXPECT_FALSE(third->Folded());
    EXPECT_TRUE(second->Folded());
    EXPECT_TRUE(third->FirstChild()->FirstChild()->Next->Next == nullptr);  // the schema's two children
    EXPECT_FALSE(third->FirstChild()->FirstChild()->Folded());
    EXPECT_EQ(finder.Find(*top, last->Number), last);
    EXPECT_EQ(finder.Find(*top, last->Number + 1), nullptr);
    // Read whole, each fold lists as its source, numbered as a tree made whole would be.
    std::vector<std::string> expected = NumberedListing(*first);
    for (std::string& line : expected) {
        const std::size_t at = line.rfind(' ') + 1;
        line = line.substr(0, at) + std::to_string(std::stoul(line.substr(at)) + size + 1);
    }
    EXPECT_EQ(NumberedListing(*second), expected);
    EXPECT_NE(second->FirstChild(), first->FirstChild());  // copies, not the source's nodes
    uint32_t next = 1;
    WalkTree(*top, [&](TNodeItem& n, uint32_t) {
        EXPECT_EQ(n.Number, next++);
        return TWalkStep::Descend;
    });
}

// The listing reads folds, folds within their sources included, in their sources'
// place: it lists what the unfolded tree lists, and makes nothing.
TEST(NodeTree, TheListingReadsFoldsWithoutUnfoldingThem) {
    Tree t;
    auto* top = t.Add<TSchema>();
    auto* first = t.Add<TInclude>(top);
    t.Add<TElement>(t.Add<TSequence>(t.Add<TComplexType>(t.Add<TSchema>(first))));
    auto* second = t.Add<TInclude>(top);
    auto* schema = t.Add<TSchema>(second);
    auto* inner = t.Add<TInclude>(schema);  // a fold inside the source of another
    t.Add<TElement>(schema);
    auto* third = t.Add<TInclude>(top);
    auto* fourth = t.Add<TInclude>(top);
    t.Add<TAttribute>(top);
    inner->Fold(*first);
    third->Fold(*second);
    fourth->Fold(*first);
    const std::string folded = t.root.TreeText(0);
    EXPECT_TRUE(inner->Folded() && third->Folded() && fourth->Folded());
    WalkTree(*top, [](TNodeItem&, uint32_t) { return TWalkStep::Descend; });  // unfolds every fold
    EXPECT_FALSE(inner->Folded() || third->Folded() || fourth->Folded());
    EXPECT_EQ(folded, t.root.TreeText(0));
    EXPECT_EQ(folded,
              "TSchema\r\n-TInclude\r\n--TSchema\r\n---TComplexType\r\n----TSequence\r\n-----TElement\r\n"
              "-TInclude\r\n--TSchema\r\n---TInclude\r\n----TSchema\r\n-----TComplexType\r\n------TSequence\r\n"
              "-------TElement\r\n---TElement\r\n"
              "-TInclude\r\n--TSchema\r\n---TInclude\r\n----TSchema\r\n-----TComplexType\r\n------TSequence\r\n"
              "-------TElement\r\n---TElement\r\n"
              "-TInclude\r\n--TSchema\r\n---TComplexType\r\n----TSequence\r\n-----TElement\r\n-TAttribute\r\n");
}

TEST(NodeTree, FoldsOfDeepTreesUnfoldAndFreeWithoutRecursion) {
    Tree t;
    auto* top = t.Add<TSchema>();
    auto* source = t.Add<TInclude>(top);
    TNodeItem* parent = source;
    for (int i = 0; i < 100000; ++i) parent = t.Add<TElement>(parent);
    auto* whole = t.Add<TInclude>(top);
    auto* half = t.Add<TInclude>(top);
    NumberTree(*top);
    half->Number = whole->Number + 1 + 100000;  // as a load numbers on past a fold
    whole->Fold(*source);
    half->Fold(*source);
    EXPECT_EQ(NumberedListing(*whole).size(), 100000u);
    // Half read: the rest stays folded when the tree is freed.
    TNodeItem* middle = TNodeFinder().Find(*top, half->Number + 50000);
    ASSERT_NE(middle, nullptr);
    EXPECT_TRUE(middle->Folded());
    t.root.Clear();
    EXPECT_EQ(t.root.Count(), 0u);
}

// Every node is found by its number, whether its parent's children are walked along or
// listed (from the 32nd on), in a tree made whole and in a fold over it.
TEST(NodeTree, TheFinderFindsEveryNodeByItsNumber) {
    for (const int width : {1, 31, 32, 33, 1000}) {
        SCOPED_TRACE("width " + std::to_string(width));
        Tree t;
        auto* top = t.Add<TSchema>();
        auto* source = t.Add<TInclude>(top);
        auto* schema = t.Add<TSchema>(source);
        for (int i = 0; i < width; ++i) t.Add<TSequence>(t.Add<TComplexType>(schema));
        auto* fold = t.Add<TInclude>(top);
        const uint32_t count = NumberTree(*top);
        fold->Fold(*source);
        std::vector<TNodeItem*> byNumber{top};
        WalkTree(*top, [&](TNodeItem& n, uint32_t) {
            byNumber.push_back(&n);
            return TWalkStep::Descend;
        });
        ASSERT_EQ(byNumber.size(), count + 2u * width + 1);  // the fold read whole: one more schema and its children
        TNodeFinder finder;
        // Twice: the second time from the lists the first made.
        for (int pass = 0; pass < 2; ++pass)
            for (uint32_t n = 0; n < byNumber.size(); ++n) EXPECT_EQ(finder.Find(*top, n), byNumber[n]) << n;
        EXPECT_EQ(finder.Find(*top, static_cast<uint32_t>(byNumber.size())), nullptr);
        EXPECT_EQ(finder.Find(*fold, 1), nullptr);  // below the top asked for: not there
    }
}

// A node that cannot be copied (a bare tree node) leaves a fold over it folded.
TEST(NodeTree, AFoldOverANodeThatCannotBeCopiedStaysFolded) {
    Tree t;
    auto* top = t.Add<TSchema>();
    auto* source = t.Add<TInclude>(top);
    t.Add<TElement>(source);
    t.root.AddChild(new TNodeItem(), source);
    auto* fold = t.Add<TInclude>(top);
    fold->Fold(*source);
    EXPECT_THROW(fold->FirstChild(), std::logic_error);
    EXPECT_TRUE(fold->Folded());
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
