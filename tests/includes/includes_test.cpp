// Includes and imports against real files in temporary folders and a real HTTP
// server on 127.0.0.1.
#ifdef _WIN32
#include "WinTestServer.h"
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "generator/GenerationContext.h"
#include "generator/Resolution.h"
#include "generator/UnitAssembly.h"
#include "model/Limits.h"
#include "model/RunControl.h"
#include "model/Walk.h"
#ifndef _WIN32
#include "reader/CurlProtocols.h"
#endif
#include "reader/DocumentSource.h"
#include "reader/FetchRoutes.h"
#include "reader/FileIO.h"
#include "reader/HttpClient.h"
#include "reader/Locations.h"
#include "reader/XmlCatalogs.h"
#include "reader/XmlSchema.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

#ifndef _WIN32
// The test server is reached directly, whatever proxy the environment names.
const int kNoProxy = ::setenv("no_proxy", "127.0.0.1", 1);
#endif

// The tree listing of the given lines: each line ends with CR LF.
std::string Tree(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
}

std::string Schema(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n" + body +
           "</xsd:schema>\n";
}
std::string Include(const std::string& loc) { return "  <xsd:include schemaLocation=\"" + loc + "\"/>\n"; }
std::string Import(const std::string& loc) {
    return "  <xsd:import namespace=\"urn:x\" schemaLocation=\"" + loc + "\"/>\n";
}
const std::string kComplexType =
    "  <xsd:complexType name=\"C\">\n    <xsd:sequence/>\n  </xsd:complexType>\n";
const std::string kElement = "  <xsd:element name=\"e\" type=\"xsd:string\"/>\n";

class TempDir {
public:
#ifdef _WIN32
    // A new folder of a name no other test run has taken.
    TempDir() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
            const fs::path p = fs::temp_directory_path() / ("velmora-includes-" + std::to_string(random()));
            if (fs::create_directory(p)) FPath = p;
        }
        if (FPath.empty()) throw std::runtime_error("no temporary folder");
    }
#else
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "velmora-includes-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        FPath = tmpl;
    }
#endif
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    // Writes the file (folders made as needed) and returns its path.
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path p = FPath / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string operator/(const std::string& name) const { return (FPath / name).string(); }

private:
    fs::path FPath;
};

// Loads a schema file as the program does: its text with CR LF line breaks, its path.
std::string LoadFile(TXmlSchema& schema, const std::string& path) {
    schema.LoadNodes(NormalizeLineBreaks(ReadFileBytes(path)), path);
    return schema.NodeTree();
}

// The message of the exception the call raises; empty when it raises none.
template <class F>
std::string ErrorOf(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

#ifdef _WIN32
using test::TestServer;
#else
// An HTTP server on 127.0.0.1 at a free port, serving documents from a table and
// recording every request.
class TestServer {
public:
    struct Route {
        std::string Body;
        std::string RedirectTo;  // a 302 to this path when set
        bool Chunked = false;    // sent without a length
    };

    TestServer() {
        FServer.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Route route;
            {
                std::lock_guard<std::mutex> lock(FMutex);
                ++FHits[req.path];
                FAccept.push_back(req.get_header_value("Accept"));
                auto it = FRoutes.find(req.path);
                if (it == FRoutes.end()) {
                    res.status = 404;
                    return;
                }
                route = it->second;
            }
            if (!route.RedirectTo.empty()) {
                res.set_redirect(route.RedirectTo);
            } else if (route.Chunked) {
                res.set_chunked_content_provider("text/xml", [body = route.Body](size_t offset, httplib::DataSink& sink) {
                    if (offset < body.size()) sink.write(body.data() + offset, std::min<size_t>(1000, body.size() - offset));
                    else sink.done();
                    return true;
                });
            } else {
                res.set_content(route.Body, "text/xml");
            }
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
    }
    ~TestServer() {
        while (!FServer.is_running()) std::this_thread::yield();
        FServer.stop();
        FThread.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(FPort) + path; }
    void Serve(const std::string& path, Route route) {
        std::lock_guard<std::mutex> lock(FMutex);
        FRoutes[path] = std::move(route);
    }
    void Serve(const std::string& path, const std::string& body) { Serve(path, Route{body, {}, false}); }
    int Hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(FMutex);
        return FHits[path];
    }
    int TotalHits() {
        std::lock_guard<std::mutex> lock(FMutex);
        int n = 0;
        for (auto& [p, c] : FHits) n += c;
        return n;
    }
    std::vector<std::string> AcceptHeaders() {
        std::lock_guard<std::mutex> lock(FMutex);
        return FAccept;
    }

private:
    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
    std::mutex FMutex;
    std::map<std::string, Route> FRoutes;
    std::map<std::string, int> FHits;
    std::vector<std::string> FAccept;
};
#endif

// ---------------------------------------------------------------------------
// Local files

TEST(LocalIncludes, IncludedSchemaHangsBelowItsIncludeNode) {
    TempDir dir;
    const std::string main =
        dir.Write("order.xsd", Schema(Include("common.xsd") + "  <xsd:element name=\"order\" type=\"OrderType\"/>\n"));
    dir.Write("common.xsd", Schema(kComplexType));
    TXmlSchema schema;
    EXPECT_EQ(LoadFile(schema, main),
              Tree({"TSchema", "-TInclude", "--TSchema", "---TComplexType", "----TSequence", "-TElement"}));
}

TEST(LocalIncludes, EachDocumentResolvesAgainstItsOwnFolder) {
    TempDir dir;
    const std::string main = dir.Write("a/main.xsd", Schema(Include("sub/x.xsd") + kElement));
    dir.Write("a/sub/x.xsd", Schema(Include("y.xsd")));
    dir.Write("a/sub/y.xsd", Schema(kComplexType));
    dir.Write("a/y.xsd", Schema(kElement));  // the wrong y.xsd: must not be read
    TXmlSchema schema;
    EXPECT_EQ(LoadFile(schema, main), Tree({"TSchema", "-TInclude", "--TSchema", "---TInclude", "----TSchema",
                                            "-----TComplexType", "------TSequence", "-TElement"}));
}

TEST(LocalIncludes, UnreadableTargetsEndTheLoadNamingThePath) {
    TempDir dir;
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((dir / "pipe.xsd").c_str(), 0600), 0);
#endif
    fs::create_directories(dir / "folder.xsd");
    struct Case {
        std::string Location;
        std::string Message;
    };
    const std::string folder = dir / "";
    const std::vector<Case> cases = {
        {"missing.xsd", "Can't find the include file " + folder + "missing.xsd"},
        {"folder.xsd", "Can't find the include file " + folder + "folder.xsd"},
#ifndef _WIN32  // Windows keeps no pipes among the files of a folder
        {"pipe.xsd", "Cannot open file " + folder + "pipe.xsd: not a regular file"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Location);
        const std::string main = dir.Write("main.xsd", Schema(Include(c.Location) + kElement));
        TXmlSchema schema;
        EXPECT_EQ(ErrorOf([&] { LoadFile(schema, main); }), c.Message);
        // What was made before the failure stays, the include node included.
        EXPECT_EQ(schema.NodeTree(), Tree({"TSchema", "-TInclude"}));
    }
}

TEST(LocalIncludes, UnsavedSchemaLooksInTheCurrentFolder) {
    TempDir dir;
    dir.Write("here.xsd", Schema(kElement));
    const fs::path before = fs::current_path();
    fs::current_path(dir / "");
    TXmlSchema schema;
    const std::string error = ErrorOf([&] { schema.LoadNodes(Schema(Include("here.xsd")), ""); });
    fs::current_path(before);
    EXPECT_EQ(error, "");
    EXPECT_EQ(schema.NodeTree(), Tree({"TSchema", "-TInclude", "--TSchema", "---TElement"}));
}

