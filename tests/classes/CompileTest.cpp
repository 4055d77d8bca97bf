// Generated units compile: Free Pascal in Delphi mode checks every expected unit, the
// small schemas whose units once failed (compile-cases/ beside this file), and the units
// of real schemas and whole real families, one unit per document and one unit for the
// family, against stand-ins of the SOAP runtime units (fpc/ beside this file).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "generator/UnitAssembly.h"
#include "reader/DocumentSource.h"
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

    // Writes Unit as its unit name's file; the name.
    std::string Write(const std::string& Unit) {
        const std::size_t at = Unit.find("\r\nunit ");
        if (at == std::string::npos) return {};
        const std::size_t begin = at + 7;
        const std::string name = Unit.substr(begin, Unit.find(';', begin) - begin);
        std::ofstream(FScratch.Path() / (name + ".pas"), std::ios::binary) << Unit;
        return name;
    }

    // Writes Unit as its unit name's file and compiles it (with the units written before
    // it that it uses); the compiler's output on failure.
    ::testing::AssertionResult Compiles(const std::string& Unit) {
        const std::string name = Write(Unit);
        if (name.empty()) return ::testing::AssertionFailure() << "no unit line";
        const fs::path source = FScratch.Path() / (name + ".pas");
        const fs::path log = FScratch.Path() / (name + ".log");
        const std::string command = std::string(VELMORA_FPC) + " -Mdelphi -Fu'" + kStandIns + "' -Fu'" +
                                    FScratch.Path().string() + "' -FU'" +
                                    FScratch.Path().string() + "' -FE'" + FScratch.Path().string() + "' '" +
                                    source.string() + "' > '" + log.string() + "' 2>&1";
        if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
        std::ostringstream output;
        output << std::ifstream(log).rdbuf();
        return ::testing::AssertionFailure() << name << " does not compile:\n" << output.str();
    }

    static std::string Convert(const fs::path& Schema, TUnitOptions Options = {}) {
        TXmlSchema reader;
        reader.LoadNodes(NormalizeLineBreaks(ReadFileBytes(Schema.string())), Schema.string());
        return GenerateUnit(reader.MainSchema(), Schema.string(), "", "", Options);
    }

    static constexpr const char* kStandIns = VELMORA_FPC_STANDINS;
    TScratch FScratch;
};

// Files from disk as the standard source reads them, with a note of each file read.
class TRecordingSource : public IDocumentSource {
public:
    TRecordingSource() : FClient(MakeCurlHttpClient()), FFiles(*FClient) {}
    std::optional<std::string> LocateFile(const std::string& path) override { return FFiles.LocateFile(path); }
    std::string ReadFile(const std::string& path) override {
        Read.push_back(path);
        return FFiles.ReadFile(path);
    }
    std::string Fetch(const std::string& url) override { return FFiles.Fetch(url); }
    std::vector<std::string> Read;

private:
    std::unique_ptr<IHttpClient> FClient;
    TStandardDocumentSource FFiles;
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

// Each schema with its "-inc" companions, every document converted on its own.
TEST_F(CompileUnits, SchemasWhoseUnitsOnceFailed) {
    const fs::path folder = fs::path(VELMORA_TEST_DATA) / "classes" / "compile-cases";
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".xsd" || stem.find("-inc") != std::string::npos) continue;
        ++cases;
        for (const auto& companion : fs::directory_iterator(folder))
            if (companion.path().stem().string().rfind(stem + "-inc", 0) == 0) Write(Convert(companion.path()));
        EXPECT_TRUE(Compiles(Convert(entry.path()))) << entry.path().filename();
    }
    EXPECT_GT(cases, 0);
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
        {"gpx-1.1/gpx.xsd", "gpx.xsd"},                                   // simple types with facets
        {"iso20022/payments_initiation_11/pain.001.001.10_1.xsd",         // a unit name from dots
         "pain.001.001.10_1.xsd"},
    };
    for (const auto& s : schemas) {
        const fs::path path = corpus / s.schema;
        if (!fs::exists(path)) {
            ADD_FAILURE() << path << " is missing";
            continue;
        }
        TXmlSchema reader;
        reader.LoadNodes(NormalizeLineBreaks(ReadFileBytes(path.string())), path.string());
        const std::string unit = GenerateUnit(reader.MainSchema(), s.unitFile, "", "");
        ASSERT_NE(unit.find(" = class(TRemotable)"), std::string::npos) << s.schema;
        EXPECT_TRUE(Compiles(unit)) << s.schema;
    }
}

// Whole families in one unit each: their documents include each other in circles (FHIR),
// or share names across namespaces.
TEST_F(CompileUnits, RealFamiliesAsOneUnit) {
    const fs::path corpus = VELMORA_CORPUS;
    if (!fs::exists(corpus)) GTEST_SKIP() << "no schema corpus at " << corpus;
    for (const char* schema : {"large-hl7-fhir-4.1.0/fhir-all.xsd", "oasis-ubl-2.5/maindoc/UBL-Invoice-2.5.xsd",
                               "finos-cdm-fpml/fpml-5-13/confirmation/fpml-main-5-13.xsd"}) {
        const fs::path path = corpus / schema;
        if (!fs::exists(path)) {
            ADD_FAILURE() << path << " is missing";
            continue;
        }
        const std::string unit = Convert(path, TUnitOptions{.Family = true});
        EXPECT_GT(std::count(unit.begin(), unit.end(), '\n'), 1000) << schema;
        EXPECT_TRUE(Compiles(unit)) << schema;
    }
}

// UBL's invoice and every document it reaches, each converted on its own (as a batch
// over the family would), compiled together.
TEST_F(CompileUnits, RealFamilyOneUnitPerDocument) {
    const fs::path main = fs::path(VELMORA_CORPUS) / "oasis-ubl-2.5/maindoc/UBL-Invoice-2.5.xsd";
    if (!fs::exists(main)) GTEST_SKIP() << "no schema corpus at " << VELMORA_CORPUS;
    auto source = std::make_unique<TRecordingSource>();
    TRecordingSource& recorded = *source;
    TXmlSchema reader(std::move(source));
    reader.LoadNodes(NormalizeLineBreaks(ReadFileBytes(main.string())), main.string());
    ASSERT_GE(recorded.Read.size(), 5u);
    for (const std::string& document : recorded.Read) Write(Convert(document));
    EXPECT_TRUE(Compiles(GenerateUnit(reader.MainSchema(), main.string(), "", "")));
}

}  // namespace
}  // namespace velmora
