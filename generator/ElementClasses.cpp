// The classes an element registers when it needs one of its own (it repeats, it has an
// anonymous complex type, or it is global): its class "T" + Name, possibly a holder
// class and an array type, and their constructors.
#include "generator/Names.h"
#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/NodeOperations.h"
#include "generator/Resolution.h"
#include "model/Text.h"
#include "generator/TreeSearch.h"
#include "generator/UnitNames.h"

namespace velmora {

namespace {

// An element with no children but identity constraints (key, keyref, unique) and appinfo
// (an annotation's, which hangs below the element): they say nothing of its value, so it
// is a leaf of its type like one without children.
bool IsLeaf(const TNodeItem& Element) {
    for (const TNodeItem* child = Element.FirstChild(); child; child = child->Next)
        if (!NodeIs<TKey>(child) && !NodeIs<TKeyref>(child) && !NodeIs<TUnique>(child) && !NodeIs<TAppInfo>(child))
            return false;
    return true;
}

// What the registration and constructor rules ask of one element, asked once.
struct TElementFacts {
    TElementFacts(TGenerationContext& Ctx, TElement& Element)
        : Repeats(Element.MaxOccurs > 1),
          MinimumAboveOne(Element.MinOccurs > 1),
          Reference(!Element.Ref().empty()),
          Leaf(IsLeaf(Element)),
          Global(IsGlobal(Element)),
          SimpleContent(HasSimpleContent(Ctx, Element)),
          Content(HasContent(Ctx, Element)),
          Attributes(HasAttributes(Ctx, Element)),
          TypeWithAttributesFirst(FirstChildIsAttribute(Element.FirstChild())) {}

    // Does the element's class get a holder class (the tail of its registration)?
    bool HolderWanted() const { return !Reference && Content && (Attributes || (!SimpleContent && Repeats)); }

    static bool FirstChildIsAttribute(TNodeItem* First) {
        auto* type = NodeAs<TComplexType>(First);
        return type && velmora::FirstChildIsAttribute(*type);
    }

