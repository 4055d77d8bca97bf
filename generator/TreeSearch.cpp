#include "generator/TreeSearch.h"

#include <vector>

#include "model/XsTree.h"

namespace velmora {

namespace {

// Answers "is Direct(node, child) true for some child, or is the question true of
// some child that may be entered" for node, bottom-up with an explicit stack. A
// node's direct children are looked at before any subtree, so a direct match answers
// at once. Every node whose answer is settled is kept in the memo, and a kept node is
// never walked again.
template <class DirectMatch, class MayEnter>
bool SearchBelow(TGenerationContext& Ctx, const TNodeItem& start, TNodeAnswers& memo, DirectMatch direct,
                 MayEnter mayEnter) {
    if (const int8_t known = memo.Get(start); known >= 0) return known != 0;
    auto matchesDirectly = [&](const TNodeItem* node) {
        for (const TNodeItem* c = node->FirstChild(); c; c = c->Next)
            if (direct(node, c)) return true;
        return false;
    };
    using Frame = TGenerationContext::TSearchFrame;
    // The context's stack, taken for this search and given back after it: its room is
    // made once per run, not once per search.
    std::vector<Frame> stack = std::move(Ctx.SearchFrames);
    stack.clear();
    struct GiveBack {
        TGenerationContext& Ctx;
        std::vector<Frame>& Stack;
        ~GiveBack() { Ctx.SearchFrames = std::move(Stack); }
    } giveBack{Ctx, stack};
    stack.push_back({&start, start.FirstChild(), matchesDirectly(&start)});
    bool result = false;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.answer || top.next == nullptr) {
            const Frame done = top;
            memo.Set(*done.node, done.answer);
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
        if (const int8_t known = memo.Get(*child); known >= 0) {
            top.answer = known != 0;
            continue;
        }
        stack.push_back({child, child->FirstChild(), matchesDirectly(child)});
    }
    return result;
}

bool IsContentNode(const TNodeItem* node) { return Is<TDelphiVariables>(node) || Is<TSimpleContent>(node); }

}  // namespace

bool SubtreeHasContent(TGenerationContext& Ctx, const TNodeItem& node) {
    return SearchBelow(
        Ctx, node, Ctx.Content, [](const TNodeItem*, const TNodeItem* child) { return IsContentNode(child); },
        [](const TNodeItem*) { return true; });
}

bool SubtreeHasClassAttributes(TGenerationContext& Ctx, const TNodeItem& node) {
    return SearchBelow(
        Ctx, node, Ctx.ClassAttributes,
        [](const TNodeItem* parent, const TNodeItem* child) {
            return (Is<TAttribute>(child) || Is<TAttributeGroup>(child)) && Is<TComplexType>(parent);
        },
        [](const TNodeItem* child) { return !Is<TElement>(child); });
}

TNodeItem* SchemaRootOf(TGenerationContext& Ctx, TNodeItem& node) {
    // Climb to a schema node, the top, or a node whose answer is kept; then every node
    // on the way shares that answer.
    auto known = [&](const TNodeItem* n) {
        return Ctx.SchemaRoots.Get(*n);
    };
    TNodeItem* n = &node;
    TNodeItem* root = nullptr;
    for (;;) {
        if ((root = known(n))) break;
        if (Is<TSchema>(n) || !n->Parent) {
            root = n;
            break;
        }
        n = n->Parent;
    }
    // The same climb again, up to where the answer was found (n itself when it had none).
    for (TNodeItem* p = &node; !known(p); p = p->Parent) {
        Ctx.SchemaRoots.Set(*p, root);
        if (p == n) break;
    }
    return root;
}

}  // namespace velmora
