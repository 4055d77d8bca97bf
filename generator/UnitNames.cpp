#include "generator/UnitNames.h"

#include <algorithm>
#include <array>
#include <vector>

#include "generator/ClassList.h"
#include "generator/Members.h"
#include "generator/Names.h"
#include "generator/NodeOperations.h"
#include "generator/Resolution.h"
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
void EnsureNamed(TGenerationContext& Ctx, TNodeItem& Root) {
    if (Ctx.Named.Get(Root) > 0) return;
    Ctx.Named.Set(Root, true);
    std::vector<TRestriction*> enums;
    std::vector<TSimpleType*> customs;
    std::vector<TXsdIdNameRef*> classes;  // complex types and elements that may have a class
    ForEachUnitNode(Root, Ctx.Family, &Root == Ctx.UnitRoot ? &Ctx.Merged : nullptr, [&](TNodeItem& node) {
        if (auto* restriction = NodeAs<TRestriction>(&node)) {
            if (HasEnumeration(Ctx, *restriction)) enums.push_back(restriction);
        } else if (auto* simple = NodeAs<TSimpleType>(&node)) {
            if (IsCustomType(*simple)) customs.push_back(simple);
        } else if (NodeIs<TComplexType>(&node) || NodeIs<TElement>(&node)) {
            classes.push_back(static_cast<TXsdIdNameRef*>(&node));
        } else if (auto* group = NodeAs<TGroup>(&node)) {
            if (!group->Ref().empty() && group->MaxOccurs > 1) classes.push_back(group);  // its class and array
        }
    });
    std::vector<std::string> enumNames, customNames;
    TNameSet wanted;  // the names the enumerations and custom types would take
    for (TRestriction* restriction : enums)
        wanted.Insert(LowerCase(enumNames.emplace_back(RawEnumTypeName(Ctx, *restriction))));
    for (TSimpleType* simple : customs)
        wanted.Insert(LowerCase(customNames.emplace_back(Prefixed("T", Identifier(simple->Name())))));
    // The class names of the unit. Which elements have a class is worth asking only where
    // the answer can matter: for a name an enumeration or custom type would take, and for
    // the unit's own names, which also decide the qualified references to other units.
    const bool own = &Root == Ctx.UnitRoot;
    TTakenNames taken;
    if (own) taken.Reserve(classes.size() + enums.size() + customs.size());
    std::string lower;  // "t" + the identifier, lower case, then with each ending in turn
    auto ending = [&lower](std::size_t base, std::string_view end) -> std::string_view {
        lower.resize(base);
        return lower.append(end);
    };
    for (TXsdIdNameRef* node : classes) {
        lower.assign(1, 't');
        AppendIdentifier(lower, DeclName(*node));
        LowerAsciiInPlace(lower.data() + 1, lower.size() - 1);
        const std::size_t base = lower.size();
        const bool element = !NodeIs<TComplexType>(node);  // an element or a repeated group: an array too
        if (!own && !wanted.Contains(ending(base, "")) && !wanted.Contains(ending(base, "2")) &&
            !(element && wanted.Contains(ending(base, "array"))))
            continue;
        if (!NodeIs<TGroup>(node) && !NeedsClass(Ctx, *node)) continue;
        taken.AddClass(ending(base, ""), element);
    }
    // For each name taken more than once (lower case), the number its next rename tries
    // first: every lower one is taken, so many types of one name are numbered at once.
    TFlatHash<std::string, int, TNameHash> nextNumber;
    auto name = [&](TNodeItem& declaration, const std::string& raw) {
        if (raw.empty()) return;
        std::string final = raw;
        if (!taken.Insert(LowerCase(final))) {
            int& next = nextNumber.Insert(LowerCase(raw)).Second;
            int n = std::max(next, 2);
            for (;; ++n) {
                final = raw + "_" + std::to_string(n);
                if (taken.Insert(LowerCase(final))) break;
            }
            next = n + 1;
        }
        if (final != raw) Ctx.RenamedFrom.Set(declaration, raw);
        Ctx.DeclaredTypeNames.Insert(LowerCase(final));
        Ctx.FinalNames.Set(declaration, std::move(final));
    };
    for (std::size_t i = 0; i < enums.size(); ++i) name(*enums[i], enumNames[i]);
    for (std::size_t i = 0; i < customs.size(); ++i) name(*customs[i], customNames[i]);
    if (&Root == Ctx.UnitRoot) Ctx.OwnTypeNames = std::move(taken);
}

// The unit of the document whose schema node is Root, when that is another document's
// unit than the one being made; empty otherwise.
std::string OtherUnitOf(TGenerationContext& Ctx, TNodeItem* Root) {
    if (Ctx.Family || !Ctx.UnitRoot || HeldByUnit(Ctx, Root)) return {};
    auto* location = NodeAs<TXsdIdSchemaLoc>(Root->Parent);
    if (!location || location->SchemaLocation().empty()) return {};
    return UnitNameFromFile(location->SchemaLocation());
}

}  // namespace

TNodeItem* UnitRootOf(TGenerationContext& Ctx, TNodeItem& Node) {
    if (Ctx.Family && Ctx.UnitRoot) return Ctx.UnitRoot;
    TNodeItem* root = SchemaRootOf(Ctx, Node);
    return Ctx.UnitRoot && HeldByUnit(Ctx, root) ? Ctx.UnitRoot : root;
}

bool HeldByUnit(const TGenerationContext& Ctx, const TNodeItem* Root) {
    if (!Ctx.InUnit() || !Root) return false;
    if (Root == Ctx.UnitRoot || Ctx.Family) return true;
    auto* schema = NodeAs<TSchema>(const_cast<TNodeItem*>(Root));
    return schema && schema->Document && Ctx.Merged.Contains(schema->Document);
}

