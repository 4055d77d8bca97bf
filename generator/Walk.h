// Iterative walks over a finished node tree. A schema may nest a million tags deep,
// so no walk of the generator recurses along the tree: the pending children live on
// an explicit stack.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "model/CustomTree.h"

namespace velmora {

// What a visitor wants after seeing a node.
enum class TWalkStep { Descend, Skip, Stop };

// Visits every node below Top (Top itself excluded) in pre-order, children in
// document order. Visit(node) answers whether to enter the node's children, pass
// them over, or end the walk. Returns false when the visitor stopped it.
template <class Visit>
bool WalkBelow(const TNodeItem& Top, Visit&& visit) {
    std::vector<std::pair<const TNodeCollection*, std::size_t>> pending;
    if (Top.HasChildren()) pending.emplace_back(Top.ChildrenIfAny(), 0);
    while (!pending.empty()) {
        auto& [collection, next] = pending.back();
        if (next == collection->Count()) {
            pending.pop_back();
            continue;
        }
        TNodeItem* node = collection->Items(next++);
        switch (visit(node)) {
            case TWalkStep::Stop:
                return false;
            case TWalkStep::Descend:
                if (node->HasChildren()) pending.emplace_back(node->ChildrenIfAny(), 0);
                break;
            case TWalkStep::Skip:
                break;
        }
    }
    return true;
}

}  // namespace velmora
