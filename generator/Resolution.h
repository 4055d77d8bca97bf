// Name, reference and type resolution shared by the class emission of elements,
// attributes, groups and complex types.
//
// The tree never changes once loaded, so every lookup by name goes through an index
// built once per tree: one pre-order pass that numbers the nodes and records, for each
// name and node class, every declaration in document order. A schema root sees the
// first of them that lies inside its own subtree (a contiguous range of numbers), so
// the included documents' roots cost nothing of their own. Lookups are exact
// (case-sensitive).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "generator/TreeSearch.h"
#include "model/XsTree.h"

namespace velmora {

struct TLoadIndex;
class TGenerationScope;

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

    // The first restriction or extension that ends a chain of first children, per node
    // of the chain (nullptr: the chain ends without one). Shared by all roots of the tree.
    TNodeMap<TXsdIdBase*>* ChainEnds = nullptr;
    // The schema root the index was built for (a lookup of a class without entries walks it).
    TNodeItem* Root = nullptr;
    const TLoadIndex* Load = nullptr;
    // The root's subtree as pre-order numbers of the indexed tree: [First, Last).
    uint32_t First = 0;
    uint32_t Last = 0;
};

// The index of the tree below Root, built on first use and shared by every node of that
// tree that asks for it; it lives as long as one of them holds it.
std::shared_ptr<TSchemaIndex> IndexOf(TNodeItem* Root);
// The index of the unit root's tree, kept by the generation scope.
std::shared_ptr<TSchemaIndex> UnitIndex(TGenerationScope& Scope);
// The index of the node's schema root (the nearest schema node above it, or the topmost
// node of a tree without one). Elements, attributes and complex types keep it, and a
// node below one of them takes it from there; for any other node the caller's Hold
// keeps it alive while the caller needs it.
TSchemaIndex& IndexFor(TXsdAttributeElement& Node);
TSchemaIndex& IndexFor(TComplexType& Node);
TSchemaIndex& IndexFor(TNodeItem& Node, std::shared_ptr<TSchemaIndex>& Hold);

// The first node below Top of NodeClass (or derived) whose Name is DeclName and whose
// Ref is empty; nullptr when none.
TXsdIdNameRef* FindDeclaration(TNodeItem* Top, std::string_view DeclName, const TNodeClassInfo& NodeClass);
// Does a complexType or simpleType of that exact name stand anywhere below Top?
bool IsNamedType(TNodeItem* Top, std::string_view TypeName);
// The first complexType below Top whose Name is TypeName.
TComplexType* FindComplexType(TNodeItem* Top, std::string_view TypeName);

// A type name as a member declares it: "T" + name when the schema declares a complex or
// simple type of that name (the enumeration's type name for an enumerated simple type),
// else the name as written.
// A qualified name is looked up by its local part. A name that is neither a type the load
// knows nor a Delphi type of the built-in mapping gives String, and Unknown is set.
// SimpleOnly: the name can only be a simple type's (the base of a simple type): a complex
// type of that name in another namespace is not meant.
std::string NamedTypeReference(const TSchemaIndex& Index, std::string_view TypeName, bool* Unknown = nullptr,
                               bool SimpleOnly = false);
// The type that an inline restriction or extension gives a declaration.
std::string InlineTypeName(const TSchemaIndex& Index, TXsdIdBase& Base, bool* Unknown = nullptr);
// The Delphi type names the built-in mapping gives (String, Integer, ..., Variant), in
// their own spelling when TypeName is one of them, ignoring case; empty otherwise.
std::string_view DelphiTypeName(std::string_view TypeName);
// Following first children from Node: the first restriction or extension met as the
// first child of a node on the way, or nullptr.
TXsdIdBase* ChainEnd(TSchemaIndex& Index, TNodeItem& Node);

// TypeValue without a copy: a view of the resolved type kept by the node.
std::string_view TypeOf(TXsdAttributeElement& Node);

// The property name of a declaration: Name, with "__" after a reserved word.
std::string IdentifierName(std::string_view Name);
std::string IdentifierName(const TXsdIdNameRef& Node);

}  // namespace velmora
