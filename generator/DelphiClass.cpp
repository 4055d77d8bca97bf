// The defaults of the class emission protocol: what a node that can declare classes,
// a content model, a named declaration and an element or attribute answer unless
// their own family says otherwise.
#include "generator/Names.h"
#include "generator/ClassList.h"
#include "generator/ClassTemplates.h"
#include "generator/TreeSearch.h"
#include "model/XsTree.h"

namespace velmora {

bool TDelphiClass::HasAttributes() { return NeedsClass() && SubtreeHasClassAttributes(*this); }
bool TDelphiClass::HasContent() { return SubtreeHasContent(*this); }
void TDelphiClass::DeclareClasses(TClassCollection&) {}
std::string TDelphiClass::ConstructorStatements() { return {}; }
std::string TDelphiClass::ClassTypeName() { return {}; }
std::string TDelphiClass::ClassFunctions(TStringList&, TClassCollection&) { return {}; }
bool TDelphiClass::NeedsClass() { return false; }

std::string TDelphiVariables::MemberDeclarations(uint8_t) { return {}; }
std::string TDelphiVariables::PrivateDeclarations() { return {}; }
std::string TDelphiVariables::PublicDeclarations() { return std::string(kConstructorDeclaration); }

TNodeItem* TXsdIdNameRef::SchemaRoot() { return SchemaRootOf(*this); }

std::string TXsdAttributeElement::WriteSpecifier() {
    std::string text = "F";
    AppendIdentifier(text, DeclName(*this));
    return text;
}

bool TXsdAttributeElement::FindRestriction(TRestriction*& Restriction) {
    Restriction = nullptr;
    return false;
}

std::string TXsdAttributeElement::DefaultStatements() { return {}; }

}  // namespace velmora