TEST(LocalImports, RelativeImportIsReadFromDisk) {
    TempDir dir;
    const std::string main = dir.Write("main/doc.xsd", Schema(Import("../common/types.xsd") +
                                                              "  <xsd:import namespace=\"urn:only-declared\"/>\n"));
    dir.Write("common/types.xsd", Schema(kElement));
    TXmlSchema schema;
    EXPECT_EQ(LoadFile(schema, main), Tree({"TSchema", "-TImport", "--TSchema", "---TElement", "-TImport"}));

    const std::string missing = dir.Write("main/bad.xsd", Schema(Import("none.xsd")));
    EXPECT_EQ(ErrorOf([&] { LoadFile(schema, missing); }), "Can't find the import file " + (dir / "main/none.xsd"));
}

// A document that includes itself, two that include each other, and one reached
// through another spelling of its path: each chain stops where it meets a document
// it is already walking. The same document outside the chain is walked again.
// A document walked again has the load counted first; the count decides what each tag
// of the main text does, and the main text's walk goes on from where it stands by those
// decisions: unknown elements pass over with their closing tags, annotations pass,
// a stray closing tag climbs above the schema, in either way of writing the prefix.
TEST(LocalIncludes, TheMainTextGoesOnAlikeAfterTheCount) {
    TempDir dir;
    dir.Write("leaf.xsd", Schema(kElement));
    dir.Write("mid.xsd", Schema(Include("leaf.xsd")));
    const std::string rest =
        "  <xsd:unknown><xsd:element name=\"x\"/></xsd:unknown>\n"
        "  <xs:complexType name=\"t\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:annotation>"
        "<xs:documentation>d</xs:documentation></xs:annotation>\n"
        "    <xs:sequence><xs:element name=\"y\"/><xs:Bogus/></xs:sequence></xs:complexType>\n"
        "  </xsd:stray>\n"
        "  <xsd:element name=\"z\"/>\n";
    // Counted at the second walk of leaf.xsd (the count plans the main text), and not counted.
    dir.Write("counted.xsd", Schema(Include("leaf.xsd") + Include("mid.xsd") + rest));
    dir.Write("plain.xsd", Schema(Include("leaf.xsd") + Include("leaf2.xsd") + rest));
    dir.Write("leaf2.xsd", Schema(Include("leaf3.xsd")));
    dir.Write("leaf3.xsd", Schema(kElement));
    const std::string tail = Tree({"-TElement", "-TComplexType", "--TSequence", "---TElement", "TElement"});
    TXmlSchema counted, plain;
    EXPECT_EQ(LoadFile(counted, dir / "counted.xsd"),
              Tree({"TSchema", "-TInclude", "--TSchema", "---TElement", "-TInclude", "--TSchema", "---TInclude", "----TSchema",
                    "-----TElement"}) + tail);
    EXPECT_EQ(LoadFile(plain, dir / "plain.xsd"), LoadFile(counted, dir / "counted.xsd"));
}

