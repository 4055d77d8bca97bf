// TEMPORARY (complex types, elements, attributes, resolution): placeholder bodies so that the library links while the generator is
// being written. Each definition moves to its node family's file and leaves here.
#include "generator/ClassList.h"
#include "model/XsTree.h"

namespace velmora {

// Answers for the complex type, element, attribute, group and choice nodes with false or empty
// text, or does nothing where there is no result. Parameters are unnamed because no body reads
// them, but their types must still match the class declarations, or the definitions do not
// compile. Nothing is stored, so no call affects a later one.
std::string TXsdAttributeElement::TypeValue() { return {}; }
std::string TXsdAttributeElement::DefaultValue() { return {}; }
std::string TXsdAllSequence::MemberDeclarations(uint8_t) { return {}; }
bool TAttribute::HasAttributes() { return false; }
std::string TAttribute::ClassFunctions(TStringList&, TClassCollection&) { return {}; }
std::string TAttribute::WriteSpecifier() { return {}; }
// The reference parameter is not written, so the caller's pointer means something only after a
// true result.
bool TAttribute::FindRestriction(TRestriction*&) { return false; }
std::string TAttribute::DefaultStatements() { return {}; }
std::string TAttribute::AttributeMember(uint8_t) { return {}; }
bool TAttributeGroup::HasAttributes() { return false; }
bool TAttributeGroup::HasContent() { return false; }
std::string TAttributeGroup::GroupAttributeMembers(uint8_t) { return {}; }
std::string TChoice::MemberDeclarations(uint8_t) { return {}; }
std::string TComplexContent::MemberDeclarations(uint8_t) { return {}; }
// The collection comes back as it went in: with two entries before the call, it still has two
// after it.
void TComplexType::DeclareClasses(TClassCollection&) {}
std::string TComplexType::ConstructorStatements() { return {}; }
std::string TComplexType::ClassTypeName() { return {}; }
std::string TComplexType::ClassFunctions(TStringList&, TClassCollection&) { return {}; }
bool TComplexType::NeedsClass() { return false; }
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
// False agrees with the empty text of SimpleContentAttributes below: a caller that tests first
// skips that call, and one that does not appends nothing.
bool TElement::HasSimpleContent() { return false; }
std::string TElement::SimpleContentAttributes(uint8_t) { return {}; }
bool TGroup::HasAttributes() { return false; }
bool TGroup::HasContent() { return false; }
bool TKeyref::HasAttributes() { return false; }
bool TKeyref::HasContent() { return false; }

}  // namespace velmora
