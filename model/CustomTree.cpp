#include "model/CustomTree.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "model/Limits.h"
#include "model/Pages.h"
#include "model/Walk.h"

namespace velmora {

// ---------------------------------------------------------------------------
// The arena.

namespace {

// Blocks of 2 MiB: a large tree takes few, a small one wastes little of its last. A
// request above a quarter block gets a block of its own.
constexpr std::size_t kArenaBlockBytes = std::size_t(2) << 20;
// A block's pages are taken from the system this many bytes at a time, as the nodes
// reach them (see TakePages): a small tree takes no more of its block than it fills.
constexpr std::size_t kArenaTakeBytes = std::size_t(64) << 10;

}  // namespace

TNodeArena::~TNodeArena() {
    for (char* block : FBlocks) std::free(block);
}

void TNodeArena::TakeMore(std::size_t Need) {
    const auto boundary = (reinterpret_cast<uintptr_t>(FNext) + Need + kArenaTakeBytes) & ~(kArenaTakeBytes - 1);
    char* const end = boundary < reinterpret_cast<uintptr_t>(FBlockEnd) ? reinterpret_cast<char*>(boundary) : FBlockEnd;
    TakePages(FEnd, static_cast<std::size_t>(end - FEnd));
    FEnd = end;
}

void* TNodeArena::AllocateInNewBlock(std::size_t Size) {
    if (Size <= std::size_t(FBlockEnd - FNext)) {  // the block has room past the pages taken
        TakeMore(Size);
        char* p = FNext;
        FNext += Size;
        FUsed += Size;
        return p;
    }
    const std::size_t take = Size > kArenaBlockBytes / 4 ? Size : kArenaBlockBytes;
    if (take > FLimit || FHeld > FLimit - take) throw ELimitReached();
    FBlocks.reserve(FBlocks.size() + 1);  // room first: a block is never lost
    FHeld += take;
    if (Size > kArenaBlockBytes / 4) {  // the current block keeps its free tail
        char* own = static_cast<char*>(std::malloc(Size));
        if (!own) throw std::bad_alloc();
        TakePages(own, Size);
        FBlocks.push_back(own);
        FUsed += Size;
        return own;
    }
    char* block = static_cast<char*>(std::malloc(kArenaBlockBytes));
    if (!block) throw std::bad_alloc();
    FBlocks.push_back(block);
    FNext = FEnd = block;
    FBlockEnd = block + kArenaBlockBytes;
    TakeMore(Size);
    char* p = FNext;
    FNext += Size;
    FUsed += Size;
    return p;
}

std::string_view TNodeArena::Keep(std::string_view Text) {
    if (Text.empty()) return {};
    char* copy = static_cast<char*>(Allocate(Text.size()));
    std::memcpy(copy, Text.data(), Text.size());
    return std::string_view(copy, Text.size());
}

// ---------------------------------------------------------------------------

void TNodeItem::operator delete(TNodeItem* Item, std::destroying_delete_t) {
    const bool inArena = Item->FInArena;
    Item->~TNodeItem();
    if (!inArena) ::operator delete(Item);
}

// The subtree is released by TNodeCollection::Clear, the only path that frees nodes.
TNodeItem::~TNodeItem() = default;

TNodeItem* TNodeItem::LastChild() const {
    TNodeItem* c = FirstChild();
    while (c && c->Next) c = c->Next;
    return c;
}

TNodeItem* TNodeItem::Child(std::size_t i) const {
    TNodeItem* c = FirstChild();
    for (; c && i > 0; --i) c = c->Next;
    return c;
}

std::size_t TNodeItem::ChildCount() const {
    std::size_t n = 0;
    for (const TNodeItem* c = FirstChild(); c; c = c->Next) ++n;
    return n;
}

void TNodeItem::Fold(const TNodeItem& Source) {
    const TNodeItem& source = Source.FoldSource();  // never a chain of folds
    if (FFirst || !source.FFirst) throw std::logic_error("only a childless node folds, over a node with children");
    FFirst = const_cast<TNodeItem*>(&source);
    FFolded = true;
}

TNodeItem* TNodeItem::Unfold() const {
    auto* self = const_cast<TNodeItem*>(this);
    const TNodeItem& source = *FFirst;
    // Numbers are offsets from the source's, in 32-bit arithmetic either way.
    const uint32_t shift = Number - source.Number;
    TNodeItem* first = nullptr;
    TNodeItem* last = nullptr;
    try {
        for (const TNodeItem* c = source.FFirst; c; c = c->Next) {
            TNodeItem* copy = c->CopyAlone();
            if (!copy) throw std::logic_error(std::string("a folded node's children include a ") + c->ClassName() +
                                              ", which cannot be copied");
            copy->Number = c->Number + shift;
            copy->Parent = self;
            (last ? last->Next : first) = copy;
            last = copy;
            if (c->FFirst) {
                copy->FFirst = const_cast<TNodeItem*>(&c->FoldSource());
                copy->FFolded = true;
            }
        }
    } catch (...) {
        for (TNodeItem* c = first; c;) {
            TNodeItem* next = c->Next;
            delete c;  // leaves or folded: none has children made
            c = next;
        }
        throw;
    }
    self->FFolded = false;
    self->FFirst = first;
    return first;
}

TNodeCollection::~TNodeCollection() { Clear(); }

void TNodeCollection::Add(TNodeItem* item) {
    if (!FItems.empty()) FItems.back()->Next = item;
    FItems.push_back(item);
}

// Depth-first, each subtree before its node, siblings first to last, without recursion
// or a stack: the tree may be nested a million levels deep. The walk goes down to the
// first leaf, frees it, and goes on with its next sibling or, when it was the last, its
// parent (whose first child is then gone).
void TNodeCollection::Clear() {
    for (TNodeItem* root : FItems) {
        TNodeItem* n = root;
        for (;;) {
            while (n->FFirst && !n->FFolded) n = n->FFirst;  // a folded node has no children made
            if (n == root) {
                delete n;
                break;
            }
            TNodeItem* parent = n->Parent;
            TNodeItem* next = n->Next;
            parent->FFirst = next;
            delete n;
            n = next ? next : parent;
        }
    }
    FItems.clear();
}

// Calls visit(item, depth) for every node below the collection, in listing order: each
// item, then the tree's walk below it (model/Walk.h), folds read in their sources' place.
template <class Visit>
static void ForEachListed(const TNodeCollection& coll, int32_t depth, Visit&& visit) {
    for (std::size_t i = 0; i < coll.Count(); ++i) {
        const TNodeItem* item = coll.Items(i);
        visit(item, depth);
        WalkAsWhole(*item, [&](const TNodeItem& node, uint32_t below) {
            visit(&node, depth + static_cast<int32_t>(below));
            return TWalkStep::Descend;
        });
    }
}

std::string TNodeCollection::TreeText(int32_t depth) const {
    // Sized first: the text is built in one allocation, and a listing too large to
    // hold is refused before any of it is built.
    std::size_t size = 0;
    ForEachListed(*this, depth, [&](const TNodeItem* item, int32_t d) {
        size += std::size_t(d > 0 ? d : 0) + std::strlen(item->ClassName()) + 2;
    });
    if (size > limits::kMaxListingBytes)
        throw ELimitError("The tree listing would take " + std::to_string(size) + " bytes, more than the limit of " +
                          std::to_string(limits::kMaxListingBytes) + " bytes (the tree nests too deep)");
    std::string out;
    out.reserve(size);
    ForEachListed(*this, depth, [&](const TNodeItem* item, int32_t d) {
        out.append(std::size_t(d > 0 ? d : 0), '-');
        out += item->ClassName();
        out += "\r\n";
    });
    return out;
}

uint32_t NumberTree(TNodeItem& Top) {
    uint32_t next = 0;
    Top.Number = next++;
    WalkTree(Top, [&](TNodeItem& node, uint32_t) {
        node.Number = next++;
        return TWalkStep::Descend;
    });
    return next;
}

TNodeItem* TNodeFinder::Find(TNodeItem& Top, uint32_t Number) {
    TNodeItem* node = &Top;
    while (node->Number != Number) {
        if (Number < node->Number) return nullptr;
        TNodeItem* c = node->FirstChild();
        if (!c || Number < c->Number) return nullptr;
        for (std::size_t walked = 0; c->Next && c->Next->Number <= Number; c = c->Next)
            if (++walked == kWalkedChildren) {
                c = ListedChild(*node, Number);
                break;
            }
        node = c;
    }
    return node;
}

TNodeItem* TNodeFinder::ListedChild(const TNodeItem& Parent, uint32_t Number) {
    bool listed = false;
    std::vector<TNodeItem*>& children = FChildren.Insert(&Parent, &listed).Second;
    if (listed)
        for (TNodeItem* c = Parent.FirstChild(); c; c = c->Next) children.push_back(c);
    // The last child numbered Number or less (the first one is, or the search would not be here).
    const auto after = std::upper_bound(children.begin(), children.end(), Number,
                                        [](uint32_t n, const TNodeItem* c) { return n < c->Number; });
    return *(after - 1);
}

}  // namespace velmora
