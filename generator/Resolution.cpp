#include "generator/Resolution.h"

#include <algorithm>
#include <vector>

#include "generator/ClassTemplates.h"
#include "generator/FlatHash.h"
#include "generator/Members.h"
#include "generator/Names.h"
#include "generator/NodeKind.h"
#include "generator/NodeOperations.h"
#include "generator/UnitNames.h"
#include "generator/Walk.h"
#include "model/Walk.h"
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
    // A name's run in Entries.
    struct TRun {
        uint32_t Begin = 0;
        uint32_t Count = 0;
    };

    const TRun* Probe(std::string_view Name) const {
        const auto* entry = Names.Find(Name);
        return entry ? &entry->Second : nullptr;
    }

    // The names are views of the loaded text, as long-lived as the tree.
    TFlatHash<std::string_view, TRun, TNameHash> Names;
    std::vector<TEntry> Entries;
    std::vector<TSchemaIndex> Roots;  // the indexed top and every schema node below it
    std::vector<uint32_t> RootAt;     // by node number: a root's place in Roots
};

namespace {

constexpr uint32_t kNoRoot = UINT32_MAX;

// Two walks below Top, a numbered tree: the first counts the indexed nodes per name
// (each name's slot, in document order) and notes the range of every schema root; then
// each indexed node goes into its name's run, so the runs keep document order and
// nothing is allocated on the way.
TLoadIndex* BuildIndex(TNodeItem& Top, std::size_t NodeCount) {
    auto load = std::make_unique<TLoadIndex>();
    load->RootAt.assign(NodeCount, kNoRoot);
    // Open roots: their place in Roots, innermost last, with the depth they stand at.
    std::vector<std::pair<uint32_t, uint32_t>> open;
    auto openRoot = [&](TNodeItem& root, uint32_t depth) {
        TSchemaIndex view;
        view.Root = &root;
        view.Load = load.get();
        view.First = root.Number + 1;  // the root itself is no declaration
        load->RootAt[root.Number] = static_cast<uint32_t>(load->Roots.size());
        open.emplace_back(static_cast<uint32_t>(load->Roots.size()), depth);
        load->Roots.push_back(view);
    };
    auto closeRoots = [&](uint32_t depth, uint32_t last) {
        while (!open.empty() && open.back().second >= depth) {
            load->Roots[open.back().first].Last = last + 1;
            open.pop_back();
        }
    };
    std::size_t indexed = 0;
    WalkTree(Top, [&](TNodeItem& node, uint32_t) {
        if (IsIndexed(&node)) ++indexed;
        return TWalkStep::Descend;
    });
    // The run of each indexed node's name, in document order: the table is sized for
    // every name at once, so a run stays where it is.
    load->Names.Reserve(indexed);
    std::vector<TLoadIndex::TRun*> runOf = FreshVector<TLoadIndex::TRun*>(indexed);
    std::vector<TXsdNode*> named = FreshVector<TXsdNode*>(indexed);
    std::size_t n = 0;
    uint32_t last = 0;
    openRoot(Top, 0);
    WalkTree(Top, [&](TNodeItem& node, uint32_t depth) {
        closeRoots(depth, last);
        last = node.Number;
        if (NodeIs<TSchema>(&node)) openRoot(node, depth);
        if (!IsIndexed(&node)) return TWalkStep::Descend;
        auto* xsd = static_cast<TXsdNode*>(&node);
        TLoadIndex::TRun& run = load->Names.Insert(NameOf(xsd)).Second;
        ++run.Count;
        named[n] = xsd;
        runOf[n++] = &run;
        return TWalkStep::Descend;
    });
    closeRoots(0, last);
    if (indexed == 0) return load.release();
    uint32_t next = 0;
    load->Names.ForEach([&](auto& entry) {
        entry.Second.Begin = next;
        next += entry.Second.Count;
        entry.Second.Count = 0;  // counts again while placing
    });
    // Each node into its run, with its number.
    load->Entries = FreshVector<TLoadIndex::TEntry>(indexed);
    for (std::size_t k = 0; k < indexed; ++k) {
        TLoadIndex::TRun& run = *runOf[k];
        load->Entries[run.Begin + run.Count++] = TLoadIndex::TEntry{named[k], named[k]->Number};
    }
    return load.release();
}

}  // namespace

TGenerationContext::~TGenerationContext() = default;

void TGenerationContext::TIndexDeleter::operator()(TLoadIndex* Index) const { delete Index; }

TLoadIndex& TGenerationContext::Index() {
    if (!FIndex) FIndex.reset(BuildIndex(*FTop, FNodeCount));
    return *FIndex;
}

