#include "generator/Resolution.h"

#include <vector>

#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/Walk.h"

namespace velmora {

// ---------------------------------------------------------------------------
// The index.

namespace {

// Keys of the two lookups by type name, beside the node classes of declarations.
const char kComplexTypeKind = 0;
const char kNamedTypeKind = 0;

bool DerivesFrom(const TNodeClassInfo* Class, const TNodeClassInfo& Base) {
    for (; Class; Class = Class->Base)
        if (Class == &Base) return true;
    return false;
}

// One pre-order pass below Root; the first declaration of each key stays.
std::shared_ptr<TSchemaIndex> BuildIndex(TNodeItem* Root) {
    auto index = std::make_shared<TSchemaIndex>();
    index->Root = Root;
    if (!Root) return index;
    std::size_t entries = 0;
    WalkBelow(*Root, [&](TNodeItem* node) {
        if (NodeIs<TSimpleType>(node)) ++entries;
        else if (NodeIs<TXsdIdNameRef>(node)) entries += NodeIs<TComplexType>(node) ? 4 : 2;
        return TWalkStep::Descend;
    });
    index->Reserve(entries);
    WalkBelow(*Root, [&](TNodeItem* node) {
        if (auto* simple = NodeAs<TSimpleType>(node)) {
            index->Add(&kNamedTypeKind, simple->Name, simple);
        } else if (auto* decl = NodeAs<TXsdIdNameRef>(node)) {
            if (auto* complex = NodeAs<TComplexType>(decl)) {
                index->Add(&kComplexTypeKind, complex->Name(), complex);
                index->Add(&kNamedTypeKind, complex->Name(), complex);
            }
            // A declaration, not another reference: its Name is its name attribute. It is
            // found by its own class and as any named declaration.
            if (decl->Ref().empty()) {
                index->Add(&decl->Info(), decl->Name(), decl);
                index->Add(&TXsdIdNameRef::ClassInfo, decl->Name(), decl);
            }
        }
        return TWalkStep::Descend;
    });
    return index;
}

// Roots whose index is alive, each held by the nodes of its tree. An entry whose
// tree is gone has expired and is rebuilt when a new tree takes the same address.
std::unordered_map<const TNodeItem*, std::weak_ptr<TSchemaIndex>>& LiveIndexes() {
    thread_local std::unordered_map<const TNodeItem*, std::weak_ptr<TSchemaIndex>> live;
    return live;
}

void ForgetExpired(std::unordered_map<const TNodeItem*, std::weak_ptr<TSchemaIndex>>& live) {
    for (auto it = live.begin(); it != live.end();)
        it = it->second.expired() ? live.erase(it) : std::next(it);
}

}  // namespace

// Kinds are static class tables and two static markers, all within one small data
// segment: their addresses, shifted, fit 32 bits without two of them meeting.
uint32_t TSchemaIndex::KindOf(const void* Kind) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Kind) >> 3); }

uint32_t TSchemaIndex::HashOf(uint32_t Kind, std::string_view Name) {
    uint64_t h = std::hash<std::string_view>()(Name) ^ (uint64_t(Kind) * 0x9E3779B97F4A7C15ull);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// The name a node is recorded under: a simpleType's name, a declaration's Name.
std::string_view TSchemaIndex::NameOf(TXsdNode* Node) {
    if (auto* simple = NodeAs<TSimpleType>(Node)) return simple->Name;
    return static_cast<TXsdIdNameRef*>(Node)->Name();
}

bool TSchemaIndex::Holds(const TSlot& Slot, uint32_t Hash, uint32_t Kind, std::string_view Name) const {
    return Slot.Hash == Hash && Slot.Kind == Kind && NameOf(Slot.Node) == Name;
}

void TSchemaIndex::Rehash(std::size_t Slots) {
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(Slots, TSlot{});
    const std::size_t mask = FSlots.size() - 1;
    for (const TSlot& slot : old) {
        if (!slot.Node) continue;
        std::size_t i = slot.Hash & mask;
        while (FSlots[i].Node) i = (i + 1) & mask;
        FSlots[i] = slot;
    }
}

void TSchemaIndex::Reserve(std::size_t Entries) {
    std::size_t slots = 1024;
    while (slots < 2 * Entries) slots *= 2;  // at most half full
    if (slots > FSlots.size()) Rehash(slots);
}

void TSchemaIndex::Add(const void* Kind, std::string_view Name, TXsdNode* Node) {
    if (2 * (FCount + 1) > FSlots.size()) Rehash(FSlots.empty() ? 1024 : 2 * FSlots.size());
    const uint32_t kind = KindOf(Kind);
    const uint32_t hash = HashOf(kind, Name);
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = hash & mask;
    for (; FSlots[i].Node; i = (i + 1) & mask)
        if (Holds(FSlots[i], hash, kind, Name)) return;  // the first stays
    FSlots[i] = TSlot{Node, hash, kind};
    ++FCount;
}

TXsdNode* TSchemaIndex::Find(const void* Kind, std::string_view Name) const {
    if (FSlots.empty()) return nullptr;
    const uint32_t kind = KindOf(Kind);
    const uint32_t hash = HashOf(kind, Name);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = hash & mask; FSlots[i].Node; i = (i + 1) & mask)
        if (Holds(FSlots[i], hash, kind, Name)) return FSlots[i].Node;
    return nullptr;
}

