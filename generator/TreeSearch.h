// Structural questions that the generator asks about the finished tree again and
// again (does this subtree hold content, attributes of a class; which schema node is
// above this one). While a unit is generated a TGenerationScope is alive and keeps
// each answer per node, so every node is examined once per run however many nodes
// ask; outside a scope every question is answered afresh. All walks are iterative:
// the tree may be nested a million levels deep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/CustomTree.h"
#include "model/RunControl.h"

namespace velmora {

// An answer per node: one flat table with open addressing keyed by the node's address.
// A lookup is a multiply and a short run of adjacent slots, where a node-based hash map
// makes one heap allocation per answer and chases a pointer per probe. Answers are
// never removed. find returns a pointer to the entry (end() when there is none), valid
// until the next emplace.
template <class V>
class TNodeMap {
public:
    using Entry = std::pair<const TNodeItem*, V>;

    Entry* find(const TNodeItem* Node) {
        if (FSlots.empty()) return nullptr;
        for (std::size_t i = SlotOf(Node);; i = (i + 1) & (FSlots.size() - 1)) {
            if (FSlots[i].first == Node) return &FSlots[i];
            if (!FSlots[i].first) return nullptr;
        }
    }
    Entry* end() const { return nullptr; }
    // Keeps the first answer given for a node.
    void emplace(const TNodeItem* Node, V Value) {
        if (2 * (FCount + 1) > FSlots.size()) Grow();
        std::size_t i = SlotOf(Node);
        for (; FSlots[i].first; i = (i + 1) & (FSlots.size() - 1))
            if (FSlots[i].first == Node) return;
        FSlots[i] = Entry(Node, std::move(Value));
        ++FCount;
    }
    std::size_t size() const { return FCount; }

private:
    std::size_t SlotOf(const TNodeItem* Node) const {
        const uint64_t h = (reinterpret_cast<uintptr_t>(Node) >> 4) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 20) & (FSlots.size() - 1);
    }
    void Grow() {
        std::vector<Entry> old = std::move(FSlots);
        FSlots.clear();
        FSlots.resize(old.empty() ? 256 : 2 * old.size());
        for (Entry& e : old) {
            if (!e.first) continue;
            std::size_t i = SlotOf(e.first);
            while (FSlots[i].first) i = (i + 1) & (FSlots.size() - 1);
            FSlots[i] = std::move(e);
        }
    }

    std::vector<Entry> FSlots;
    std::size_t FCount = 0;
};

// What the walk from a node up to the nearest naming ancestor contributes to an
// enumeration's type name: the name is Text followed by the name gathered below the
// node, or Text alone when Replaces is set (an attribute on the way took its place).
struct TEnumNamePart {
    bool Replaces = false;
    std::string Text;
};

// The answers of one generation run. The tree must not change while a scope is alive.
class TGenerationScope {
public:
    TGenerationScope();
    ~TGenerationScope();
    TGenerationScope(const TGenerationScope&) = delete;
    TGenerationScope& operator=(const TGenerationScope&) = delete;

    // The innermost scope alive on this thread, or nullptr.
    static TGenerationScope* Active();

    TNodeMap<bool> Content;
    TNodeMap<bool> ClassAttributes;
    TNodeMap<TNodeItem*> SchemaRoots;
    TNodeMap<TEnumNamePart> EnumNameParts;

    // The unit being made (generator/UnitNames.h).
    TNodeItem* UnitRoot = nullptr;   // the schema node whose unit this is
    bool Family = false;             // one unit for the whole family
    TRunControl* Control = nullptr;  // polled between classes, counts them; null when no one watches
    // The declarations of the unit root's tree, looked up for every node the unit
    // holds from other documents (generator/Resolution.h).
    std::shared_ptr<struct TSchemaIndex> UnitIndex;
    // A unit per document: the documents that include each other with this one (a
    // circle of includes), whose declarations this unit holds too, since units may not
    // use each other in a circle.
    std::unordered_set<const void*> Merged;
    // Schema roots whose declarations have been named, and the names: an enumeration
    // (its restriction) or a custom type (its simple type) by node.
    std::unordered_set<const TNodeItem*> NamedRoots;
    std::unordered_map<const TNodeItem*, std::string> FinalNames;
    std::unordered_map<const TNodeItem*, std::string> RenamedFrom;  // the name each had to give up
    // The enumeration and custom type names declared (lower case).
    std::unordered_set<std::string> DeclaredTypeNames;
    // Enumerated types written with scoped values.
    std::unordered_set<const TNodeItem*> ScopedEnums;
    bool ScopingDecided = false;
    // Members that had to take another name in their class, by class (lower case) and
    // declaring node: their default assignments in that class's constructor go to it.
    struct TMemberKey {
        std::string Class;
        const TNodeItem* Node;
        bool operator==(const TMemberKey& o) const { return Node == o.Node && Class == o.Class; }
    };
    struct TMemberKeyHash {
        std::size_t operator()(const TMemberKey& k) const {
            return std::hash<std::string>()(k.Class) ^ std::hash<const void*>()(k.Node);
        }
    };
    std::unordered_map<TMemberKey, std::string, TMemberKeyHash> MemberNames;
    std::string ConstructorClass;  // the class whose constructor is being written (lower case)
    // The node whose declaration each class holds (lower-case class name): names differ
    // only by case, or a type and an element share one, and the first registration wins.
    std::unordered_map<std::string, TNodeItem*> ClassOwners;
    // The type names the unit itself declares or may declare (lower case): a type of
    // another unit with such a name is written qualified by its unit.
    std::unordered_set<std::string> OwnTypeNames;
    // Units of other documents that the unit's declarations name, in order of first use.
    std::vector<std::string> UsedUnits;
    std::unordered_set<std::string> UsedUnitSet;  // the same, lower case

private:
    TGenerationScope* FOuter;
};

// The content search: some node below, at any depth (also below nested elements), is
// a sequence, all, choice, complexContent or simpleContent.
bool SubtreeHasContent(const TNodeItem& node);

// The attribute search: below the node, without entering elements, an attribute or
// attributeGroup stands directly under a complexType.
bool SubtreeHasClassAttributes(const TNodeItem& node);

// Up the parent links from the node (itself included) to the first TSchema, or to the
// topmost node when there is none.
TNodeItem* SchemaRootOf(TNodeItem& node);

}  // namespace velmora
