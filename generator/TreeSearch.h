// Structural questions that the generator asks about the finished tree again and
// again (does this subtree hold content, attributes of a class; which schema node is
// above this one). While a unit is generated a TGenerationScope is alive and keeps
// each answer per node, so every node is examined once per run however many nodes
// ask; outside a scope every question is answered afresh. All walks are iterative:
// the tree may be nested a million levels deep.
#pragma once

#include <string>
#include <unordered_map>

#include "model/CustomTree.h"

namespace velmora {

// What the walk from a node up to the nearest naming ancestor contributes to an
// enumeration's type name: the name is Text followed by the name gathered below the
// node, or Text alone when Replaces is set (an attribute on the way took its place).
struct TEnumNamePart {
    bool Replaces = false;
    std::string Text;
};

// The answers of one generation run. The tree must not change while a scope is alive.
class TGenerationScope {
public:
    TGenerationScope();
    ~TGenerationScope();
    TGenerationScope(const TGenerationScope&) = delete;
    TGenerationScope& operator=(const TGenerationScope&) = delete;

    // The innermost scope alive on this thread, or nullptr.
    static TGenerationScope* Active();

    std::unordered_map<const TNodeItem*, bool> Content;
    std::unordered_map<const TNodeItem*, bool> ClassAttributes;
    std::unordered_map<const TNodeItem*, TNodeItem*> SchemaRoots;
    std::unordered_map<const TNodeItem*, TEnumNamePart> EnumNameParts;

private:
    TGenerationScope* FOuter;
};

// The content search: some node below, at any depth (also below nested elements), is
// a sequence, all, choice, complexContent or simpleContent.
bool SubtreeHasContent(const TNodeItem& node);

// The attribute search: below the node, without entering elements, an attribute or
// attributeGroup stands directly under a complexType.
bool SubtreeHasClassAttributes(const TNodeItem& node);

// Up the parent links from the node (itself included) to the first TSchema, or to the
// topmost node when there is none.
TNodeItem* SchemaRootOf(TNodeItem& node);

}  // namespace velmora
