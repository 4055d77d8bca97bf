// The ordered node tree: TNodeItem and the collection that holds a node's children
// (and, at the top, the root nodes). Knows nothing of schemas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace velmora {

class TNodeCollection;
struct TNodeClassInfo;

// Memory for the nodes of one loaded tree, their child lists and their attribute
// records: large blocks handed out front to back and released all at once when the
// arena goes. A tree of millions of small objects then costs a few block
// allocations instead of millions of heap calls, no per-object heap header, and no
// heap walk to free it. While a TScope is open on a thread, nodes and collections
// made on that thread come from its arena; any other time they come from the heap.
class TNodeArena {
public:
    TNodeArena() = default;
    ~TNodeArena();
    TNodeArena(const TNodeArena&) = delete;
    TNodeArena& operator=(const TNodeArena&) = delete;

    // Size bytes aligned for any node; never null (throws std::bad_alloc).
    void* Allocate(std::size_t Size);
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

    // The arena open on this thread, or nullptr.
    static TNodeArena* Current();

    class TScope {
    public:
        explicit TScope(TNodeArena& Arena);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TNodeArena* FOuter;
    };

    // Node and collection allocation: from the open arena, else from the heap. The
    // object's constructor asks TakeMark(this) whether its memory is the arena's.
    static void* AllocateObject(std::size_t Size);
    static bool TakeMark(const void* Object);

private:
    struct TBlock {
        char* Data;
        std::size_t HugeBytes;  // 0: from the heap
    };
    std::vector<TBlock> FBlocks;
    char* FNext = nullptr;
    char* FEnd = nullptr;
    std::size_t FUsed = 0;
    std::size_t FHeld = 0;
    std::size_t FLimit = SIZE_MAX;
};

// The allocator of the containers inside nodes: the arena open when the container was
// made, else the heap. Arena memory is not given back one piece at a time.
template <class T>
struct TArenaAllocator {
    using value_type = T;
    TNodeArena* Arena = TNodeArena::Current();

    TArenaAllocator() = default;
    explicit TArenaAllocator(TNodeArena* InArena) : Arena(InArena) {}
    template <class U>
    TArenaAllocator(const TArenaAllocator<U>& Other) : Arena(Other.Arena) {}
    // A copy of a container lives on the heap: it may outlive the tree.
    TArenaAllocator select_on_container_copy_construction() const { return TArenaAllocator(nullptr); }

    T* allocate(std::size_t n) {
        return Arena ? static_cast<T*>(Arena->Allocate(n * sizeof(T))) : std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        if (!Arena) std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const TArenaAllocator<U>& Other) const {
        return Arena == Other.Arena;
    }
};

class TNodeItem {
public:
    explicit TNodeItem(TNodeCollection* owner);
    virtual ~TNodeItem();
    TNodeItem& operator=(const TNodeItem&) = delete;

    // From the open arena, else the heap (see TNodeArena). Delete runs the destructor
    // and gives heap memory back; arena memory goes with its arena.
    static void* operator new(std::size_t Size) { return TNodeArena::AllocateObject(Size); }
    static void operator delete(TNodeItem* Item, std::destroying_delete_t);
    // Only for a constructor that throws: the arena keeps its memory.
    static void operator delete(void* Memory);

    // The class name as declared (TSchema, TElement, ...), used by the tree listing.
    virtual const char* ClassName() const { return "TNodeItem"; }
    // The schema node class of this node (nullptr for a bare tree node).
    virtual const TNodeClassInfo* NodeClass() const { return nullptr; }

    // The child collection, created on the first call with Level + 1.
    TNodeCollection* Children();
    // True when the child collection exists and holds an item; never creates it.
    bool HasChildren() const;
    // The child collection when it exists, else nullptr; never creates it.
    TNodeCollection* ChildrenIfAny() const { return FChildren; }

    // Child i (0-based) or nullptr; the first child or nullptr. Never create the collection.
    TNodeItem* Child(std::size_t i) const;
    TNodeItem* FirstChild() const { return Child(0); }
    std::size_t ChildCount() const;

    int32_t Level = 0;
    // Pre-order number below the top of its tree (the top is 0), set by NumberTree.
    uint32_t Number = 0;

protected:
    // A copy of a node's own values, for a node made again from the same tag: it starts
    // in no tree (no owner, parent, siblings or children) and is placed like a new node.
    TNodeItem(const TNodeItem&) : FInArena(TNodeArena::TakeMark(this)) {}

private:
    friend class TNodeCollection;
    bool FInArena;  // set by the constructor; beside Level, where it costs no room

public:
    TNodeCollection* Owner = nullptr;
    TNodeItem* Parent = nullptr;
    TNodeItem* Prev = nullptr;
    TNodeItem* Next = nullptr;

private:
    TNodeCollection* FChildren = nullptr;
};

class TNodeCollection {
public:
    TNodeCollection();
    ~TNodeCollection();
    TNodeCollection(const TNodeCollection&) = delete;
    TNodeCollection& operator=(const TNodeCollection&) = delete;

    // As for nodes: from the open arena, else the heap.
    static void* operator new(std::size_t Size) { return TNodeArena::AllocateObject(Size); }
    static void operator delete(TNodeCollection* Collection, std::destroying_delete_t);
    static void operator delete(void* Memory);

    void Add(TNodeItem* item);
    // Adds the item to parent's Children and sets its Parent; this collection takes no part.
    void AddChild(TNodeItem* item, TNodeItem* parent);
    std::size_t Count() const { return FItems.size(); }
    // Room for Count items without growing on the way.
    void Reserve(std::size_t Count) { FItems.reserve(Count); }
    TNodeItem* Items(std::size_t index) const { return FItems[index]; }
    TNodeItem* First() const { return FFirst; }
    // Frees every item with its subtree, depth-first, siblings first to last.
    void Clear();
    // The listing: one line per node, one "-" per depth level, the class name, CR LF.
    std::string TreeText(int32_t depth) const;

    int32_t Level = 0;

private:
    bool FInArena;  // set by the constructor
    std::vector<TNodeItem*, TArenaAllocator<TNodeItem*>> FItems;
    TNodeItem* FFirst = nullptr;
};

// Numbers Top (0) and every node below it in pre-order, following the links (no
// recursion); returns the number of nodes. A finished load numbers each of its roots.
uint32_t NumberTree(TNodeItem& Top);

// Asked for every node of every walk: inline.
inline bool TNodeItem::HasChildren() const { return FChildren && FChildren->Count() > 0; }
inline TNodeItem* TNodeItem::Child(std::size_t i) const {
    return FChildren && i < FChildren->Count() ? FChildren->Items(i) : nullptr;
}
inline std::size_t TNodeItem::ChildCount() const { return FChildren ? FChildren->Count() : 0; }

}  // namespace velmora
