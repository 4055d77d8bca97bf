// The random families are valid schemas: xmllint (libxml2) compiles every document of 50
// families, each on its own (a document reaches all it references), and then only finds
// that a trivial instance does not match (status 3); a schema it cannot compile gives
// status 5 and a "Schemas parser error".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Fpc.h"
#include "Scratch.h"
#include "SchemaFamily.h"
#include "Sweep.h"

namespace velmora::random {
namespace {

namespace fs = std::filesystem;

TEST(RandomFamiliesAreValid, FiftyFamiliesThroughXmllint) {
    if (std::string(VELMORA_XMLLINT).empty()) GTEST_SKIP() << "xmllint is not installed (Debian: libxml2-utils)";
    TScratch scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path probe = scratch.Path() / "probe.xml";
    std::ofstream(probe) << "<velmora-probe/>\n";

    std::vector<fs::path> documents;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        const TSchemaFamily family = GenerateFamily(MixedOptions(seed));
        const fs::path folder = FamilyFolder(scratch.Path(), seed);
        WriteFamily(family, folder);
        for (const TFamilyDocument& d : family.Documents) documents.push_back(folder / d.FileName);
    }
    std::vector<int> status(documents.size());
    RunParallel(documents.size(), 2, [&](std::size_t i) {
        status[i] = RunProgram(
            {VELMORA_XMLLINT, "--noout", "--nonet", "--schema", documents[i].string(), probe.string()},
            documents[i].parent_path(), fs::path(documents[i]).replace_extension(".log"), 120);
    });
    for (std::size_t i = 0; i < documents.size(); ++i) {
        std::ifstream in(fs::path(documents[i]).replace_extension(".log"));
        std::stringstream log;
        log << in.rdbuf();
        EXPECT_EQ(status[i], 3) << documents[i] << ":\n" << log.str();
        EXPECT_EQ(log.str().find("Schemas parser"), std::string::npos) << documents[i] << ":\n" << log.str();
        EXPECT_NE(log.str().find("No matching global declaration"), std::string::npos) << documents[i] << ":\n"
                                                                                       << log.str();
    }
    EXPECT_GT(documents.size(), 50u);
}

// xmllint is the judge here: it must tell an invalid schema from a valid one.
TEST(RandomFamiliesAreValid, XmllintRejectsAnInvalidSchema) {
    if (std::string(VELMORA_XMLLINT).empty()) GTEST_SKIP() << "xmllint is not installed (Debian: libxml2-utils)";
    TScratch scratch;
    ASSERT_FALSE(scratch.Path().empty());
    std::ofstream(scratch.Path() / "probe.xml") << "<velmora-probe/>\n";
    std::ofstream(scratch.Path() / "bad.xsd")
        << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"urn:t\" targetNamespace=\"urn:t\">\n"
           "  <xs:element name=\"a\" type=\"Address\"/>\n</xs:schema>\n";
    EXPECT_EQ(RunProgram({VELMORA_XMLLINT, "--noout", "--schema", "bad.xsd", "probe.xml"}, scratch.Path(),
                         scratch.Path() / "bad.log", 60),
              5);
}

}  // namespace
}  // namespace velmora::random
