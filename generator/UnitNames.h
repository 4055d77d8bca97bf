// What one unit declares, decided before its text is written: the nodes that belong to
// the unit, the final name of every enumeration and custom type (each unique in the
// unit, away from the class names), which enumerated types are written with scoped
// values, and the units of other documents whose types the unit names.
//
// The answers live in the generation context of the run; without a unit (a node asked
// on its own) every name is the one its declaration makes.
#pragma once

#include <string>
#include <string_view>

#include "generator/GenerationContext.h"
#include "generator/NodeKind.h"
#include "model/Walk.h"
#include "model/XsTree.h"

namespace velmora {

// Every node of the unit below Root in document order, a node before its children.
// A unit per document holds nothing below an include or import (those nodes belong to
// their own document's unit) except those of the Merged documents. A family unit enters includes and imports, and passes over
// a document met again along another path. Both enter a redefine: its children are the
// document's own declarations. The model's walk (model/Walk.h): any depth costs no stack.
template <class Visit>
void ForEachUnitNode(TNodeItem& Root, bool Family, const TPointerSet<void>* Merged, Visit&& visit) {
    TPointerSet<void> documents;
    if (auto* schema = NodeAs<TSchema>(&Root); schema && schema->Document) documents.Insert(schema->Document);
    WalkTree(Root, [&](TNodeItem& node, uint32_t) {
        visit(node);
        if (!node.HasChildren()) return TWalkStep::Skip;
        if (NodeIs<TXsdIdSchemaLoc>(&node) && !NodeIs<TRedefine>(&node)) {
            const void* document = static_cast<TXsdIdSchemaLoc&>(node).Document;
            if (!Family && !(Merged && document && Merged->Contains(document))) return TWalkStep::Skip;
        }
        if (NodeIs<TSchema>(&node)) {
            const void* document = static_cast<TSchema&>(node).Document;
            if (document && !documents.Insert(document)) return TWalkStep::Skip;
        }
        return TWalkStep::Descend;
    });
}
template <class Visit>
void ForEachUnitNode(TNodeItem& Root, bool Family, Visit&& visit) {
    ForEachUnitNode(Root, Family, nullptr, visit);
}

// The documents that include or import the unit root's document and are included or
// imported by it, directly or through others (none when it is in no circle).
TPointerSet<void> CircleOf(TGenerationContext& Ctx, TNodeItem& Root);
// Is Root (a schema node) one of the documents the unit being made holds itself?
bool HeldByUnit(const TGenerationContext& Ctx, const TNodeItem* Root);

// The name an enumeration's declaration makes: "T" + the names of its naming ancestors
// + "Type", as an identifier. Empty when the restriction has no enumeration.
std::string RawEnumTypeName(TGenerationContext& Ctx, TRestriction& Enum);

// The type a custom type (a named simple type) is an alias of, as the unit writes it;
// Unknown, when not null, gets the base name that names no type the load knows.
std::string CustomBaseType(TGenerationContext& Ctx, TSimpleType& Type, std::string_view* Unknown);
// The named type (simple or complex) that Type's base names, or nullptr.
TXsdNode* BaseTypeNode(TGenerationContext& Ctx, TSimpleType& Type);
// The custom type (a named simple type) that Type's base names, or nullptr.
TSimpleType* CustomBase(TGenerationContext& Ctx, TSimpleType& Type);

// The root whose unit declares Node: the unit's own root in a family unit, else the
// schema node of Node's document.
TNodeItem* UnitRootOf(TGenerationContext& Ctx, TNodeItem& Node);

// The name an enumeration (its restriction) or a custom type (its named simple type)
// is declared under. Raw is the name its declaration makes.
std::string FinalTypeName(TGenerationContext& Ctx, TNodeItem& Declaration, std::string Raw);
// The name the declaration gave up for its final one (empty when it kept it).
std::string_view GivenUpName(const TGenerationContext& Ctx, const TNodeItem& Declaration);

// Decides, once the unit's classes are declared, which of the unit's enumerated types
// are written with scoped values: those with a value that is already an identifier of
// the unit (a type name, a value of an earlier enumeration, a name the unit's frame uses).
void DecideEnumScoping(TGenerationContext& Ctx, TNodeItem& Root);
// Must a value of this enumerated type be written qualified ("TColorType.red")? True for
// the scoped ones, and for those of other units, whose scoping this unit does not decide.
bool QualifiedEnumValues(TGenerationContext& Ctx, TRestriction& Enum);
bool ScopedEnum(const TGenerationContext& Ctx, const TRestriction& Enum);

// Name as a reference from this unit writes it: a type of another document's unit whose
// name this unit declares too is qualified by its unit ("Utypes.TCode"), else Name.
std::string QualifiedTypeName(TGenerationContext& Ctx, TNodeItem& Declaration, std::string Name);

// Notes that the unit names a declaration of Node's document: when that is another
// document's unit, it joins the uses clause.
void NoteUse(TGenerationContext& Ctx, TNodeItem& Node);

}  // namespace velmora
