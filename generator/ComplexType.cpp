// Complex types. A named complexType becomes a class "T" + Name with its attributes
// and particles as members; an anonymous one supplies the body of its element's class.
#include "generator/Names.h"
#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/NodeKind.h"
#include "generator/Resolution.h"
#include "model/Text.h"
#include "generator/TreeSearch.h"

namespace velmora {

bool TComplexType::NeedsClass() { return !DeclName(*this).empty(); }

std::string TComplexType::ClassTypeName() { return NeedsClass() ? Prefixed("T", Identifier(DeclName(*this))) : std::string(); }

void TComplexType::DeclareClasses(TClassCollection& Classes) {
    // An anonymous type is declared by its element, under the element's class name.
    if (NeedsClass()) ClassDeclaration(Classes, ClassTypeName(), NameAttr());
}

std::string TComplexType::AttributeMembers(uint8_t Visibility) {
    std::string text;
    AppendAttributeMembers(LinesOf(text, Visibility), *this);
    return text;
}

void AppendAttributeMembers(const TMemberLines& Out, TComplexType& Type) {
    for (TNodeItem* child = Type.FirstChild(); child; child = child->Next) {
        if (auto* attribute = NodeAs<TAttribute>(child))
            AppendAttributeMember(Out, *attribute);
        else if (auto* group = NodeAs<TAttributeGroup>(child))
            AppendGroupAttributeMembers(Out, *group);
    }
}

namespace {

// The class of a complex type with a content model: the type's own attributes come
// before the particles in both sections.
// Both sections are written in one pass over the attributes and particles.
std::string ContentModelClass(TComplexType& Type, TDelphiVariables& Model, std::string_view ClassName) {
    std::string fields, properties;
    TMemberNames names(ClassName);
    const TMemberLines lines{&fields, &properties, &names};
    AppendAttributeMembers(lines, Type);
    AppendModelMembers(lines, Model);
    fields += Model.PrivateDeclarations();
    return ClassFrame(ClassName, fields, Model.PublicDeclarations(), properties);
}

std::string AttributesOnlyClass(TComplexType& Type, std::string_view ClassName) {
    std::string fields, properties;
    TMemberNames names(ClassName);
    AppendAttributeMembers({&fields, &properties, &names}, Type);
    return ClassFrame(ClassName, fields, kConstructorDeclaration, properties);
}

// A type with neither content model nor attributes of its own (mostly a simpleContent
// type, or an empty type) is still declared, so that its constructor and the members
// typed with it meet a class. A simpleContent type holds its value as a member named
// after the type, typed like an inline type, followed by the attributes of its subtree;
// an empty type is a class with its constructor alone.
std::string SimpleContentTypeClass(TComplexType& Type, std::string_view ClassName) {
    std::string fields, properties;
    if (auto* content = NodeAs<TSimpleContent>(Type.FirstChild())) {
        TSchemaIndex& index = IndexFor(Type);
        TXsdIdBase* base = ChainEnd(index, *content);
        std::string valueType = base ? InlineTypeName(index, *base) : std::string();
        if (valueType.empty()) valueType = "String";
        const std::string_view name = DeclName(Type);
        TMemberNames names(ClassName);
        const TMemberLines lines{&fields, &properties, &names};
        AppendMember(lines, TMember{.Name = name, .Type = valueType});
        SubtreeAttributeMembers(lines, Type);
    }
    return ClassFrame(ClassName, fields, kConstructorDeclaration, properties);
}

}  // namespace

void TComplexType::ClassDeclaration(TClassCollection& Classes, const std::string& ClassName,
                                    std::string_view MemberName) {
    IndexFor(*this);  // kept by the type for the lookups of its members
    bool hasModel = false, hasAttribute = false;
    for (TNodeItem* child = FirstChild(); child; child = child->Next) {
        if (auto* model = NodeAs<TDelphiVariables>(child)) {
            hasModel = true;
            // The first registration of a class name wins, whether a type or an element made it.
            if (!Classes.ClassExists(ClassName)) {
                Classes.AddClass(ClassName, ContentModelClass(*this, *model, ClassName), false);
                NoteClassOwner(ClassName, *this);
            }
            if ((HasAttributes() && HasContent()) || FirstChildIsAttribute(*this))
                HolderClassFor(ClassName, MemberName, Classes);
        } else if (NodeIs<TAttribute>(child) || NodeIs<TAttributeGroup>(child)) {
            hasAttribute = true;
        }
    }
    if (hasModel) return;
    const bool exists = Classes.ClassExists(ClassName);
    if (hasAttribute) {
        if (!exists) {
            Classes.AddClass(ClassName, AttributesOnlyClass(*this, ClassName), false);
            NoteClassOwner(ClassName, *this);
        }
        // The holder's constructor is written whoever declared the class: declare it too.
        if (FirstChildIsAttribute(*this)) HolderClassFor(ClassName, MemberName, Classes);
    } else if (!exists) {
        Classes.AddClass(ClassName, SimpleContentTypeClass(*this, ClassName), false);
        NoteClassOwner(ClassName, *this);
    }
}

std::string TComplexType::ConstructorStatements() {
    std::string text;
    for (TNodeItem* child = FirstChild(); child; child = child->Next) {
        if (auto* member = NodeAs<TXsdAttributeElement>(child)) {
            text += member->DefaultStatements();
        } else if (NodeIs<TXsdAllSequence>(child)) {
            // Defaults of the particles that have no class of their own; choices,
            // complexContent and deeper particles assign nothing.
            for (TNodeItem* grandchild = child->FirstChild(); grandchild; grandchild = grandchild->Next)
                if (auto* particle = NodeAs<TXsdAttributeElement>(grandchild))
                    if (!particle->NeedsClass()) text += particle->DefaultStatements();
        }
    }
    return text;
}

std::string TComplexType::ClassFunctions(TStringList& Done, TClassCollection&) {
    // Every named type has its class, at the top of its document or in a redefine.
    if (!NeedsClass() || !(IsGlobal(*this) || NodeIs<TRedefine>(Parent))) return {};
    const std::string name = ClassTypeName();
    const bool holderOption = HasAttributes() && HasContent();
    std::string text;
    if (!Done.Contains(name)) {
        Done.Add(name);
        // Defaults go to the members as this class named them.
        if (TGenerationScope* scope = TGenerationScope::Active()) scope->ConstructorClass = LowerCase(name);
        text += ConstructorText(name, holderOption, OwnConstructorStatements(name, *this));
    }
    const std::string holder = name + "2";
    if ((holderOption || FirstChildIsAttribute(*this)) && !Done.Contains(holder)) {
        Done.Add(holder);
        text += ConstructorText(holder, false, {});
    }
    return text;
}

}  // namespace velmora
