// Random families whose documents are reached along several paths: the reader notes the
// repeated walks, folding those it can, and the index reads each repeat in the walk it
// repeats. The units and listings must be those of a load that makes every node and an
// index that walks every node, family after family.
#include <gtest/gtest.h>

#include <string>

#include "Scratch.h"
#include "SchemaFamily.h"
#include "generator/UnitAssembly.h"
#include "reader/FileIO.h"
#include "reader/XmlSchema.h"

namespace velmora::random {
namespace {

TEST(RandomFamilies, RepeatedWalksGiveTheUnitsOfAWholeWalk) {
    TScratch scratch;
    ASSERT_FALSE(scratch.Path().empty());
    int withRepeats = 0, withFolds = 0;
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const TSchemaFamily family = GenerateFamily(MixedOptions(seed));
        const std::filesystem::path folder = scratch.Path() / std::to_string(seed);
        WriteFamily(family, folder);
        const std::string path = (folder / family.Documents.front().FileName).string();
        const std::string text = NormalizeLineBreaks(ReadFileBytes(path));
        TXmlSchema with, without;
        with.LoadNodes(text, path);
        without.SetFoldRepeats(false);
        without.LoadNodes(text, path);
        ASSERT_NE(with.MainSchema(), nullptr);
        if (!with.MainSchema()->Repeats) continue;
        ++withRepeats;
        for (const TRepeatedWalks::TWalk& w : with.MainSchema()->Repeats->Walks)
            if (w.At == TRepeatedWalks::kFolded) {
                ++withFolds;
                break;
            }
        without.MainSchema()->Repeats.reset();
        for (const bool whole : {false, true}) {
            TUnitOptions options;
            options.Family = whole;
            EXPECT_EQ(GenerateUnit(*with.MainSchema(), path, "", "", options),
                      GenerateUnit(*without.MainSchema(), path, "", "", options))
                << (whole ? "family unit" : "unit");
        }
        // Read whole, the folded tree is the tree of every walk made.
        EXPECT_EQ(with.NodeTree(), without.NodeTree());
    }
    // The families reach documents again, and fold, often enough for the comparison to
    // mean something.
    EXPECT_GE(withRepeats, 50);
    EXPECT_GE(withFolds, 50);
}

}  // namespace
}  // namespace velmora::random
