// Name, reference and type resolution shared by the class emission of elements,
// attributes, groups and complex types.
//
// The tree never changes during a run, so every lookup by name goes through an index
// built once per run by the generation context: pre-order passes that record, for each
// name and node class, every declaration in document order. A schema root sees the
// first of them that lies inside its own subtree (a contiguous range of numbers), so
// the included documents' roots cost nothing of their own. Lookups are exact
// (case-sensitive).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generator/GenerationContext.h"
#include "generator/TreeSearch.h"
#include "model/XsTree.h"

namespace velmora {

struct TLoadIndex;

// The declarations one schema root sees: the lookups of the index built once for the
// whole tree, narrowed to the nodes below this root. Every schema root of a tree (the
// main document's and each included or imported document's) shares that one index.
struct TSchemaIndex {
    // The first declaration (Ref empty) below the root with this exact Name, of the
    // class or one of its subclasses.
    TXsdIdNameRef* Declaration(const TNodeClassInfo& NodeClass, std::string_view Name) const;
    // The first complexType whose Name is TypeName, or nullptr. An empty name names no
    // type (an anonymous type is nobody's base).
    TComplexType* ComplexType(std::string_view TypeName) const;
    // The first complexType (by Name) or simpleType (by name) called TypeName, or nullptr.
    // An empty name is never a named type: an untyped element would otherwise read "T"
    // whenever the schema holds an anonymous complex type.
    TXsdNode* NamedType(std::string_view TypeName) const;
    // The first simpleType (by name) called TypeName, or nullptr.
    TSimpleType* SimpleType(std::string_view TypeName) const;
    TXsdNode* Find(const void* Kind, std::string_view Name) const;

    // The schema root the index was built for (a lookup of a class without entries walks it).
    TNodeItem* RootNode() const;

    const TLoadIndex* Load = nullptr;
    // The root's subtree as pre-order numbers of the indexed tree: [First, Last).
    uint32_t First = 0;
    uint32_t Last = 0;
    // The root, or null for a root in a folded repeat (see TRepeatedWalks) not asked for
    // yet: it is found below Within, the repeat's include, when asked.
    mutable TNodeItem* Root = nullptr;
    TNodeItem* Within = nullptr;
};

// The declarations a schema root (or the top of the tree) sees.
TSchemaIndex& IndexOf(TGenerationContext& Ctx, TNodeItem& Root);
// Every include and import (no redefine) below Root, the top or a schema node, in
// document order, with the schema root it stands in (its nearest schema node, or the top).
// Those in a folded repeat below Root (see TRepeatedWalks) are the nodes of the walk it
// repeats, which hold the same values (location, class, document) and stand as far
// below the top, never directly below Root: the repeat's own are made only when asked
// for. A Root inside a folded repeat gets its own.
void ForEachLocation(TGenerationContext& Ctx, TNodeItem& Root,
                     const std::function<void(TXsdIdSchemaLoc& Location, TNodeItem& SchemaRoot)>& Visit);
// The declarations the unit root sees.
TSchemaIndex& UnitIndex(TGenerationContext& Ctx);
// The declarations Node sees: those of its schema root (the nearest schema node above
// it, or the topmost node of a tree without one); in a family unit, and for the
// documents of a circle that the unit holds, the unit root's.
TSchemaIndex& IndexFor(TGenerationContext& Ctx, TNodeItem& Node);

// A type name as a member declares it: "T" + name when the schema declares a complex or
// simple type of that name (the enumeration's type name for an enumerated simple type),
// else the name as written.
// A qualified name is looked up by its local part. A name that is neither a type the load
// knows nor a Delphi type of the built-in mapping gives String, and Unknown is set.
// SimpleOnly: the name can only be a simple type's (the base of a simple type): a complex
// type of that name in another namespace is not meant.
std::string NamedTypeReference(TGenerationContext& Ctx, const TSchemaIndex& Index, std::string_view TypeName, bool* Unknown = nullptr,
                               bool SimpleOnly = false);
// The type that an inline restriction or extension gives a declaration.
std::string InlineTypeName(TGenerationContext& Ctx, const TSchemaIndex& Index, TXsdIdBase& Base, bool* Unknown = nullptr);
// The Delphi type names the built-in mapping gives (String, Integer, ..., Variant), in
// their own spelling when TypeName is one of them, ignoring case; empty otherwise.
std::string_view DelphiTypeName(std::string_view TypeName);
// Following first children from Node: the first restriction or extension met as the
// first child of a node on the way, or nullptr.
TXsdIdBase* ChainEnd(TGenerationContext& Ctx, TNodeItem& Node);

// TypeValue without a copy: a view of the resolved type kept by the context.
std::string_view TypeOf(TGenerationContext& Ctx, TXsdAttributeElement& Node);
// The declaration of Node's resolved type, if the tree holds it; and whether the type
// attribute names no type the load knows.
TXsdNode* TypeNodeOf(TGenerationContext& Ctx, TXsdAttributeElement& Node);
bool TypeUnknown(TGenerationContext& Ctx, TXsdAttributeElement& Node);

// The property name of a declaration: Name, with "__" after a reserved word.
std::string IdentifierName(std::string_view Name);
std::string IdentifierName(const TXsdIdNameRef& Node);

}  // namespace velmora
