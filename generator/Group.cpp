// Group and keyref declarations declare no class of their own: a group's content is
// written where a choice references it, and a keyref gives nothing at all. A reference
// that repeats in a choice is one member, an array of the group: it declares that array
// and a class of the group's members for it.
#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/Names.h"
#include "generator/NodeKind.h"
#include "generator/Resolution.h"
#include "model/XsTree.h"

namespace velmora {

bool TGroup::HasAttributes(TGenerationContext&) { return false; }
bool TGroup::HasContent(TGenerationContext&) { return false; }

void TGroup::DeclareClasses(TGenerationContext& Ctx) {
    TClassCollection& Classes = Ctx.Classes;
    if (Ref().empty() || MaxOccurs <= 1 || !NodeIs<TChoice>(Parent)) return;
    const std::string name = Prefixed("T", Identifier(DeclName(*this)));
    if (!Classes.ClassExists(name)) {
        std::string fields, properties;
        TMemberNames names(name);
        if (auto* decl = NodeAs<TGroup>(IndexFor(Ctx, *this).Declaration(TGroup::ClassInfo, RefName(*this))))
            if (auto* model = NodeAs<TDelphiVariables>(decl->FirstChild()))
                AppendModelMembers(Ctx, {&fields, &properties, &names}, *model);
        Classes.AddClass(name, ClassFrame(name, fields, kConstructorDeclaration, properties), false);
    }
    ArrayTypeDeclaration(name, name, Classes);
}

bool TKeyref::HasAttributes(TGenerationContext&) { return false; }
bool TKeyref::HasContent(TGenerationContext&) { return false; }

}  // namespace velmora
