// The state of one generation run over a finished tree: the unit being made, its class
// collection and the list of classes whose constructor is written, the declaration
// index of the tree, and every answer the generator keeps about a node. GenerateUnit
// makes one and hands it to every node operation; nothing of a run lives anywhere else,
// so two runs (on two trees, or on one tree, which no run changes) may go on at once on
// two threads.
//
// Answers about nodes are kept in tables indexed by the node's pre-order number
// (TNodeItem::Number), in pages made on first use. The context checks the numbering in
// its first walk (the one that builds the index) and numbers a tree that is not numbered
// yet (a tree built by hand): such a tree must not be shared by two runs that start at
// the same time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "generator/ClassList.h"
#include "model/CustomTree.h"
#include "model/FlatHash.h"
#include "model/Limits.h"
#include "model/RunControl.h"
#include "model/Text.h"

namespace velmora {

class TEnumeration;
class TXsdIdBase;
class TXsdNode;
struct TLoadIndex;
struct TSchemaIndex;

// What the walk from a node up to the nearest naming ancestor contributes to an
// enumeration's type name: the name is Text followed by the name gathered below the
// node, or Text alone when Replaces is set (an attribute on the way took its place).
struct TEnumNamePart {
    bool Replaces = false;
    std::string Text;
};

// The lower-case type names a unit's declarations take. A class takes three at once: its
// own, its holder's (with "2") and, for an element or a repeated group, its array type's
// (with "array"). It is kept once, under its own name, and the other two are found from
// it, so that a large unit holds a third of the names.
class TTakenNames {
public:
    void Reserve(std::size_t Count) { FNames.Reserve(Count); }
    // The names of a class: Lower, Lower + "2" and, with Array, Lower + "array".
    void AddClass(std::string_view Lower, bool Array) { Mark(Lower, Array ? kClass | kArray : kClass); }
    // Takes the one name Lower; false when it was taken already.
    bool Insert(std::string_view Lower) {
        if (Contains(Lower)) return false;
        Mark(Lower, kExact);
        return true;
    }
    bool Contains(std::string_view Lower) const;

private:
    static constexpr uint8_t kExact = 1, kClass = 2, kArray = 4;
    uint8_t FlagsOf(std::string_view Lower) const {
        const auto* entry = FNames.Find(Lower);
        return entry ? entry->Second : 0;
    }
    void Mark(std::string_view Lower, uint8_t Flags) {
        bool added = false;
        auto& entry = FNames.Insert(Lower, &added);
        if (added) entry.First = FStore.Keep(Lower);
        entry.Second |= Flags;
    }
    TFlatHash<std::string_view, uint8_t, TNameHash> FNames;
    TTextStore FStore;
};

// An element's or attribute's resolved type.
struct TResolvedType {
    std::string Type;           // empty when nothing gives one
    bool Unknown = false;       // the type attribute names no type the load knows
    TXsdNode* Node = nullptr;   // the declaration of the type, if the tree holds it
};

// A value per node of a tree, by node number, Default until set. The values are kept in
// pages made when a value is first set in them: a run asks about the nodes of its unit and
// of the declarations these name, on a large family a small part of the tree, so most
// pages are never made. The pages are small: on a family the nodes asked about lie far
// apart (on fhir-all, a few thousand answers over 300,000 nodes), and pages of a
// thousand values each held 4 MB, a third of the run's memory, for 22,000 answers. A
// node outside the numbered tree has the default and keeps it.
template <class T>
class TNodeTable {
public:
    void Resize(std::size_t Nodes, T Default = T()) {
        FDefault = Default;
        FCount = Nodes;
        FPages.clear();
        FPages.resize((Nodes + kPage - 1) / kPage);
    }
    T Get(const TNodeItem& Node) const {
        const std::size_t n = Node.Number;
        if (n >= FCount) return FDefault;
        const T* page = FPages[n / kPage].get();
        return page ? page[n % kPage] : FDefault;
    }
    void Set(const TNodeItem& Node, T Value) {
        const std::size_t n = Node.Number;
        if (n >= FCount) return;
        std::unique_ptr<T[]>& page = FPages[n / kPage];
        if (!page) {
            page.reset(new T[kPage]);
            std::fill_n(page.get(), kPage, FDefault);
        }
        page[n % kPage] = Value;
    }

private:
    static constexpr std::size_t kPageBytes = 512;
    static constexpr std::size_t kPage = std::max<std::size_t>(16, kPageBytes / sizeof(T));
    std::vector<std::unique_ptr<T[]>> FPages;
    std::size_t FCount = 0;
    T FDefault{};
};

// A value for some of the nodes of a tree (few nodes have one). A value keeps its
// address once set.
template <class V>
class TNodeSideTable {
public:
    void Resize(std::size_t Nodes) { FAt.Resize(Nodes, 0); }
    V* Find(const TNodeItem& Node) {
        const uint32_t at = FAt.Get(Node);
        return at ? &FValues[at - 1] : nullptr;
    }
    const V* Find(const TNodeItem& Node) const { return const_cast<TNodeSideTable*>(this)->Find(Node); }
    // Keeps the first value set for a node; the node's value either way.
    V& Set(const TNodeItem& Node, V Value) {
        if (V* known = Find(Node)) return *known;
        FValues.push_back(std::move(Value));
        FAt.Set(Node, static_cast<uint32_t>(FValues.size()));
        return FValues.back();
    }

private:
    TNodeTable<uint32_t> FAt;  // 0: no value, else the value's place + 1
    std::deque<V> FValues;
};

// A yes-or-no answer per node, once asked.
class TNodeAnswers {
public:
    void Resize(std::size_t Nodes) { FAnswers.Resize(Nodes, kUnasked); }
    // -1: not asked yet, else 0 or 1.
    int8_t Get(const TNodeItem& Node) const { return FAnswers.Get(Node); }
    bool Set(const TNodeItem& Node, bool Answer) {
        FAnswers.Set(Node, Answer ? 1 : 0);
        return Answer;
    }

private:
    static constexpr int8_t kUnasked = -1;
    TNodeTable<int8_t> FAnswers;
};

class TGenerationContext {
public:
    // A run over the tree that Node stands in (its topmost node and all below).
    explicit TGenerationContext(TNodeItem& Node);
    ~TGenerationContext();
    TGenerationContext(const TGenerationContext&) = delete;
    TGenerationContext& operator=(const TGenerationContext&) = delete;

