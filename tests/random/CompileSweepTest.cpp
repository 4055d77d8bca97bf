// The compile sweep: 500 random schema families from fixed seeds, converted per document
// and as one family unit, compiled with Free Pascal two at a time. At least 95% of the
// units of each way must compile; otherwise the test prints the tally of first errors
// and the failing seeds (scripts/random-compile.sh --seeds LIST keeps their folders).
#include <gtest/gtest.h>

#include <string>

#include "Scratch.h"
#include "SchemaFamily.h"
#include "Sweep.h"

namespace velmora::random {
namespace {

TEST(RandomFamiliesCompile, NinetyFivePercentOf500Families) {
    if (std::string(VELMORA_FPC).empty()) GTEST_SKIP() << "fpc is not installed";
    TScratch scratch;
    ASSERT_FALSE(scratch.Path().empty());
    TSweepOptions options;
    for (uint32_t seed = 1; seed <= 500; ++seed) options.Families.push_back(MixedOptions(seed));
    options.Folder = scratch.Path();
    options.Fpc = VELMORA_FPC;
    options.StandIns = VELMORA_FPC_STANDINS;
    options.Workers = 2;
    const TSweepResult result = RunSweep(options);
    ASSERT_EQ(result.SetupError, "");

    EXPECT_EQ(result.Total(TCompileMode::Family), 500u);
    for (TCompileMode mode : {TCompileMode::PerDocument, TCompileMode::Family}) {
        const std::size_t total = result.Total(mode), compiled = result.Compiled(mode);
        ASSERT_GT(total, 0u) << ModeName(mode);
        EXPECT_GE(compiled * 100, total * 95)
            << result.Tally(mode) << "Failing seeds (" << ModeName(mode)
            << "): " << SeedList(result.FailingSeeds(mode));
    }
}

}  // namespace
}  // namespace velmora::random
