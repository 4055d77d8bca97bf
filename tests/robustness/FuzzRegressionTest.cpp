// Inputs the fuzzer found (tests/robustness/fuzz-cases), run as the fuzz target runs
// them: each must end in a unit or in the converter's own error, as listed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"

namespace {

std::string ReadCase(const std::string& name) {
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/robustness/fuzz-cases/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TFuzzCase {
    const char* File;
    std::string Error;  // a part of the message; empty: converted
};

TEST(FuzzRegressions, EachInputEndsInAUnitOrAClearError) {
    const std::vector<TFuzzCase> cases = {
        {"doubling-includes", "(the walk limit) at d2.xsd"},
    };
    for (const TFuzzCase& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string input = ReadCase(c.File);
        ASSERT_FALSE(input.empty());
        const velmora::fuzz::TRunResult r = velmora::fuzz::RunInput(input);
        if (c.Error.empty()) {
            EXPECT_TRUE(r.Converted) << r.Error;
        } else {
            EXPECT_FALSE(r.Converted);
            EXPECT_NE(r.Error.find(c.Error), std::string::npos) << r.Error;
        }
    }
}

}  // namespace