    bool Repeats, MinimumAboveOne, Reference, Leaf, Global, SimpleContent, Content, Attributes;
    bool TypeWithAttributesFirst;  // the first child is a complexType whose first child is an attribute
};

// The class of a leaf or simple-content element: one value member, always writable,
// followed for simple content by the attributes of its subtree.
std::string ValueClass(TGenerationContext& Ctx, TElement& Element, std::string_view ClassName, bool WithAttributes) {
    std::string fields, properties;
    TMemberNames names(ClassName);
    const TMemberLines lines{&fields, &properties, &names};
    const std::string_view type = TypeOf(Ctx, Element);
    const std::string note = UnknownTypeNote(Ctx, Element);
    AppendMember(Ctx, lines, TMember{.Name = DeclName(Element), .Type = type, .Note = note, .Node = &Element});
    if (WithAttributes) SubtreeAttributeMembers(Ctx, lines, Element);
    return ClassFrame(ClassName, fields, kConstructorDeclaration, properties);
}

// The array type of a repeated element: of its holder class where it has one.
void ArrayType(const TElementFacts& Facts, const std::string& ClassName, bool ForceHolder, TClassCollection& Classes) {
    // Of the holder only where there is one: the class's registration may not have made it.
    const std::string holder = ClassName + "2";
    const bool ofHolder =
        (ForceHolder || Facts.HolderWanted() || (Facts.Attributes && !Facts.Content)) && Classes.ClassExists(holder);
    ArrayTypeDeclaration(ClassName, ofHolder ? holder : ClassName, Classes);
}

// What follows the registration of the element's own class: its holder, its array type.
void ClassTail(TGenerationContext& Ctx, TElement& Element, const TElementFacts& Facts, const std::string& ClassName) {
    if (Facts.HolderWanted()) HolderClassFor(Ctx, ClassName, DeclName(Element));
    if (Facts.Repeats) ArrayType(Facts, ClassName, false, Ctx.Classes);
}

}  // namespace

void DeclareClasses(TGenerationContext& Ctx, TElement& Node) {
    if (!NeedsClass(Ctx, Node)) return;
    TClassCollection& Classes = Ctx.Classes;
    const TElementFacts facts(Ctx, Node);
    const std::string name = ClassTypeName(Ctx, Node);
    const bool declares = !facts.Reference && !Classes.ClassExists(name);
    // A leaf that must occur more than once needs its class as a repeated one does: its
    // member is typed with it.
    if (facts.Leaf && (facts.Global || ((facts.Repeats || facts.MinimumAboveOne) && !facts.Reference))) {
        if (declares) {
            Classes.AddClass(name, ValueClass(Ctx, Node, name, false), false, &Node);
        }
        ClassTail(Ctx, Node, facts, name);
    } else if (facts.SimpleContent) {
        if (declares) {
            Classes.AddClass(name, ValueClass(Ctx, Node, name, true), false, &Node);
        }
        ClassTail(Ctx, Node, facts, name);
    } else if (auto* type = NodeAs<TComplexType>(Node.FirstChild())) {
        if (declares) ClassDeclaration(Ctx, *type, name, Node.NameAttr());
        ClassTail(Ctx, Node, facts, name);
    } else if (facts.Reference && facts.Repeats) {
        // A repeated reference: an array of holders of the referenced element's class,
        // which the referenced element's unit declares.
        if (TElement* decl = NodeAs<TElement>(IndexFor(Ctx, Node).Declaration(TElement::ClassInfo, RefName(Node))))
            NoteUse(Ctx, *decl);
        HolderClassFor(Ctx, name, DeclName(Node));
        ArrayType(facts, name, true, Classes);
    }
    // A reference that occurs once registers nothing: its declaration does.
}

namespace {

bool WantsConstructor(TElement& Element, const TElementFacts& Facts) {
    const bool ownBody = (Facts.Leaf && (Facts.Global || Facts.Repeats || Facts.MinimumAboveOne)) || Facts.SimpleContent ||
                         NodeIs<TComplexType>(Element.FirstChild());
    return ownBody && (!Facts.Reference || Facts.Repeats);
}

bool WantsHolderOption(TElement& Element, const TElementFacts& Facts) {
    if (!Facts.Repeats && !Facts.SimpleContent) {
        // Only a global element of a named type, without occurrence counts or children.
        const bool typedGlobal = Facts.Global && !Element.TypeAttr().empty() && Element.MinOccurs == 0 &&
                                 Element.MaxOccurs == 0 && Facts.Leaf;
        if (!typedGlobal) return false;
    }
    if (Facts.Attributes && Facts.Content) return false;
    if (Facts.TypeWithAttributesFirst) return false;
    if (Facts.SimpleContent) return true;
    if (Facts.Content && Facts.Repeats) return false;
    return true;
}

// The element's type is a declaration that has a holder class of its own.
bool TypeHasHolder(TGenerationContext& Ctx, TElement& Element) {
    if (Element.TypeAttr().empty()) return false;
    TXsdIdNameRef* decl =
        IndexFor(Ctx, Element).Declaration(TXsdIdNameRef::ClassInfo, LocalPart(Element.TypeAttr()));
    return decl && HasAttributes(Ctx, *decl) && HasContent(Ctx, *decl);
}

bool WantsHolderConstructor(const TElementFacts& Facts) {
    return (Facts.Attributes && Facts.Content) || Facts.TypeWithAttributesFirst ||
           (Facts.Repeats && (Facts.Reference || Facts.Content));
}

}  // namespace

std::string ClassFunctions(TGenerationContext& Ctx, TElement& Node) {
    if (!NeedsClass(Ctx, Node)) return {};
    TClassCollection& Classes = Ctx.Classes;
    TStringList& Done = Ctx.ImplementedClasses;
    const std::string name = ClassTypeName(Ctx, Node);
    const std::string holder = name + "2";
    const bool hasClass = Classes.ClassExists(name);
    if (!hasClass && !Classes.ClassExists(holder)) return {};
    const TElementFacts facts(Ctx, Node);
    if (WantsConstructor(Node, facts)) {
        std::string text;
        if (hasClass && Done.Insert(name)) {
            const bool holderOption = WantsHolderOption(Node, facts) && !TypeHasHolder(Ctx, Node);
            // Defaults go to the members as this class named them.
            Ctx.ConstructorClass = LowerCase(name);
            text += ConstructorText(name, holderOption, OwnConstructorStatements(Ctx, name, Node));
        }
        if (WantsHolderConstructor(facts) && Classes.ClassExists(holder) && Done.Insert(holder))
            text += ConstructorText(holder, true, {});
        return text;
    }
    if (facts.Reference && !facts.Repeats) {
        // A reference that occurs once: the declaration's constructors (it has no Ref of
        // its own, so this is one step).
        auto* decl = NodeAs<TElement>(IndexFor(Ctx, Node).Declaration(TElement::ClassInfo, RefName(Node)));
        if (decl) return ClassFunctions(Ctx, *decl);
    }
    return {};
}

std::string ConstructorStatements(TGenerationContext& Ctx, TElement& Node) {
    if (!NeedsClass(Ctx, Node)) return {};
    const bool repeatedLeaf = IsLeaf(Node) && (Node.MaxOccurs > 1 || Node.MinOccurs > 1) && Node.Ref().empty();
    if (repeatedLeaf || HasSimpleContent(Ctx, Node)) return DefaultStatements(Ctx, Node);
    if (auto* type = NodeAs<TComplexType>(Node.FirstChild())) return ConstructorStatements(Ctx, *type);
    return {};
}

}  // namespace velmora
