// Generated units compile: Free Pascal in Delphi mode checks every expected unit and
// the units of real schemas that use holder classes, arrays, enumerations and simple
// content, against stand-ins of the SOAP runtime units (fpc/ beside this file).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "reader/FileIO.h"
#include "reader/XmlSchema.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A folder of its own below the system's temporary folder, removed with the object.
class TScratch {
public:
    TScratch() {
        std::string pattern = (fs::temp_directory_path() / "velmora-fpc-XXXXXX").string();
        if (mkdtemp(pattern.data())) FPath = pattern;
    }
    ~TScratch() {
        std::error_code ignored;
        if (!FPath.empty()) fs::remove_all(FPath, ignored);
    }
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

class CompileUnits : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VELMORA_FPC).empty()) GTEST_SKIP() << "fpc is not installed";
        ASSERT_FALSE(FScratch.Path().empty());
    }

    // Writes Unit as its unit name's file and compiles it; the compiler's output on failure.
    ::testing::AssertionResult Compiles(const std::string& Unit) {
        const std::size_t at = Unit.find("\r\nunit ");
        if (at == std::string::npos) return ::testing::AssertionFailure() << "no unit line";
        const std::size_t begin = at + 7;
        const std::string name = Unit.substr(begin, Unit.find(';', begin) - begin);
        const fs::path source = FScratch.Path() / (name + ".pas");
        const fs::path log = FScratch.Path() / (name + ".log");
        std::ofstream(source, std::ios::binary) << Unit;
        const std::string command = std::string(VELMORA_FPC) + " -Mdelphi -Fu'" + kStandIns + "' -FU'" +
                                    FScratch.Path().string() + "' -FE'" + FScratch.Path().string() + "' '" +
                                    source.string() + "' > '" + log.string() + "' 2>&1";
        if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
        std::ostringstream output;
        output << std::ifstream(log).rdbuf();
        return ::testing::AssertionFailure() << name << " does not compile:\n" << output.str();
    }

    static constexpr const char* kStandIns = VELMORA_FPC_STANDINS;
    TScratch FScratch;
};

TEST_F(CompileUnits, EveryExpectedUnit) {
    int units = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_TEST_DATA) / "golden")) {
        if (entry.path().extension() != ".pas") continue;
        ++units;
        EXPECT_TRUE(Compiles(ReadFileBytes(entry.path().string()))) << entry.path().filename();
    }
    EXPECT_GT(units, 0);
}

TEST_F(CompileUnits, RealSchemas) {
    const fs::path corpus = VELMORA_CORPUS;
    if (!fs::exists(corpus)) GTEST_SKIP() << "no schema corpus at " << corpus;
    // Each with the file name that gives its unit an identifier for a name.
    const struct {
        const char* schema;
        const char* unitFile;
    } schemas[] = {
        {"apache-maven/changes-1.0.0.xsd", "changes.xsd"},              // holders, arrays, attributes
        {"apache-maven/settings-1.2.0.xsd", "settings.xsd"},            // arrays of leaf classes
        {"niem-6.0/external/de.xsd", "de.xsd"},                         // enumerations, arrays
        {"pwg-semantic-model/SystemHealth.xsd", "SystemHealth.xsd"},    // holders, arrays
        {"oasis-ubl-2.5/common/BDNDR-CCTS_CCT_SchemaModule-1.1.xsd", "cct.xsd"},  // simple content
    };
    for (const auto& s : schemas) {
        const fs::path path = corpus / s.schema;
        if (!fs::exists(path)) {
            ADD_FAILURE() << path << " is missing";
            continue;
        }
        TXmlSchema reader;
        reader.LoadNodes(NormalizeLineBreaks(ReadFileBytes(path.string())), path.string());
        const std::string unit = reader.GenerateUnit(s.unitFile, "", "");
        ASSERT_NE(unit.find(" = class(TRemotable)"), std::string::npos) << s.schema;
        EXPECT_TRUE(Compiles(unit)) << s.schema;
    }
}

}  // namespace
}  // namespace velmora