TXsdNode* TSchemaIndex::Find(const void* Kind, std::string_view Name) const {
    const TLoadIndex::TRun* slot = Load->Probe(Name);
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

TSchemaIndex& IndexOf(TGenerationContext& Ctx, TNodeItem& Root) {
    TLoadIndex& load = Ctx.Index();
    const uint32_t at = Root.Number < load.RootAt.size() ? load.RootAt[Root.Number] : kNoRoot;
    // Only the top and the schema nodes are roots; any other node sees its tree's top's.
    return load.Roots[at == kNoRoot ? 0 : at];
}

TSchemaIndex& UnitIndex(TGenerationContext& Ctx) { return IndexOf(Ctx, *Ctx.UnitRoot); }

TSchemaIndex& IndexFor(TGenerationContext& Ctx, TNodeItem& Node) {
    // A unit of the whole family is one scope of names: every lookup sees the whole
    // tree, and the first declaration of a name in document order answers.
    TNodeItem* root = SchemaRootOf(Ctx, Node);
    if (Ctx.InUnit()) {
        // So is a circle of documents that include each other, held by one unit.
        if (Ctx.Family || (!Ctx.Merged.empty() && HeldByUnit(Ctx, root))) return UnitIndex(Ctx);
    }
    return IndexOf(Ctx, *root);
}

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

std::string NamedTypeReference(TGenerationContext& Ctx, const TSchemaIndex& Index, std::string_view TypeName, bool* Unknown, bool SimpleOnly) {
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
    NoteUse(Ctx, *type);
    if (auto* simple = NodeAs<TSimpleType>(type)) {
        // A named enumeration is declared under its enumeration type name (TColorType,
        // not TColor): a reference must meet that declaration.
        for (TNodeItem* child = simple->FirstChild(); child; child = child->Next)
            if (auto* restriction = NodeAs<TRestriction>(child))
                if (HasEnumeration(*restriction))
                    return QualifiedTypeName(Ctx, *type, EnumTypeName(Ctx, *restriction));
        return QualifiedTypeName(Ctx, *type, CustomTypeName(Ctx, *simple));
    }
    return QualifiedTypeName(Ctx, *type, Prefixed("T", Identifier(local)));
}

std::string InlineTypeName(TGenerationContext& Ctx, const TSchemaIndex& Index, TXsdIdBase& Base, bool* Unknown) {
    if (Unknown) *Unknown = false;
    if (auto* restriction = NodeAs<TRestriction>(&Base))
        if (HasEnumeration(*restriction)) return EnumTypeName(Ctx, *restriction);
    // The base of an inline restriction or extension is a type reference like any other.
    return NamedTypeReference(Ctx, Index, Base.Base(), Unknown);
}

TXsdIdBase* ChainEnd(TGenerationContext& Ctx, TNodeItem& Node) {
    std::vector<const TNodeItem*> path;
    TXsdIdBase* found = nullptr;
    auto known = [&](const TNodeItem* x) {
        return x->Number < Ctx.ChainEnds.size() ? Ctx.ChainEnds[x->Number] : TGenerationContext::kChainUnknown;
    };
    for (TNodeItem* x = &Node;;) {
        if (TXsdIdBase* end = known(x); end != TGenerationContext::kChainUnknown) {
            found = end;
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
    for (const TNodeItem* x : path)
        if (x->Number < Ctx.ChainEnds.size()) Ctx.ChainEnds[x->Number] = found;
    return found;
}

namespace {

// The type before the fallback to String: empty when nothing gives one.
const TResolvedType& ResolvedType(TGenerationContext& Ctx, TXsdAttributeElement& Node) {
    if (const TResolvedType* known = Ctx.Types.Find(Node)) return *known;
    TSchemaIndex& index = IndexFor(Ctx, Node);
    TResolvedType resolved;
    std::string result(Node.TypeAttr());
    bool unknown = false;
    if (!Node.Ref().empty()) {
        // The declaration has no Ref of its own, so this goes one step, never a chain.
        if (auto* decl = NodeAs<TXsdAttributeElement>(index.Declaration(Node.Info(), RefName(Node)))) {
            const TResolvedType& declared = ResolvedType(Ctx, *decl);
            result = declared.Type;
            unknown = declared.Unknown;
            resolved.Node = declared.Node;
        } else {
            resolved.Node = result.empty() ? nullptr : index.NamedType(LocalPart(result));
            result = NamedTypeReference(Ctx, index, result, &unknown);
        }
    } else if (result.empty()) {
        for (TNodeItem* child = Node.FirstChild(); child; child = child->Next) {
            if (TXsdIdBase* base = ChainEnd(Ctx, *child)) {
                result = InlineTypeName(Ctx, index, *base, &unknown);
                auto* restriction = NodeAs<TRestriction>(base);
                resolved.Node = restriction && HasEnumeration(*restriction)
                                    ? restriction
                                    : index.NamedType(LocalPart(base->Base()));
                break;
            }
        }
    } else {
        resolved.Node = index.NamedType(LocalPart(result));
        result = NamedTypeReference(Ctx, index, result, &unknown);
    }
    resolved.Unknown = unknown;
    resolved.Type = std::move(result);
    return Ctx.Types.Set(Node, std::move(resolved));
}

}  // namespace

std::string_view TypeOf(TGenerationContext& Ctx, TXsdAttributeElement& Node) {
    const std::string& type = ResolvedType(Ctx, Node).Type;
    // No type attribute, no inline type, or an unresolved reference: the member still
    // needs a type, and text is what such a declaration holds.
    return type.empty() ? std::string_view("String") : std::string_view(type);
}

TXsdNode* TypeNodeOf(TGenerationContext& Ctx, TXsdAttributeElement& Node) { return ResolvedType(Ctx, Node).Node; }

bool TypeUnknown(TGenerationContext& Ctx, TXsdAttributeElement& Node) { return ResolvedType(Ctx, Node).Unknown; }

}  // namespace velmora