    TNodeItem& Top() const { return *FTop; }
    std::size_t NodeCount() const { return FNodeCount; }
    // Is a unit being made? Nodes asked on their own (no unit) get the answers their
    // declarations make, without the unit's names.
    bool InUnit() const { return UnitRoot != nullptr; }

    // The declarations of the tree.
    TLoadIndex& Index();

    // The unit being made (generator/UnitNames.h).
    TNodeItem* UnitRoot = nullptr;   // the schema node whose unit this is
    bool Family = false;             // one unit for the whole family
    TRunControl* Control = nullptr;  // polled between classes, counts them; null when no one watches

    // Every class and array type of the unit, and the classes whose constructor is written.
    TClassCollection Classes;
    TStringList ImplementedClasses;

    // The text the run keeps for the unit: the class collection's (counted there), the
    // class functions written so far (FunctionBytes), and the renames of
    // members kept for the constructors (MemberNames below: its slots and about
    // MemberNameBytes more). CheckTextRoom throws ELimitError when these and Growing (a
    // class being written) pass MaxTextBytes (TUnitOptions::MaxTextBytes).
    std::size_t MaxTextBytes = limits::kMaxUnitBytes;
    std::size_t FunctionBytes = 0;
    std::size_t MemberNameBytes = 0;
    void CheckTextRoom(std::size_t Growing = 0) const {
        const std::size_t kept = Classes.TextBytes() + FunctionBytes + MemberNames.SlotBytes() + MemberNameBytes;
        if (Growing > MaxTextBytes || kept > MaxTextBytes - Growing) ThrowTextLimit();
    }
    [[noreturn]] void ThrowTextLimit() const;

