// Elements as members of their parent's class: whether an element needs a class of
// its own, the member lines it writes into its parent's class, the attributes of a
// simple-content element, and its default assignments.
#include "generator/Names.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/Resolution.h"
#include "generator/UnitNames.h"
#include "model/Text.h"

namespace velmora {

namespace {

// The element declaration a reference names; nullptr when it names none.
TElement* ReferencedElement(TElement& Element) {
    return NodeAs<TElement>(IndexFor(Element).Declaration(TElement::ClassInfo, RefName(Element)));
}

// An anonymous complex type with content of its own that is no simpleContent.
bool HasComplexTypeBody(const TNodeItem& Element) {
    auto* type = NodeAs<TComplexType>(Element.FirstChild());
    // A complexType without children is no reason for a class: the test on its first
    // child needs a first child.
    return type && type->HasChildren() && !NodeIs<TSimpleContent>(type->FirstChild());
}

}  // namespace

namespace {

bool ComputeNeedsClass(TElement& Element) {
    if (Element.MaxOccurs > 1 || Element.MinOccurs > 1 || HasComplexTypeBody(Element)) return true;
    if (Element.Ref().empty()) return IsGlobal(Element);
    // A reference that names no declaration has nothing that needs a class.
    TElement* decl = ReferencedElement(Element);
    if (!decl || !decl->TypeAttr().empty()) return false;
    return decl->NeedsClass();  // a declaration has no Ref: one step, never a chain
}

bool ComputeHasSimpleContent(TElement& Element) {
    TElement* target = &Element;
    if (!Element.Ref().empty()) {
        target = ReferencedElement(Element);
        if (!target) return false;
    }
    TNodeItem* first = target->FirstChild();
    if (NodeIs<TSimpleType>(first)) return true;
    auto* type = NodeAs<TComplexType>(first);
    return type && NodeIs<TSimpleContent>(type->FirstChild());
}

}  // namespace

bool TElement::NeedsClass() {
    if (NeedsClassMemo < 0) NeedsClassMemo = ComputeNeedsClass(*this);
    return NeedsClassMemo != 0;
}

std::string TElement::ClassTypeName() { return NeedsClass() ? Prefixed("T", Identifier(DeclName(*this))) : std::string(); }

bool TElement::HasSimpleContent() {
    if (SimpleContentMemo < 0) SimpleContentMemo = ComputeHasSimpleContent(*this);
    return SimpleContentMemo != 0;
}

std::string TElement::WriteSpecifier() { return Prefixed("F", Identifier(DeclName(*this))); }

bool TElement::FindRestriction(TRestriction*& Restriction) {
    Restriction = RestrictionBelow(*this);
    return Restriction != nullptr;
}

std::string TElement::SimpleContentAttributes(uint8_t Visibility) {
    // A reference has no subtree of its own and gives nothing.
    std::string text;
    if (HasSimpleContent()) SubtreeAttributeMembers(LinesOf(text, Visibility), *this);
    return text;
}

namespace {

// The element's type is a named declaration that carries attributes: the member is
// typed with that declaration's holder class.
bool TypedWithHolder(TElement& Element) {
    if (Element.TypeAttr().empty()) return false;
    TSchemaIndex& index = IndexFor(Element);
    const std::string_view name = LocalPart(Element.TypeAttr());
    TXsdIdNameRef* decl = index.Declaration(TXsdIdNameRef::ClassInfo, name);
    if (!decl || !decl->HasAttributes()) return false;
    // Only a type that has a holder class can type a member with it: the complex type
    // the member's type names, when its class declaration makes the holder.
    auto* type = NodeAs<TComplexType>(index.NamedType(name));
    return type && ((type->HasAttributes() && type->HasContent()) || FirstChildIsAttribute(*type));
}

}  // namespace

std::string TElement::ElementMember(uint8_t Visibility) {
    std::string text;
    AppendElementMember(LinesOf(text, Visibility), *this);
    return text;
}

void AppendElementMember(const TMemberLines& Out, TElement& Element) {
    if (!Out.Fields && !Out.Properties) return;
    const bool ownClass = Element.NeedsClass();
    // Its own class ("T" + Name, "Array" when it repeats), or its type; a fixed value
    // makes the property read-only, else the write access is " write " + WriteSpecifier.
    TMember member{.Name = DeclName(Element), .Writable = Element.Fixed().empty(), .Node = &Element};
    std::string qualified;
    if (ownClass) {
        // A reference's class is its declaration's, which that declaration's unit declares
        // (its array, this unit).
        if (!Element.Ref().empty())
            if (TElement* decl = ReferencedElement(Element)) {
                NoteUse(*decl);
                if (Element.MaxOccurs <= 1) {
                    std::string name = decl->ClassTypeName();
                    if (std::string q = QualifiedTypeName(*decl, name); q != name) qualified = std::move(q);
                }
            }
        if (!qualified.empty()) {
            member.Type = qualified;
        } else {
            member.TypePrefix = "T";
            member.Type = DeclName(Element);
            if (Element.MaxOccurs > 1) member.TypeSuffix = "Array";
        }
    }
    std::string note;
    if (!ownClass) {
        member.Type = TypeOf(Element);
        if (TypedWithHolder(Element)) member.TypeSuffix = "2";
        note = UnknownTypeNote(Element);
        member.Note = note;
    }
    AppendMember(Out, member);
    // The attributes of a simple-content element without a class of its own join the
    // parent's class.
    if (!ownClass && Element.HasSimpleContent()) SubtreeAttributeMembers(Out, Element);
}

std::string TElement::DefaultStatements() {
    std::string text;
    // A reference inherits its declaration's default.
    const std::string value = DefaultValue();
    if (!value.empty()) {
        const std::string_view type = TypeOf(*this);
        text = type == "String" ? DefaultAssignment(DefaultTarget(*this), value, true)
                                : BareDefaultAssignment(DefaultTarget(*this), value, type, TypeNode, nullptr);
    }
    if (HasSimpleContent()) text += SubtreeAttributeDefaults(*this);
    return text;
}

}  // namespace velmora
