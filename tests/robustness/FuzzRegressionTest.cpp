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

// The fuzz target's run on disk reaches documents through folders, "..", links to
// files and folders, and URLs joined to the URL of the document that names them.
TEST(FuzzRegressions, TheRunOnDiskReadsFoldersLinksAndUrls) {
    const std::string xs = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
    auto type = [](const char* name) { return std::string("<xs:complexType name=\"") + name + "\"/>"; };
    auto include = [](const char* loc) { return std::string("<xs:include schemaLocation=\"") + loc + "\"/>"; };
    const std::string family =
        xs + include("sub/a.xsd") + include("link.xsd") + include("dir-link/c.xsd") +
        "<xs:import namespace=\"urn:x\" schemaLocation=\"http://h/x/d.xsd\"/></xs:schema>\n"
        "==== sub/a.xsd\n" + xs + include("../../up.xsd") + type("A") + "</xs:schema>\n"
        "==== ../up.xsd\n" + xs + type("U") + "</xs:schema>\n"
        "==== real/b.xsd\n" + xs + type("B") + "</xs:schema>\n"
        "==== real/c.xsd\n" + xs + type("C") + "</xs:schema>\n"
        "==== link.xsd -> real/b.xsd\n"
        "==== dir-link -> real\n"
        "==== http://h/x/d.xsd\n" + xs + include("../y/./e.xsd") + type("D") + "</xs:schema>\n"
        "==== http://H/y/e.xsd\n" + xs + type("E") + "</xs:schema>\n";
    const std::string scratch = testing::TempDir();
    velmora::fuzz::TRunResult r = velmora::fuzz::RunInputOnDisk(family, scratch);
    ASSERT_TRUE(r.Converted) << r.Error;
    std::size_t types = 0;
    for (std::size_t at = r.Tree.find("TComplexType"); at != std::string::npos; at = r.Tree.find("TComplexType", at + 1))
        ++types;
    EXPECT_EQ(types, 6u) << r.Tree;

    // A link to nothing, a circle of links, a path out of the scratch folder (left out).
    struct Case {
        const char* Include;
        const char* Error;
    };
    const Case failing[] = {
        {"dangling.xsd", "Can't find the include file "},
        {"circle-a.xsd", "Can't find the include file "},
        {"../../../outside.xsd", "Can't find the include file "},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.Include);
        r = velmora::fuzz::RunInputOnDisk(xs + include(c.Include) + "</xs:schema>\n"
                                          "==== dangling.xsd -> nothing.xsd\n"
                                          "==== circle-a.xsd -> circle-b.xsd\n"
                                          "==== circle-b.xsd -> circle-a.xsd\n"
                                          "==== ../../../outside.xsd\n" + xs + "</xs:schema>\n",
                                          scratch);
        EXPECT_FALSE(r.Converted);
        EXPECT_EQ(r.Error.rfind(c.Error, 0), 0u) << r.Error;
    }
}

}  // namespace
