// TEMPORARY (protocol defaults, simple types, unit assembly): placeholder bodies so that the library links while the generator is
// being written. Each definition moves to its node family's file and leaves here.
#include "generator/ClassList.h"
#include "model/XsTree.h"

namespace velmora {

// Answers for the class, variable, enumeration, restriction, union and simple type nodes, and for
// unit generation, with constants: false, zero, null or empty text. Each body stands alone and
// reads neither its arguments nor the node, so calls may come in any order and leave nothing
// behind. As a program may hold one definition of each member, a member that gains a body
// elsewhere must lose its line here.
bool TDelphiClass::HasAttributes() { return false; }
bool TDelphiClass::HasContent() { return false; }
void TDelphiClass::DeclareClasses(TClassCollection&) {}
std::string TDelphiClass::ConstructorStatements() { return {}; }
std::string TDelphiClass::ClassTypeName() { return {}; }
std::string TDelphiClass::ClassFunctions(TStringList&, TClassCollection&) { return {}; }
bool TDelphiClass::NeedsClass() { return false; }
std::string TDelphiVariables::MemberDeclarations(uint8_t) { return {}; }
std::string TDelphiVariables::PrivateDeclarations() { return {}; }
std::string TDelphiVariables::PublicDeclarations() { return {}; }
TNodeItem* TXsdIdNameRef::SchemaRoot() { return nullptr; }
std::string TXsdAttributeElement::WriteSpecifier() { return {}; }
// The caller's pointer stays as it was: one set to null before the call is still null after it.
bool TXsdAttributeElement::FindRestriction(TRestriction*&) { return false; }
std::string TXsdAttributeElement::DefaultStatements() { return {}; }
bool TDelphiEnum::IsEnumType() { return false; }
bool TDelphiEnum::HasEnumeration() { return false; }
std::string TDelphiEnum::EnumValues() { return {}; }
std::string TDelphiEnum::QuotedEnumValues() { return {}; }
std::string TDelphiEnum::EnumDeclaration() { return {}; }
std::string TDelphiEnum::EnumTypeName() { return {}; }
std::string TDelphiEnum::EnumArrayDeclaration() { return {}; }
std::string TDelphiEnum::EnumArrayName() { return {}; }
int32_t TDelphiEnum::EnumArrayHigh() { return 0; }
bool TRestriction::IsEnumType() { return false; }
// NamedTypeReference in Resolution.cpp calls the free function HasEnumeration(Ctx, restriction),
// not this member, so the two must be told apart when looking for callers.
bool TRestriction::HasEnumeration() { return false; }
std::string TRestriction::EnumValues() { return {}; }
std::string TRestriction::QuotedEnumValues() { return {}; }
std::string TRestriction::EnumDeclaration() { return {}; }
std::string TRestriction::EnumTypeName() { return {}; }
std::string TRestriction::EnumArrayDeclaration() { return {}; }
std::string TRestriction::EnumArrayName() { return {}; }
int32_t TRestriction::EnumArrayHigh() { return 0; }
std::string TSchema::GenerateUnit(std::string_view, std::string_view, std::string_view) { return {}; }
bool TSimpleType::IsCustomType() { return false; }
// The empty name goes with the false from IsCustomType: a caller that tests the flag first does
// not come to use it.
std::string TSimpleType::CustomTypeName() { return {}; }
std::string TSimpleType::CustomTypeDeclaration() { return {}; }
bool TUnion::IsEnumType() { return false; }
bool TUnion::HasEnumeration() { return false; }
std::string TUnion::EnumValues() { return {}; }
std::string TUnion::EnumDeclaration() { return {}; }
std::string TUnion::EnumTypeName() { return {}; }
std::string TUnion::EnumArrayDeclaration() { return {}; }
std::string TUnion::EnumArrayName() { return {}; }
int32_t TUnion::EnumArrayHigh() { return 0; }

}  // namespace velmora
