// The generator's walks over a finished node tree: the one pre-order walk of the model
// (model/Walk.h), with a visitor that sees node pointers.
#pragma once

#include <utility>

#include "model/Walk.h"

namespace velmora {

// Visits every node below Top (Top itself excluded) in pre-order, children in
// document order. Visit(node) answers whether to enter the node's children, pass
// them over, or end the walk. Returns false when the visitor stopped it.
template <class Visit>
bool WalkBelow(const TNodeItem& Top, Visit&& visit) {
    return WalkTree(Top, [&](TNodeItem& node, uint32_t) { return visit(&node); });
}

}  // namespace velmora
