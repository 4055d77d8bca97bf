// The load limits: each ends the load with an ELimitError that names the limit and
// the document where it was reached; a load just inside them completes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generator/GenerationContext.h"
#include "generator/UnitAssembly.h"
#include "fuzz/FuzzInput.h"
#include "model/Limits.h"
#include "model/Text.h"
#include "model/RunControl.h"
#include "model/Walk.h"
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
        // The memory budget counts the documents' texts and tag lists as well as the nodes.
        {"memory inside", DoublingFamily(5), {1000, 1000, 8u << 20}, ""},
        {"memory past in the main document's text", {{"d0.xsd", Elements(100)}}, {1000, 1000, 1024},
         "The load takes more than 1 KiB of memory (the memory budget) in d0.xsd"},
        // The nodes take their first 2 MiB block of the arena at once; the 1.3 MB text of
        // d1.xsd does not fit in what is left.
        {"memory past in an included document's text",
         {{"d0.xsd", Schema(Include("d1.xsd"))}, {"d1.xsd", Elements(40000)}}, {1000, 1000, 3u << 20},
         "The load takes more than 3 MiB of memory (the memory budget) in d1.xsd"},
        // An included document's text is kept at the size its cut left, not as read.
        {"memory inside once an included document's documentation is cut",
         {{"d0.xsd", Schema(Include("d1.xsd"))},
          {"d1.xsd", Schema("<xs:annotation><xs:documentation>" + std::string(1500000, 'x') + "</xs:documentation></xs:annotation>")}},
         {1000, 1000, 3u << 20}, ""},
        // The size limit holds for the text as kept: every lone CR becomes CR LF.
        {"document size inside", {{"d0.xsd", Schema(Include("d1.xsd"))}, {"d1.xsd", Schema(std::string(300, '\r'))}},
         {1000, 1000, 8u << 20, 1000}, ""},
        {"document size inside once the documentation is cut",
         {{"d0.xsd", Schema(Include("d1.xsd"))},
          {"d1.xsd", Schema("<xs:annotation><xs:documentation>" + std::string(2000, 'x') + "</xs:documentation></xs:annotation>")}},
         {1000, 1000, 8u << 20, 1000}, ""},
        {"document size past once CRs are CR LF",
         {{"d0.xsd", Schema(Include("d1.xsd"))}, {"d1.xsd", Schema(std::string(500, '\r'))}},
         {1000, 1000, 8u << 20, 1000},
         "The schema d1.xsd is larger than 1000 bytes once its line breaks are CR LF (the document size limit)"},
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
            EXPECT_FALSE(GenerateUnit(schema.MainSchema(), "d0.xsd", "", "").empty());
        }
    }
}

// Each document includes the next twice and the last holds Leaf elements: a few KiB
// that would make 2^Levels walks of the last one. d0.xsd is the main document.
std::map<std::string, std::string> AmplifyingFamily(int levels, int leaf) {
    std::map<std::string, std::string> docs = DoublingFamily(levels);
    std::string body;
    for (int i = 0; i < leaf; ++i) body += "<xs:element name=\"e" + std::to_string(i) + "\"/>\n";
    docs["d" + std::to_string(levels) + ".xsd"] = Schema(body);
    return docs;
}

