#include "model/CustomTree.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "model/HugePages.h"
#include "model/Limits.h"
#include "model/Walk.h"

namespace velmora {

// ---------------------------------------------------------------------------
// The arena.

namespace {

// Blocks of one huge page (2 MiB), mapped aligned and advised so that each takes one
// page fault rather than 512. A request above a quarter block gets a heap block of
// its own.
constexpr std::size_t kArenaBlockBytes = kHugePageBytes;
constexpr std::size_t kArenaAlign = alignof(std::max_align_t);

thread_local TNodeArena* OpenArena = nullptr;
// The last object handed out from an arena on this thread, until its constructor takes it.
thread_local const void* ArenaMark = nullptr;

}  // namespace

TNodeArena::~TNodeArena() {
    for (const TBlock& block : FBlocks) {
        if (block.HugeBytes)
            ReleaseHugeBlock(block.Data, block.HugeBytes);
        else
            std::free(block.Data);
    }
}

void* TNodeArena::Allocate(std::size_t Size) {
    Size = (Size + kArenaAlign - 1) & ~(kArenaAlign - 1);
    if (Size > std::size_t(FEnd - FNext)) {
        const std::size_t take = Size > kArenaBlockBytes / 4 ? Size : kArenaBlockBytes;
        if (take > FLimit || FHeld > FLimit - take) throw ELimitReached();
        FHeld += take;
        if (Size > kArenaBlockBytes / 4) {  // the current block keeps its free tail
            char* own = static_cast<char*>(std::malloc(Size));
            if (!own) throw std::bad_alloc();
            FBlocks.push_back({own, 0});
            FUsed += Size;
            return own;
        }
        char* block = static_cast<char*>(AllocateHugeBlock(kArenaBlockBytes));
        std::size_t huge = kArenaBlockBytes;
        if (!block) {
            block = static_cast<char*>(std::malloc(kArenaBlockBytes));
            huge = 0;
        }
        if (!block) throw std::bad_alloc();
        FBlocks.push_back({block, huge});
        FNext = block;
        FEnd = block + kArenaBlockBytes;
    }
    char* p = FNext;
    FNext += Size;
    FUsed += Size;
    return p;
}

TNodeArena* TNodeArena::Current() { return OpenArena; }

TNodeArena::TScope::TScope(TNodeArena& Arena) : FOuter(OpenArena) { OpenArena = &Arena; }

TNodeArena::TScope::~TScope() { OpenArena = FOuter; }

void* TNodeArena::AllocateObject(std::size_t Size) {
    if (!OpenArena) return ::operator new(Size);
    void* p = OpenArena->Allocate(Size);
    ArenaMark = p;
    return p;
}

bool TNodeArena::TakeMark(const void* Object) {
    if (ArenaMark != Object) return false;
    ArenaMark = nullptr;
    return true;
}

// ---------------------------------------------------------------------------

TNodeItem::TNodeItem(TNodeCollection* owner) : FInArena(TNodeArena::TakeMark(this)), Owner(owner) {}

void TNodeItem::operator delete(TNodeItem* Item, std::destroying_delete_t) {
    const bool inArena = Item->FInArena;
    Item->~TNodeItem();
    if (!inArena) ::operator delete(Item);
}

void TNodeItem::operator delete(void* Memory) {
    if (!TNodeArena::Current()) ::operator delete(Memory);
}

TNodeCollection::TNodeCollection() : FInArena(TNodeArena::TakeMark(this)) {}

void TNodeCollection::operator delete(TNodeCollection* Collection, std::destroying_delete_t) {
    const bool inArena = Collection->FInArena;
    Collection->~TNodeCollection();
    if (!inArena) ::operator delete(Collection);
}

void TNodeCollection::operator delete(void* Memory) {
    if (!TNodeArena::Current()) ::operator delete(Memory);
}

// The subtree is released by TNodeCollection::Clear, the only path that frees nodes.
TNodeItem::~TNodeItem() = default;

TNodeCollection* TNodeItem::Children() {
    if (!FChildren) {
        FChildren = new TNodeCollection;
        FChildren->Level = Level + 1;
    }
    return FChildren;
}

TNodeCollection::~TNodeCollection() { Clear(); }

void TNodeCollection::Add(TNodeItem* item) {
    item->Level = Level;
    if (!FItems.empty()) {
        FItems.back()->Next = item;
        item->Prev = FItems.back();
    }
    FItems.push_back(item);
    if (!FFirst) FFirst = item;
}

void TNodeCollection::AddChild(TNodeItem* item, TNodeItem* parent) {
    parent->Children()->Add(item);
    item->Parent = parent;
}

// Depth-first, each subtree before its node, siblings first to last, without recursion:
// the tree may be nested a million levels deep. Each collection is emptied item by item;
// a node whose child collection still holds items is descended into first.
void TNodeCollection::Clear() {
    struct Frame {
        TNodeCollection* coll;
        std::size_t next;  // index of the next item to free
    };
    std::vector<Frame> stack;
    stack.push_back({this, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        TNodeCollection* coll = top.coll;
        if (top.next == coll->FItems.size()) {
            coll->FItems.clear();
            coll->FFirst = nullptr;
            stack.pop_back();
            continue;
        }
        TNodeItem* item = coll->FItems[top.next];
        if (item->FChildren && top.next < coll->FItems.size() && !item->FChildren->FItems.empty()) {
            stack.push_back({item->FChildren, 0});  // clear the subtree first
            continue;
        }
        delete item->FChildren;  // empty now (or never filled)
        item->FChildren = nullptr;
        delete item;
        coll->FItems[top.next] = nullptr;
        ++stack.back().next;
    }
}

// Calls visit(item, depth) for every node below the collection, in listing order: each
// item, then the tree's walk below it (model/Walk.h).
template <class Visit>
static void ForEachListed(const TNodeCollection* coll, int32_t depth, Visit&& visit) {
    for (std::size_t i = 0; i < coll->Count(); ++i) {
        const TNodeItem* item = coll->Items(i);
        visit(item, depth);
        WalkTree(*item, [&](const TNodeItem& node, uint32_t below) {
            visit(&node, depth + static_cast<int32_t>(below));
            return TWalkStep::Descend;
        });
    }
}

std::string TNodeCollection::TreeText(int32_t depth) const {
    // Sized first: the text is built in one allocation, and a listing too large to
    // hold is refused before any of it is built.
    std::size_t size = 0;
    ForEachListed(this, depth, [&](const TNodeItem* item, int32_t d) {
        size += std::size_t(d > 0 ? d : 0) + std::strlen(item->ClassName()) + 2;
    });
    if (size > limits::kMaxListingBytes)
        throw ELimitError("The tree listing would take " + std::to_string(size) + " bytes, more than the limit of " +
                          std::to_string(limits::kMaxListingBytes) + " bytes (the tree nests too deep)");
    std::string out;
    ReserveLarge(out, size);
    ForEachListed(this, depth, [&](const TNodeItem* item, int32_t d) {
        out.append(std::size_t(d > 0 ? d : 0), '-');
        out += item->ClassName();
        out += "\r\n";
    });
    return out;
}

uint32_t NumberTree(TNodeItem& Top) {
    uint32_t next = 0;
    Top.Number = next++;
    TNodeItem* node = Top.FirstChild();
    while (node) {
        node->Number = next++;
        if (TNodeItem* child = node->FirstChild()) {
            node = child;
            continue;
        }
        while (node != &Top && !node->Next) node = node->Parent;
        node = node != &Top ? node->Next : nullptr;
    }
    return next;
}

}  // namespace velmora
