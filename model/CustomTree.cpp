#include "model/CustomTree.h"

#include <cstring>
#include <string>
#include <utility>

#include "model/Limits.h"

namespace velmora {

TNodeItem::TNodeItem(TNodeCollection* owner) : Owner(owner) {}

// The subtree is released by TNodeCollection::Clear, the only path that frees nodes.
TNodeItem::~TNodeItem() = default;

TNodeCollection* TNodeItem::Children() {
    if (!FChildren) {
        FChildren = new TNodeCollection;
        FChildren->Level = Level + 1;
    }
    return FChildren;
}

bool TNodeItem::HasChildren() const { return FChildren && FChildren->Count() > 0; }

TNodeItem* TNodeItem::Child(std::size_t i) const {
    return FChildren && i < FChildren->Count() ? FChildren->Items(i) : nullptr;
}

std::size_t TNodeItem::ChildCount() const { return FChildren ? FChildren->Count() : 0; }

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

// Calls visit(item, depth) for every node below the collection, in listing order,
// without recursion.
template <class Visit>
static void ForEachListed(const TNodeCollection* coll, int32_t depth, Visit&& visit) {
    struct Frame {
        const TNodeCollection* coll;
        std::size_t next;
        int32_t depth;
    };
    std::vector<Frame> stack;
    stack.push_back({coll, 0, depth});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.coll->Count()) {
            stack.pop_back();
            continue;
        }
        const TNodeItem* item = top.coll->Items(top.next++);
        const int32_t d = top.depth;
        visit(item, d);
        if (item->HasChildren()) stack.push_back({item->ChildrenIfAny(), 0, d + 1});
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
    out.reserve(size);
    ForEachListed(this, depth, [&](const TNodeItem* item, int32_t d) {
        out.append(std::size_t(d > 0 ? d : 0), '-');
        out += item->ClassName();
        out += "\r\n";
    });
    return out;
}

}  // namespace velmora
