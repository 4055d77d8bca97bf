// Iterative walks over a finished node tree. A schema may nest a million tags deep,
// so no walk of the generator recurses along the tree: the pending children live on
// an explicit stack.
#pragma once

#include <cstddef>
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
    std::vector<TNodeItem*> pending;  // per open level, the next child to visit
    if (Top.HasChildren()) pending.push_back(Top.FirstChild());
    while (!pending.empty()) {
        TNodeItem*& next = pending.back();
        if (!next) {
            pending.pop_back();
            continue;
        }
        TNodeItem* node = next;
        next = node->Next;
        switch (visit(node)) {
            case TWalkStep::Stop:
                return false;
            case TWalkStep::Descend:
                if (node->HasChildren()) pending.push_back(node->FirstChild());
                break;
            case TWalkStep::Skip:
                break;
        }
    }
    return true;
}

}  // namespace velmora
