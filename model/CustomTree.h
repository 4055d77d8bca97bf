// The ordered node tree: TNodeItem and the collection that holds a node's children
// (and, at the top, the root nodes). Knows nothing of schemas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/FlatHash.h"

namespace velmora {

class TNodeCollection;
struct TNodeClassInfo;

// Memory for the nodes of one loaded tree and their attribute records: large blocks
// handed out front to back and released all at once when the arena goes. A tree of
// millions of small objects then costs a few block allocations instead of millions of
// heap calls, no per-object heap header, and no heap walk to free it. Whoever makes
// nodes names the arena they go to (see TNodeClassInfo::Create); without one they come
// from the heap.
class TNodeArena {
public:
    TNodeArena() = default;
    ~TNodeArena();
    TNodeArena(const TNodeArena&) = delete;
    TNodeArena& operator=(const TNodeArena&) = delete;

    // Nodes and their records hold pointers, views and integers: 8-byte alignment is
    // all they need (a 16-byte one would give most nodes 8 bytes of padding).
    static constexpr std::size_t kAlign = alignof(void*);
    // Size bytes aligned to kAlign; never null (throws std::bad_alloc). Inline while the
    // current block has room: a load makes one allocation per node.
    void* Allocate(std::size_t Size) {
        Size = (Size + kAlign - 1) & ~(kAlign - 1);
        if (Size > std::size_t(FEnd - FNext)) return AllocateInNewBlock(Size);
        char* p = FNext;
        FNext += Size;
        FUsed += Size;
        return p;
    }
    // A copy of Text in the arena, as long-lived as its nodes.
    std::string_view Keep(std::string_view Text);
    // Bytes handed out so far.
    std::size_t Used() const { return FUsed; }
    // Bytes of the blocks taken from the system (handed out or not yet).
    std::size_t Held() const { return FHeld; }

    // Allocate refuses (throws ELimitReached) a block that would bring Held past Bytes;
    // a load's memory budget is checked here, once a block, not once a node.
    void SetLimit(std::size_t Bytes) { FLimit = Bytes; }
    std::size_t Limit() const { return FLimit; }
    class ELimitReached : public std::bad_alloc {
    public:
        const char* what() const noexcept override { return "the node arena reached its limit"; }
    };

private:
    // Size bytes (aligned already) when the pages taken of the current block have no
    // room for them: more of the block is taken, or a new block.
    void* AllocateInNewBlock(std::size_t Size);
    // Takes the current block's pages on to the next kArenaTakeBytes boundary past
    // Need bytes from FNext (at most to the block's end).
    void TakeMore(std::size_t Need);

    std::vector<char*> FBlocks;  // from malloc
    char* FNext = nullptr;
    char* FEnd = nullptr;       // the end of the current block's pages taken so far
    char* FBlockEnd = nullptr;  // the end of the current block
    std::size_t FUsed = 0;
    std::size_t FHeld = 0;
    std::size_t FLimit = SIZE_MAX;
};

// A node of the tree. Its children are an intrusive list (first child, each child's
// next sibling and parent): a node holds no container of its own, and a leaf costs no
// allocation beyond the node. Whoever appends children in order knows the last one, so
// the node keeps no link to it.
class TNodeItem {
public:
    TNodeItem() = default;
    virtual ~TNodeItem();
    TNodeItem& operator=(const TNodeItem&) = delete;

    // From the heap, or with `new (Arena) T` from an arena. Delete runs the destructor
    // and gives heap memory back; arena memory goes with its arena.
    static void* operator new(std::size_t Size) { return ::operator new(Size); }
    static void* operator new(std::size_t Size, TNodeArena& Arena) { return Arena.Allocate(Size); }
    static void operator delete(TNodeItem* Item, std::destroying_delete_t);
    // Only for a constructor that throws: heap memory goes back, the arena keeps its own.
    static void operator delete(void* Memory) { ::operator delete(Memory); }
    static void operator delete(void*, TNodeArena&) {}

    // Makes a T in Arena, or on the heap when Arena is null.
    template <class T, class... Args>
    static T* Make(TNodeArena* Arena, Args&&... args) {
        static_assert(alignof(T) <= TNodeArena::kAlign, "the arena aligns nodes to 8 bytes");
        if (!Arena) return new T(std::forward<Args>(args)...);
        T* node = new (*Arena) T(std::forward<Args>(args)...);
        node->FInArena = true;
        return node;
    }

    // The class name as declared (TSchema, TElement, ...), used by the tree listing.
    virtual const char* ClassName() const { return "TNodeItem"; }
    // The schema node class of this node (nullptr for a bare tree node).
    virtual const TNodeClassInfo* NodeClass() const { return nullptr; }

