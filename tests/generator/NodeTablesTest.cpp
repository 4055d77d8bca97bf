// The generator's answers per node, by node number, in pages made as values are set:
// each value is read back for its own node across many pages of every value size, the
// nodes never set read the default, and a node outside the numbered tree keeps it.
#include "generator/GenerationContext.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace velmora {
namespace {

constexpr std::size_t kNodes = 5000;  // several pages of any value size

std::deque<TNodeItem> NumberedNodes(std::size_t Count) {
    std::deque<TNodeItem> nodes(Count);
    for (std::size_t i = 0; i < Count; ++i) nodes[i].Number = static_cast<uint32_t>(i);
    return nodes;
}

bool Chosen(std::size_t i) { return i % 7 == 3 || i == 0 || i == kNodes - 1; }

TEST(NodeTables, EachNodeReadsItsOwnValueAndTheRestTheDefault) {
    std::deque<TNodeItem> nodes = NumberedNodes(kNodes + 1);
    TNodeItem& outside = nodes[kNodes];  // numbered past the table's nodes

    TNodeAnswers answers;  // a byte per node
    answers.Resize(kNodes);
    TNodeTable<TNodeItem*> links;  // a pointer per node
    links.Resize(kNodes, nullptr);
    TNodeSideTable<std::string> names;
    names.Resize(kNodes);
    for (std::size_t i = 0; i < kNodes; ++i) {
        if (!Chosen(i)) continue;
        answers.Set(nodes[i], i % 2 == 0);
        links.Set(nodes[i], &nodes[(i + 1) % kNodes]);
        names.Set(nodes[i], "n" + std::to_string(i));
        names.Set(nodes[i], "later");  // the first value stays
    }
    answers.Set(outside, true);
    links.Set(outside, &nodes[0]);
    names.Set(outside, "outside");

    for (std::size_t i = 0; i < kNodes; ++i) {
        SCOPED_TRACE(i);
        if (Chosen(i)) {
            EXPECT_EQ(answers.Get(nodes[i]), i % 2 == 0 ? 1 : 0);
            EXPECT_EQ(links.Get(nodes[i]), &nodes[(i + 1) % kNodes]);
            ASSERT_NE(names.Find(nodes[i]), nullptr);
            EXPECT_EQ(*names.Find(nodes[i]), "n" + std::to_string(i));
        } else {
            EXPECT_EQ(answers.Get(nodes[i]), -1);
            EXPECT_EQ(links.Get(nodes[i]), nullptr);
            EXPECT_EQ(names.Find(nodes[i]), nullptr);
        }
    }
    EXPECT_EQ(answers.Get(outside), -1);
    EXPECT_EQ(links.Get(outside), nullptr);
    EXPECT_EQ(names.Find(outside), nullptr);
}

}  // namespace
}  // namespace velmora
