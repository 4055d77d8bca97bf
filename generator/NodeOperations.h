// What the generator makes of each node family: the class emission protocol of the
// nodes that can declare classes, the member lines of content models, elements and
// attributes, and the enumeration protocol of simple types. Each family's operations
// are defined in its own file (Element.cpp, ComplexType.cpp, Attribute.cpp, Group.cpp,
// ContentModels.cpp, SimpleTypes.cpp); the operations on a base class pick the family's
// by the node's class (NodeDispatch.cpp), and answer the defaults for the others.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "generator/GenerationContext.h"
#include "model/XsTree.h"

namespace velmora {

// ---------------------------------------------------------------------------
// Nodes that can declare classes of the unit: by the node's class.

bool HasAttributes(TGenerationContext& Ctx, TDelphiClass& Node);
bool HasContent(TGenerationContext& Ctx, TDelphiClass& Node);
// Registers the node's classes in the context's class collection.
void DeclareClasses(TGenerationContext& Ctx, TDelphiClass& Node);
std::string ConstructorStatements(TGenerationContext& Ctx, TDelphiClass& Node);
std::string ClassTypeName(TGenerationContext& Ctx, TDelphiClass& Node);
// The constructors of the node's classes not written yet (the context's implemented classes).
std::string ClassFunctions(TGenerationContext& Ctx, TDelphiClass& Node);
bool NeedsClass(TGenerationContext& Ctx, TDelphiClass& Node);

// Content models: visibility 0 gives the field lines of the private section, 2 the
// property lines of the published section.
std::string MemberDeclarations(TGenerationContext& Ctx, TDelphiVariables& Model, uint8_t Visibility);
std::string PrivateDeclarations(TDelphiVariables& Model);
std::string PublicDeclarations(TDelphiVariables& Model);

// Elements and attributes.
std::string TypeValue(TGenerationContext& Ctx, TXsdAttributeElement& Node);     // the resolved type
std::string DefaultValue(TGenerationContext& Ctx, TXsdAttributeElement& Node);  // the resolved default
std::string WriteSpecifier(TXsdAttributeElement& Node);
bool FindRestriction(TXsdAttributeElement& Node, TRestriction*& Restriction);
std::string DefaultStatements(TGenerationContext& Ctx, TXsdAttributeElement& Node);

// ---------------------------------------------------------------------------
// Each family's own.

// Elements (Element.cpp, ElementClasses.cpp).
bool NeedsClass(TGenerationContext& Ctx, TElement& Node);
std::string ClassTypeName(TGenerationContext& Ctx, TElement& Node);
void DeclareClasses(TGenerationContext& Ctx, TElement& Node);
std::string ClassFunctions(TGenerationContext& Ctx, TElement& Node);
std::string ConstructorStatements(TGenerationContext& Ctx, TElement& Node);
std::string WriteSpecifier(TElement& Node);
bool FindRestriction(TElement& Node, TRestriction*& Restriction);
std::string DefaultStatements(TGenerationContext& Ctx, TElement& Node);
std::string ElementMember(TGenerationContext& Ctx, TElement& Node, uint8_t Visibility);
bool HasSimpleContent(TGenerationContext& Ctx, TElement& Node);
std::string SimpleContentAttributes(TGenerationContext& Ctx, TElement& Node, uint8_t Visibility);

// Complex types (ComplexType.cpp).
bool NeedsClass(TGenerationContext& Ctx, TComplexType& Node);
std::string ClassTypeName(TGenerationContext& Ctx, TComplexType& Node);
void DeclareClasses(TGenerationContext& Ctx, TComplexType& Node);
std::string ClassFunctions(TGenerationContext& Ctx, TComplexType& Node);
std::string ConstructorStatements(TGenerationContext& Ctx, TComplexType& Node);
// The class ClassName of the type's members (an anonymous type declares its element's).
void ClassDeclaration(TGenerationContext& Ctx, TComplexType& Node, const std::string& ClassName,
                      std::string_view MemberName);
std::string AttributeMembers(TGenerationContext& Ctx, TComplexType& Node, uint8_t Visibility);

// Attributes and attribute groups (Attribute.cpp).
std::string WriteSpecifier(TAttribute& Node);
bool FindRestriction(TAttribute& Node, TRestriction*& Restriction);
std::string DefaultStatements(TGenerationContext& Ctx, TAttribute& Node);
std::string AttributeMember(TGenerationContext& Ctx, TAttribute& Node, uint8_t Visibility);
std::string GroupAttributeMembers(TGenerationContext& Ctx, TAttributeGroup& Node, uint8_t Visibility);

// Groups (Group.cpp).
void DeclareClasses(TGenerationContext& Ctx, TGroup& Node);

// ---------------------------------------------------------------------------
// Simple types (SimpleTypes.cpp): restrictions, unions and extensions (which declare
// nothing), and named simple types.

bool IsEnumType(TDelphiEnum& Node);
bool HasEnumeration(TDelphiEnum& Node);
// The same, each answered once per node in a run: a type is asked about at every
// reference to it, and its values are many in some schemas.
bool IsEnumType(TGenerationContext& Ctx, TDelphiEnum& Node);
bool HasEnumeration(TGenerationContext& Ctx, TDelphiEnum& Node);
std::string EnumValues(TDelphiEnum& Node);
std::string QuotedEnumValues(TDelphiEnum& Node);
std::string EnumDeclaration(TGenerationContext& Ctx, TDelphiEnum& Node);
std::string EnumTypeName(TGenerationContext& Ctx, TDelphiEnum& Node);
std::string EnumArrayDeclaration(TGenerationContext& Ctx, TDelphiEnum& Node);
std::string EnumArrayName(TGenerationContext& Ctx, TDelphiEnum& Node);
int32_t EnumArrayHigh(TDelphiEnum& Node);

bool IsCustomType(TSimpleType& Node);
std::string CustomTypeName(TGenerationContext& Ctx, TSimpleType& Node);
std::string CustomTypeDeclaration(TGenerationContext& Ctx, TSimpleType& Node);

}  // namespace velmora
