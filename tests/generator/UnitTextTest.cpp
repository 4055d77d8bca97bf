#include "generator/UnitText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Texts of every size, across many blocks, one larger than any block: each view still
// reads its text after all that followed, and the blocks in order are the texts in order.
TEST(UnitText, StoredTextsStayInPlaceAndInOrder) {
    TTextStore store = UnitTextStore();
    std::vector<std::string> texts;
    std::vector<std::string_view> views;
    std::string all;
    for (std::size_t i = 0; i < 4000; ++i) {
        const std::size_t size = i == 1234 ? (std::size_t(9) << 20) : (i * 37) % 3001;
        std::string text(size, char('a' + i % 26));
        if (size) text.back() = '\n';
        views.push_back(store.Keep(text));
        all += text;
        texts.push_back(std::move(text));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(views[i], texts[i]) << "text " << i;
    std::string joined;
    std::size_t blocks = 0;
    store.ForEachBlock([&](std::string_view block) {
        joined += block;
        ++blocks;
    });
    EXPECT_EQ(joined, all);
    EXPECT_EQ(store.Size(), all.size());
    EXPECT_GT(blocks, 3u);
}

// Owned texts, views and a whole store make one unit in the order they were added; a
// store's texts stay readable once the unit holds it, and empty pieces add nothing.
TEST(UnitText, PiecesJoinInTheOrderAdded) {
    TTextStore functions = UnitTextStore();
    const std::string_view first = functions.Keep("procedure A;\r\n");
    functions.Keep(std::string(40000, 'x'));  // a second block
    functions.Keep("end.\r\n");

    TUnitText unit;
    unit.Add("unit U;\r\n");
    unit.Add("");
    unit.AddView("type\r\n");
    unit.AddView({});
    unit.AddStore(std::move(functions));
    unit.Add(std::string(100, 'y'));

    const std::string expected = "unit U;\r\ntype\r\nprocedure A;\r\n" + std::string(40000, 'x') + "end.\r\n" +
                                 std::string(100, 'y');
    EXPECT_EQ(unit.Join(), expected);
    EXPECT_EQ(unit.Size(), expected.size());
    EXPECT_EQ(first, "procedure A;\r\n");
    for (std::string_view piece : unit.Pieces()) EXPECT_FALSE(piece.empty());
    EXPECT_TRUE(TUnitText().Empty());
}

}  // namespace
}  // namespace velmora
