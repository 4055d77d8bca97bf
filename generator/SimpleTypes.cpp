// Simple types: the enumeration protocol of restrictions, extensions and unions, and
// the custom types of named simple types.
#include <algorithm>
#include <vector>

#include "generator/Names.h"
#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/Names.h"
#include "generator/Resolution.h"
#include "generator/TreeSearch.h"
#include "generator/UnitNames.h"
#include "model/Text.h"
#include "model/XsTree.h"

namespace velmora {

// ---------------------------------------------------------------------------
// Defaults: an extension declares nothing.

bool TDelphiEnum::IsEnumType() { return false; }
bool TDelphiEnum::HasEnumeration() { return false; }
std::string TDelphiEnum::EnumValues() { return {}; }
std::string TDelphiEnum::QuotedEnumValues() { return {}; }
std::string TDelphiEnum::EnumDeclaration() { return {}; }
std::string TDelphiEnum::EnumTypeName() { return {}; }
std::string TDelphiEnum::EnumArrayDeclaration() { return {}; }
std::string TDelphiEnum::EnumArrayName() { return {}; }
int32_t TDelphiEnum::EnumArrayHigh() { return 0; }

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
TEnumNamePart EnumNamePartFrom(TNodeItem* node) {
    TGenerationScope* scope = TGenerationScope::Active();
    std::vector<TNodeItem*> path;
    TEnumNamePart part;  // above the topmost node: nothing
    for (TNodeItem* n = node; n; n = n->Parent) {
        if (scope) {
            auto it = scope->EnumNameParts.find(n);
            if (it != scope->EnumNameParts.end()) {
                part = it->second;
                break;
            }
        }
        path.push_back(n);
        if (NamingStep(n).Stops) break;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        part = ApplyStep(NamingStep(*it), part);
        if (scope) scope->EnumNameParts.emplace(*it, part);
    }
    return part;
}

}  // namespace

bool TRestriction::HasEnumeration() {
    if (!HasChildren()) return false;
    for (const TNodeItem* facet = FirstChild(); facet; facet = facet->Next)
        if (!Is<TEnumeration>(facet)) return false;
    return true;
}

bool TRestriction::IsEnumType() {
    if (!HasChildren()) return false;
    std::vector<std::string> seen;  // identifiers ignore case: two values may not differ by case alone
    for (TNodeItem* facet = FirstChild(); facet; facet = facet->Next) {
        auto* enumeration = As<TEnumeration>(facet);
        if (!enumeration || !CanBeIdentifier(enumeration->Value())) return false;
        seen.push_back(LowerCase(enumeration->Value()));
    }
    std::sort(seen.begin(), seen.end());
    return std::adjacent_find(seen.begin(), seen.end()) == seen.end();
}

std::string TRestriction::EnumValues() { return HasEnumeration() ? JoinValues(*this, false) : std::string(); }

std::string TRestriction::QuotedEnumValues() { return HasEnumeration() ? JoinValues(*this, true) : std::string(); }

std::string RawEnumTypeName(TRestriction& Enum) {
    if (!Enum.HasEnumeration() || !Enum.Parent) return {};
    std::string name = EnumNamePartFrom(Enum.Parent).Text;
    if (name.empty()) return name;
    name += "Type";
    return NeedsIdentifierChange(name) ? Identifier(name) : name;
}

std::string TRestriction::EnumTypeName() { return FinalTypeName(*this, RawEnumTypeName(*this)); }

std::string TRestriction::EnumDeclaration() {
    if (!HasEnumeration()) return {};
    const bool enumerated = IsEnumType();
    const std::string typeName = EnumTypeName();
    const std::string values = EnumValues();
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
    if (const std::string_view raw = GivenUpName(*this); !raw.empty()) {
        text += " { ";
        text += raw;
        text += " }";
    }
    text += CRLF;
    return text;
}

// A typed constant of the values as strings; kept in the protocol, written by no section.
std::string TRestriction::EnumArrayName() {
    std::string name = EnumTypeName();
    if (!name.empty()) name += "Values";
    return name;
}

int32_t TRestriction::EnumArrayHigh() {
    if (!HasEnumeration()) return 0;
    return static_cast<int32_t>(ChildCount()) - 1;
}

