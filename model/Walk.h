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

namespace walk_detail {

// The pre-order walk below Top: FirstChild(node) gives the node's first child (or null),
// Climb(node) the node to go on from once node's subtree is done (its parent).
template <class TNode, class First, class Up, class Visit>
bool PreOrder(const TNodeItem* Top, First&& FirstChild, Up&& Climb, Visit&& visit) {
    TNode* node = FirstChild(Top);
    uint32_t depth = 1;
    while (node) {
        switch (visit(*node, depth)) {
            case TWalkStep::Stop:
                return false;
            case TWalkStep::Descend:
                if (TNode* child = FirstChild(node)) {
                    node = child;
                    ++depth;
                    continue;
                }
                break;
            case TWalkStep::Skip:
                break;
        }
        while (!node->Next) {
            node = Climb(node);
            --depth;
            if (node == Top) return true;
        }
        node = node->Next;
    }
    return true;
}

}  // namespace walk_detail

// Visits every node below Top (Top itself excluded) in pre-order. Visit(node, depth)
// (depth 1 for Top's children) answers whether to enter the node's children, pass them
// over, or end the walk. Returns false when the visitor stopped it.
template <class Visit>
bool WalkTree(const TNodeItem& Top, Visit&& visit) {
    return walk_detail::PreOrder<TNodeItem>(
        &Top, [](const TNodeItem* Node) { return Node->FirstChild(); },
        [](const TNodeItem* Node) { return Node->Parent; }, visit);
}

// The same walk, reading each folded node's subtree (see TNodeItem::Fold) in its
// source's place, making nothing: Visit(node, depth) sees the nodes of a tree made whole
// as their sources stand (their classes, values and depths; not their numbers or
// parents). The folds it stands in are kept, innermost last: as deep as includes nest.
template <class Visit>
bool WalkAsWhole(const TNodeItem& Top, Visit&& visit) {
    std::vector<std::pair<const TNodeItem*, const TNodeItem*>> folds;  // each fold entered, and its source
    return walk_detail::PreOrder<const TNodeItem>(
        &Top,
        [&folds](const TNodeItem* Node) -> const TNodeItem* {
            if (!Node->Folded()) return Node->FirstChild();
            folds.emplace_back(Node, &Node->FoldSource());
            return folds.back().second->FirstChild();  // a source has children
        },
        // Out of a source, back to its fold.
        [&folds](const TNodeItem* Node) {
            const TNodeItem* parent = Node->Parent;
            if (!folds.empty() && parent == folds.back().second) {
                parent = folds.back().first;
                folds.pop_back();
            }
            return parent;
        },
        visit);
}

}  // namespace velmora