    // True when the node has a child.
    bool HasChildren() const { return FFirst != nullptr; }
    // The first child; a folded node's children are made on the way (see Fold).
    TNodeItem* FirstChild() const { return FFolded ? Unfold() : FFirst; }
    // The last child, child i (0-based) or nullptr, and the number of children: each
    // walks the sibling list, so a loop over the children follows Next instead.
    TNodeItem* LastChild() const;
    TNodeItem* Child(std::size_t i) const;
    std::size_t ChildCount() const;
    // Appends Item (a node in no tree) as the last child. After: a child of this node to
    // look for the last one from (the first child when null); a builder that passes the
    // child it appended last appends in constant time.
    void AddChild(TNodeItem* Item, TNodeItem* After = nullptr);

    // Pre-order number below the top of its tree (the top is 0), set by NumberTree.
    uint32_t Number = 0;

    // Folds this node (childless, placed, numbered) over the children of Source: it
    // stands for a copy of Source's subtree, numbered on from this node's number as
    // Source's subtree is from Source's, that is made one level at a time the first time
    // its children are asked for. Source has children and must stay in the tree unchanged
    // as long as this node does. A tree with folded nodes is read by one thread at a time
    // (reading makes nodes).
    void Fold(const TNodeItem& Source);
    // Is this node folded, its children not made yet?
    bool Folded() const { return FFolded; }
    // The node whose children a folded node's children copy (itself when not folded).
    const TNodeItem& FoldSource() const { return FFolded ? *FFirst : *this; }
    // A copy of this node's values, on the heap, in no tree; nullptr where the node
    // cannot be copied (a folded node over it then cannot be unfolded: see Unfold).
    virtual TNodeItem* CopyAlone() const { return nullptr; }

protected:
    // A copy of a node's own values, for a node made again from the same tag: it starts
    // in no tree (no parent, siblings or children) and is placed like a new node.
    TNodeItem(const TNodeItem&) {}

private:
    friend class TNodeCollection;
    // Makes the children of a folded node: copies of its source's children, each folded
    // over the source's child when that has children. Returns the first.
    TNodeItem* Unfold() const;

    // Whether this node's memory is an arena's (set by Make), and whether it is folded
    // (FFirst is then its source, not a child). They stand in the four bytes after
    // Number that the links' alignment leaves free.
    bool FInArena = false;
    bool FFolded = false;

public:
    TNodeItem* Parent = nullptr;
    TNodeItem* Next = nullptr;

private:
    TNodeItem* FFirst = nullptr;
};

// The root nodes of a tree (a loaded tree has one; hand-built trees in tests may have
// several). Clearing it frees every node below.
class TNodeCollection {
public:
    TNodeCollection() = default;
    ~TNodeCollection();
    TNodeCollection(const TNodeCollection&) = delete;
    TNodeCollection& operator=(const TNodeCollection&) = delete;

    // Appends a root.
    void Add(TNodeItem* item);
    // Appends item as parent's last child and sets its Parent; this collection takes no part.
    void AddChild(TNodeItem* item, TNodeItem* parent) { parent->AddChild(item); }
    std::size_t Count() const { return FItems.size(); }
    TNodeItem* Items(std::size_t index) const { return FItems[index]; }
    TNodeItem* First() const { return FItems.empty() ? nullptr : FItems.front(); }
    // Frees every item with its subtree, depth-first, siblings first to last.
    void Clear();
    // The listing: one line per node, one "-" per depth level, the class name, CR LF.
    std::string TreeText(int32_t depth) const;

private:
    std::vector<TNodeItem*> FItems;
};

// Numbers Top (0) and every node below it in pre-order, following the links (no
// recursion); returns the number of nodes. A finished load numbers each of its roots.
uint32_t NumberTree(TNodeItem& Top);

// Finds nodes by number in a tree numbered in pre-order: down from a top through the
// child whose subtree holds the number at each level, unfolding only the folded nodes
// on that path. The children of a node with many are listed the first time they are
// passed, and searched by halves from then on: the declarations of a large schema are
// not walked along again for each node asked for. Good while no node's children change
// (unfolding makes the children of a node that had none made: a list stays right).
class TNodeFinder {
public:
    // The node numbered Number in Top's subtree, or nullptr.
    TNodeItem* Find(TNodeItem& Top, uint32_t Number);

private:
    // Children walked along before they are listed.
    static constexpr std::size_t kWalkedChildren = 32;
    // Parent's child whose subtree holds Number, from its list of children.
    TNodeItem* ListedChild(const TNodeItem& Parent, uint32_t Number);

    TFlatHash<const TNodeItem*, std::vector<TNodeItem*>, std::hash<const TNodeItem*>> FChildren;
};

inline void TNodeItem::AddChild(TNodeItem* Item, TNodeItem* After) {
    Item->Parent = this;
    TNodeItem* last = After ? After : FirstChild();
    if (!last) {
        FFirst = Item;
        return;
    }
    while (last->Next) last = last->Next;
    last->Next = Item;
}

}  // namespace velmora
