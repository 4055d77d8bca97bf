// The ordered node tree: TNodeItem and the collection that holds a node's children
// (and, at the top, the root nodes). Knows nothing of schemas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class TNodeCollection;
struct TNodeClassInfo;

class TNodeItem {
public:
    explicit TNodeItem(TNodeCollection* owner);
    virtual ~TNodeItem();
    TNodeItem(const TNodeItem&) = delete;
    TNodeItem& operator=(const TNodeItem&) = delete;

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
    TNodeCollection* Owner = nullptr;
    TNodeItem* Parent = nullptr;
    TNodeItem* Prev = nullptr;
    TNodeItem* Next = nullptr;

private:
    friend class TNodeCollection;
    TNodeCollection* FChildren = nullptr;
};

class TNodeCollection {
public:
    TNodeCollection() = default;
    ~TNodeCollection();
    TNodeCollection(const TNodeCollection&) = delete;
    TNodeCollection& operator=(const TNodeCollection&) = delete;

    void Add(TNodeItem* item);
    // Adds the item to parent's Children and sets its Parent; this collection takes no part.
    void AddChild(TNodeItem* item, TNodeItem* parent);
    std::size_t Count() const { return FItems.size(); }
    TNodeItem* Items(std::size_t index) const { return FItems[index]; }
    TNodeItem* First() const { return FFirst; }
    // Frees every item with its subtree, depth-first, siblings first to last.
    void Clear();
    // The listing: one line per node, one "-" per depth level, the class name, CR LF.
    std::string TreeText(int32_t depth) const;

    int32_t Level = 0;

private:
    std::vector<TNodeItem*> FItems;
    TNodeItem* FFirst = nullptr;
};

}  // namespace velmora
