// A schema gives the same tree and the same unit whichever way it writes the XML Schema
// namespace: the expected files of tests/golden (written with xs: or xsd:) are met by
// the same schemas rewritten with the namespace as the default namespace (their own
// type names then qualified by a tns: prefix) and bound to a third prefix. Each form
// also carries documentation prose with a lone quote and brackets, which must be cut
// like xs:documentation or it would hide the tags after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "generator/UnitAssembly.h"
#include "EnvGuard.h"
#include "reader/FileIO.h"
#include "reader/XmlSchema.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

enum class TForm { DefaultNamespace, OtherPrefix };

// The schema text in another form. Prefix: the schema's own XSD prefix ("xs" or "xsd").
std::string Rewrite(std::string text, TForm form) {
    const std::string prefix = text.find("<xsd:") != std::string::npos ? "xsd" : "xs";
    const std::string to = form == TForm::OtherPrefix ? "p:" : "";
    text = std::regex_replace(text, std::regex(" xmlns:" + prefix + "=\"[^\"]*\""), "");
    if (form == TForm::DefaultNamespace)  // the schema's own names now need their own prefix
        text = std::regex_replace(text, std::regex("\\b(type|base|ref)=\"([^\":]+)\""), "$1=\"tns:$2\"");
    text = std::regex_replace(text, std::regex("<" + prefix + ":"), "<" + to);
    text = std::regex_replace(text, std::regex("</" + prefix + ":"), "</" + to);
    text = std::regex_replace(text, std::regex("\"" + prefix + ":"), "\"" + to);
    const std::string binding = form == TForm::OtherPrefix ? std::string(" xmlns:p=\"") + kXsd + "\""
                                                           : std::string(" xmlns=\"") + kXsd + "\" xmlns:tns=\"urn:t\"";
    const std::size_t schema = text.find("<" + to + "schema");
    EXPECT_NE(schema, std::string::npos);
    if (schema == std::string::npos) return text;
    text.insert(schema + 1 + to.size() + 6, binding);
    const std::size_t end = text.find('>', schema);
    text.insert(end + 1, "<" + to + "annotation><" + to + "documentation>A lone \" and <b>bold</b> prose</" + to +
                             "documentation></" + to + "annotation>");
    return text;
}

std::vector<fs::path> Schemas(const fs::path& folder) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".xsd") paths.push_back(entry.path());
    return paths;
}

// Every schema of the folder, rewritten in both forms and loaded, gives by Produce the
// text of the file beside it with the extension Expected.
template <class Produce>
void ExpectSameInEveryForm(const fs::path& Folder, const char* Expected, Produce&& produce) {
    const std::vector<fs::path> schemas = Schemas(Folder);
    ASSERT_FALSE(schemas.empty());
    for (const fs::path& path : schemas) {
        const std::string expected = ReadFileBytes(fs::path(path).replace_extension(Expected).string());
        for (TForm form : {TForm::DefaultNamespace, TForm::OtherPrefix}) {
            const std::string text = Rewrite(ReadFileBytes(path.string()), form);
            TXmlSchema reader;
            reader.LoadNodes(NormalizeLineBreaks(text), path.string());
            EXPECT_EQ(produce(reader, path), expected)
                << path.filename() << (form == TForm::OtherPrefix ? " with prefix p:" : " in the default namespace")
                << "\n" << text;
        }
    }
}

TEST(NamespaceForms, UnitsAreTheSameInEveryForm) {
    test::TEnvGuard epoch("SOURCE_DATE_EPOCH", test::kFixedEpoch);
    ExpectSameInEveryForm(fs::path(VELMORA_TEST_DATA) / "golden", ".pas", [](TXmlSchema& reader, const fs::path& path) {
        return GenerateUnit(reader.MainSchema(), path.string(), "Ann Smith", "Acme");
    });
}

TEST(NamespaceForms, TreesAreTheSameInEveryForm) {
    ExpectSameInEveryForm(fs::path(VELMORA_TEST_DATA) / "golden" / "trees", ".tree",
                          [](TXmlSchema& reader, const fs::path&) { return reader.NodeTree(); });
}

}  // namespace
}  // namespace velmora