TEST(LocalIncludes, CyclesStopAndRepeatsStand) {
    TempDir dir;
    dir.Write("self.xsd", Schema(Include("self.xsd")));
    dir.Write("a.xsd", Schema(Include("b.xsd")));
    dir.Write("b.xsd", Schema(Include("a.xsd")));
    dir.Write("sub/c.xsd", Schema(Include("../sub/./c.xsd")));
    dir.Write("twice.xsd", Schema(Include("leaf.xsd") + Include("sub/../leaf.xsd")));
    dir.Write("leaf.xsd", Schema(kElement));
    struct Case {
        std::string File;
        std::string Tree;
    };
    const std::vector<Case> cases = {
        {"self.xsd", Tree({"TSchema", "-TInclude"})},
        {"a.xsd", Tree({"TSchema", "-TInclude", "--TSchema", "---TInclude"})},
        {"sub/c.xsd", Tree({"TSchema", "-TInclude"})},
        {"twice.xsd", Tree({"TSchema", "-TInclude", "--TSchema", "---TElement", "-TInclude", "--TSchema",
                            "---TElement"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        TXmlSchema schema;
        EXPECT_EQ(LoadFile(schema, dir / c.File), c.Tree);
    }
}

// Counts what the standard source is asked for.
class CountingSource : public TStandardDocumentSource {
public:
    using TStandardDocumentSource::TStandardDocumentSource;
    std::string ReadFile(const std::string& path) override {
        ++Reads;
        return TStandardDocumentSource::ReadFile(path);
    }
    int Reads = 0;
};

TEST(LocalIncludes, EachFileIsReadOncePerLoad) {
    TempDir dir;
    const std::string main =
        dir.Write("main.xsd", Schema(Include("leaf.xsd") + Include("./leaf.xsd") + Include("mid.xsd")));
    dir.Write("mid.xsd", Schema(Include("leaf.xsd")));
    dir.Write("leaf.xsd", Schema(kElement));
    auto client = MakePlatformHttpClient();
    auto source = std::make_unique<CountingSource>(*client);
    CountingSource& counter = *source;
    TXmlSchema schema(std::move(source));
    EXPECT_EQ(LoadFile(schema, main),
              Tree({"TSchema", "-TInclude", "--TSchema", "---TElement", "-TInclude", "--TSchema", "---TElement",
                    "-TInclude", "--TSchema", "---TInclude", "----TSchema", "-----TElement"}));
    EXPECT_EQ(counter.Reads, 2);  // leaf.xsd and mid.xsd
}

TEST(LocalIncludes, LoadsSharingACacheReadEachDocumentOnce) {
    TempDir dir;
    dir.Write("a.xsd", Schema(Include("leaf.xsd") + Include("b.xsd")));
    dir.Write("b.xsd", Schema(Include("leaf.xsd") + Include("a.xsd")));
    dir.Write("leaf.xsd", Schema(kElement));
    const std::string aTree = Tree({"TSchema", "-TInclude", "--TSchema", "---TElement", "-TInclude", "--TSchema",
                                    "---TInclude", "----TSchema", "-----TElement", "---TInclude"});
    const std::string bTree = aTree;  // the same shape from the other side
    struct Case {
        bool Shared;
        int SecondLoadReads;  // a.xsd, and leaf.xsd again unless it is shared
    };
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.Shared ? "shared" : "not shared");
        auto client = MakePlatformHttpClient();
        auto source = std::make_unique<CountingSource>(*client);
        CountingSource& counter = *source;
        TXmlSchema schema(std::move(source));
        if (c.Shared) schema.ShareDocuments(std::make_shared<TDocumentCache>());
        EXPECT_EQ(LoadFile(schema, dir / "a.xsd"), aTree);
        EXPECT_EQ(counter.Reads, 2);  // leaf.xsd, b.xsd
        // b.xsd is now the main text: its include of a.xsd leads back to it, a cycle,
        // though the cache also holds b.xsd as an included document.
        counter.Reads = 0;
        EXPECT_EQ(LoadFile(schema, dir / "b.xsd"), bTree);
        EXPECT_EQ(counter.Reads, c.SecondLoadReads);
    }
}

// Every node below Top in document order, as "class name=value" with the values its
// attributes gave it.
std::vector<std::string> NodeValues(TNodeItem& Top) {
    std::vector<std::string> out;
    std::vector<TNodeItem*> stack{&Top};
    while (!stack.empty()) {
        TNodeItem* n = stack.back();
        stack.pop_back();
        auto* node = dynamic_cast<TXsdNode*>(n);
        std::string line = node ? node->ClassName() : "?";
        if (auto* named = dynamic_cast<TXsdIdNameRef*>(n)) line += " name=" + std::string(named->Name());
        if (auto* element = dynamic_cast<TElement*>(n))
            line += " type=" + std::string(element->TypeAttr()) + " max=" + std::to_string(element->MaxOccurs);
        if (auto* loc = dynamic_cast<TXsdIdSchemaLoc*>(n)) line += " at=" + std::string(loc->SchemaLocation());
        if (node)
            for (const TNodePropertyRec& r : node->Properties)
                line += " [" + std::string(r.AttrName()) + "=" + std::string(r.AttrValue()) + "]";
        out.push_back(line);
        for (std::size_t i = n->ChildCount(); i-- > 0;) stack.push_back(n->Child(i));
    }
    return out;
}

TEST(LocalIncludes, EveryWalkOfADocumentGivesTheSameNodes) {
    // Walked twice: the second walk takes its nodes from the first; a malformed value
    // kept by its node and an include below must come out the same in both.
    TempDir dir;
    const std::string main = dir.Write("main.xsd", Schema(Include("twice.xsd") + Include("twice.xsd")));
    dir.Write("twice.xsd", Schema(Include("leaf.xsd") +
                                  "  <xsd:complexType name=\"a\"x\"b\"><xsd:sequence>\n"
                                  "    <xsd:element name=\"e\" type=\"xsd:int\" maxOccurs=\"unbounded\"/>\n"
                                  "  </xsd:sequence></xsd:complexType>\n"));
    dir.Write("leaf.xsd", Schema(kElement));
    TXmlSchema schema;
    LoadFile(schema, main);
    TNodeItem* top = schema.Root().First();
    ASSERT_EQ(top->ChildCount(), 2u);
    const std::vector<std::string> first = NodeValues(*top->Child(0));
    EXPECT_EQ(NodeValues(*top->Child(1)), first);
    const std::vector<std::string> expected = {
        "TInclude at=twice.xsd [schemaLocation=twice.xsd]",
        "TSchema [xmlns:xsd=http://www.w3.org/2001/XMLSchema]",
        "TInclude at=leaf.xsd [schemaLocation=leaf.xsd]",
        "TSchema [xmlns:xsd=http://www.w3.org/2001/XMLSchema]",
        "TElement name=e type=String max=0 [name=e] [type=xsd:string]",
        "TComplexType name=axb [name=axb]",
        "TSequence",
        "TElement name=e type=Integer max=1000000 [name=e] [type=xsd:int] [maxOccurs=unbounded]",
    };
    EXPECT_EQ(first, expected);
    // Copies, not the same nodes twice.
    EXPECT_NE(top->Child(0)->FirstChild()->FirstChild(), top->Child(1)->FirstChild()->FirstChild());
}

// Every node below Top, in pre-order.
std::vector<TNodeItem*> NodesBelow(const TNodeItem& Top) {
    std::vector<TNodeItem*> out;
    WalkTree(Top, [&](TNodeItem& n, uint32_t) {
        out.push_back(&n);
        return TWalkStep::Descend;
    });
    return out;
}

// A family whose base.xsd stands below a1.xsd and a2.xsd, and imports common.xsd, which
// family.xsd imports first: the second walk of base.xsd repeats the first, and every walk
// of common.xsd after the first repeats it. Names recur across documents and kinds.
std::string WriteRepeatingFamily(const TempDir& dir) {
    dir.Write("common.xsd", Schema(kElement + "  <xsd:complexType name=\"Shared\"><xsd:sequence/></xsd:complexType>\n"));
    dir.Write("base.xsd", Schema(Import("common.xsd") + kComplexType +
                                 "  <xsd:simpleType name=\"S\"><xsd:restriction base=\"xsd:string\">"
                                 "<xsd:enumeration value=\"a\"/><xsd:enumeration value=\"b\"/></xsd:restriction></xsd:simpleType>\n"
                                 "  <xsd:element name=\"e\" type=\"C\"/>\n"));
    dir.Write("a1.xsd", Schema(Include("base.xsd") + kElement +
                               "  <xsd:complexType name=\"A1\"><xsd:sequence><xsd:element name=\"C\" type=\"S\"/>"
                               "<xsd:element ref=\"e\"/></xsd:sequence></xsd:complexType>\n"));
    dir.Write("a2.xsd", Schema(Include("base.xsd") +
                               "  <xsd:complexType name=\"C2\"><xsd:complexContent><xsd:extension base=\"C\"><xsd:sequence>"
                               "<xsd:element name=\"x\" type=\"S\"/><xsd:element name=\"y\" type=\"Shared\"/>"
                               "</xsd:sequence></xsd:extension></xsd:complexContent></xsd:complexType>\n"));
    return dir.Write("family.xsd", Schema(Import("common.xsd") + Include("a1.xsd") + Include("a2.xsd") +
                                          "  <xsd:element name=\"top\" type=\"C2\"/>\n"));
}

TEST(LocalIncludes, RepeatedWalksAreNotedWhenTheyMakeTheSameNodes) {
    TempDir dir;
    const std::string family = WriteRepeatingFamily(dir);
    // Each walk of a.xsd and b.xsd leaves out the other, which stands above it.
    dir.Write("circle.xsd", Schema(Include("a.xsd") + Include("b.xsd")));
    dir.Write("a.xsd", Schema(Include("b.xsd") + kElement));
    dir.Write("b.xsd", Schema(Include("a.xsd") + kComplexType));
    // Two walks of d.xsd of one size: below x.xsd it leaves out x.xsd and walks y.xsd,
    // below y.xsd the other way round.
    dir.Write("crossing.xsd", Schema(Include("x.xsd") + Include("y.xsd")));
    dir.Write("x.xsd", Schema(Include("d.xsd") + kElement));
    dir.Write("y.xsd", Schema(Include("d.xsd") + kElement));
    dir.Write("d.xsd", Schema(Include("x.xsd") + Include("y.xsd")));
    // One closing tag too many: each walk of up.xsd climbs above its include.
    dir.Write("climbs.xsd", Schema(Include("up.xsd") + Include("up.xsd")));
    dir.Write("up.xsd", Schema(kElement) + "</xsd:sequence>\n<xsd:element name=\"after\"/>\n");
    // One document under two names.
    dir.Write("names.xsd", Schema(Include("leaf.xsd") + Include("sub/../leaf.xsd")));
    dir.Write("leaf.xsd", Schema(kElement));
    dir.Write("sub/other.xsd", Schema(""));
    struct Case {
        std::string File;
        // The locations of the repeats' includes, in pre-order, each with whether it is
        // folded; the same with folding off (every repeat's nodes made and noted).
        std::vector<std::pair<std::string, bool>> Repeats, Unfolded;
    };
    const std::vector<Case> cases = {
        // A repeat of base.xsd folds, and holds its walk's repeat of common.xsd unmade.
        {"family.xsd",
         {{"common.xsd", true}, {"base.xsd", true}},
         {{"common.xsd", false}, {"base.xsd", false}, {"common.xsd", false}}},
        {"circle.xsd", {}, {}},
        {"crossing.xsd", {}, {}},
        {"climbs.xsd", {}, {}},
        {"names.xsd", {}, {}},
    };
    for (const Case& c : cases)
    for (const bool fold : {true, false}) {
        SCOPED_TRACE(c.File + (fold ? "" : ", folding off"));
        TXmlSchema schema;
        schema.SetFoldRepeats(fold);
        LoadFile(schema, dir / c.File);
        TSchema* main = schema.MainSchema();
        ASSERT_NE(main, nullptr);
        const TRepeatedWalks* repeats = main->Repeats.get();
        std::vector<std::pair<std::string, bool>> locations;
        if (repeats) {
            for (const TRepeatedWalks::TWalk& w : repeats->Walks) {
                const auto* include = dynamic_cast<const TXsdIdSchemaLoc*>(w.Include);
                ASSERT_NE(include, nullptr);
                locations.emplace_back(include->SchemaLocation(), w.At == TRepeatedWalks::kFolded);
            }
            const std::vector<TNodeItem*> all = NodesBelow(*main);
            for (const TRepeatedWalks::TWalk& w : repeats->Walks) {
                const auto* include = dynamic_cast<const TXsdIdSchemaLoc*>(w.Include);
                // The repeat's nodes (as noted, unless folded) are the nodes below its
                // include, in order...
                const std::vector<TNodeItem*> below = NodesBelow(*w.Include);
                ASSERT_EQ(below.size(), w.Nodes);
                if (w.At != TRepeatedWalks::kFolded) {
                    ASSERT_LE(w.At + w.Nodes, repeats->Nodes.size());
                    EXPECT_TRUE(std::equal(below.begin(), below.end(), repeats->Nodes.begin() + w.At));
                }
                EXPECT_EQ(below.front()->Number, w.Begin);
                // ...and the walk it repeats stands earlier below the include of the same
                // location, with nodes of the same classes and values.
                ASSERT_GE(w.FirstBegin, 2u);
                TNodeItem* first = all[w.FirstBegin - 2];
                ASSERT_EQ(first->Number + 1, w.FirstBegin);
                EXPECT_EQ(dynamic_cast<TXsdIdSchemaLoc*>(first)->SchemaLocation(), include->SchemaLocation());
                EXPECT_EQ(NodeValues(*first), NodeValues(*const_cast<TNodeItem*>(w.Include)));
                EXPECT_NE(first, w.Include);
                // A folded repeat, made, is its walk node for node.
                if (w.At == TRepeatedWalks::kFolded)
                    for (uint32_t k = 0; k < w.Nodes; ++k) {
                        EXPECT_EQ(below[k]->Number, w.Begin + k);
                        EXPECT_EQ(NodeValues(*below[k]), NodeValues(*all[w.FirstBegin - 1 + k]));
                    }
            }
        }
        EXPECT_EQ(locations, fold ? c.Repeats : c.Unfolded);
    }
}

// Every name the tree declares, once each.
std::vector<std::string> DeclaredNames(const TNodeItem& Top) {
    std::set<std::string> names;
    WalkTree(Top, [&](TNodeItem& n, uint32_t) {
        if (auto* simple = dynamic_cast<TSimpleType*>(&n)) names.emplace(simple->Name());
        if (auto* named = dynamic_cast<TXsdIdNameRef*>(&n); named && !named->Name().empty()) names.emplace(named->Name());
        return TWalkStep::Descend;
    });
    names.emplace("missing");
    return {names.begin(), names.end()};
}

TEST(LocalIncludes, LookupsAcrossRepeatsFindTheNodesOfTheirOwnPlace) {
    // Each family loaded twice, the second time with its repeats forgotten, so that its
    // index reads every node: every lookup from every root, every location list, the
    // node count and the units must come out the same, node for node (compared by
    // pre-order number).
    TempDir dir;
    const std::string family = WriteRepeatingFamily(dir);
    // An include with children of its own after its document's nodes (malformed: only an
    // annotation may stand there), last in the tree, followed by more, and one level down.
    const std::string d = dir.Write("d.xsd", Schema(kElement));
    const std::string own = Include("d.xsd") + "  <xsd:include schemaLocation=\"d.xsd\">\n" +
                            "    <xsd:simpleType name=\"S1\"><xsd:restriction base=\"xsd:int\"/></xsd:simpleType>\n" +
                            "    <xsd:element name=\"inner\" type=\"S1\"/>\n  </xsd:include>\n";
    const std::string top = "  <xsd:element name=\"top\" type=\"S1\"/>\n";
    const std::vector<std::string> files = {
        family,
        dir.Write("own-last.xsd", Schema(top + own)),
        dir.Write("own-then.xsd", Schema(top + own + kComplexType)),
        dir.Write("own-deeper.xsd", Schema(top + Include("mid.xsd"))),
    };
    dir.Write("mid.xsd", Schema(own));
    std::size_t found = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TXmlSchema with, without;
        LoadFile(with, file);
        LoadFile(without, file);
        without.MainSchema()->Repeats.reset();
        TGenerationContext ctxWith(*with.MainSchema()), ctxWithout(*without.MainSchema());
        EXPECT_EQ(ctxWith.NodeCount(), ctxWithout.NodeCount());
        std::vector<TNodeItem*> nodesWith = NodesBelow(*with.MainSchema()), nodesWithout = NodesBelow(*without.MainSchema());
        nodesWith.insert(nodesWith.begin(), with.MainSchema());
        nodesWithout.insert(nodesWithout.begin(), without.MainSchema());
        ASSERT_EQ(nodesWith.size(), nodesWithout.size());
        const std::vector<std::string> names = DeclaredNames(*with.MainSchema());
        auto number = [](const TNodeItem* n) { return n ? static_cast<long>(n->Number) : -1L; };
        auto answers = [&](TGenerationContext& ctx, TNodeItem& root) {
            std::vector<long> out;
            const TSchemaIndex& index = IndexOf(ctx, root);
            out.push_back(number(index.RootNode()));
            for (const std::string& name : names) {
                out.push_back(number(index.NamedType(name)));
                out.push_back(number(index.ComplexType(name)));
                out.push_back(number(index.SimpleType(name)));
                out.push_back(number(index.Declaration(TElement::ClassInfo, name)));
                out.push_back(number(index.Declaration(TXsdIdNameRef::ClassInfo, name)));
            }
            return out;
        };
        // A location in a folded repeat is given as the node of the walk it repeats: the
        // same values, at the same distance from the top.
        auto locations = [&](TGenerationContext& ctx, TNodeItem& root) {
            std::vector<std::string> out;
            // Documents by the order they are first met in (each load has its own).
            std::map<const void*, std::size_t> documents;
            auto document = [&](const void* d) {
                return std::to_string(documents.emplace(d, documents.size()).first->second);
            };
            ForEachLocation(ctx, root, [&](TXsdIdSchemaLoc& location, TNodeItem& in) {
                std::size_t depth = 0;
                for (const TNodeItem* p = &location; p; p = p->Parent) ++depth;
                auto* inSchema = dynamic_cast<TSchema*>(&in);
                out.push_back(NodeValues(location).front() + " of " + document(location.Document) + " at depth " +
                              std::to_string(depth) + " in " + document(inSchema ? inSchema->Document : nullptr) +
                              (location.Parent == &root ? " directly" : ""));
            });
            return out;
        };
        for (std::size_t i = 0; i < nodesWith.size(); ++i) {
            if (!dynamic_cast<TSchema*>(nodesWith[i])) continue;
            SCOPED_TRACE("root " + std::to_string(i));
            const std::vector<long> a = answers(ctxWith, *nodesWith[i]);
            EXPECT_EQ(a, answers(ctxWithout, *nodesWithout[i]));
            EXPECT_EQ(locations(ctxWith, *nodesWith[i]), locations(ctxWithout, *nodesWithout[i]));
            // Answers name nodes of this root's own subtree (a repeat's, not the walk it repeats).
            for (std::size_t k = 1; k < a.size(); ++k)
                if (a[k] >= 0) {
                    ++found;
                    EXPECT_GE(a[k], static_cast<long>(nodesWith[i]->Number));
                }
        }
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(whole ? "family unit" : "unit");
            TUnitOptions options;
            options.Family = whole;
            EXPECT_EQ(GenerateUnit(*with.MainSchema(), file, "", "", options),
                      GenerateUnit(*without.MainSchema(), file, "", "", options));
        }
    }
    EXPECT_GT(found, 100u);
}

