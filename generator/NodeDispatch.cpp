// The operations on the base classes of the node families: each picks the family's own
// by the node's class, where a virtual call would, and answers the protocol's defaults
// for a node of no family that has its own (a node that can declare classes declares
// none, a content model has no members, an element or attribute assigns no defaults).
#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/Names.h"
#include "generator/NodeKind.h"
#include "generator/NodeOperations.h"
#include "generator/Resolution.h"
#include "generator/TreeSearch.h"

namespace velmora {

bool HasAttributes(TGenerationContext& Ctx, TDelphiClass& Node) {
    // Attributes, attribute groups, groups and keyrefs have no attributes of their own.
    if (NodeIs<TAttribute>(&Node) || NodeIs<TAttributeGroup>(&Node) || NodeIs<TGroup>(&Node) ||
        NodeIs<TKeyref>(&Node))
        return false;
    // The order matters for cost: the subtree is searched only when the node needs a class.
    return NeedsClass(Ctx, Node) && SubtreeHasClassAttributes(Ctx, Node);
}

// Unlike HasAttributes, this does not ask NeedsClass, so a node that gets no class of its own can
// still report content.
bool HasContent(TGenerationContext& Ctx, TDelphiClass& Node) {
    if (NodeIs<TAttributeGroup>(&Node) || NodeIs<TGroup>(&Node) || NodeIs<TKeyref>(&Node)) return false;
    return SubtreeHasContent(Ctx, Node);
}

// The typed pointer selects the family's overload. Passing Node itself would pick this function
// again and recurse without end.
void DeclareClasses(TGenerationContext& Ctx, TDelphiClass& Node) {
    if (auto* element = NodeAs<TElement>(&Node))
        DeclareClasses(Ctx, *element);
    else if (auto* type = NodeAs<TComplexType>(&Node))
        DeclareClasses(Ctx, *type);
    else if (auto* group = NodeAs<TGroup>(&Node))
        DeclareClasses(Ctx, *group);
}

// A group gets an empty text here although DeclareClasses handles it, since only elements and
// complex types have statements of their own.
std::string ConstructorStatements(TGenerationContext& Ctx, TDelphiClass& Node) {
    if (auto* element = NodeAs<TElement>(&Node)) return ConstructorStatements(Ctx, *element);
    if (auto* type = NodeAs<TComplexType>(&Node)) return ConstructorStatements(Ctx, *type);
    return {};
}

// An empty name means the node is neither an element nor a complex type.
std::string ClassTypeName(TGenerationContext& Ctx, TDelphiClass& Node) {
    if (auto* element = NodeAs<TElement>(&Node)) return ClassTypeName(Ctx, *element);
    if (auto* type = NodeAs<TComplexType>(&Node)) return ClassTypeName(Ctx, *type);
    return {};
}

std::string ClassFunctions(TGenerationContext& Ctx, TDelphiClass& Node) {
    if (auto* element = NodeAs<TElement>(&Node)) return ClassFunctions(Ctx, *element);
    if (auto* type = NodeAs<TComplexType>(&Node)) return ClassFunctions(Ctx, *type);
    return {};
}

// The false at the end also settles HasAttributes for every node that is neither an element nor a
// complex type.
bool NeedsClass(TGenerationContext& Ctx, TDelphiClass& Node) {
    if (auto* element = NodeAs<TElement>(&Node)) return NeedsClass(Ctx, *element);
    if (auto* type = NodeAs<TComplexType>(&Node)) return NeedsClass(Ctx, *type);
    return false;
}

std::string MemberDeclarations(TGenerationContext& Ctx, TDelphiVariables& Model, uint8_t Visibility) {
    // Sequence, all, choice and complexContent.
    std::string text;
    // LinesOf points into text, so text has to outlive the append. Any other model leaves it
    // empty, as does a Visibility other than 0 or 2.
    if (NodeIs<TXsdAllSequence>(&Model) || NodeIs<TChoice>(&Model) || NodeIs<TComplexContent>(&Model))
        AppendModelMembers(Ctx, LinesOf(text, Visibility), Model);
    return text;
}

std::string PrivateDeclarations(TDelphiVariables&) { return {}; }
// The same constructor line serves every model, whatever its class.
std::string PublicDeclarations(TDelphiVariables&) { return std::string(kConstructorDeclaration); }

std::string TypeValue(TGenerationContext& Ctx, TXsdAttributeElement& Node) { return std::string(TypeOf(Ctx, Node)); }

// A node without a ref answers with its own default. For a reference the declaration is looked up
// by local part, so ref "tns:lang" searches for "lang" and gives that declaration's default.
// NodeAs accepts null, so a failed lookup ends as an empty string, which callers cannot tell from
// a declaration with no default.
std::string DefaultValue(TGenerationContext& Ctx, TXsdAttributeElement& Node) {
    if (Node.Ref().empty()) return std::string(Node.DefaultAttr());
    auto* decl = NodeAs<TXsdAttributeElement>(IndexFor(Ctx, Node).Declaration(Node.Info(), RefName(Node)));
    return decl ? std::string(decl->DefaultAttr()) : std::string();
}

// For other nodes the field name is built here: ref "tns:ship-to" gives "Fship_to". The leading
// "F" also keeps a name that begins with a digit valid, as "2nd" becomes "F2nd".
std::string WriteSpecifier(TXsdAttributeElement& Node) {
    if (auto* element = NodeAs<TElement>(&Node)) return WriteSpecifier(*element);
    if (auto* attribute = NodeAs<TAttribute>(&Node)) return WriteSpecifier(*attribute);
    std::string text = "F";
    AppendIdentifier(text, DeclName(Node));
    return text;
}

bool FindRestriction(TXsdAttributeElement& Node, TRestriction*& Restriction) {
    if (auto* element = NodeAs<TElement>(&Node)) return FindRestriction(*element, Restriction);
    if (auto* attribute = NodeAs<TAttribute>(&Node)) return FindRestriction(*attribute, Restriction);
    // Cleared so that a pointer left from an earlier search is not taken for a result.
    Restriction = nullptr;
    return false;
}

// Empty text adds nothing to a constructor, so callers can append the result without testing the
// node's class.
std::string DefaultStatements(TGenerationContext& Ctx, TXsdAttributeElement& Node) {
    if (auto* element = NodeAs<TElement>(&Node)) return DefaultStatements(Ctx, *element);
    if (auto* attribute = NodeAs<TAttribute>(&Node)) return DefaultStatements(Ctx, *attribute);
    return {};
}

}  // namespace velmora
