// Simple types: the enumeration protocol of restrictions, extensions and unions, and
// the custom types of named simple types.
#include <algorithm>
#include <array>
#include <vector>

#include "generator/Names.h"
#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/NodeOperations.h"
#include "generator/Names.h"
#include "generator/Resolution.h"
#include "generator/TreeSearch.h"
#include "generator/UnitNames.h"
#include "model/Text.h"
#include "model/XsTree.h"

namespace velmora {

// ---------------------------------------------------------------------------
// Restriction.

namespace {

// "T" + name: the habit of every generated type name.
std::string TypeName(std::string_view name) {
    std::string text;
    text.reserve(1 + name.size());
    text += 'T';
    text += name;
    return text;
}

// Characters that keep an enumeration value from serving as an identifier.
constexpr std::string_view kNonIdentifierChars = " -1234567890";

// A value written as an identifier: none of those characters, and an identifier by the
// compiler's rule too (no dot, no colon, no letter beyond ASCII, not empty), no reserved word.
bool CanBeIdentifier(std::string_view value) {
    return !IsReservedWord(value) && value.find_first_of(kNonIdentifierChars) == std::string_view::npos &&
           IsPascalIdentifier(value);
}

// The values of the facets, which must all be enumerations, each optionally quoted,
// joined with ", ".
std::string JoinValues(const TNodeItem& restriction, bool quoted) {
    std::string text;
    for (const TNodeItem* facet = restriction.FirstChild(); facet; facet = facet->Next) {
        const std::string_view value = static_cast<const TEnumeration*>(facet)->Value();
        if (facet != restriction.FirstChild()) text += ", ";
        if (!quoted) {
            AppendCommentText(text, value);  // the values stand as identifiers or in a comment
            continue;
        }
        text += '\'';
        for (char c : value) {
            if (c == '\'') text += '\'';  // a quote inside a Delphi string is doubled
            text += c;
        }
        text += '\'';
    }
    return text;
}

// The name part that a node contributes when the walk up from a restriction reaches
// it; Stops is set for the nodes that end the walk.
struct TNamingStep {
    bool Stops = false;
    bool Replaces = false;
    std::string_view Name;
};

TNamingStep NamingStep(TNodeItem* node) {
    if (auto* element = As<TElement>(node)) return {true, false, DeclName(*element)};
    if (auto* complexType = As<TComplexType>(node))
        return DeclName(*complexType).empty() ? TNamingStep{} : TNamingStep{true, false, DeclName(*complexType)};
    if (auto* simpleType = As<TSimpleType>(node))
        return simpleType->Name().empty() ? TNamingStep{} : TNamingStep{true, false, simpleType->Name()};
    if (Is<TSchema>(node)) return {true, false, {}};
    if (auto* attribute = As<TAttribute>(node)) return {false, true, DeclName(*attribute)};
    return {};
}

// What the walk from node upwards (node included) makes of the name gathered below it.
TEnumNamePart ApplyStep(const TNamingStep& step, const TEnumNamePart& above) {
    if (step.Stops) return {false, TypeName(step.Name)};
    if (!step.Replaces) return above;
    if (above.Replaces) return above;
    TEnumNamePart part{true, above.Text};
    part.Text += step.Name;
    return part;
}

// The ancestors' part of an enumeration's type name, starting at node and going up
// until an element, a named complex or simple type or the schema ends the walk. In a
// generation run the parts are kept per node, so nested types do not climb the same
// chain again.
TEnumNamePart EnumNamePartFrom(TGenerationContext& Ctx, TNodeItem* node) {
    std::vector<TNodeItem*> path;
    TEnumNamePart part;  // above the topmost node: nothing
    for (TNodeItem* n = node; n; n = n->Parent) {
        if (const TEnumNamePart* known = Ctx.EnumNameParts.Find(*n)) {
            part = *known;
            break;
        }
        path.push_back(n);
        if (NamingStep(n).Stops) break;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        part = ApplyStep(NamingStep(*it), part);
        Ctx.EnumNameParts.Set(**it, part);
    }
    return part;
}

}  // namespace

// Only a restriction has values of its own. A union's member types are not read, so it
// has none, and an extension declares nothing.

bool HasEnumeration(TDelphiEnum& Node) {
    if (!NodeIs<TRestriction>(&Node) || !Node.HasChildren()) return false;
    for (const TNodeItem* facet = Node.FirstChild(); facet; facet = facet->Next)
        if (!Is<TEnumeration>(facet)) return false;
    return true;
}

bool IsEnumType(TDelphiEnum& Node) {
    if (!NodeIs<TRestriction>(&Node) || !Node.HasChildren()) return false;
    // Identifiers ignore case: two values may not differ by case alone. A few values are
    // compared pair by pair; more are lowered and sorted.
    constexpr std::size_t kFew = 16;
    std::array<std::string_view, kFew> few;
    std::size_t count = 0;
    std::vector<std::string> seen;
    for (TNodeItem* facet = Node.FirstChild(); facet; facet = facet->Next) {
        auto* enumeration = As<TEnumeration>(facet);
        if (!enumeration || !CanBeIdentifier(enumeration->Value())) return false;
        const std::string_view value = enumeration->Value();
        if (count < kFew) {
            for (std::size_t i = 0; i < count; ++i)
                if (SameText(few[i], value)) return false;
            few[count++] = value;
        } else {
            if (seen.empty())
                for (std::string_view earlier : few) seen.push_back(LowerCase(earlier));
            seen.push_back(LowerCase(value));
        }
    }
    std::sort(seen.begin(), seen.end());
    return std::adjacent_find(seen.begin(), seen.end()) == seen.end();
}

bool HasEnumeration(TGenerationContext& Ctx, TDelphiEnum& Node) {
    const int8_t known = Ctx.Enumerated.Get(Node);
    return known >= 0 ? known != 0 : Ctx.Enumerated.Set(Node, HasEnumeration(Node));
}

bool IsEnumType(TGenerationContext& Ctx, TDelphiEnum& Node) {
    const int8_t known = Ctx.EnumTypes.Get(Node);
    return known >= 0 ? known != 0 : Ctx.EnumTypes.Set(Node, IsEnumType(Node));
}

std::string EnumValues(TDelphiEnum& Node) { return HasEnumeration(Node) ? JoinValues(Node, false) : std::string(); }

std::string QuotedEnumValues(TDelphiEnum& Node) { return HasEnumeration(Node) ? JoinValues(Node, true) : std::string(); }

std::string RawEnumTypeName(TGenerationContext& Ctx, TRestriction& Enum) {
    if (!HasEnumeration(Ctx, Enum) || !Enum.Parent) return {};
    std::string name = EnumNamePartFrom(Ctx, Enum.Parent).Text;
    if (name.empty()) return name;
    name += "Type";
    return NeedsIdentifierChange(name) ? Identifier(name) : name;
}

std::string EnumTypeName(TGenerationContext& Ctx, TDelphiEnum& Node) {
    if (auto* restriction = NodeAs<TRestriction>(&Node))
        return FinalTypeName(Ctx, *restriction, RawEnumTypeName(Ctx, *restriction));
    // A union is named after its simple type.
    auto* simpleType = NodeIs<TUnion>(&Node) ? As<TSimpleType>(Node.Parent) : nullptr;
    return simpleType ? TypeName(simpleType->Name()) : std::string();
}

std::string EnumDeclaration(TGenerationContext& Ctx, TDelphiEnum& Node) {
    if (!HasEnumeration(Ctx, Node)) return {};
    const bool enumerated = IsEnumType(Ctx, Node);
    const std::string typeName = EnumTypeName(Ctx, Node);
    const std::string values = EnumValues(Node);
    std::string text;
    text.reserve(typeName.size() + values.size() + 24);
    text += "  ";
    text += typeName;
    if (enumerated) {
        text += " = (";
        text += values;
        text += ");";
    } else {
        text += " = String;{ ";
        text += values;
        text += " }";
    }
    // A name given up to an earlier declaration of the unit stays in view.
    if (const std::string_view raw = GivenUpName(Ctx, Node); !raw.empty()) {
        text += " { ";
        text += raw;
        text += " }";
    }
    text += CRLF;
    return text;
}

// A typed constant of the values as strings; kept in the protocol, written by no section.
std::string EnumArrayName(TGenerationContext& Ctx, TDelphiEnum& Node) {
    if (!NodeIs<TRestriction>(&Node)) return {};
    std::string name = EnumTypeName(Ctx, Node);
    if (!name.empty()) name += "Values";
    return name;
}

int32_t EnumArrayHigh(TDelphiEnum& Node) {
    if (!HasEnumeration(Node)) return 0;
    return static_cast<int32_t>(Node.ChildCount()) - 1;
}

std::string EnumArrayDeclaration(TGenerationContext& Ctx, TDelphiEnum& Node) {
    if (!HasEnumeration(Ctx, Node)) return {};
    return "  " + EnumArrayName(Ctx, Node) + ": array[0.." + std::to_string(EnumArrayHigh(Node)) +
           "] of String = (" + QuotedEnumValues(Node) + ");" + std::string(CRLF);
}

// ---------------------------------------------------------------------------
// Named simple types that only narrow a base type, or are unions, become aliases.

// Every named simple type declares a type that its references can meet: an enumeration,
// or else a custom type: an alias of its base (a restriction by facets other than a
// pure enumeration, a restriction without facets), or of String (a union, a list, a
// simple type without content).
bool IsCustomType(TSimpleType& Node) {
    if (Node.Name().empty()) return false;
    for (TNodeItem* child = Node.FirstChild(); child; child = child->Next)
        if (auto* restriction = As<TRestriction>(child); restriction && HasEnumeration(*restriction)) return false;
    return true;
}

std::string CustomTypeName(TGenerationContext& Ctx, TSimpleType& Node) {
    return FinalTypeName(Ctx, Node, TypeName(Identifier(Node.Name())));
}

namespace {

// The base that the last restriction of a simple type names (empty without one).
std::string_view LastBase(TSimpleType& Type) {
    std::string_view base;
    for (TNodeItem* child = Type.FirstChild(); child; child = child->Next)
        if (auto* restriction = As<TRestriction>(child)) base = restriction->Base();
    return base;
}

// The declarations a simple type's base is looked up among: its unit root's (the
// climb to it is kept per run, so a deep tree costs no climb per type).
TSchemaIndex& BaseIndex(TGenerationContext& Ctx, TSimpleType& Type) { return IndexOf(Ctx, *UnitRootOf(Ctx, Type)); }

}  // namespace

TXsdNode* BaseTypeNode(TGenerationContext& Ctx, TSimpleType& Type) {
    const std::string_view base = LastBase(Type);
    if (base.empty() || !DelphiTypeName(base).empty()) return nullptr;  // no lookup for built-in bases
    return BaseIndex(Ctx, Type).SimpleType(LocalPart(base));
}

TSimpleType* CustomBase(TGenerationContext& Ctx, TSimpleType& Type) {
    auto* simple = NodeAs<TSimpleType>(BaseTypeNode(Ctx, Type));
    return simple && IsCustomType(*simple) ? simple : nullptr;
}

std::string CustomBaseType(TGenerationContext& Ctx, TSimpleType& Type, std::string_view* Unknown) {
    // The last restriction decides the base, a type reference like any other; without
    // one the alias is of String.
    std::string base = "String";
    if (Unknown) *Unknown = {};
    const std::string_view last = LastBase(Type);
    if (last.empty() || !DelphiTypeName(last).empty()) return last.empty() ? base : std::string(DelphiTypeName(last));
    TSchemaIndex& index = BaseIndex(Ctx, Type);
    for (TNodeItem* child = Type.FirstChild(); child; child = child->Next) {
        auto* restriction = As<TRestriction>(child);
        if (!restriction) continue;
        bool isUnknown = false;
        base = restriction->Base().empty() ? std::string("String")
                                         : NamedTypeReference(Ctx, index, restriction->Base(), &isUnknown, true);
        if (Unknown) *Unknown = isUnknown ? restriction->Base() : std::string_view();
    }
    return base;
}

std::string CustomTypeDeclaration(TGenerationContext& Ctx, TSimpleType& Node) {
    if (!IsCustomType(Node)) return {};
    std::string_view unknown;
    const std::string base = CustomBaseType(Ctx, Node, &unknown);
    const std::string typeName = CustomTypeName(Ctx, Node);
    std::string text;
    text.reserve(typeName.size() + base.size() + 8);
    text += "  ";
    text += typeName;
    text += " = ";
    text += base;
    text += ';';
    const std::string_view raw = GivenUpName(Ctx, Node);
    if (!raw.empty() || !unknown.empty()) {
        text += " { ";
        if (!raw.empty()) AppendCommentText(text, Node.Name());
        if (!raw.empty() && !unknown.empty()) text += ": ";
        if (!unknown.empty()) {
            text += "unknown type ";
            AppendCommentText(text, unknown);
        }
        text += " }";
    }
    text += CRLF;
    return text;
}

}  // namespace velmora
