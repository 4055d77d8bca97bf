// The load limits: each ends the load with an ELimitError that names the limit and
// the document where it was reached; a load just inside them completes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "model/Limits.h"
#include "reader/XmlSchema.h"

using namespace velmora;

namespace {

std::string Schema(const std::string& body) {
    return "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n" + body + "</xs:schema>\n";
}
std::string Include(const std::string& loc) { return "<xs:include schemaLocation=\"" + loc + "\"/>\n"; }

// d0.xsd includes d1.xsd twice, d1 includes d2 twice, ...: 2^(levels+1) - 2 walks.
std::map<std::string, std::string> DoublingFamily(int levels) {
    std::map<std::string, std::string> docs;
    for (int i = 0; i < levels; ++i) {
        const std::string next = "d" + std::to_string(i + 1) + ".xsd";
        docs["d" + std::to_string(i) + ".xsd"] = Schema(Include(next) + Include(next));
    }
    docs["d" + std::to_string(levels) + ".xsd"] = Schema("<xs:element name=\"e\"/>\n");
    return docs;
}

// n elements in one schema: n + 1 nodes.
std::string Elements(int n) {
    std::string body;
    for (int i = 0; i < n; ++i) body += "<xs:element name=\"e" + std::to_string(i) + "\"/>\n";
    return Schema(body);
}

struct LimitCase {
    const char* Label;
    std::map<std::string, std::string> Docs;  // the load starts at d0.xsd
    TLoadLimits Limits;
    std::string Error;  // empty: the load completes
};

TEST(LoadLimits, EachLimitEndsTheLoadNamingItAndTheFile) {
    const std::vector<LimitCase> cases = {
        // 5 levels: 62 walks; 157 nodes (a schema and two includes per walk of d0 to d4, a
        // schema and an element per walk of d5).
        {"walks inside", DoublingFamily(5), {62, 1000}, ""},
        {"walks past", DoublingFamily(5), {61, 1000},
         "The load walks more than 61 included and imported documents (the walk limit) at d5.xsd"},
        {"nodes inside", DoublingFamily(5), {1000, 157}, ""},
        {"nodes past", DoublingFamily(5), {1000, 156}, "The tree grows past 156 nodes (the node limit) in d5.xsd"},
        {"nodes of the main document", {{"d0.xsd", Elements(10)}}, {1000, 10},
         "The tree grows past 10 nodes (the node limit) in d0.xsd"},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.Label);
        auto docs = c.Docs;
        const std::string main = docs["d0.xsd"];
        TXmlSchema schema(std::make_unique<fuzz::TMemoryDocumentSource>(std::move(docs)));
        schema.SetLoadLimits(c.Limits);
        std::string error;
        try {
            schema.LoadNodes(main, "d0.xsd");
        } catch (const ELimitError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.Error);
        if (c.Error.empty()) {
            EXPECT_FALSE(schema.GenerateUnit("d0.xsd", "", "").empty());
        }
    }
}

}  // namespace
