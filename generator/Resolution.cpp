#include "generator/Resolution.h"

#include <algorithm>
#include <vector>

#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/Names.h"
#include "generator/NodeKind.h"
#include "generator/UnitNames.h"
#include "generator/Walk.h"
#include "model/HugePages.h"
#include "model/Text.h"

namespace velmora {

// ---------------------------------------------------------------------------
// The index.

namespace {

// Keys of the two lookups by type name, beside the node classes of declarations.
const char kComplexTypeKind = 0;
const char kNamedTypeKind = 0;
const char kSimpleTypeKind = 0;

bool DerivesFrom(const TNodeClassInfo* Class, const TNodeClassInfo& Base) {
    for (; Class; Class = Class->Base)
        if (Class == &Base) return true;
    return false;
}

uint32_t HashOf(std::string_view Name) {
    const uint64_t h = std::hash<std::string_view>()(Name);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// What the index holds: simple types, complex types, and declarations (Ref empty).
// One climb of the class chain answers for all three.
bool IsIndexed(TNodeItem* Node) {
    bool named = false;
    for (const TNodeClassInfo* c = Node->NodeClass(); c; c = c->Base) {
        if (c == &TSimpleType::ClassInfo || c == &TComplexType::ClassInfo) return true;
        if (c == &TXsdIdNameRef::ClassInfo) named = true;
    }
    return named && static_cast<TXsdIdNameRef*>(Node)->Ref().empty();
}

// The name a node is recorded under: a simpleType's name, a declaration's Name.
std::string_view NameOf(TXsdNode* Node) {
    if (auto* simple = NodeAs<TSimpleType>(Node)) return simple->Name();
    return static_cast<TXsdIdNameRef*>(Node)->Name();
}

// Does the indexed node answer a lookup of Kind? A declaration is found by its own
// class and as any named declaration; complex types also by the two type lookups.
bool Answers(TXsdNode* Node, const void* Kind) {
    if (Kind == &kNamedTypeKind) return NodeIs<TSimpleType>(Node) || NodeIs<TComplexType>(Node);
    if (Kind == &kComplexTypeKind) return NodeIs<TComplexType>(Node);
    if (Kind == &kSimpleTypeKind) return NodeIs<TSimpleType>(Node);
    auto* decl = NodeAs<TXsdIdNameRef>(Node);
    return decl && decl->Ref().empty() && (Kind == &TXsdIdNameRef::ClassInfo || Kind == &decl->Info());
}

// Fresh memory for Count elements of T, advised for huge pages when it spans some: on
// large trees the index is several megabytes written once.
template <class T>
std::vector<T> FreshVector(std::size_t Count) {
    std::vector<T> v;
    v.reserve(Count);
    AdviseHugePages(v.data(), Count * sizeof(T));
    v.resize(Count);
    return v;
}

}  // namespace

// The index of one whole tree. Each name owns a run of entries in document order (every
// indexed node of that name, whatever its kind); a schema root's lookup takes the first
// entry of the run that lies inside the root's range of pre-order numbers and answers
// the kind asked for.
struct TLoadIndex {
    struct TEntry {
        TXsdNode* Node;
        uint32_t Order;  // pre-order number in the indexed tree
    };
    // Open addressing with linear probing, at most half full; Count 0 marks a free slot.
    struct TSlot {
        uint32_t Hash = 0;
        uint32_t Begin = 0;  // the name's run in Entries
        uint32_t Count = 0;
    };

    const TSlot* Probe(std::string_view Name) const {
        if (Slots.empty()) return nullptr;
        const uint32_t hash = HashOf(Name);
        const std::size_t mask = Slots.size() - 1;
        for (std::size_t i = hash & mask; Slots[i].Count; i = (i + 1) & mask) {
            const TSlot& slot = Slots[i];
            if (slot.Hash == hash && NameOf(Entries[slot.Begin].Node) == Name) return &slot;
        }
        return nullptr;
    }

