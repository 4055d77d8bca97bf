#include "generator/UnitNames.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "generator/ClassList.h"
#include "generator/Members.h"
#include "generator/Names.h"
#include "generator/TreeSearch.h"
#include "generator/Walk.h"
#include "model/Text.h"
#include "reader/FileIO.h"

namespace velmora {

namespace {

// Names that the frame of every unit uses at its top level: a value of an unscoped
// enumeration of the same name would hide them.
constexpr std::array<std::string_view, 21> kFrameIdentifiers = {
    "integer", "double", "boolean", "int64", "longword", "word", "byte", "shortint", "smallint", "variant",
    "tremotable", "as_attribute", "xoattributeonlastmember", "xoinlinearrays", "xoholderclass", "include",
    "invokeregistry", "types", "xsbuiltins", "classes", "sysutils"};

// Names the declarations of Root's unit, once per root: every enumeration, then every
// custom type, each under the name its declaration makes unless a class of the unit or
// an earlier enumeration or custom type has it already; then it takes the first free
// name with "_2", "_3", ... appended.
void EnsureNamed(TGenerationScope& Scope, TNodeItem& Root) {
    if (!Scope.NamedRoots.insert(&Root).second) return;
    std::vector<TRestriction*> enums;
    std::vector<TSimpleType*> customs;
    std::vector<TXsdIdNameRef*> classes;  // complex types and elements that may have a class
    ForEachUnitNode(Root, Scope.Family, &Root == Scope.UnitRoot ? &Scope.Merged : nullptr, [&](TNodeItem& node) {
        if (auto* restriction = NodeAs<TRestriction>(&node)) {
            if (restriction->HasEnumeration()) enums.push_back(restriction);
        } else if (auto* simple = NodeAs<TSimpleType>(&node)) {
            if (simple->IsCustomType()) customs.push_back(simple);
        } else if (NodeIs<TComplexType>(&node) || NodeIs<TElement>(&node)) {
            classes.push_back(static_cast<TXsdIdNameRef*>(&node));
        } else if (auto* group = NodeAs<TGroup>(&node)) {
            if (!group->Ref().empty() && group->MaxOccurs > 1) classes.push_back(group);  // its class and array
        }
    });
    std::vector<std::string> enumNames, customNames;
    std::unordered_set<std::string> wanted;  // the names the enumerations and custom types would take
    for (TRestriction* restriction : enums) wanted.insert(LowerCase(enumNames.emplace_back(RawEnumTypeName(*restriction))));
    for (TSimpleType* simple : customs)
        wanted.insert(LowerCase(customNames.emplace_back(Prefixed("T", Identifier(simple->Name())))));
    // The class names of the unit. Which elements have a class is worth asking only where
    // the answer can matter: for a name an enumeration or custom type would take, and for
    // the unit's own names, which also decide the qualified references to other units.
    const bool own = &Root == Scope.UnitRoot;
    std::unordered_set<std::string> taken;
    for (TXsdIdNameRef* node : classes) {
        const std::string lower = LowerCase(Prefixed("T", Identifier(DeclName(*node))));
        const bool element = !NodeIs<TComplexType>(node);  // an element or a repeated group: an array too
        if (!own && !wanted.count(lower) && !wanted.count(lower + "2") && !(element && wanted.count(lower + "array")))
            continue;
        if (!NodeIs<TGroup>(node) && !node->NeedsClass()) continue;
        taken.insert(lower);
        taken.insert(lower + "2");
        if (element) taken.insert(lower + "array");
    }
    auto name = [&](TNodeItem& declaration, const std::string& raw) {
        if (raw.empty()) return;
        std::string final = raw;
        for (int n = 2; !taken.insert(LowerCase(final)).second; ++n) final = raw + "_" + std::to_string(n);
        if (final != raw) Scope.RenamedFrom.emplace(&declaration, raw);
        Scope.DeclaredTypeNames.insert(LowerCase(final));
        Scope.FinalNames.emplace(&declaration, std::move(final));
    };
    for (std::size_t i = 0; i < enums.size(); ++i) name(*enums[i], enumNames[i]);
    for (std::size_t i = 0; i < customs.size(); ++i) name(*customs[i], customNames[i]);
    if (&Root == Scope.UnitRoot) Scope.OwnTypeNames = std::move(taken);
}

// The unit of the document whose schema node is Root, when that is another document's
// unit than the one being made; empty otherwise.
std::string OtherUnitOf(TGenerationScope& Scope, TNodeItem* Root) {
    if (Scope.Family || !Scope.UnitRoot || HeldByUnit(Root)) return {};
    auto* location = NodeAs<TXsdIdSchemaLoc>(Root->Parent);
    if (!location || location->SchemaLocation().empty()) return {};
    return UnitNameFromFile(location->SchemaLocation());
}

}  // namespace

TNodeItem* UnitRootOf(TNodeItem& Node) {
    TGenerationScope* scope = TGenerationScope::Active();
    if (scope && scope->Family && scope->UnitRoot) return scope->UnitRoot;
    TNodeItem* root = SchemaRootOf(Node);
    return scope && scope->UnitRoot && HeldByUnit(root) ? scope->UnitRoot : root;
}

bool HeldByUnit(const TNodeItem* Root) {
    TGenerationScope* scope = TGenerationScope::Active();
    if (!scope || !Root) return false;
    if (Root == scope->UnitRoot || scope->Family) return true;
    auto* schema = NodeAs<TSchema>(const_cast<TNodeItem*>(Root));
    return schema && schema->Document && scope->Merged.count(schema->Document);
}

std::unordered_set<const void*> CircleOf(TNodeItem& Root) {
    auto* top = NodeAs<TSchema>(&Root);
    // Only a document that an include leads back to stands in a circle.
    if (!top || !top->Document || !top->InCircle) return {};
    // The graph of documents: an edge from the document of each include or import to
    // the document it names, whether its walk went on or was cut.
    std::unordered_map<const void*, std::vector<const void*>> forward, backward;
    WalkBelow(Root, [&](TNodeItem* node) {
        auto* location = NodeAs<TXsdIdSchemaLoc>(node);
        if (!location || !location->Document || NodeIs<TRedefine>(node)) return TWalkStep::Descend;
        auto* from = NodeAs<TSchema>(SchemaRootOf(*node));
        if (from && from->Document) {
            forward[from->Document].push_back(location->Document);
            backward[location->Document].push_back(from->Document);
        }
        return TWalkStep::Descend;
    });
    auto reach = [&](std::unordered_map<const void*, std::vector<const void*>>& edges) {
        std::unordered_set<const void*> seen{top->Document};
        std::vector<const void*> pending{top->Document};
        while (!pending.empty()) {
            const void* d = pending.back();
            pending.pop_back();
            for (const void* next : edges[d])
                if (seen.insert(next).second) pending.push_back(next);
        }
        return seen;
    };
    const std::unordered_set<const void*> down = reach(forward), up = reach(backward);
    std::unordered_set<const void*> circle;
    for (const void* d : down)
        if (d != top->Document && up.count(d)) circle.insert(d);
    return circle;
}

std::string FinalTypeName(TNodeItem& Declaration, std::string Raw) {
    TGenerationScope* scope = TGenerationScope::Active();
    if (!scope || Raw.empty()) return Raw;
    EnsureNamed(*scope, *UnitRootOf(Declaration));
    auto it = scope->FinalNames.find(&Declaration);
    return it == scope->FinalNames.end() ? Raw : it->second;
}

std::string_view GivenUpName(const TNodeItem& Declaration) {
    TGenerationScope* scope = TGenerationScope::Active();
    if (!scope) return {};
    auto it = scope->RenamedFrom.find(&Declaration);
    return it == scope->RenamedFrom.end() ? std::string_view() : std::string_view(it->second);
}

namespace {

std::vector<std::string> LowerValues(const TRestriction& Enum) {
    std::vector<std::string> values;
    for (const TNodeItem* facet = Enum.FirstChild(); facet; facet = facet->Next)
        if (auto* enumeration = NodeAs<TEnumeration>(const_cast<TNodeItem*>(facet)))
            values.push_back(LowerCase(enumeration->Value()));
    return values;
}

}  // namespace

void DecideEnumScoping(TNodeItem& Root, const TClassCollection& Classes) {
    TGenerationScope* scope = TGenerationScope::Active();
    if (!scope || scope->ScopingDecided) return;
    scope->ScopingDecided = true;
    EnsureNamed(*scope, Root);
    std::unordered_set<std::string> identifiers;
    for (std::string_view name : kFrameIdentifiers) identifiers.emplace(name);
    for (std::size_t i = 0; i < Classes.Count(); ++i) identifiers.insert(LowerCase(Classes.Items(i).StringClassName));
    identifiers.insert(scope->DeclaredTypeNames.begin(), scope->DeclaredTypeNames.end());
    std::unordered_set<std::string> values;
    ForEachUnitNode(Root, scope->Family, &scope->Merged, [&](TNodeItem& node) {
        auto* restriction = NodeAs<TRestriction>(&node);
        if (!restriction || !restriction->IsEnumType()) return;
        const std::vector<std::string> own = LowerValues(*restriction);
        bool clash = false;
        for (const std::string& value : own) clash = clash || identifiers.count(value) || values.count(value);
        if (clash)
            scope->ScopedEnums.insert(restriction);
        else
            values.insert(own.begin(), own.end());
    });
}

bool ScopedEnum(const TRestriction& Enum) {
    TGenerationScope* scope = TGenerationScope::Active();
    return scope && scope->ScopedEnums.count(&Enum) != 0;
}

bool QualifiedEnumValues(TRestriction& Enum) {
    TGenerationScope* scope = TGenerationScope::Active();
    if (!scope) return false;
    return scope->ScopedEnums.count(&Enum) != 0 || (scope->UnitRoot && UnitRootOf(Enum) != scope->UnitRoot);
}

void NoteUse(TNodeItem& Node) {
    TGenerationScope* scope = TGenerationScope::Active();
    if (!scope) return;
    std::string unit = OtherUnitOf(*scope, SchemaRootOf(Node));
    if (unit.empty() || !scope->UsedUnitSet.insert(LowerCase(unit)).second) return;
    scope->UsedUnits.push_back(std::move(unit));
}

std::string QualifiedTypeName(TNodeItem& Declaration, std::string Name) {
    TGenerationScope* scope = TGenerationScope::Active();
    if (!scope || scope->Family || !scope->UnitRoot) return Name;
    EnsureNamed(*scope, *scope->UnitRoot);
    if (!scope->OwnTypeNames.count(LowerCase(Name))) return Name;
    std::string unit = OtherUnitOf(*scope, SchemaRootOf(Declaration));
    if (unit.empty()) return Name;
    return unit + "." + Name;
}

}  // namespace velmora
