#include "generator/TreeSearch.h"

#include <vector>

#include "model/XsTree.h"

namespace velmora {

namespace {

thread_local TGenerationScope* ActiveScope = nullptr;

// Answers "is Direct(node, child) true for some child, or is the question true of
// some child that may be entered" for node, bottom-up with an explicit stack. A
// node's direct children are looked at before any subtree, so a direct match answers
// at once. With a memo, every node whose answer is settled is kept, and a kept node
// is never walked again.
template <class DirectMatch, class MayEnter>
bool SearchBelow(const TNodeItem& start, TNodeMap<bool>* memo, DirectMatch direct,
                 MayEnter mayEnter) {
    if (memo) {
        auto it = memo->find(&start);
        if (it != memo->end()) return it->second;
    }
    auto matchesDirectly = [&](const TNodeItem* node) {
        for (const TNodeItem* c = node->FirstChild(); c; c = c->Next)
            if (direct(node, c)) return true;
        return false;
    };
    struct Frame {
        const TNodeItem* node;
        const TNodeItem* next;  // the next child to search below
        bool answer;
    };
    std::vector<Frame> stack;
    stack.push_back({&start, start.FirstChild(), matchesDirectly(&start)});
    bool result = false;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.answer || top.next == nullptr) {
            const Frame done = top;
            if (memo) memo->emplace(done.node, done.answer);
            stack.pop_back();
            if (stack.empty())
                result = done.answer;
            else
                stack.back().answer = done.answer;  // the parent was still undecided
            continue;
        }
        const TNodeItem* child = top.next;
        top.next = child->Next;
        if (!mayEnter(child)) continue;
        if (memo) {
            auto it = memo->find(child);
            if (it != memo->end()) {
                top.answer = it->second;
                continue;
            }
        }
        stack.push_back({child, child->FirstChild(), matchesDirectly(child)});
    }
    return result;
}

bool IsContentNode(const TNodeItem* node) { return Is<TDelphiVariables>(node) || Is<TSimpleContent>(node); }

}  // namespace

TGenerationScope::TGenerationScope() : FOuter(ActiveScope) { ActiveScope = this; }

TGenerationScope::~TGenerationScope() { ActiveScope = FOuter; }

TGenerationScope* TGenerationScope::Active() { return ActiveScope; }

bool SubtreeHasContent(const TNodeItem& node) {
    TGenerationScope* scope = TGenerationScope::Active();
    return SearchBelow(
        node, scope ? &scope->Content : nullptr,
        [](const TNodeItem*, const TNodeItem* child) { return IsContentNode(child); },
        [](const TNodeItem*) { return true; });
}

bool SubtreeHasClassAttributes(const TNodeItem& node) {
    TGenerationScope* scope = TGenerationScope::Active();
    return SearchBelow(
        node, scope ? &scope->ClassAttributes : nullptr,
        [](const TNodeItem* parent, const TNodeItem* child) {
            return (Is<TAttribute>(child) || Is<TAttributeGroup>(child)) && Is<TComplexType>(parent);
        },
        [](const TNodeItem* child) { return !Is<TElement>(child); });
}

TNodeItem* SchemaRootOf(TNodeItem& node) {
    TGenerationScope* scope = TGenerationScope::Active();
    if (!scope) {
        TNodeItem* n = &node;
        while (!Is<TSchema>(n) && n->Parent) n = n->Parent;
        return n;
    }
    // Climb to a schema node, the top, or a node whose answer is kept; then every node
    // on the way shares that answer.
    std::vector<const TNodeItem*> path;
    TNodeItem* n = &node;
    TNodeItem* root = nullptr;
    for (;;) {
        auto it = scope->SchemaRoots.find(n);
        if (it != scope->SchemaRoots.end()) {
            root = it->second;
            break;
        }
        path.push_back(n);
        if (Is<TSchema>(n) || !n->Parent) {
            root = n;
            break;
        }
        n = n->Parent;
    }
    for (const TNodeItem* p : path) scope->SchemaRoots.emplace(p, root);
    return root;
}

}  // namespace velmora