// The family multiplies its nodes by walking its documents again and again. The first
// time a document is walked again, the load is counted: the family ends at the limit it
// would pass (the memory budget, or the node limit where that comes first) while its tree
// is still a few nodes. A family that fits is built as before.
TEST(LoadLimits, AnAmplifyingFamilyEndsBeforeItsTreeGrows) {
    struct Case {
        int Levels;
        std::size_t MaxMemory;
        std::size_t MaxNodes;
        std::string Error;  // empty: the load completes
    };
    const Case cases[] = {
        // The budget and the node limit are each passed within d30.xsd's elements (where
        // exactly moves with the size of a node).
        {30, 32u << 20, limits::kMaxTreeNodes, "The load takes more than 32 MiB of memory (the memory budget) in d30.xsd"},
        {30, std::size_t(64) << 30, limits::kMaxTreeNodes,
         "The tree grows past " + std::to_string(limits::kMaxTreeNodes) + " nodes (the node limit) in d30.xsd"},
        // 2^10 walks of d10 (65 nodes each) and 2 * 1023 include nodes, 1023 schema nodes.
        {10, 32u << 20, 1024 * 65 + 3 * 1023, ""},
        {10, 32u << 20, 1024 * 65 + 3 * 1023 - 1,
         "The tree grows past " + std::to_string(1024 * 65 + 3 * 1023 - 1) + " nodes (the node limit) in d10.xsd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Levels);
        SCOPED_TRACE(c.MaxNodes);
        auto docs = AmplifyingFamily(c.Levels, 64);
        const std::string main = docs["d0.xsd"];
        TXmlSchema schema(std::make_unique<fuzz::TMemoryDocumentSource>(std::move(docs)));
        TLoadLimits limits;
        limits.MaxMemoryBytes = c.MaxMemory;
        limits.MaxNodes = c.MaxNodes;
        schema.SetLoadLimits(limits);
        std::string error;
        try {
            schema.LoadNodes(main, "d0.xsd");
        } catch (const ELimitError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.Error);
        const std::string tree = schema.NodeTree();
        const auto lines = static_cast<std::size_t>(std::count(tree.begin(), tree.end(), '\n'));
        if (c.Error.empty())
            EXPECT_EQ(lines, c.MaxNodes);
        else
            EXPECT_LT(lines, 1000u);  // the tree did not grow towards the limit
    }
}

// Families whose documents are walked more than once: reached two ways, at two depths,
// through circles.
std::map<std::string, std::map<std::string, std::string>> RepeatingFamilies() {
    const std::string element = "<xs:element name=\"e\"/>\n";
    return {
        // c is walked below a (where a stands in the chain) and below b (where it does not).
        {"a circle reached two ways",
         {{"d0.xsd", Schema(Include("a.xsd") + Include("b.xsd"))},
          {"a.xsd", Schema(Include("c.xsd") + element)},
          {"b.xsd", Schema(Include("c.xsd") + element)},
          {"c.xsd", Schema(Include("a.xsd") + element)}}},
        // c is walked below a and below b, and each time leaves out d0 (the main document).
        {"a circle back to the main document",
         {{"d0.xsd", Schema(Include("a.xsd") + Include("b.xsd"))},
          {"a.xsd", Schema(Include("c.xsd") + element)},
          {"b.xsd", Schema(Include("c.xsd") + element)},
          {"c.xsd", Schema(Include("d0.xsd") + Include("e.xsd") + element)},
          {"e.xsd", Schema(element + element)}}},
        // x is included at depths 1 and 4, and itself includes y twice.
        {"one document at two depths",
         {{"d0.xsd", Schema(Include("x.xsd") + Include("c1.xsd"))},
          {"c1.xsd", Schema(Include("c2.xsd"))},
          {"c2.xsd", Schema(Include("c3.xsd"))},
          {"c3.xsd", Schema(Include("x.xsd") + element)},
          {"x.xsd", Schema(Include("y.xsd") + Include("y.xsd"))},
          {"y.xsd", Schema(element + element)}}},
    };
}

// The count before a family's tree grows adds a document's earlier walk where it is
// included again; where the document's walk depends on the chain above it (a circle of
// includes) it is walked again. Either way the count is the tree's size: a node limit of
// exactly that many lets the load complete, one fewer ends it before the tree grows.
TEST(LoadLimits, TheCountOfARepeatingFamilyIsItsTreesSize) {
    for (const auto& [label, family] : RepeatingFamilies()) {
        SCOPED_TRACE(label);
        auto load = [&](std::size_t maxNodes, std::string& error) {
            auto docs = family;
            const std::string main = docs["d0.xsd"];
            TXmlSchema schema(std::make_unique<fuzz::TMemoryDocumentSource>(std::move(docs)));
            TLoadLimits limits;
            limits.MaxNodes = maxNodes;
            schema.SetLoadLimits(limits);
            try {
                schema.LoadNodes(main, "d0.xsd");
            } catch (const ELimitError& e) {
                error = e.what();
            }
            const std::string tree = schema.NodeTree();
            return static_cast<std::size_t>(std::count(tree.begin(), tree.end(), '\n'));
        };
        std::string error;
        const std::size_t nodes = load(limits::kMaxTreeNodes, error);
        ASSERT_EQ(error, "");
        EXPECT_EQ(load(nodes, error), nodes);
        EXPECT_EQ(error, "");
        const std::size_t grown = load(nodes - 1, error);
        // The count ended the load, not the tree reaching the limit.
        EXPECT_LT(grown, nodes - 1);
        EXPECT_NE(error.find("The tree grows past " + std::to_string(nodes - 1) + " nodes (the node limit)"),
                  std::string::npos)
            << error;
    }
}

// The generator's tables go by the pre-order numbers the load gives the nodes as it
// makes them: each root's tree from 0, copies of a document's nodes included.
TEST(LoadLimits, LoadedTreesAreNumberedInPreOrder) {
    auto families = RepeatingFamilies();
    families["two schemas in one text"] = {
        {"d0.xsd", Schema("") + Schema(Include("a.xsd") + Include("a.xsd"))},
        {"a.xsd", Schema("<xs:element name=\"e\"/>\n")}};
    for (const auto& [label, family] : families) {
        SCOPED_TRACE(label);
        auto docs = family;
        const std::string main = docs["d0.xsd"];
        TXmlSchema schema(std::make_unique<fuzz::TMemoryDocumentSource>(std::move(docs)));
        schema.LoadNodes(main, "d0.xsd");
        std::size_t below = 0;  // nodes below the roots
        for (std::size_t i = 0; i < schema.Root().Count(); ++i) {
            TNodeItem& top = *schema.Root().Items(i);
            EXPECT_EQ(top.Number, 0u);
            uint32_t expected = 1;
            WalkTree(top, [&](TNodeItem& node, uint32_t) {
                EXPECT_EQ(node.Number, expected++);
                ++below;
                return TWalkStep::Descend;
            });
        }
        EXPECT_GT(below, 3u);
    }
}

TEST(LoadLimits, ByteCountsAsUsersWriteThem) {
    struct Case {
        const char* Text;
        std::optional<std::size_t> Bytes;
    };
    const Case cases[] = {
        {"1048576", 1048576},       {"512M", 512u << 20},        {"2G", std::size_t(2) << 30},
        {"2GiB", std::size_t(2) << 30}, {"64kb", 64u << 10},     {"1t", std::size_t(1) << 40},
        {"", std::nullopt},         {"G", std::nullopt},         {"-1G", std::nullopt},
        {"2 G", std::nullopt},      {"2X", std::nullopt},        {"2GiBs", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"99999999999999T", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseByteCount(c.Text), c.Bytes) << c.Text;
    EXPECT_EQ(ByteCountText(std::size_t(4) << 30), "4 GiB");
    EXPECT_EQ(ByteCountText(1000), "1000 bytes");
    EXPECT_EQ(ByteCountText(limits::kMaxDocumentBytes), "4 GiB");
    EXPECT_EQ(ByteCountText(1023), "1023 bytes");
}

// Schemas whose classes take in each other's members: a choice of groups, each group a
// choice of the next one twice (2^levels members in one class); and a chain of types,
// each extending the one before with an attribute (each class repeats its bases'
// attributes, so the unit grows with the square of the chain).
std::string DoublingGroups(int levels) {
    std::string body;
    for (int i = 0; i < levels; ++i) {
        const std::string next = "<xs:group ref=\"g" + std::to_string(i + 1) + "\"/>";
        body += "<xs:group name=\"g" + std::to_string(i) + "\"><xs:choice>" + next + next + "</xs:choice></xs:group>\n";
    }
    body += "<xs:group name=\"g" + std::to_string(levels) +
            "\"><xs:choice><xs:element name=\"e\" type=\"xs:string\"/></xs:choice></xs:group>\n";
    return Schema(body + "<xs:complexType name=\"T\"><xs:choice><xs:group ref=\"g0\"/></xs:choice></xs:complexType>\n");
}
std::string AttributeChain(int types) {
    std::string body = "<xs:complexType name=\"T0\"><xs:sequence><xs:element name=\"e\" type=\"xs:string\"/>"
                       "</xs:sequence></xs:complexType>\n";
    for (int i = 1; i < types; ++i)
        body += "<xs:complexType name=\"T" + std::to_string(i) + "\"><xs:complexContent><xs:extension base=\"T" +
                std::to_string(i - 1) + "\"><xs:attribute name=\"a" + std::to_string(i) +
                "\" type=\"xs:string\"/></xs:extension></xs:complexContent></xs:complexType>\n";
    return Schema(body);
}
// Many small classes: the unit grows class by class.
std::string Types(int n) {
    std::string body;
    for (int i = 0; i < n; ++i)
        body += "<xs:complexType name=\"T" + std::to_string(i) + "\"><xs:sequence><xs:element name=\"e\" "
                "type=\"xs:string\"/></xs:sequence></xs:complexType>\n";
    return Schema(body);
}

TEST(GenerationLimits, AUnitThatOutgrowsItsTextLimitEndsNamingIt) {
    constexpr std::size_t kMax = std::size_t(1) << 20;
    struct Case {
        const char* Label;
        std::string Text;
        bool Fits;
    };
    const Case cases[] = {
        {"doubling groups, 8 levels", DoublingGroups(8), true},
        {"doubling groups, 30 levels", DoublingGroups(30), false},
        {"attribute chain of 40", AttributeChain(40), true},
        {"attribute chain of 3000", AttributeChain(3000), false},
        {"100 types", Types(100), true},
        {"20000 types", Types(20000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TXmlSchema schema;
        schema.LoadNodes(c.Text, "d0.xsd");
        TUnitOptions options;
        options.MaxTextBytes = kMax;
        if (c.Fits) {
            const std::string unit = GenerateUnit(schema.MainSchema(), "d0.xsd", "", "", options);
            EXPECT_LE(unit.size(), kMax);
            EXPECT_NE(unit.find("end.\r\n"), std::string::npos);
            continue;
        }
        try {
            GenerateUnit(schema.MainSchema(), "d0.xsd", "", "", options);
            ADD_FAILURE() << "no limit reached";
        } catch (const ELimitError& e) {
            EXPECT_EQ(std::string(e.what()), "The unit grows past 1 MiB (what the memory budget leaves after the load)");
        }
    }
}

// The room a unit gets is half of what the load left of its memory budget, and never
// more than the unit size limit.
TEST(GenerationLimits, AUnitGetsWhatTheMemoryBudgetLeaves) {
    TXmlSchema schema;
    TLoadLimits limits;
    limits.MaxMemoryBytes = std::size_t(8) << 20;
    schema.SetLoadLimits(limits);
    schema.LoadNodes(Types(1000), "d0.xsd");
    const TXmlSchema::TTreeFigures tree = schema.TreeFigures();
    EXPECT_LE(schema.UnitTextRoom(), (limits.MaxMemoryBytes - tree.ArenaHeld) / 2);
    EXPECT_GT(schema.UnitTextRoom(), std::size_t(2) << 20);  // the tree and text take less than 4 MiB
    limits.MaxMemoryBytes = limits::kMaxLoadMemoryBytes;
    schema.SetLoadLimits(limits);
    schema.LoadNodes(Types(1000), "d0.xsd");
    EXPECT_EQ(schema.UnitTextRoom(), limits::kMaxUnitBytes);

    TGenerationContext run(*schema.MainSchema());
    try {
        run.CheckTextRoom(limits::kMaxUnitBytes + 1);
        ADD_FAILURE() << "no limit reached";
    } catch (const ELimitError& e) {
        EXPECT_EQ(std::string(e.what()), "The unit grows past 1 GiB (the unit size limit)");
    }
}

}  // namespace
