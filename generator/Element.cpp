// Elements as members of their parent's class: whether an element needs a class of
// its own, the member lines it writes into its parent's class, the attributes of a
// simple-content element, and its default assignments.
#include "generator/Names.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/NodeOperations.h"
#include "generator/Resolution.h"
#include "generator/UnitNames.h"
#include "model/Text.h"

namespace velmora {

namespace {

// The element declaration a reference names; nullptr when it names none.
TElement* ReferencedElement(TGenerationContext& Ctx, TElement& Element) {
    return NodeAs<TElement>(IndexFor(Ctx, Element).Declaration(TElement::ClassInfo, RefName(Element)));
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

bool ComputeNeedsClass(TGenerationContext& Ctx, TElement& Element) {
    if (Element.MaxOccurs > 1 || Element.MinOccurs > 1 || HasComplexTypeBody(Element)) return true;
    if (Element.Ref().empty()) return IsGlobal(Element);
    // A reference that names no declaration has nothing that needs a class.
    TElement* decl = ReferencedElement(Ctx, Element);
    if (!decl || !decl->TypeAttr().empty()) return false;
    return NeedsClass(Ctx, *decl);  // a declaration has no Ref: one step, never a chain
}

bool ComputeHasSimpleContent(TGenerationContext& Ctx, TElement& Element) {
    TElement* target = &Element;
    if (!Element.Ref().empty()) {
        target = ReferencedElement(Ctx, Element);
        if (!target) return false;
    }
    TNodeItem* first = target->FirstChild();
    if (NodeIs<TSimpleType>(first)) return true;
    auto* type = NodeAs<TComplexType>(first);
    return type && NodeIs<TSimpleContent>(type->FirstChild());
}

}  // namespace

bool NeedsClass(TGenerationContext& Ctx, TElement& Node) {
    if (const int8_t known = Ctx.NeedsClass.Get(Node); known >= 0) return known != 0;
    return Ctx.NeedsClass.Set(Node, ComputeNeedsClass(Ctx, Node));
}

std::string ClassTypeName(TGenerationContext& Ctx, TElement& Node) {
    return NeedsClass(Ctx, Node) ? Prefixed("T", Identifier(DeclName(Node))) : std::string();
}

bool HasSimpleContent(TGenerationContext& Ctx, TElement& Node) {
    if (const int8_t known = Ctx.SimpleContent.Get(Node); known >= 0) return known != 0;
    return Ctx.SimpleContent.Set(Node, ComputeHasSimpleContent(Ctx, Node));
}

std::string WriteSpecifier(TElement& Node) { return Prefixed("F", Identifier(DeclName(Node))); }

bool FindRestriction(TElement& Node, TRestriction*& Restriction) {
    Restriction = RestrictionBelow(Node);
    return Restriction != nullptr;
}

std::string SimpleContentAttributes(TGenerationContext& Ctx, TElement& Node, uint8_t Visibility) {
    // A reference has no subtree of its own and gives nothing.
    std::string text;
    if (HasSimpleContent(Ctx, Node)) SubtreeAttributeMembers(Ctx, LinesOf(text, Visibility), Node);
    return text;
}

namespace {

// The element's type is a named declaration that carries attributes: the member is
// typed with that declaration's holder class.
bool TypedWithHolder(TGenerationContext& Ctx, TElement& Element) {
    if (Element.TypeAttr().empty()) return false;
    TSchemaIndex& index = IndexFor(Ctx, Element);
    const std::string_view name = LocalPart(Element.TypeAttr());
    TXsdIdNameRef* decl = index.Declaration(TXsdIdNameRef::ClassInfo, name);
    if (!decl || !HasAttributes(Ctx, *decl)) return false;
    // Only a type that has a holder class can type a member with it: the complex type
    // the member's type names, when its class declaration makes the holder.
    auto* type = NodeAs<TComplexType>(index.NamedType(name));
    return type && ((HasAttributes(Ctx, *type) && HasContent(Ctx, *type)) || FirstChildIsAttribute(*type));
}

}  // namespace

std::string ElementMember(TGenerationContext& Ctx, TElement& Node, uint8_t Visibility) {
    std::string text;
    AppendElementMember(Ctx, LinesOf(text, Visibility), Node);
    return text;
}

void AppendElementMember(TGenerationContext& Ctx, const TMemberLines& Out, TElement& Element) {
    if (!Out.Fields && !Out.Properties) return;
    const bool ownClass = NeedsClass(Ctx, Element);
    // Its own class ("T" + Name, "Array" when it repeats), or its type; a fixed value
    // makes the property read-only, else the write access is " write " + WriteSpecifier.
    TMember member{.Name = DeclName(Element), .Writable = Element.Fixed().empty(), .Node = &Element};
    std::string qualified;
    if (ownClass) {
        // A reference's class is its declaration's, which that declaration's unit declares
        // (its array, this unit).
        if (!Element.Ref().empty())
            if (TElement* decl = ReferencedElement(Ctx, Element)) {
                NoteUse(Ctx, *decl);
                if (Element.MaxOccurs <= 1) {
                    std::string name = ClassTypeName(Ctx, *decl);
                    if (std::string q = QualifiedTypeName(Ctx, *decl, name); q != name) qualified = std::move(q);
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
        member.Type = TypeOf(Ctx, Element);
        if (TypedWithHolder(Ctx, Element)) member.TypeSuffix = "2";
        note = UnknownTypeNote(Ctx, Element);
        member.Note = note;
    }
    AppendMember(Ctx, Out, member);
    // The attributes of a simple-content element without a class of its own join the
    // parent's class.
    if (!ownClass && HasSimpleContent(Ctx, Element)) SubtreeAttributeMembers(Ctx, Out, Element);
}

std::string DefaultStatements(TGenerationContext& Ctx, TElement& Node) {
    std::string text;
    // A reference inherits its declaration's default.
    const std::string value = DefaultValue(Ctx, Node);
    if (!value.empty()) {
        const std::string_view type = TypeOf(Ctx, Node);
        text = type == "String" ? DefaultAssignment(DefaultTarget(Ctx, Node), value, true)
                                : BareDefaultAssignment(Ctx, DefaultTarget(Ctx, Node), value, type,
                                                        TypeNodeOf(Ctx, Node), nullptr);
    }
    if (HasSimpleContent(Ctx, Node)) text += SubtreeAttributeDefaults(Ctx, Node);
    return text;
}

}  // namespace velmora
