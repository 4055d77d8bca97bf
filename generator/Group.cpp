// Group and keyref declarations declare no class of their own: a group's content is
// written where a choice references it, and a keyref gives nothing at all. A reference
// that repeats in a choice is one member, an array of the group: it declares that array
// and a class of the group's members for it.
#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/Names.h"
#include "generator/NodeKind.h"
#include "generator/NodeOperations.h"
#include "generator/Resolution.h"
#include "model/XsTree.h"

namespace velmora {

void DeclareClasses(TGenerationContext& Ctx, TGroup& Node) {
    TClassCollection& Classes = Ctx.Classes;
    if (Node.Ref().empty() || Node.MaxOccurs <= 1 || !NodeIs<TChoice>(Node.Parent)) return;
    const std::string name = Prefixed("T", Identifier(DeclName(Node)));
    if (!Classes.ClassExists(name)) {
        std::string fields, properties;
        TMemberNames names(name);
        if (auto* decl = NodeAs<TGroup>(IndexFor(Ctx, Node).Declaration(TGroup::ClassInfo, RefName(Node))))
            if (auto* model = NodeAs<TDelphiVariables>(decl->FirstChild()))
                AppendModelMembers(Ctx, {&fields, &properties, &names}, *model);
        Classes.AddClass(name, ClassFrame(name, fields, kConstructorDeclaration, properties), false);
    }
    ArrayTypeDeclaration(name, name, Classes);
}

}  // namespace velmora
