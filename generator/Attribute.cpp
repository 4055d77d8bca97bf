// XML attributes and attribute groups. An attribute never has a class of its own: it
// is a member of its owner's class, stored as an attribute, and its default value is
// assigned in the owner's constructor.
#include "generator/Names.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/Resolution.h"

namespace velmora {

bool TAttribute::HasAttributes() { return false; }

std::string TAttribute::ClassFunctions(TStringList&, TClassCollection&) { return {}; }

std::string TAttribute::WriteSpecifier() { return Prefixed(" write F", Identifier(DeclName(*this))); }

bool TAttribute::FindRestriction(TRestriction*& Restriction) {
    Restriction = RestrictionBelow(*this);
    return Restriction != nullptr;
}

std::string TAttribute::AttributeMember(uint8_t Visibility) {
    std::string text;
    AppendAttributeMember(LinesOf(text, Visibility), *this);
    return text;
}

void AppendAttributeMember(const TMemberLines& Out, TAttribute& Attribute) {
    // Unlike an element, an attribute is never typed with a holder class. A fixed value
    // makes the property read-only; otherwise the write access is WriteSpecifier's.
    const std::string_view type = TypeOf(Attribute);
    const std::string note = UnknownTypeNote(Attribute);
    AppendMember(Out, TMember{.Name = DeclName(Attribute), .Type = type, .Writable = Attribute.Fixed().empty(),
                              .StoredAsAttribute = true, .Note = note, .Node = &Attribute});
}

std::string TAttribute::DefaultStatements() {
    // A reference inherits its declaration's default.
    const std::string value = DefaultValue();
    if (value.empty()) return {};
    const std::string_view type = TypeOf(*this);
    bool quoted = type == "String";
    TRestriction* restriction = nullptr;
    if (!quoted && FindRestriction(restriction)) {
        // An enumeration whose values are no identifiers is declared as a String; any
        // other restriction keeps its base's type, whose literal form decides below.
        quoted = restriction->HasEnumeration() && !restriction->IsEnumType();
    }
    if (quoted) return DefaultAssignment(DefaultTarget(*this), value, true);
    return BareDefaultAssignment(DefaultTarget(*this), value, type, TypeNode, restriction);
}

bool TAttributeGroup::HasAttributes() { return false; }

bool TAttributeGroup::HasContent() { return false; }

std::string TAttributeGroup::GroupAttributeMembers(uint8_t Visibility) {
    std::string text;
    AppendGroupAttributeMembers(LinesOf(text, Visibility), *this);
    return text;
}

void AppendGroupAttributeMembers(const TMemberLines& Out, TAttributeGroup& Group) {
    TXsdIdNameRef* group = &Group;
    if (!Group.Ref().empty()) {
        // An unresolved reference contributes nothing.
        std::shared_ptr<TSchemaIndex> hold;
        group = IndexFor(Group, hold).Declaration(TAttributeGroup::ClassInfo, RefName(Group));
        if (!group) return;
    }
    // Only the group's own attributes: nested attributeGroup references are not followed.
    for (TNodeItem* child = group->FirstChild(); child; child = child->Next)
        if (auto* attribute = NodeAs<TAttribute>(child)) AppendAttributeMember(Out, *attribute);
}

}  // namespace velmora