TXsdIdNameRef* TSchemaIndex::Declaration(const TNodeClassInfo& NodeClass, std::string_view Name) const {
    // Declarations are recorded by their own class and as any named declaration; a
    // class between the two (an abstract base) is looked for the slow way.
    if (NodeClass.Create || &NodeClass == &TXsdIdNameRef::ClassInfo)
        return static_cast<TXsdIdNameRef*>(Find(&NodeClass, Name));
    TXsdIdNameRef* found = nullptr;
    if (Root)
        WalkBelow(*Root, [&](TNodeItem* node) {
            auto* decl = NodeAs<TXsdIdNameRef>(node);
            if (decl && decl->Ref().empty() && decl->Name() == Name && DerivesFrom(&decl->Info(), NodeClass)) {
                found = decl;
                return TWalkStep::Stop;
            }
            return TWalkStep::Descend;
        });
    return found;
}

TComplexType* TSchemaIndex::ComplexType(std::string_view TypeName) const {
    return TypeName.empty() ? nullptr : static_cast<TComplexType*>(Find(&kComplexTypeKind, TypeName));
}

TXsdNode* TSchemaIndex::NamedType(std::string_view TypeName) const {
    return TypeName.empty() ? nullptr : Find(&kNamedTypeKind, TypeName);
}

std::shared_ptr<TSchemaIndex> IndexOf(TNodeItem* Root) {
    auto& live = LiveIndexes();
    auto it = live.find(Root);
    if (it != live.end())
        if (auto index = it->second.lock()) return index;
    auto index = BuildIndex(Root);
    if (live.size() >= 64) ForgetExpired(live);
    live[Root] = index;
    return index;
}

namespace {

// Where a node keeps its schema root's index, if it keeps one.
std::shared_ptr<TSchemaIndex>* KeptIndex(TNodeItem* Node) {
    if (auto* member = NodeAs<TXsdAttributeElement>(Node)) return &member->Index;
    if (auto* complex = NodeAs<TComplexType>(Node)) return &complex->Index;
    return nullptr;
}

// Up the parents from Node to its schema root: an ancestor on the way that keeps the
// index has the same schema root, so the climb ends there.
std::shared_ptr<TSchemaIndex> LookUpIndex(TNodeItem& Node) {
    for (TNodeItem* n = &Node;;) {
        if (NodeIs<TSchema>(n) || !n->Parent) return IndexOf(n);
        n = n->Parent;
        if (std::shared_ptr<TSchemaIndex>* kept = KeptIndex(n); kept && *kept) return *kept;
    }
}

TSchemaIndex& KeptIndexFor(TNodeItem& Node, std::shared_ptr<TSchemaIndex>& Slot) {
    if (!Slot) Slot = LookUpIndex(Node);
    return *Slot;
}

}  // namespace

TSchemaIndex& IndexFor(TXsdAttributeElement& Node) { return KeptIndexFor(Node, Node.Index); }

TSchemaIndex& IndexFor(TComplexType& Node) { return KeptIndexFor(Node, Node.Index); }

TSchemaIndex& IndexFor(TNodeItem& Node, std::shared_ptr<TSchemaIndex>& Hold) {
    if (std::shared_ptr<TSchemaIndex>* kept = KeptIndex(&Node)) return KeptIndexFor(Node, *kept);
    Hold = LookUpIndex(Node);
    return *Hold;
}