    // Answers per node.
    TNodeAnswers Content;          // generator/TreeSearch.h
    TNodeAnswers ClassAttributes;  // generator/TreeSearch.h
    // The frames of those searches' explicit stack, kept from one search to the next.
    struct TSearchFrame {
        const TNodeItem* node;
        const TNodeItem* next;  // the next child to search below
        bool answer;
    };
    std::vector<TSearchFrame> SearchFrames;
    TNodeAnswers NeedsClass;       // elements
    TNodeAnswers SimpleContent;    // elements
    TNodeAnswers Named;            // schema roots whose declarations have been named
    TNodeAnswers Enumerated;       // restrictions: HasEnumeration (generator/NodeOperations.h)
    TNodeAnswers EnumTypes;        // restrictions: IsEnumType
    // The values of enumerated types that defaults were looked up in (those with many
    // values): each value, letter case ignored, with its first facet, by the type's node.
    struct TEnumValueKey {
        uint32_t Enum;
        std::string_view Value;  // a view of the loaded text
    };
    struct TEnumValueHash {
        std::size_t operator()(const TEnumValueKey& k) const {
            return TNoCaseHash()(k.Value) ^ (std::size_t(k.Enum) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct TEnumValueEqual {
        bool operator()(const TEnumValueKey& a, const TEnumValueKey& b) const {
            return a.Enum == b.Enum && a.Value.size() == b.Value.size() && SameText(a.Value, b.Value);
        }
    };
    TFlatHash<TEnumValueKey, TEnumeration*, TEnumValueHash, TEnumValueEqual> EnumValueIndex;
    TNodeAnswers EnumValuesIndexed;
    TNodeTable<bool> ScopedEnums;         // enumerated types written with scoped values
    TNodeTable<TNodeItem*> SchemaRoots;   // null: not asked yet
    TNodeTable<TXsdIdBase*> ChainEnds;    // kChainUnknown: not asked yet
    TNodeSideTable<TEnumNamePart> EnumNameParts;
    TNodeSideTable<TResolvedType> Types;
    // Complex types whose members follow their extension's base (generator/ContentModels.cpp).
    struct TBaseChain {
        TXsdNode* SkipTo = nullptr;  // the first type from here on that adds members, or ends the chain
        TXsdNode* End = nullptr;     // the chain's last type
        uint32_t Hops = 0;           // from here to End
        bool Acyclic = false;        // no type of the chain from here is met twice
    };
    TNodeSideTable<TBaseChain> BaseChains;
    // The name each enumeration (its restriction) or custom type (its simple type) is
    // declared under, and the name it had to give up.
    TNodeSideTable<std::string> FinalNames;
    TNodeSideTable<std::string> RenamedFrom;
    static TXsdIdBase* const kChainUnknown;

    // A unit per document: the documents that include each other with this one (a
    // circle of includes), whose declarations this unit holds too, since units may not
    // use each other in a circle.
    TPointerSet<void> Merged;
    // The enumeration and custom type names declared (lower case).
    TNameSet DeclaredTypeNames;
    bool ScopingDecided = false;
    // Members that had to take another name in their class, by class (lower case) and
    // declaring node's number: their default assignments in that class's constructor go to it.
    struct TMemberKey {
        std::string Class;
        uint32_t Node;
        bool operator==(const TMemberKey& o) const { return Node == o.Node && Class == o.Class; }
    };
    struct TMemberKeyHash {
        std::size_t operator()(const TMemberKey& k) const {
            return TNameHash()(k.Class) ^ (std::size_t(k.Node) * 0x9E3779B97F4A7C15ull);
        }
    };
    TFlatHash<TMemberKey, std::string, TMemberKeyHash> MemberNames;
    std::string ConstructorClass;  // the class whose constructor is being written (lower case)
    // The type names the unit itself declares or may declare (lower case): a type of
    // another unit with such a name is written qualified by its unit.
    TTakenNames OwnTypeNames;
    // Units of other documents that the unit's declarations name, in order of first use.
    std::vector<std::string> UsedUnits;
    TNameSet UsedUnitSet;  // the same, lower case

private:
    struct TIndexDeleter {
        void operator()(TLoadIndex* Index) const;  // generator/Resolution.cpp
    };
    // Indexes the tree in its first walk, which also checks that the tree is numbered in
    // pre-order from its top; a tree that is not (built by hand, or changed since) is
    // numbered and walked again (generator/Resolution.cpp).
    void IndexTree();
    TNodeItem* FTop;
    std::size_t FNodeCount = 0;
    std::unique_ptr<TLoadIndex, TIndexDeleter> FIndex;
};

}  // namespace velmora