TPointerSet<void> CircleOf(TGenerationContext& Ctx, TNodeItem& Root) {
    auto* top = NodeAs<TSchema>(&Root);
    // Only a document that an include leads back to stands in a circle.
    if (!top || !top->Document || !top->InCircle) return {};
    // The graph of documents: an edge from the document of each include or import to
    // the document it names, whether its walk went on or was cut.
    TFlatHash<const void*, std::vector<const void*>> forward, backward;
    ForEachLocation(Ctx, Root, [&](TXsdIdSchemaLoc& location, TNodeItem& schemaRoot) {
        auto* from = NodeAs<TSchema>(&schemaRoot);
        if (location.Document && from && from->Document) {
            forward.Insert(from->Document).Second.push_back(location.Document);
            backward.Insert(location.Document).Second.push_back(from->Document);
        }
    });
    auto reach = [&](const TFlatHash<const void*, std::vector<const void*>>& edges) {
        TPointerSet<void> seen;
        seen.Insert(top->Document);
        std::vector<const void*> pending{top->Document};
        while (!pending.empty()) {
            const void* d = pending.back();
            pending.pop_back();
            if (const auto* out = edges.Find(d))
                for (const void* next : out->Second)
                    if (seen.Insert(next)) pending.push_back(next);
        }
        return seen;
    };
    const TPointerSet<void> down = reach(forward), up = reach(backward);
    TPointerSet<void> circle;
    down.ForEach([&](const void* d) {
        if (d != top->Document && up.Contains(d)) circle.Insert(d);
    });
    return circle;
}

std::string FinalTypeName(TGenerationContext& Ctx, TNodeItem& Declaration, std::string Raw) {
    if (!Ctx.InUnit() || Raw.empty()) return Raw;
    EnsureNamed(Ctx, *UnitRootOf(Ctx, Declaration));
    const std::string* final = Ctx.FinalNames.Find(Declaration);
    return final ? *final : Raw;
}

std::string_view GivenUpName(const TGenerationContext& Ctx, const TNodeItem& Declaration) {
    if (!Ctx.InUnit()) return {};
    const std::string* raw = Ctx.RenamedFrom.Find(Declaration);
    return raw ? std::string_view(*raw) : std::string_view();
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

void DecideEnumScoping(TGenerationContext& Ctx, TNodeItem& Root) {
    const TClassCollection& Classes = Ctx.Classes;
    if (!Ctx.InUnit() || Ctx.ScopingDecided) return;
    Ctx.ScopingDecided = true;
    EnsureNamed(Ctx, Root);
    // The identifiers of the unit (lower case): those of its frame, its class names and
    // the type names it declares. The class collection answers for its names itself (a
    // value with blanks around it is no class name: the collection ignores them).
    TNameSet frame;
    for (std::string_view name : kFrameIdentifiers) frame.Insert(name);
    auto identifier = [&](const std::string& value) {
        return frame.Contains(value) || Ctx.DeclaredTypeNames.Contains(value) ||
               (Trim(value).size() == value.size() && Classes.ClassExists(value));
    };
    TNameSet values;
    ForEachUnitNode(Root, Ctx.Family, &Ctx.Merged, [&](TNodeItem& node) {
        auto* restriction = NodeAs<TRestriction>(&node);
        if (!restriction || !IsEnumType(Ctx, *restriction)) return;
        const std::vector<std::string> own = LowerValues(*restriction);
        bool clash = false;
        for (const std::string& value : own) clash = clash || identifier(value) || values.Contains(value);
        if (clash)
            Ctx.ScopedEnums.Set(*restriction, true);
        else
            for (const std::string& value : own) values.Insert(value);
    });
}

bool ScopedEnum(const TGenerationContext& Ctx, const TRestriction& Enum) {
    return Ctx.InUnit() && Ctx.ScopedEnums.Get(Enum);
}

bool QualifiedEnumValues(TGenerationContext& Ctx, TRestriction& Enum) {
    if (!Ctx.InUnit()) return false;
    return ScopedEnum(Ctx, Enum) || UnitRootOf(Ctx, Enum) != Ctx.UnitRoot;
}

void NoteUse(TGenerationContext& Ctx, TNodeItem& Node) {
    if (!Ctx.InUnit()) return;
    std::string unit = OtherUnitOf(Ctx, SchemaRootOf(Ctx, Node));
    if (unit.empty() || !Ctx.UsedUnitSet.Insert(LowerCase(unit))) return;
    Ctx.UsedUnits.push_back(std::move(unit));
}

std::string QualifiedTypeName(TGenerationContext& Ctx, TNodeItem& Declaration, std::string Name) {
    if (Ctx.Family || !Ctx.UnitRoot) return Name;
    EnsureNamed(Ctx, *Ctx.UnitRoot);
    // A declaration of the unit's own is never qualified: its names are not looked up.
    std::string unit = OtherUnitOf(Ctx, SchemaRootOf(Ctx, Declaration));
    if (unit.empty() || !Ctx.OwnTypeNames.Contains(LowerCase(Name))) return Name;
    return unit + "." + Name;
}

bool TTakenNames::Contains(std::string_view Lower) const {
    if (FlagsOf(Lower) & (kExact | kClass)) return true;
    if (EndsWith(Lower, "2") && (FlagsOf(Lower.substr(0, Lower.size() - 1)) & kClass)) return true;
    constexpr std::string_view kArrayEnding = "array";
    return EndsWith(Lower, kArrayEnding) && (FlagsOf(Lower.substr(0, Lower.size() - kArrayEnding.size())) & kArray);
}

}  // namespace velmora