TXsdIdNameRef* FindDeclaration(TNodeItem* Top, std::string_view DeclName, const TNodeClassInfo& NodeClass) {
    return IndexOf(Top)->Declaration(NodeClass, DeclName);
}

bool IsNamedType(TNodeItem* Top, std::string_view TypeName) { return IndexOf(Top)->NamedType(TypeName) != nullptr; }

TComplexType* FindComplexType(TNodeItem* Top, std::string_view TypeName) { return IndexOf(Top)->ComplexType(TypeName); }

// ---------------------------------------------------------------------------
// Names and types.

std::string IdentifierName(std::string_view Name) {
    std::string result(Name);
    if (IsReservedWord(Name)) result += "__";
    return result;
}

std::string IdentifierName(const TXsdIdNameRef& Node) { return IdentifierName(Node.Name()); }

std::string NamedTypeReference(const TSchemaIndex& Index, std::string_view TypeName) {
    TXsdNode* type = Index.NamedType(TypeName);
    if (!type) return std::string(TypeName);
    // A named enumeration is declared under its enumeration type name (TColorType, not
    // TColor): a reference must meet that declaration.
    if (auto* simple = NodeAs<TSimpleType>(type)) {
        for (std::size_t i = 0; i < simple->ChildCount(); ++i)
            if (auto* restriction = NodeAs<TRestriction>(simple->Child(i)))
                if (restriction->HasEnumeration()) return restriction->EnumTypeName();
    }
    return Prefixed("T", TypeName);
}

std::string InlineTypeName(const TSchemaIndex& Index, TXsdIdBase& Base) {
    if (auto* restriction = NodeAs<TRestriction>(&Base))
        if (restriction->HasEnumeration()) return restriction->EnumTypeName();
    // The base of an inline restriction or extension is a type reference like any other.
    return NamedTypeReference(Index, Base.Base);
}

TXsdIdBase* ChainEnd(TSchemaIndex& Index, TNodeItem& Node) {
    std::vector<const TNodeItem*> path;
    TXsdIdBase* found = nullptr;
    for (TNodeItem* x = &Node;;) {
        auto known = Index.ChainEnds.find(x);
        if (known != Index.ChainEnds.end()) {
            found = known->second;
            break;
        }
        path.push_back(x);
        TNodeItem* first = x->FirstChild();
        if (!first) break;
        if (auto* base = NodeAs<TXsdIdBase>(first)) {
            found = base;
            break;
        }
        x = first;
    }
    for (const TNodeItem* x : path) Index.ChainEnds.emplace(x, found);
    return found;
}

namespace {

// The type before the fallback to String: empty when nothing gives one.
const std::string& TypeBeforeDefault(TXsdAttributeElement& Node) {
    if (Node.TypeResolved) return Node.ResolvedType;
    TSchemaIndex& index = IndexFor(Node);
    std::string result(Node.TypeAttr());
    bool inlineType = false;
    if (!Node.Ref().empty()) {
        // The declaration has no Ref of its own, so this goes one step, never a chain.
        if (auto* decl = NodeAs<TXsdAttributeElement>(index.Declaration(Node.Info(), Node.Ref())))
            result = TypeBeforeDefault(*decl);
    } else if (result.empty()) {
        for (std::size_t i = 0; i < Node.ChildCount() && !inlineType; ++i) {
            if (TXsdIdBase* base = ChainEnd(index, *Node.Child(i))) {
                result = InlineTypeName(index, *base);
                inlineType = true;
            }
        }
    }
    if (!inlineType) result = NamedTypeReference(index, result);
    Node.ResolvedType = std::move(result);
    Node.TypeResolved = true;
    return Node.ResolvedType;
}

}  // namespace

std::string_view TypeOf(TXsdAttributeElement& Node) {
    const std::string& type = TypeBeforeDefault(Node);
    // No type attribute, no inline type, or an unresolved reference: the member still
    // needs a type, and text is what such a declaration holds.
    return type.empty() ? std::string_view("String") : std::string_view(type);
}

std::string TXsdAttributeElement::TypeValue() { return std::string(TypeOf(*this)); }

std::string TXsdAttributeElement::DefaultValue() {
    if (Ref().empty()) return std::string(DefaultAttr());
    auto* decl = NodeAs<TXsdAttributeElement>(IndexFor(*this).Declaration(Info(), Ref()));
    return decl ? std::string(decl->DefaultAttr()) : std::string();
}

}  // namespace velmora
