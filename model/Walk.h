// The walk over a finished node tree: pre-order below a node, children in document
// order, following the parent, child and sibling links. It keeps no stack, so a tree
// nested a million levels deep costs no more than a flat one. A pass that only reads
// classes and depths may walk folded nodes in their sources' place (WalkAsWhole).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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

// The same walk, reading each folded node's subtree (see TNodeItem::Fold) in its
// source's place, making nothing: Visit(node, depth) sees the nodes of a tree made whole
// as their sources stand (their classes, values and depths; not their numbers or
// parents). The folds it stands in are kept, innermost last: as deep as includes nest.
template <class Visit>
bool WalkAsWhole(const TNodeItem& Top, Visit&& visit) {
    std::vector<std::pair<const TNodeItem*, const TNodeItem*>> folds;  // each fold entered, and its source
    auto firstChild = [&folds](const TNodeItem* Node) {
        if (!Node->Folded()) return static_cast<const TNodeItem*>(Node->FirstChild());
        folds.emplace_back(Node, &Node->FoldSource());
        return static_cast<const TNodeItem*>(folds.back().second->FirstChild());  // a source has children
    };
    const TNodeItem* node = firstChild(&Top);
    uint32_t depth = 1;
    while (node) {
        switch (visit(*node, depth)) {
            case TWalkStep::Stop:
                return false;
            case TWalkStep::Descend:
                if (const TNodeItem* child = firstChild(node)) {
                    node = child;
                    ++depth;
                    continue;
                }
                break;
            case TWalkStep::Skip:
                break;
        }
        // Up to the next sibling of the node or of an ancestor; out of a source, back to its fold.
        while (!node->Next) {
            const TNodeItem* parent = node->Parent;
            if (!folds.empty() && parent == folds.back().second) {
                parent = folds.back().first;
                folds.pop_back();
            }
            --depth;
            if (parent == &Top) return true;
            node = parent;
        }
        node = node->Next;
    }
    return true;
}

}  // namespace velmora