TEST(LocalIncludes, NotedRepeatsTakeNoMoreOfTheBudgetThanTheirNodes) {
    // The same family with a small repeat and with none (the second include names the
    // document another way), then a large document: the least memory budget each loads
    // in differs by no more than the few nodes noted.
    TempDir dir;
    std::string big;
    for (int i = 0; i < 50000; ++i) big += "  <xsd:element name=\"e" + std::to_string(i) + "\"/>\n";
    dir.Write("big.xsd", Schema(big));
    dir.Write("d.xsd", Schema(kElement));
    dir.Write("sub/other.xsd", Schema(""));
    const std::string repeating = dir.Write("repeating.xsd", Schema(Include("d.xsd") + Include("d.xsd") + Include("big.xsd")));
    const std::string plain = dir.Write("plain.xsd", Schema(Include("d.xsd") + Include("sub/../d.xsd") + Include("big.xsd")));
    auto least = [&](const std::string& file) {
        std::size_t low = 1, high = std::size_t(256) << 20;  // fails at low, loads at high
        while (high - low > 1024) {
            const std::size_t mid = low + (high - low) / 2;
            TXmlSchema schema;
            TLoadLimits limits;
            limits.MaxMemoryBytes = mid;
            schema.SetLoadLimits(limits);
            (ErrorOf([&] { LoadFile(schema, file); }).empty() ? high : low) = mid;
        }
        return high;
    };
    {
        TXmlSchema schema;
        LoadFile(schema, repeating);
        ASSERT_TRUE(schema.MainSchema()->Repeats);
    }
    EXPECT_LE(least(repeating), least(plain) + 16 * 1024);
}

