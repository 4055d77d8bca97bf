// XML attributes and attribute groups. An attribute never has a class of its own: it
// is a member of its owner's class, stored as an attribute, and its default value is
// assigned in the owner's constructor.
#include "generator/Names.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/Resolution.h"

namespace velmora {

bool TAttribute::HasAttributes(TGenerationContext&) { return false; }

std::string TAttribute::ClassFunctions(TGenerationContext&) { return {}; }

std::string TAttribute::WriteSpecifier() { return Prefixed(" write F", Identifier(DeclName(*this))); }

bool TAttribute::FindRestriction(TRestriction*& Restriction) {
    Restriction = RestrictionBelow(*this);
    return Restriction != nullptr;
}

std::string TAttribute::AttributeMember(TGenerationContext& Ctx, uint8_t Visibility) {
    std::string text;
    AppendAttributeMember(Ctx, LinesOf(text, Visibility), *this);
    return text;
}

void AppendAttributeMember(TGenerationContext& Ctx, const TMemberLines& Out, TAttribute& Attribute) {
    // Unlike an element, an attribute is never typed with a holder class. A fixed value
    // makes the property read-only; otherwise the write access is WriteSpecifier's.
    const std::string_view type = TypeOf(Ctx, Attribute);
    const std::string note = UnknownTypeNote(Ctx, Attribute);
    AppendMember(Ctx, Out, TMember{.Name = DeclName(Attribute), .Type = type, .Writable = Attribute.Fixed.empty(),
                              .StoredAsAttribute = true, .Note = note, .Node = &Attribute});
}

std::string TAttribute::DefaultStatements(TGenerationContext& Ctx) {
    // A reference inherits its declaration's default.
    const std::string value = DefaultValue(Ctx);
    if (value.empty()) return {};
    const std::string_view type = TypeOf(Ctx, *this);
    bool quoted = type == "String";
    TRestriction* restriction = nullptr;
    if (!quoted && FindRestriction(restriction)) {
        // An enumeration whose values are no identifiers is declared as a String; any
        // other restriction keeps its base's type, whose literal form decides below.
        quoted = restriction->HasEnumeration() && !restriction->IsEnumType();
    }
    if (quoted) return DefaultAssignment(DefaultTarget(Ctx, *this), value, true);
    return BareDefaultAssignment(Ctx, DefaultTarget(Ctx, *this), value, type, TypeNodeOf(Ctx, *this), restriction);
}

bool TAttributeGroup::HasAttributes(TGenerationContext&) { return false; }

bool TAttributeGroup::HasContent(TGenerationContext&) { return false; }

std::string TAttributeGroup::GroupAttributeMembers(TGenerationContext& Ctx, uint8_t Visibility) {
    std::string text;
    AppendGroupAttributeMembers(Ctx, LinesOf(text, Visibility), *this);
    return text;
}

void AppendGroupAttributeMembers(TGenerationContext& Ctx, const TMemberLines& Out, TAttributeGroup& Group) {
    TXsdIdNameRef* group = &Group;
    if (!Group.Ref().empty()) {
        // An unresolved reference contributes nothing.
        group = IndexFor(Ctx, Group).Declaration(TAttributeGroup::ClassInfo, RefName(Group));
        if (!group) return;
    }
    // Only the group's own attributes: nested attributeGroup references are not followed.
    for (std::size_t i = 0; i < group->ChildCount(); ++i)
        if (auto* attribute = NodeAs<TAttribute>(group->Child(i))) AppendAttributeMember(Ctx, Out, *attribute);
}

}  // namespace velmora
