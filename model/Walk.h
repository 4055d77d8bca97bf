// The one walk over a finished node tree: pre-order below a node, children in document
// order, following the parent, child and sibling links. It keeps no stack, so a tree
// nested a million levels deep costs no more than a flat one.
#pragma once

#include <cstdint>

#include "model/CustomTree.h"

namespace velmora {

// What a visitor wants after seeing a node.
enum class TWalkStep { Descend, Skip, Stop };

// Visits every node below Top (Top itself excluded) in pre-order. Visit(node, depth)
// (depth 1 for Top's children) answers whether to enter the node's children, pass them
// over, or end the walk. Returns false when the visitor stopped it.
template <class Visit>
bool WalkTree(const TNodeItem& Top, Visit&& visit) {
    TNodeItem* node = Top.FirstChild();
    uint32_t depth = 1;
    while (node) {
        switch (visit(*node, depth)) {
            case TWalkStep::Stop:
                return false;
            case TWalkStep::Descend:
                if (TNodeItem* child = node->FirstChild()) {
                    node = child;
                    ++depth;
                    continue;
                }
                break;
            case TWalkStep::Skip:
                break;
        }
        while (node != &Top && !node->Next) {
            node = node->Parent;
            --depth;
        }
        node = node != &Top ? node->Next : nullptr;
    }
    return true;
}

}  // namespace velmora
