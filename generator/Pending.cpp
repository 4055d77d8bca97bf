// TEMPORARY: placeholder bodies so that the library links while the generator is
// being written. Each definition moves to its node family's file and leaves here.
#include "generator/ClassList.h"
#include "model/XsTree.h"

namespace velmora {

// Gives fixed answers for the schema node classes: predicates return false, text builders an empty
// string, EnumArrayHigh zero, SchemaRoot null, and the void methods do nothing. No body reads its
// arguments, touches the node or calls another, so results depend neither on the tree nor on the
// order of calls. A non-inline member may have one definition in a program, so a line has to go in
// the same change that adds the member's body elsewhere. Pending3.cpp and Pending4.cpp together
// define the same members, so a build links either this file or that pair.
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
// Empty text stays empty here; TypeOf in Resolution.cpp is a separate path, which turns an empty
// type into String.
std::string TXsdAttributeElement::TypeValue() { return {}; }
std::string TXsdAttributeElement::DefaultValue() { return {}; }
std::string TXsdAttributeElement::WriteSpecifier() { return {}; }
// The pointer passed by reference is not assigned and keeps the value the caller gave it, so it
// may be read only after a true result.
bool TXsdAttributeElement::FindRestriction(TRestriction*&) { return false; }
std::string TXsdAttributeElement::DefaultStatements() { return {}; }
std::string TXsdAllSequence::MemberDeclarations(uint8_t) { return {}; }
bool TAttribute::HasAttributes() { return false; }
std::string TAttribute::ClassFunctions(TStringList&, TClassCollection&) { return {}; }
std::string TAttribute::WriteSpecifier() { return {}; }
bool TAttribute::FindRestriction(TRestriction*&) { return false; }
std::string TAttribute::DefaultStatements() { return {}; }
std::string TAttribute::AttributeMember(uint8_t) { return {}; }
bool TAttributeGroup::HasAttributes() { return false; }
bool TAttributeGroup::HasContent() { return false; }
std::string TAttributeGroup::GroupAttributeMembers(uint8_t) { return {}; }
std::string TChoice::MemberDeclarations(uint8_t) { return {}; }
std::string TComplexContent::MemberDeclarations(uint8_t) { return {}; }
void TComplexType::DeclareClasses(TClassCollection&) {}
std::string TComplexType::ConstructorStatements() { return {}; }
std::string TComplexType::ClassTypeName() { return {}; }
std::string TComplexType::ClassFunctions(TStringList&, TClassCollection&) { return {}; }
bool TComplexType::NeedsClass() { return false; }
// Only the collection could carry a result out, as the method returns nothing and the other two
// parameters are read-only; it is left as it was.
void TComplexType::ClassDeclaration(TClassCollection&, const std::string&, std::string_view) {}
std::string TComplexType::AttributeMembers(uint8_t) { return {}; }
void TElement::DeclareClasses(TClassCollection&) {}
std::string TElement::ConstructorStatements() { return {}; }
std::string TElement::ClassTypeName() { return {}; }
std::string TElement::ClassFunctions(TStringList&, TClassCollection&) { return {}; }
bool TElement::NeedsClass() { return false; }
std::string TElement::WriteSpecifier() { return {}; }
bool TElement::FindRestriction(TRestriction*&) { return false; }
std::string TElement::DefaultStatements() { return {}; }
std::string TElement::ElementMember(uint8_t) { return {}; }
bool TElement::HasSimpleContent() { return false; }
std::string TElement::SimpleContentAttributes(uint8_t) { return {}; }
bool TDelphiEnum::IsEnumType() { return false; }
bool TDelphiEnum::HasEnumeration() { return false; }
std::string TDelphiEnum::EnumValues() { return {}; }
std::string TDelphiEnum::QuotedEnumValues() { return {}; }
std::string TDelphiEnum::EnumDeclaration() { return {}; }
std::string TDelphiEnum::EnumTypeName() { return {}; }
std::string TDelphiEnum::EnumArrayDeclaration() { return {}; }
std::string TDelphiEnum::EnumArrayName() { return {}; }
// Zero can also be a real highest index, as in a zero-based array of one value, so the number
// alone does not say whether values exist; HasEnumeration does, and it answers false here.
int32_t TDelphiEnum::EnumArrayHigh() { return 0; }
bool TGroup::HasAttributes() { return false; }
bool TGroup::HasContent() { return false; }
bool TKeyref::HasAttributes() { return false; }
bool TKeyref::HasContent() { return false; }
bool TRestriction::IsEnumType() { return false; }
bool TRestriction::HasEnumeration() { return false; }
std::string TRestriction::EnumValues() { return {}; }
std::string TRestriction::QuotedEnumValues() { return {}; }
std::string TRestriction::EnumDeclaration() { return {}; }
std::string TRestriction::EnumTypeName() { return {}; }
std::string TRestriction::EnumArrayDeclaration() { return {}; }
std::string TRestriction::EnumArrayName() { return {}; }
int32_t TRestriction::EnumArrayHigh() { return 0; }
// The three views are never read, so the result is a string of length zero whatever they hold, not
// the frame of a unit without declarations.
std::string TSchema::GenerateUnit(std::string_view, std::string_view, std::string_view) { return {}; }
bool TSimpleType::IsCustomType() { return false; }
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