std::string TRestriction::EnumArrayDeclaration() {
    if (!HasEnumeration()) return {};
    return "  " + EnumArrayName() + ": array[0.." + std::to_string(EnumArrayHigh()) + "] of String = (" +
           QuotedEnumValues() + ");" + std::string(CRLF);
}

// ---------------------------------------------------------------------------
// Union: its member types are not read, so it has no values of its own.

bool TUnion::IsEnumType() { return false; }
bool TUnion::HasEnumeration() { return false; }
std::string TUnion::EnumValues() { return {}; }
std::string TUnion::EnumDeclaration() { return {}; }
std::string TUnion::EnumArrayDeclaration() { return {}; }
std::string TUnion::EnumArrayName() { return {}; }
int32_t TUnion::EnumArrayHigh() { return 0; }

std::string TUnion::EnumTypeName() {
    auto* simpleType = As<TSimpleType>(Parent);
    return simpleType ? TypeName(simpleType->Name()) : std::string();
}

// ---------------------------------------------------------------------------
// Named simple types that only narrow a base type, or are unions, become aliases.

// Every named simple type declares a type that its references can meet: an enumeration,
// or else a custom type: an alias of its base (a restriction by facets other than a
// pure enumeration, a restriction without facets), or of String (a union, a list, a
// simple type without content).
bool TSimpleType::IsCustomType() {
    if (Name().empty()) return false;
    for (TNodeItem* child = FirstChild(); child; child = child->Next)
        if (auto* restriction = As<TRestriction>(child); restriction && restriction->HasEnumeration()) return false;
    return true;
}

std::string TSimpleType::CustomTypeName() { return FinalTypeName(*this, TypeName(Identifier(Name()))); }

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
std::shared_ptr<TSchemaIndex> BaseIndex(TSimpleType& Type) {
    TNodeItem* root = UnitRootOf(Type);
    TGenerationScope* scope = TGenerationScope::Active();
    return scope && root == scope->UnitRoot ? UnitIndex(*scope) : IndexOf(root);
}

}  // namespace

TXsdNode* BaseTypeNode(TSimpleType& Type) {
    const std::string_view base = LastBase(Type);
    if (base.empty() || !DelphiTypeName(base).empty()) return nullptr;  // no lookup for built-in bases
    return BaseIndex(Type)->SimpleType(LocalPart(base));
}

TSimpleType* CustomBase(TSimpleType& Type) {
    auto* simple = NodeAs<TSimpleType>(BaseTypeNode(Type));
    return simple && simple->IsCustomType() ? simple : nullptr;
}

std::string CustomBaseType(TSimpleType& Type, std::string_view* Unknown) {
    // The last restriction decides the base, a type reference like any other; without
    // one the alias is of String.
    std::string base = "String";
    if (Unknown) *Unknown = {};
    const std::string_view last = LastBase(Type);
    if (last.empty() || !DelphiTypeName(last).empty()) return last.empty() ? base : std::string(DelphiTypeName(last));
    const std::shared_ptr<TSchemaIndex> held = BaseIndex(Type);
    TSchemaIndex& index = *held;
    for (TNodeItem* child = Type.FirstChild(); child; child = child->Next) {
        auto* restriction = As<TRestriction>(child);
        if (!restriction) continue;
        bool isUnknown = false;
        base = restriction->Base().empty() ? std::string("String")
                                         : NamedTypeReference(index, restriction->Base(), &isUnknown, true);
        if (Unknown) *Unknown = isUnknown ? restriction->Base() : std::string_view();
    }
    return base;
}

std::string TSimpleType::CustomTypeDeclaration() {
    if (!IsCustomType()) return {};
    std::string_view unknown;
    const std::string base = CustomBaseType(*this, &unknown);
    const std::string typeName = CustomTypeName();
    std::string text;
    text.reserve(typeName.size() + base.size() + 8);
    text += "  ";
    text += typeName;
    text += " = ";
    text += base;
    text += ';';
    const std::string_view raw = GivenUpName(*this);
    if (!raw.empty() || !unknown.empty()) {
        text += " { ";
        if (!raw.empty()) AppendCommentText(text, Name());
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
