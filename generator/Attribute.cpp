// XML attributes and attribute groups. An attribute never has a class of its own: it
// is a member of its owner's class, stored as an attribute, and its default value is
// assigned in the owner's constructor.
#include "generator/Names.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/NodeOperations.h"
#include "generator/Resolution.h"

namespace velmora {

std::string WriteSpecifier(TAttribute& Node) { return Prefixed(" write F", Identifier(DeclName(Node))); }

bool FindRestriction(TAttribute& Node, TRestriction*& Restriction) {
    Restriction = RestrictionBelow(Node);
    return Restriction != nullptr;
}

std::string AttributeMember(TGenerationContext& Ctx, TAttribute& Node, uint8_t Visibility) {
    std::string text;
    AppendAttributeMember(Ctx, LinesOf(text, Visibility), Node);
    return text;
}

void AppendAttributeMember(TGenerationContext& Ctx, const TMemberLines& Out, TAttribute& Attribute) {
    // Unlike an element, an attribute is never typed with a holder class. A fixed value
    // makes the property read-only; otherwise the write access is WriteSpecifier's.
    const std::string_view type = TypeOf(Ctx, Attribute);
    const std::string note = UnknownTypeNote(Ctx, Attribute);
    AppendMember(Ctx, Out, TMember{.Name = DeclName(Attribute), .Type = type, .Writable = Attribute.Fixed().empty(),
                              .StoredAsAttribute = true, .Note = note, .Node = &Attribute});
}

std::string DefaultStatements(TGenerationContext& Ctx, TAttribute& Node) {
    // A reference inherits its declaration's default.
    const std::string value = DefaultValue(Ctx, Node);
    if (value.empty()) return {};
    const std::string_view type = TypeOf(Ctx, Node);
    bool quoted = type == "String";
    TRestriction* restriction = nullptr;
    if (!quoted && FindRestriction(Node, restriction)) {
        // An enumeration whose values are no identifiers is declared as a String; any
        // other restriction keeps its base's type, whose literal form decides below.
        quoted = HasEnumeration(Ctx, *restriction) && !IsEnumType(Ctx, *restriction);
    }
    if (quoted) return DefaultAssignment(DefaultTarget(Ctx, Node), value, true);
    return BareDefaultAssignment(Ctx, DefaultTarget(Ctx, Node), value, type, TypeNodeOf(Ctx, Node), restriction);
}

std::string GroupAttributeMembers(TGenerationContext& Ctx, TAttributeGroup& Node, uint8_t Visibility) {
    std::string text;
    AppendGroupAttributeMembers(Ctx, LinesOf(text, Visibility), Node);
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
    for (TNodeItem* child = group->FirstChild(); child; child = child->Next)
        if (auto* attribute = NodeAs<TAttribute>(child)) AppendAttributeMember(Ctx, Out, *attribute);
}

}  // namespace velmora