TEST(LocalIncludes, NestingDeeperThanTheLimitEndsTheLoad) {
    TempDir dir;
    const std::size_t n = limits::kMaxIncludeDepth + 1;
    auto name = [](std::size_t i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "d%zu.xsd", i);
        return std::string(buf);
    };
    for (std::size_t i = 0; i < n; ++i) dir.Write(name(i), Schema(Include(name(i + 1))));
    dir.Write(name(n), Schema(kElement));
    TXmlSchema schema;
    std::string expected = "Includes and imports nest more than ";
    expected += std::to_string(limits::kMaxIncludeDepth);
    expected += " levels deep at ";
    expected += dir / name(n);
    EXPECT_EQ(ErrorOf([&] { LoadFile(schema, dir / "d0.xsd"); }), expected);
    // One level less loads.
    TXmlSchema shorter;
    EXPECT_EQ(ErrorOf([&] { LoadFile(shorter, dir / "d1.xsd"); }), "");
}

TEST(LocalIncludes, AFoldedRepeatFailsWhereItsWalkWouldFail) {
    // A repeat is folded only when its walk is sure to stay within the limits: past one,
    // the load fails with the message of a load that makes every walk.
    TempDir dir;
    // d.xsd includes a chain three documents deep; its repeat stands deeper than its
    // first walk, below a chain of its own.
    dir.Write("d.xsd", Schema(Include("e1.xsd") + kElement));
    dir.Write("e1.xsd", Schema(Include("e2.xsd")));
    dir.Write("e2.xsd", Schema(Include("e3.xsd")));
    dir.Write("e3.xsd", Schema(kComplexType));
    const std::size_t chain = limits::kMaxIncludeDepth - 3;
    for (std::size_t i = 0; i < chain; ++i)
        dir.Write("c" + std::to_string(i) + ".xsd",
                  Schema(Include(i + 1 < chain ? "c" + std::to_string(i + 1) + ".xsd" : "d.xsd")));
    const std::string deep = dir.Write("deep.xsd", Schema(Include("d.xsd") + Include("c0.xsd")));
    const std::string twice = dir.Write("twice.xsd", Schema(Include("d.xsd") + Include("d.xsd")));
    struct Case {
        const char* Name;
        std::string File;
        std::size_t MaxWalks, MaxNodes;
    };
    const TLoadLimits defaults;
    const std::vector<Case> cases = {
        {"too deep", deep, defaults.MaxWalks, defaults.MaxNodes},
        {"too many walks", twice, 7, defaults.MaxNodes},
        {"too many nodes", twice, defaults.MaxWalks, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string errors[2];
        for (const bool fold : {true, false}) {
            TXmlSchema schema;
            schema.SetFoldRepeats(fold);
            TLoadLimits limits;
            limits.MaxWalks = c.MaxWalks;
            limits.MaxNodes = c.MaxNodes;
            schema.SetLoadLimits(limits);
            errors[fold] = ErrorOf([&] { LoadFile(schema, c.File); });
        }
        EXPECT_NE(errors[true], "");
        EXPECT_EQ(errors[true], errors[false]);
    }
    // Within the limits, the repeat of twice.xsd folds.
    TXmlSchema schema;
    TLoadLimits limits;
    limits.MaxWalks = 8;  // two walks of four documents
    limits.MaxNodes = 23;  // the main schema, two includes and two walks of ten nodes
    schema.SetLoadLimits(limits);
    schema.LoadNodes(NormalizeLineBreaks(ReadFileBytes(twice)), twice);
    ASSERT_TRUE(schema.MainSchema()->Repeats);
    EXPECT_TRUE(schema.MainSchema()->Child(1)->Folded());
}

// ---------------------------------------------------------------------------
// HTTP

TEST(RemoteDocuments, ImportOverHttpUnderALocalSchema) {
    TestServer server;
    server.Serve("/types.xsd", Schema(kComplexType));
    TempDir dir;
    const std::string main = dir.Write("main.xsd", Schema(Import(server.Url("/types.xsd")) + kElement));
    TXmlSchema schema;
    EXPECT_EQ(LoadFile(schema, main),
              Tree({"TSchema", "-TImport", "--TSchema", "---TComplexType", "----TSequence", "-TElement"}));
    EXPECT_EQ(server.AcceptHeaders(), std::vector<std::string>{"text/*"});
}

// An include by absolute URL is fetched like an import, from a local file and from a
// fetched one alike.
TEST(RemoteDocuments, IncludesByAbsoluteUrlAreFetched) {
    TestServer server;
    server.Serve("/a/inc.xsd", Schema(Include(server.Url("/b/leaf.xsd"))));
    server.Serve("/b/leaf.xsd", Schema(kComplexType));
    TempDir dir;
    const std::string main = dir.Write("main.xsd", Schema(Include(server.Url("/a/inc.xsd")) + kElement));
    TXmlSchema schema;
    EXPECT_EQ(LoadFile(schema, main), Tree({"TSchema", "-TInclude", "--TSchema", "---TInclude", "----TSchema",
                                            "-----TComplexType", "------TSequence", "-TElement"}));
    EXPECT_EQ(server.Hits("/a/inc.xsd"), 1);
    EXPECT_EQ(server.Hits("/b/leaf.xsd"), 1);
}

// Every include or relative import in a fetched document is fetched relative to
// that document's own URL, however deep.
TEST(RemoteDocuments, RelativeLocationsFollowTheFetchingDocument) {
    TestServer server;
    server.Serve("/dir/inc.xsd", Schema(Include("sub/deep.xsd")));
    server.Serve("/dir/sub/deep.xsd", Schema(Import("../leaf.xsd")));
    server.Serve("/dir/leaf.xsd", Schema(kElement));
    TXmlSchema schema;
    schema.LoadNodes(Schema(Include("inc.xsd")), server.Url("/dir/main.xsd"));
    EXPECT_EQ(schema.NodeTree(), Tree({"TSchema", "-TInclude", "--TSchema", "---TInclude", "----TSchema",
                                       "-----TImport", "------TSchema", "-------TElement"}));
    EXPECT_EQ(server.TotalHits(), 3);
}

TEST(RemoteDocuments, EachUrlIsFetchedOnceAndCyclesStop) {
    TestServer server;
    // Climbing with "../" spells the same document ever longer; it is one document.
    server.Serve("/x/a.xsd", Schema(Include("../x/b.xsd") + Import("common.xsd")));
    server.Serve("/x/b.xsd", Schema(Include("../x/a.xsd") + Import("./common.xsd")));
    server.Serve("/x/common.xsd", Schema(kElement));
    TempDir dir;
    const std::string main = dir.Write("main.xsd", Schema(Import(server.Url("/x/a.xsd"))));
    TXmlSchema schema;
    EXPECT_EQ(LoadFile(schema, main),
              Tree({"TSchema", "-TImport", "--TSchema", "---TInclude", "----TSchema", "-----TInclude", "-----TImport",
                    "------TSchema", "-------TElement", "---TImport", "----TSchema", "-----TElement"}));
    EXPECT_EQ(server.Hits("/x/a.xsd"), 1);
    EXPECT_EQ(server.Hits("/x/b.xsd"), 1);
    EXPECT_EQ(server.Hits("/x/common.xsd"), 1);
}

TEST(RemoteDocuments, SelfIncludeOfTheMainUrlStops) {
    TestServer server;
    TXmlSchema schema;
    schema.LoadNodes(Schema(Include("main.xsd")), server.Url("/main.xsd"));
    EXPECT_EQ(schema.NodeTree(), Tree({"TSchema", "-TInclude"}));
    EXPECT_EQ(server.TotalHits(), 0);
}

TEST(RemoteDocuments, RedirectsAreFollowed) {
    TestServer server;
    server.Serve("/old.xsd", TestServer::Route{{}, "/new.xsd", false});
    server.Serve("/new.xsd", Schema(kElement));
    TXmlSchema schema;
    schema.LoadNodes(Schema(Import(server.Url("/old.xsd"))), "");
    EXPECT_EQ(schema.NodeTree(), Tree({"TSchema", "-TImport", "--TSchema", "---TElement"}));
}

// Times of 0 set no bound: the fetch goes through rather than ending at once.
TEST(RemoteDocuments, ZeroTimesSetNoBound) {
    TestServer server;
    server.Serve("/types.xsd", Schema(kElement));
    TXmlSchema schema;
    THttpLimits limits;
    limits.ConnectTimeoutMs = 0;
    limits.TotalTimeoutMs = 0;
    limits.LowSpeedSeconds = 0;
    schema.HttpClient().SetLimits(limits);
    EXPECT_EQ(ErrorOf([&] { schema.LoadNodes(Schema(Import(server.Url("/types.xsd"))), ""); }), "");
    EXPECT_EQ(schema.NodeTree(), Tree({"TSchema", "-TImport", "--TSchema", "---TElement"}));
}

TEST(RemoteDocuments, FailedFetchesNameTheUrlAndTheCause) {
    TestServer server;
    const std::string big(5000, ' ');
    server.Serve("/big.xsd", big);
    server.Serve("/big-chunked.xsd", TestServer::Route{big, {}, true});
    server.Serve("/loop.xsd", TestServer::Route{{}, "/loop.xsd", false});
    struct Case {
        std::string Path;
        std::string Cause;
    };
    const std::vector<Case> cases = {
        {"/missing.xsd", "404 Not Found"},
        {"/big.xsd", "the document is larger than 4096 bytes"},
        {"/big-chunked.xsd", "the document is larger than 4096 bytes"},
        {"/loop.xsd", "Number of redirects hit maximum amount (Maximum (10) redirects followed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        TXmlSchema schema;
        THttpLimits limits;
        limits.MaxBodyBytes = 4096;
        schema.HttpClient().SetLimits(limits);
        const std::string url = server.Url(c.Path);
        EXPECT_EQ(ErrorOf([&] { schema.LoadNodes(Schema(Import(url)), ""); }), "Cannot fetch " + url + ": " + c.Cause);
        EXPECT_EQ(schema.NodeTree(), Tree({"TSchema", "-TImport"}));
    }
}

// A listening socket on 127.0.0.1 at a free port: the kernel takes connections, nobody
// reads or answers unless the test accepts them.
class TSilentServer {
public:
#ifdef _WIN32
    TSilentServer() : Url("http://127.0.0.1:" + std::to_string(FListener.Port()) + "/x.xsd") {}
#else
    TSilentServer() {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (FFd < 0 || ::bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(FFd, 4) != 0 ||
            ::getsockname(FFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        Url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x.xsd";
    }
    ~TSilentServer() { ::close(FFd); }
    int Fd() const { return FFd; }
#endif

#ifdef _WIN32
private:
    test::TListener FListener;

public:
#endif
    std::string Url;

#ifndef _WIN32
private:
    int FFd = -1;
#endif
};
// A local schema imports one URL that serves a family of 31 small documents, each
// including the next twice: each is fetched once, and the memory budget ends the load
// that copies their nodes, naming a URL of the family.
TEST(RemoteDocuments, TheMemoryBudgetEndsAnAmplifyingFamilyOverHttp) {
    TestServer server;
    for (int i = 0; i < 30; ++i) {
        const std::string next = "d" + std::to_string(i + 1) + ".xsd";
        server.Serve("/d" + std::to_string(i) + ".xsd", Schema(Include(next) + Include(next)));
    }
    std::string leaf;
    for (int i = 0; i < 64; ++i) leaf += "  <xsd:element name=\"e" + std::to_string(i) + "\"/>\n";
    server.Serve("/d30.xsd", Schema(leaf));
    TempDir dir;
    const std::string main = dir.Write("main.xsd", Schema(Import(server.Url("/d0.xsd"))));
    TXmlSchema schema;
    TLoadLimits limits;
    limits.MaxMemoryBytes = 32u << 20;
    schema.SetLoadLimits(limits);
    const std::string error = ErrorOf([&] { LoadFile(schema, main); });
    const std::string expected = "The load takes more than 32 MiB of memory (the memory budget) in " + server.Url("/d");
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    EXPECT_EQ(server.TotalHits(), 31);
}

// A server that takes the connection and never answers: the load ends with an error
// once the transfer has stalled for the (shortened) low-speed time.
TEST(RemoteDocuments, AServerThatNeverAnswersEndsTheLoad) {
    TSilentServer silent;
    const std::string url = silent.Url;

    TXmlSchema schema;
    THttpLimits limits;
    limits.LowSpeedSeconds = 1;
    limits.TotalTimeoutMs = 10000;
    schema.HttpClient().SetLimits(limits);
    const std::string error = ErrorOf([&] { schema.LoadNodes(Schema(Import(url)), ""); });
    EXPECT_EQ(error.rfind("Cannot fetch " + url + ": Timeout was reached", 0), 0u) << error;
}

#ifndef _WIN32  // libcurl's options: the Windows build fetches through WinHTTP
// The protocol restriction on libcurls old and new: the string options where they are
// known, the bit masks where they are not, and no fetch where neither is.
TEST(RemoteDocuments, FetchesAreRestrictedToHttpOnEveryLibcurl) {
    struct Case {
        const char* Label;
        bool KnowsStrings, KnowsMasks;
        bool Restricted;
        std::vector<CURLoption> Set;  // the options set, in order
    };
    const std::vector<Case> cases = {
        {"7.85 and later", true, true, true, {CURLOPT_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS_STR}},
        {"before 7.85", false, true, true, {CURLOPT_PROTOCOLS, CURLOPT_REDIR_PROTOCOLS}},
        {"neither", false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        std::vector<CURLoption> set;
        long mask = 0;
        const bool restricted = RestrictToHttp([&](CURLoption option, auto value) {
            const bool strings = option == CURLOPT_PROTOCOLS_STR || option == CURLOPT_REDIR_PROTOCOLS_STR;
            if (strings ? !c.KnowsStrings : !c.KnowsMasks) return CURLE_UNKNOWN_OPTION;
            if constexpr (std::is_same_v<decltype(value), long>) mask = value;
            set.push_back(option);
            return CURLE_OK;
        });
        EXPECT_EQ(restricted, c.Restricted);
        EXPECT_EQ(set, c.Set);
        if (!c.KnowsStrings && c.KnowsMasks) {
            EXPECT_EQ(mask, CURLPROTO_HTTP | CURLPROTO_HTTPS);
        }
    }
}
#endif

// ---------------------------------------------------------------------------
// The run's control: counts, and a cancel request from another thread

TEST(RunControl, CountsDocumentsNodesAndClasses) {
    TempDir dir;
    const std::string main = dir.Write("order.xsd", Schema(Include("common.xsd") + kElement));
    dir.Write("common.xsd", Schema(kComplexType));
    TRunControl control;
    TXmlSchema schema;
    schema.SetRunControl(&control);
    LoadFile(schema, main);
    EXPECT_EQ(control.Documents.load(), 2u);
    EXPECT_EQ(control.Nodes.load(), 6u);  // schema, include, schema, complexType, sequence, element
    TUnitOptions options;
    options.Family = true;
    options.Control = &control;
    const std::string unit = GenerateUnit(schema.MainSchema(), main, "", "", options);
    EXPECT_EQ(control.Stage.load(), TRunStage::Generating);
    // One count for each class the unit declares (the complex type and the element).
    std::size_t declared = 0;
    for (std::size_t at = unit.find(" = class("); at != std::string::npos; at = unit.find(" = class(", at + 1)) ++declared;
    EXPECT_EQ(declared, 2u);
    EXPECT_EQ(control.Classes.load(), declared);
}

// A request made before a step ends it at its first poll; nothing of the step is left
// half done for a later run of the same object.
TEST(RunControl, ACancelledRunEndsWithECancelled) {
    std::string body;
    for (int i = 0; i < 5000; ++i) body += "  <xsd:complexType name=\"C" + std::to_string(i) + "\"/>\n";
    const std::string text = Schema(body);
    TRunControl control;
    TXmlSchema schema;
    schema.SetRunControl(&control);
    control.Cancel();
    EXPECT_THROW(schema.LoadNodes(text, ""), ECancelled);

    TRunControl fresh;
    schema.SetRunControl(&fresh);
    schema.LoadNodes(text, "");
    fresh.Cancel();
    TUnitOptions options;
    options.Control = &fresh;
    EXPECT_THROW(GenerateUnit(schema.MainSchema(), "", "", "", options), ECancelled);
    schema.SetRunControl(nullptr);
    EXPECT_NE(GenerateUnit(schema.MainSchema(), "", "", "").find("C4999 = class"), std::string::npos);
}

#ifndef _WIN32  // the test accepts the connection with the POSIX calls
// Cancel while a fetch waits on a server that never answers: the load ends at once with
// ECancelled, not after the transfer's own time limits.
TEST(RunControl, CancelStopsAFetchUnderWay) {
    TSilentServer silent;
    const int fd = silent.Fd();
    const std::string url = silent.Url;

    TRunControl control;
    // The request comes once the fetch has connected.
    std::thread canceller([&] {
        const int client = ::accept(fd, nullptr, nullptr);
        control.Cancel();
        if (client >= 0) {
            char buffer[4096];
            while (::recv(client, buffer, sizeof buffer, 0) > 0) {}  // until the client hangs up
            ::close(client);
        }
    });
    TXmlSchema schema;
    THttpLimits limits;
    limits.LowSpeedSeconds = 600;
    limits.TotalTimeoutMs = 600000;
    schema.HttpClient().SetLimits(limits);
    schema.SetRunControl(&control);
    EXPECT_THROW(schema.LoadNodes(Schema(Import(url)), ""), ECancelled);
    canceller.join();
}
#endif

// ---------------------------------------------------------------------------
// Fetch routes: cache, offline, catalogs and location maps

// A family served over HTTP: a.xsd includes sub/b.xsd by a relative location.
void ServeFamily(TestServer& server) {
    server.Serve("/fam/a.xsd", Schema(Include("sub/b.xsd") + kElement));
    server.Serve("/fam/sub/b.xsd", Schema(kComplexType));
}

// The family's files as a local copy of the server's /fam/ folder.
void CopyFamily(const TempDir& dir, const std::string& folder) {
    dir.Write(folder + "/a.xsd", Schema(Include("sub/b.xsd") + kElement));
    dir.Write(folder + "/sub/b.xsd", Schema(kComplexType));
}

struct TRoutedRun {
    std::string Unit;
    std::vector<std::string> Report;
};

// The unit of a local schema importing Url, read through Routes.
TRoutedRun RoutedUnit(const TempDir& dir, const std::string& Url, TFetchRoutes Routes) {
    const std::string main = dir.Write("main.xsd", Schema(Import(Url) + kElement));
    TRoutedRun run;
    Routes.Report = [&run](const std::string& line) { run.Report.push_back(line); };
    TXmlSchema schema;
    schema.SetFetchRoutes(std::move(Routes));
    LoadFile(schema, main);
    TUnitOptions options;
    options.Family = true;
    run.Unit = GenerateUnit(schema.MainSchema(), main, "", "", options);
    return run;
}

bool Reported(const TRoutedRun& run, const std::string& piece) {
    for (const std::string& line : run.Report)
        if (line.find(piece) != std::string::npos) return true;
    return false;
}

TEST(FetchRoutes, AFamilyFetchedOnceConvertsFromTheCacheWithTheServerGone) {
    TempDir dir;
    TFetchRoutes routes;
    routes.CacheFolder = dir / "cache";
    std::string url, online;
    {
        TestServer server;
        ServeFamily(server);
        url = server.Url("/fam/a.xsd");
        online = RoutedUnit(dir, url, routes).Unit;
        EXPECT_EQ(server.TotalHits(), 2);
    }
    ASSERT_NE(online.find("C = class"), std::string::npos);
    routes.Offline = true;
    const TRoutedRun cached = RoutedUnit(dir, url, routes);
    EXPECT_EQ(cached.Unit, online);
    EXPECT_TRUE(Reported(cached, url + ": read from the cache"));

    // With an empty cache, offline names the document it misses.
    routes.CacheFolder = dir / "empty-cache";
    const std::string error = ErrorOf([&] { RoutedUnit(dir, url, routes); });
    EXPECT_EQ(error.rfind("Cannot fetch " + url + ": offline", 0), 0u) << error;
}

// A damaged entry is fetched again and mended; --refresh fetches although the entry is
// sound.
TEST(FetchRoutes, DamagedEntriesAndRefreshFetchAgain) {
    TempDir dir;
    TestServer server;
    ServeFamily(server);
    const std::string url = server.Url("/fam/a.xsd");
    TFetchRoutes routes;
    routes.CacheFolder = dir / "cache";
    const std::string online = RoutedUnit(dir, url, routes).Unit;
    const std::string entry = CacheFileName(routes.CacheFolder, url);
    const std::string sound = ReadFileBytes(entry);
    ASSERT_TRUE(CacheBody(url, sound).has_value());
    for (const std::string& damaged : {sound.substr(0, sound.size() - 3), sound + "x", std::string("garbage")}) {
        dir.Write(fs::path(entry).lexically_relative(dir / "").string(), damaged);
        const int before = server.Hits("/fam/a.xsd");
        EXPECT_EQ(RoutedUnit(dir, url, routes).Unit, online);
        EXPECT_EQ(server.Hits("/fam/a.xsd"), before + 1);
        EXPECT_EQ(ReadFileBytes(entry), sound);
    }
    routes.Refresh = true;
    const int before = server.Hits("/fam/sub/b.xsd");
    EXPECT_EQ(RoutedUnit(dir, url, routes).Unit, online);
    EXPECT_EQ(server.Hits("/fam/sub/b.xsd"), before + 1);
}

#ifdef _WIN32
constexpr bool kHaveCatalogs = false;  // the Windows build has no libxml2
#else
constexpr bool kHaveCatalogs = true;
#endif

// A catalog and a location map each send the family's URLs to a local copy: the same
// unit as online, no request, and the relative include inside goes through the route
// again.
TEST(FetchRoutes, CatalogsAndMapsReadTheFamilyFromLocalFolders) {
    TempDir dir;
    std::string url, online;
    {
        TestServer server;
        ServeFamily(server);
        url = server.Url("/fam/a.xsd");
        online = RoutedUnit(dir, url, TFetchRoutes{}).Unit;
    }
    const std::string prefix = url.substr(0, url.size() - std::string("a.xsd").size());
    CopyFamily(dir, "copy");
    const std::string catalog = dir.Write(
        "catalog.xml",
        "<?xml version=\"1.0\"?>\n"
        "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
        "  <rewriteURI uriStartString=\"" + prefix + "\" rewritePrefix=\"copy/\"/>\n"
        "</catalog>\n");
    struct TCase {
        const char* What;
        TFetchRoutes Routes;
        const char* Said;
    };
    TFetchRoutes byCatalog, byMap;
    byCatalog.Catalogs = {catalog};
    byMap.Maps = {TLocationMap{prefix, dir / "copy"}};
    for (const TCase& c : {TCase{"catalog", byCatalog, "(catalog)"}, TCase{"map", byMap, "(map "}}) {
        if (!kHaveCatalogs && c.Routes.Maps.empty()) {
            EXPECT_NE(ErrorOf([&] { RoutedUnit(dir, url, c.Routes); }).find("has no XML catalog support"),
                      std::string::npos);
            continue;
        }
        TFetchRoutes routes = c.Routes;
        routes.Offline = true;  // nothing may be fetched
        const TRoutedRun run = RoutedUnit(dir, url, routes);
        EXPECT_EQ(run.Unit, online) << c.What;
        EXPECT_TRUE(Reported(run, prefix + "sub/b.xsd: read from " + dir / "copy/sub/b.xsd")) << c.What;
        EXPECT_TRUE(Reported(run, c.Said)) << c.What;
    }
    // A map to a folder without the file names both.
    TFetchRoutes wrong;
    wrong.Maps = {TLocationMap{prefix, dir / "nowhere"}};
    const std::string error = ErrorOf([&] { RoutedUnit(dir, url, wrong); });
    EXPECT_NE(error.find(dir / "nowhere/a.xsd"), std::string::npos) << error;
    EXPECT_EQ(error.rfind("Cannot fetch " + url, 0), 0u) << error;
    // A catalog that is not there, or no catalog, is named before anything is read.
    dir.Write("broken.xml", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"><uri");
    dir.Write("other.xml", "<schema/>");
    if (!kHaveCatalogs) return;
    for (const auto& [file, cause] : {std::pair<std::string, std::string>{"no-catalog.xml", "no such file"},
                                      {"broken.xml", "not well-formed XML"},
                                      {"other.xml", "its root is no OASIS catalog element"}}) {
        TFetchRoutes bad;
        bad.Catalogs = {dir / file};
        EXPECT_EQ(ErrorOf([&] { RoutedUnit(dir, url, bad); }), "Cannot read the XML catalog " + dir / file + ": " + cause);
    }
}

TEST(FetchRoutes, RoutePieces) {
    const std::optional<TLocationMap> map = ParseLocationMap("http://a.example/x/=/data/x");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Prefix, "http://a.example/x/");
    EXPECT_EQ(map->Folder, "/data/x");
    for (const char* bad : {"", "=", "http://a.example/", "=/data", "http://a.example/="})
        EXPECT_FALSE(ParseLocationMap(bad)) << bad;
    EXPECT_EQ(PathOfFileUri("file:///data/a%20b.xsd"), "/data/a b.xsd");
    EXPECT_EQ(PathOfFileUri("file://localhost/data/x.xsd"), "/data/x.xsd");
    EXPECT_FALSE(PathOfFileUri("file://elsewhere/data/x.xsd"));
    EXPECT_FALSE(PathOfFileUri("http://a.example/x.xsd"));
    // Entries for one URL do not serve another, and the file names differ.
    const std::string entry = CacheEntry("http://a.example/x.xsd", "<schema/>");
    EXPECT_EQ(CacheBody("http://a.example/x.xsd#frag", entry), "<schema/>");
    EXPECT_FALSE(CacheBody("http://a.example/y.xsd", entry));
    EXPECT_NE(CacheFileName("/c", "http://a.example/x.xsd"), CacheFileName("/c", "http://b.example/x.xsd"));
}

// ---------------------------------------------------------------------------
// Locations

TEST(Locations, UrlsOfOneDocumentNormaliseAlike) {
    struct Case {
        const char* In;
        const char* Out;
    };
    const Case cases[] = {
        {"HTTP://Example.COM:8080/a/b/../c/./d.xsd", "http://example.com:8080/a/c/d.xsd"},
        {"http://h/a/../../x.xsd", "http://h/x.xsd"},
        {"http://h/a/b/..", "http://h/a/"},
        {"http://h/a/.", "http://h/a/"},
        {"http://h/a/..b/.c/x", "http://h/a/..b/.c/x"},
        {"http://h", "http://h/"},
        {"https://h/p/x.xsd?q=/a/../b#part", "https://h/p/x.xsd?q=/a/../b"},
        {"http://User@Host/A/x.xsd", "http://User@host/A/x.xsd"},
        {"no scheme/../x", "no scheme/../x"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeUrl(c.In), c.Out) << c.In;
}

TEST(Locations, MessagesNameUrlsWithoutTheirUserInformation) {
    struct Case {
        const char* In;
        const char* Out;
    };
    const Case cases[] = {
        {"Cannot fetch http://ann:secret@host/a.xsd: 404", "Cannot fetch http://host/a.xsd: 404"},
        {"https://ann@Host:8443", "https://Host:8443"},
        {"http://a:b@c@host/x?u=v@w#f@g", "http://host/x?u=v@w#f@g"},
        {"at http://u:p@h/a.xsd and https://v:q@k/b.xsd.", "at http://h/a.xsd and https://k/b.xsd."},
        {"(http://u:p@h) 'ftp://u:p@h'", "(http://h) 'ftp://h'"},
        {"http://[::1]:80/x.xsd", "http://[::1]:80/x.xsd"},
        {"http://u:p@[::1]:80/x.xsd", "http://[::1]:80/x.xsd"},
        {"no URL here: a@b", "no URL here: a@b"},
        {"http://host/a@b.xsd", "http://host/a@b.xsd"},
        {"trailing ://", "trailing ://"},
    };
    for (const Case& c : cases) EXPECT_EQ(HideUserInfo(c.In), c.Out) << c.In;
}

TEST(Locations, FoldersOfPathsAndUrls) {
    EXPECT_EQ(FolderPart("a/b/c.xsd"), "a/b/");
    EXPECT_EQ(FolderPart("c.xsd"), "");
    EXPECT_EQ(UrlFolderPart("http://h/dir/main.xsd"), "http://h/dir/");
    EXPECT_EQ(UrlFolderPart("http://h/dir\\main.xsd"), "http://h/dir\\");
    EXPECT_EQ(UrlFolderPart("http://h/get?f=a/b.xsd"), "http://h/");
    EXPECT_EQ(UrlFolderPart("http://h"), "http://h/");
    EXPECT_TRUE(IsRemoteLocation("C:\\x\\HTTPS://h/a.xsd"));
    EXPECT_FALSE(IsRemoteLocation("/srv/http/a.xsd"));
    EXPECT_TRUE(IsAbsoluteUrl("Https://h/a.xsd"));
    EXPECT_FALSE(IsAbsoluteUrl("a/http://h/a.xsd"));
}

}  // namespace
