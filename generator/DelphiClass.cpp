// The defaults of the class emission protocol: what a node that can declare classes,
// a content model, a named declaration and an element or attribute answer unless
// their own family says otherwise.
#include "generator/Names.h"
#include "generator/ClassList.h"
#include "generator/ClassTemplates.h"
#include "generator/TreeSearch.h"
#include "model/XsTree.h"

namespace velmora {

bool TDelphiClass::HasAttributes(TGenerationContext& Ctx) {
    return NeedsClass(Ctx) && SubtreeHasClassAttributes(Ctx, *this);
}
bool TDelphiClass::HasContent(TGenerationContext& Ctx) { return SubtreeHasContent(Ctx, *this); }
void TDelphiClass::DeclareClasses(TGenerationContext&) {}
std::string TDelphiClass::ConstructorStatements(TGenerationContext&) { return {}; }
std::string TDelphiClass::ClassTypeName(TGenerationContext&) { return {}; }
std::string TDelphiClass::ClassFunctions(TGenerationContext&) { return {}; }
bool TDelphiClass::NeedsClass(TGenerationContext&) { return false; }

std::string TDelphiVariables::MemberDeclarations(TGenerationContext&, uint8_t) { return {}; }
std::string TDelphiVariables::PrivateDeclarations() { return {}; }
std::string TDelphiVariables::PublicDeclarations() { return std::string(kConstructorDeclaration); }

TNodeItem* TXsdIdNameRef::SchemaRoot(TGenerationContext& Ctx) { return SchemaRootOf(Ctx, *this); }

std::string TXsdAttributeElement::WriteSpecifier() {
    std::string text = "F";
    AppendIdentifier(text, DeclName(*this));
    return text;
}

bool TXsdAttributeElement::FindRestriction(TRestriction*& Restriction) {
    Restriction = nullptr;
    return false;
}

std::string TXsdAttributeElement::DefaultStatements(TGenerationContext&) { return {}; }

}  // namespace velmora
