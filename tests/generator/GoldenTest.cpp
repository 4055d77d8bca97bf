// Every tests/golden/NAME.xsd is converted and compared byte for byte with NAME.pas.
// The convention, shared with scripts/update-golden.sh: the generator receives the
// schema's path as the file name (the unit name and the header use only its last
// part), the programmer "Ann Smith" and the company "Acme", and SOURCE_DATE_EPOCH is
// 1709640000 (5 March 2024, 12:00 UTC). The schema's line breaks become CR LF first,
// as in the window's schema pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/UnitAssembly.h"
#include "EnvGuard.h"
#include "reader/FileIO.h"
#include "reader/XmlSchema.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenFolder = fs::path(VELMORA_TEST_DATA) / "golden";

std::vector<std::string> GoldenSchemas() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kGoldenFolder))
        if (entry.path().extension() == ".xsd") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenUnit : public testing::TestWithParam<std::string> {};

TEST_P(GoldenUnit, MatchesTheExpectedUnitByteForByte) {
    test::TEnvGuard epoch("SOURCE_DATE_EPOCH", test::kFixedEpoch);
    const fs::path schemaPath = kGoldenFolder / GetParam();
    const fs::path unitPath = fs::path(schemaPath).replace_extension(".pas");
    ASSERT_TRUE(fs::exists(unitPath)) << unitPath << " is missing: run scripts/update-golden.sh";

    TXmlSchema reader;
    reader.LoadNodes(NormalizeLineBreaks(ReadFileBytes(schemaPath.string())), schemaPath.string());
    const std::string unit = GenerateUnit(reader.MainSchema(), schemaPath.string(), "Ann Smith", "Acme");
    EXPECT_EQ(unit, ReadFileBytes(unitPath.string()));
    // The unit is sized before its pieces are joined: a count short of what is appended
    // makes it grow at the end, copying the whole unit and holding it twice.
    EXPECT_LT(unit.capacity(), unit.size() + unit.size() / 2) << "the unit grew while it was joined";
}

TEST(GoldenUnit, ThereAreExpectedUnits) { EXPECT_FALSE(GoldenSchemas().empty()); }

INSTANTIATE_TEST_SUITE_P(Golden, GoldenUnit, testing::ValuesIn(GoldenSchemas()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace velmora