    std::vector<TSlot> Slots;
    std::vector<TEntry> Entries;
    TNodeMap<TXsdIdBase*> ChainEnds;
    std::vector<TSchemaIndex> Roots;  // the indexed top and every schema node below it
    TNodeMap<uint32_t> RootAt;        // a root's place in Roots
};

namespace {

// Pre-order below Top, numbering the nodes from 1 (Top is 0). Visit(node, order) sees
// each node; Leave(closes, order) is told when the children of a node for which Visit
// answered `closes` (not kNoRange) are done, order being the last number inside.
constexpr uint32_t kNoRange = UINT32_MAX;
template <class Visit, class Leave>
void NumberedWalk(TNodeItem* Top, Visit&& visit, Leave&& leave) {
    struct TPending {
        TNodeItem* Next;  // the next child to visit, or nullptr
        uint32_t Closes;
    };
    std::vector<TPending> pending;
    if (Top->HasChildren()) pending.push_back({Top->FirstChild(), kNoRange});
    uint32_t order = 0;
    while (!pending.empty()) {
        TPending& top = pending.back();
        if (!top.Next) {
            if (top.Closes != kNoRange) leave(top.Closes, order);
            pending.pop_back();
            continue;
        }
        TNodeItem* node = top.Next;
        top.Next = node->Next;
        const uint32_t closes = visit(node, ++order);
        if (node->HasChildren())
            pending.push_back({node->FirstChild(), closes});
        else if (closes != kNoRange)
            leave(closes, order);
    }
}

// Three passes below Top: the first counts the indexed nodes and notes the range of every
// schema root; the second counts them per name; the third places each in its name's run,
// so the runs keep document order and nothing is allocated on the way.
std::shared_ptr<TLoadIndex> BuildIndex(TNodeItem* Top) {
    auto load = std::make_shared<TLoadIndex>();
    auto openRoot = [&](TNodeItem* root, uint32_t order) {
        TSchemaIndex view;
        view.Root = root;
        view.Load = load.get();
        view.ChainEnds = &load->ChainEnds;
        view.First = order + 1;  // the root itself is no declaration
        load->RootAt.emplace(root, static_cast<uint32_t>(load->Roots.size()));
        load->Roots.push_back(view);
        return static_cast<uint32_t>(load->Roots.size() - 1);
    };
    std::size_t indexed = 0;
    uint32_t last = 0;
    openRoot(Top, 0);
    NumberedWalk(
        Top,
        [&](TNodeItem* node, uint32_t order) {
            last = order;
            if (IsIndexed(node)) ++indexed;
            return NodeIs<TSchema>(node) ? openRoot(node, order) : kNoRange;
        },
        [&](uint32_t root, uint32_t order) { load->Roots[root].Last = order + 1; });
    load->Roots[0].Last = last + 1;
    if (indexed == 0) return load;

    std::size_t slots = 16;
    while (slots < 2 * indexed) slots *= 2;
    load->Slots = FreshVector<TLoadIndex::TSlot>(slots);
    const std::size_t mask = slots - 1;
    // Second pass: the slot of each indexed node, in document order; a new name's slot
    // remembers one node of that name (in Begin, as a place in `named`) until the runs are laid out.
    std::vector<uint32_t> slotOf = FreshVector<uint32_t>(indexed);
    std::vector<TXsdNode*> named = FreshVector<TXsdNode*>(indexed);
    std::size_t n = 0;
    WalkBelow(*Top, [&](TNodeItem* node) {
        if (!IsIndexed(node)) return TWalkStep::Descend;
        auto* xsd = static_cast<TXsdNode*>(node);
        const std::string_view name = NameOf(xsd);
        const uint32_t hash = HashOf(name);
        std::size_t i = hash & mask;
        for (;; i = (i + 1) & mask) {
            TLoadIndex::TSlot& slot = load->Slots[i];
            if (!slot.Count) {
                slot = TLoadIndex::TSlot{hash, static_cast<uint32_t>(n), 0};
                break;
            }
            if (slot.Hash == hash && NameOf(named[slot.Begin]) == name) break;
        }
        ++load->Slots[i].Count;
        named[n] = xsd;
        slotOf[n++] = static_cast<uint32_t>(i);
        return TWalkStep::Descend;
    });
    uint32_t next = 0;
    for (TLoadIndex::TSlot& slot : load->Slots) {
        if (!slot.Count) continue;
        slot.Begin = next;
        next += slot.Count;
        slot.Count = 0;  // counts again while placing
    }
    named = {};
    // Third pass: each node into its run, with its number.
    load->Entries = FreshVector<TLoadIndex::TEntry>(indexed);
    n = 0;
    NumberedWalk(
        Top,
        [&](TNodeItem* node, uint32_t order) {
            if (IsIndexed(node)) {
                TLoadIndex::TSlot& slot = load->Slots[slotOf[n++]];
                load->Entries[slot.Begin + slot.Count++] = TLoadIndex::TEntry{static_cast<TXsdNode*>(node), order};
            }
            return kNoRange;
        },
        [](uint32_t, uint32_t) {});
    return load;
}

// Trees whose index is alive, each held by the nodes of its tree. An entry whose tree
// is gone has expired and is rebuilt when a new tree takes the same address.
std::unordered_map<const TNodeItem*, std::weak_ptr<TLoadIndex>>& LiveIndexes() {
    thread_local std::unordered_map<const TNodeItem*, std::weak_ptr<TLoadIndex>> live;
    return live;
}

void ForgetExpired(std::unordered_map<const TNodeItem*, std::weak_ptr<TLoadIndex>>& live) {
    for (auto it = live.begin(); it != live.end();)
        it = it->second.expired() ? live.erase(it) : std::next(it);
}

std::shared_ptr<TSchemaIndex> ViewOf(const std::shared_ptr<TLoadIndex>& Load, const TNodeItem* Root) {
    auto* at = Load->RootAt.find(Root);
    if (!at) return nullptr;
    return std::shared_ptr<TSchemaIndex>(Load, &Load->Roots[at->second]);
}

std::shared_ptr<TSchemaIndex> LiveView(const TNodeItem* Key, const TNodeItem* Root) {
    auto& live = LiveIndexes();
    auto it = live.find(Key);
    if (it == live.end()) return nullptr;
    auto load = it->second.lock();
    return load ? ViewOf(load, Root) : nullptr;
}

}  // namespace

TXsdNode* TSchemaIndex::Find(const void* Kind, std::string_view Name) const {
    const TLoadIndex::TSlot* slot = Load->Probe(Name);
    if (!slot) return nullptr;
    const TLoadIndex::TEntry* run = Load->Entries.data() + slot->Begin;
    const TLoadIndex::TEntry* end = run + slot->Count;
    // Most names are declared once, or first inside this root: no search.
    if (run->Order < First)
        run = std::lower_bound(run, end, First, [](const TLoadIndex::TEntry& e, uint32_t o) { return e.Order < o; });
    for (; run != end && run->Order < Last; ++run)
        if (Answers(run->Node, Kind)) return run->Node;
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

TSimpleType* TSchemaIndex::SimpleType(std::string_view TypeName) const {
    return TypeName.empty() ? nullptr : static_cast<TSimpleType*>(Find(&kSimpleTypeKind, TypeName));
}

std::shared_ptr<TSchemaIndex> UnitIndex(TGenerationScope& Scope) {
    if (!Scope.UnitIndex) Scope.UnitIndex = IndexOf(Scope.UnitRoot);
    return Scope.UnitIndex;
}

std::shared_ptr<TSchemaIndex> IndexOf(TNodeItem* Root) {
    // Consecutive lookups mostly come from the same schema root.
    thread_local const TNodeItem* lastRoot = nullptr;
    thread_local std::weak_ptr<TSchemaIndex> lastView;
    if (Root == lastRoot)
        if (auto view = lastView.lock()) return view;

    // A schema root (or the top) is covered by the index of its whole tree; any other
    // node asked about directly gets an index of its own subtree.
    TNodeItem* top = Root;
    while (top->Parent) top = top->Parent;
    TNodeItem* key = Root == top || NodeIs<TSchema>(Root) ? top : Root;
    auto view = LiveView(key, Root);
    if (!view) {
        auto load = BuildIndex(key);
        auto& live = LiveIndexes();
        if (live.size() >= 64) ForgetExpired(live);
        live[key] = load;
        view = ViewOf(load, Root);
    }
    lastRoot = Root;
    lastView = view;
    return view;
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
    // A unit of the whole family is one scope of names: every lookup sees the whole
    // tree, and the first declaration of a name in document order answers.
    if (TGenerationScope* scope = TGenerationScope::Active(); scope && scope->UnitRoot) {
        // So is a circle of documents that include each other, held by one unit.
        if (scope->Family || (!scope->Merged.empty() && HeldByUnit(SchemaRootOf(Node)))) return UnitIndex(*scope);
    }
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
    std::string result;
    result.reserve(Name.size() + 2);
    AppendIdentifier(result, Name);
    if (IsReservedWord(Name)) result += "__";
    return result;
}

std::string IdentifierName(const TXsdIdNameRef& Node) { return IdentifierName(DeclName(Node)); }

std::string_view DelphiTypeName(std::string_view TypeName) {
    static constexpr std::string_view kDelphiTypes[] = {"String",   "Integer",  "Double", "Boolean",
                                                        "Int64",    "Longword", "Word",   "Byte",
                                                        "Shortint", "Smallint", "Variant"};
    for (std::string_view name : kDelphiTypes)
        if (SameText(name, TypeName)) return name;
    return {};
}

std::string NamedTypeReference(const TSchemaIndex& Index, std::string_view TypeName, bool* Unknown, bool SimpleOnly) {
    if (Unknown) *Unknown = false;
    if (TypeName.empty()) return {};
    // A prefixed name (tns:Address) names its declaration by its local part.
    const std::string_view local = LocalPart(TypeName);
    TXsdNode* type = SimpleOnly ? Index.SimpleType(local) : Index.NamedType(local);
    if (!type) {
        if (const std::string_view delphi = DelphiTypeName(local); !delphi.empty()) return std::string(delphi);
        // A type the load does not know (declared nowhere, or in a document it did not
        // read): the member holds its value as text.
        if (Unknown) *Unknown = true;
        return "String";
    }
    NoteUse(*type);
    if (auto* simple = NodeAs<TSimpleType>(type)) {
        // A named enumeration is declared under its enumeration type name (TColorType,
        // not TColor): a reference must meet that declaration.
        for (TNodeItem* child = simple->FirstChild(); child; child = child->Next)
            if (auto* restriction = NodeAs<TRestriction>(child))
                if (restriction->HasEnumeration()) return QualifiedTypeName(*type, restriction->EnumTypeName());
        return QualifiedTypeName(*type, simple->CustomTypeName());
    }
    return QualifiedTypeName(*type, Prefixed("T", Identifier(local)));
}

std::string InlineTypeName(const TSchemaIndex& Index, TXsdIdBase& Base, bool* Unknown) {
    if (Unknown) *Unknown = false;
    if (auto* restriction = NodeAs<TRestriction>(&Base))
        if (restriction->HasEnumeration()) return restriction->EnumTypeName();
    // The base of an inline restriction or extension is a type reference like any other.
    return NamedTypeReference(Index, Base.Base(), Unknown);
}

TXsdIdBase* ChainEnd(TSchemaIndex& Index, TNodeItem& Node) {
    std::vector<const TNodeItem*> path;
    TXsdIdBase* found = nullptr;
    for (TNodeItem* x = &Node;;) {
        auto known = Index.ChainEnds->find(x);
        if (known != Index.ChainEnds->end()) {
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
    for (const TNodeItem* x : path) Index.ChainEnds->emplace(x, found);
    return found;
}

namespace {

// The type before the fallback to String: empty when nothing gives one.
const std::string& TypeBeforeDefault(TXsdAttributeElement& Node) {
    if (Node.TypeResolved) return Node.ResolvedType;
    TSchemaIndex& index = IndexFor(Node);
    std::string result(Node.TypeAttr());
    bool unknown = false;
    if (!Node.Ref().empty()) {
        // The declaration has no Ref of its own, so this goes one step, never a chain.
        if (auto* decl = NodeAs<TXsdAttributeElement>(index.Declaration(Node.Info(), RefName(Node)))) {
            result = TypeBeforeDefault(*decl);
            unknown = decl->TypeUnknown;
            Node.TypeNode = decl->TypeNode;
        } else {
            Node.TypeNode = result.empty() ? nullptr : index.NamedType(LocalPart(result));
            result = NamedTypeReference(index, result, &unknown);
        }
    } else if (result.empty()) {
        for (TNodeItem* child = Node.FirstChild(); child; child = child->Next) {
            if (TXsdIdBase* base = ChainEnd(index, *child)) {
                result = InlineTypeName(index, *base, &unknown);
                auto* restriction = NodeAs<TRestriction>(base);
                Node.TypeNode = restriction && restriction->HasEnumeration() ? restriction
                                                                             : index.NamedType(LocalPart(base->Base()));
                break;
            }
        }
    } else {
        Node.TypeNode = index.NamedType(LocalPart(result));
        result = NamedTypeReference(index, result, &unknown);
    }
    Node.TypeUnknown = unknown;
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
    auto* decl = NodeAs<TXsdAttributeElement>(IndexFor(*this).Declaration(Info(), RefName(*this)));
    return decl ? std::string(decl->DefaultAttr()) : std::string();
}

}  // namespace velmora
