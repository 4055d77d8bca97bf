// Complex types. A named complexType becomes a class "T" + Name with its attributes
// and particles as members; an anonymous one supplies the body of its element's class.
#include "generator/Names.h"
#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/NodeOperations.h"
#include "generator/Resolution.h"
#include "model/Text.h"
#include "generator/TreeSearch.h"

namespace velmora {

bool NeedsClass(TGenerationContext&, TComplexType& Node) { return !DeclName(Node).empty(); }

std::string ClassTypeName(TGenerationContext& Ctx, TComplexType& Node) {
    return NeedsClass(Ctx, Node) ? Prefixed("T", Identifier(DeclName(Node))) : std::string();
}

void DeclareClasses(TGenerationContext& Ctx, TComplexType& Node) {
    // An anonymous type is declared by its element, under the element's class name.
    if (NeedsClass(Ctx, Node)) ClassDeclaration(Ctx, Node, ClassTypeName(Ctx, Node), Node.NameAttr());
}

std::string AttributeMembers(TGenerationContext& Ctx, TComplexType& Node, uint8_t Visibility) {
    std::string text;
    AppendAttributeMembers(Ctx, LinesOf(text, Visibility), Node);
    return text;
}

void AppendAttributeMembers(TGenerationContext& Ctx, const TMemberLines& Out, TComplexType& Type) {
    for (TNodeItem* child = Type.FirstChild(); child; child = child->Next) {
        if (auto* attribute = NodeAs<TAttribute>(child))
            AppendAttributeMember(Ctx, Out, *attribute);
        else if (auto* group = NodeAs<TAttributeGroup>(child))
            AppendGroupAttributeMembers(Ctx, Out, *group);
    }
}

namespace {

// The class of a complex type with a content model: the type's own attributes come
// before the particles in both sections.
// Both sections are written in one pass over the attributes and particles.
std::string ContentModelClass(TGenerationContext& Ctx, TComplexType& Type, TDelphiVariables& Model,
                              std::string_view ClassName) {
    std::string fields, properties;
    TMemberNames names(ClassName);
    const TMemberLines lines{&fields, &properties, &names};
    AppendAttributeMembers(Ctx, lines, Type);
    AppendModelMembers(Ctx, lines, Model);
    fields += PrivateDeclarations(Model);
    return ClassFrame(ClassName, fields, PublicDeclarations(Model), properties);
}

std::string AttributesOnlyClass(TGenerationContext& Ctx, TComplexType& Type, std::string_view ClassName) {
    std::string fields, properties;
    TMemberNames names(ClassName);
    AppendAttributeMembers(Ctx, {&fields, &properties, &names}, Type);
    return ClassFrame(ClassName, fields, kConstructorDeclaration, properties);
}

// A type with neither content model nor attributes of its own (mostly a simpleContent
// type, or an empty type) is still declared, so that its constructor and the members
// typed with it meet a class. A simpleContent type holds its value as a member named
// after the type, typed like an inline type, followed by the attributes of its subtree;
// an empty type is a class with its constructor alone.
std::string SimpleContentTypeClass(TGenerationContext& Ctx, TComplexType& Type, std::string_view ClassName) {
    std::string fields, properties;
    if (auto* content = NodeAs<TSimpleContent>(Type.FirstChild())) {
        TSchemaIndex& index = IndexFor(Ctx, Type);
        TXsdIdBase* base = ChainEnd(Ctx, *content);
        std::string valueType = base ? InlineTypeName(Ctx, index, *base) : std::string();
        if (valueType.empty()) valueType = "String";
        const std::string_view name = DeclName(Type);
        TMemberNames names(ClassName);
        const TMemberLines lines{&fields, &properties, &names};
        AppendMember(Ctx, lines, TMember{.Name = name, .Type = valueType});
        SubtreeAttributeMembers(Ctx, lines, Type);
    }
    return ClassFrame(ClassName, fields, kConstructorDeclaration, properties);
}

}  // namespace

void ClassDeclaration(TGenerationContext& Ctx, TComplexType& Node, const std::string& ClassName,
                      std::string_view MemberName) {
    TClassCollection& Classes = Ctx.Classes;
    bool hasModel = false, hasAttribute = false;
    for (TNodeItem* child = Node.FirstChild(); child; child = child->Next) {
        if (auto* model = NodeAs<TDelphiVariables>(child)) {
            hasModel = true;
            // The first registration of a class name wins, whether a type or an element made it.
            if (!Classes.ClassExists(ClassName)) {
                Classes.AddClass(ClassName, ContentModelClass(Ctx, Node, *model, ClassName), false, &Node);
            }
            if ((HasAttributes(Ctx, Node) && HasContent(Ctx, Node)) || FirstChildIsAttribute(Node))
                HolderClassFor(Ctx, ClassName, MemberName);
        } else if (NodeIs<TAttribute>(child) || NodeIs<TAttributeGroup>(child)) {
            hasAttribute = true;
        }
    }
    if (hasModel) return;
    const bool exists = Classes.ClassExists(ClassName);
    if (hasAttribute) {
        if (!exists) {
            Classes.AddClass(ClassName, AttributesOnlyClass(Ctx, Node, ClassName), false, &Node);
        }
        // The holder's constructor is written whoever declared the class: declare it too.
        if (FirstChildIsAttribute(Node)) HolderClassFor(Ctx, ClassName, MemberName);
    } else if (!exists) {
        Classes.AddClass(ClassName, SimpleContentTypeClass(Ctx, Node, ClassName), false, &Node);
    }
}

std::string ConstructorStatements(TGenerationContext& Ctx, TComplexType& Node) {
    std::string text;
    for (TNodeItem* child = Node.FirstChild(); child; child = child->Next) {
        if (auto* member = NodeAs<TXsdAttributeElement>(child)) {
            text += DefaultStatements(Ctx, *member);
        } else if (NodeIs<TXsdAllSequence>(child)) {
            // Defaults of the particles that have no class of their own; choices,
            // complexContent and deeper particles assign nothing.
            for (TNodeItem* item = child->FirstChild(); item; item = item->Next)
                if (auto* particle = NodeAs<TXsdAttributeElement>(item))
                    if (!NeedsClass(Ctx, *particle)) text += DefaultStatements(Ctx, *particle);
        }
    }
    return text;
}

std::string ClassFunctions(TGenerationContext& Ctx, TComplexType& Node) {
    // Every named type has its class, at the top of its document or in a redefine.
    if (!NeedsClass(Ctx, Node) || !(IsGlobal(Node) || NodeIs<TRedefine>(Node.Parent))) return {};
    TStringList& Done = Ctx.ImplementedClasses;
    const std::string name = ClassTypeName(Ctx, Node);
    const bool holderOption = HasAttributes(Ctx, Node) && HasContent(Ctx, Node);
    std::string text;
    if (Done.Insert(name)) {
        // Defaults go to the members as this class named them.
        Ctx.ConstructorClass = LowerCase(name);
        text += ConstructorText(name, holderOption, OwnConstructorStatements(Ctx, name, Node));
    }
    const std::string holder = name + "2";
    if ((holderOption || FirstChildIsAttribute(Node)) && Done.Insert(holder)) text += ConstructorText(holder, false, {});
    return text;
}

}  // namespace velmora
