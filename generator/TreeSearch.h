// Structural questions that the generator asks about the finished tree again and
// again (does this subtree hold content, attributes of a class; which schema node is
// above this one). The generation context keeps each answer per node, so every node
// is examined once per run however many nodes ask. All walks are iterative: the tree
// may be nested a million levels deep.
#pragma once

#include "generator/GenerationContext.h"
#include "model/CustomTree.h"

namespace velmora {

// The content search: some node below, at any depth (also below nested elements), is
// a sequence, all, choice, complexContent or simpleContent.
bool SubtreeHasContent(TGenerationContext& Ctx, const TNodeItem& node);

// The attribute search: below the node, without entering elements, an attribute or
// attributeGroup stands directly under a complexType.
bool SubtreeHasClassAttributes(TGenerationContext& Ctx, const TNodeItem& node);

// Up the parent links from the node (itself included) to the first TSchema, or to the
// topmost node when there is none.
TNodeItem* SchemaRootOf(TGenerationContext& Ctx, TNodeItem& node);

}  // namespace velmora
