// velmora-cli as a user runs it: a real process, real files, exit status and messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "reader/FileIO.h"

namespace fs = std::filesystem;
using velmora::ReadFileBytes;

namespace {

// The outcome of one run. The status is the tool's exit code, or -1 if the shell was ended by a
// signal; out and err hold the whole of both outputs, line ends included, so tests can compare
// them byte for byte.
struct CliRun {
    int status;
    std::string out, err;
};

// Runs the tool with the arguments (already quoted for the shell) in folder dir.
CliRun Cli(const fs::path& dir, const std::string& args) {
    // Both capture files lie in the test's own folder, so runs of different tests never share
    // them. A test must not use these two names for files of its own, since each run overwrites
    // and then removes them.
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    // Each test's cache lives in its own folder.
    const std::string cmd = "cd '" + dir.string() + "' && SOURCE_DATE_EPOCH=1709640000 XDG_CACHE_HOME='" +
                            (dir / ".cache").string() + "' '" VELMORA_CLI "' " + args +
                            " >'" + out.string() + "' 2>'" + err.string() + "'";
    // The shell first changes into dir, so relative names in args resolve there and messages show
    // them as typed. The redirections stand after args: if args ends in a pipe, they and the exit
    // status belong to the last command of the pipe, not to the tool.
    const int raw = std::system(cmd.c_str());
    // system() returns a wait status, not an exit code: exit code 2 comes back as 512 on Linux,
    // and WEXITSTATUS turns it into 2 again. Both files must be read here, before they are removed
    // below.
    CliRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(out.string()), ReadFileBytes(err.string())};
    // Removed so that a test that lists its folder finds only its own files and what the tool
    // left.
    fs::remove(out);
    fs::remove(err);
    return r;
}

// The unit names of a unit's uses clause, in order.
std::vector<std::string> UsesClause(const std::string& unit) {
    // The line break in front ties the match to a line that starts with the word, so "uses" inside
    // a line is passed over. Only the first such clause is read; a unit without one gives an empty
    // list.
    const std::size_t start = unit.find("\r\nuses ");
    if (start == std::string::npos) return {};
    const std::size_t end = unit.find(';', start);
    std::vector<std::string> names;
    // 7 is the length of the searched text: two characters of line end, four letters and a blank.
    // For "\r\nuses A,\r\n  B;" the list is "A,\r\n  B", which gives the names A and B.
    std::istringstream list(unit.substr(start + 7, end - start - 7));
    for (std::string name; std::getline(list, name, ',');) {
        // A clause may run over several lines, so a piece can carry line ends and indentation on
        // either side. A piece of nothing but these has no first character to keep and is dropped.
        const std::size_t first = name.find_first_not_of(" \r\n");
        const std::size_t last = name.find_last_not_of(" \r\n");
        if (first != std::string::npos) names.push_back(name.substr(first, last - first + 1));
    }
    return names;
}

// Compares whole names and minds case, so a search for Uinc is not met by a longer name that
// starts with it.
bool Names(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

// Counts matches that don't overlap: "aa" occurs twice in "aaaa". The piece must not be empty,
// because the search would then find the same place again without end.
std::size_t Occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

// Gives each test a fresh folder that holds one known schema, and takes the folder away
// afterwards. Tests add their inputs with Write, start the tool there with Cli, and read the
// results from the same folder.
class CommandLine : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test name
        // keeps the tests of one program apart.
        dir = fs::temp_directory_path() / ("velmora-cli-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a run that was killed before TearDown may have left a
        // folder of this name. Its files would otherwise mix with this test's.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(golden / "order-codes_v2.xsd", dir / "order-codes_v2.xsd");
    }
    // GoogleTest calls this after a failed ASSERT too, so a test that stops early still leaves no
    // folder behind.
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) { velmora::WriteFileAtomically((dir / name).string(), text); }

    // The tests read and copy from this folder but write only below dir, so the expected results
    // stay as they are.
    const fs::path golden = fs::path(VELMORA_TEST_DATA) / "golden";
    fs::path dir;
};

}  // namespace

TEST_F(CommandLine, UnitToStandardOutputAndToAFile) {
    // The comparison covers every byte, so whatever could vary is fixed: the programmer and the
    // company by option, the time by SOURCE_DATE_EPOCH in Cli.
    const std::string expected = ReadFileBytes((golden / "order-codes_v2.pas").string());
    CliRun r = Cli(dir, "--programmer 'Ann Smith' --company Acme order-codes_v2.xsd");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);

    // The target exists already, which makes the next run replace a file rather than create one.
    // Any rest of the old text would break the comparison.
    Write("Unit.pas", "old");
    r = Cli(dir, "--programmer 'Ann Smith' --company Acme -o Unit.pas order-codes_v2.xsd");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFileBytes((dir / "Unit.pas").string()), expected);
    // The loop also shows that a plain conversion makes no cache folder: .cache counts as a name
    // without an extension and would fail here.
    for (const auto& e : fs::directory_iterator(dir))  // no temporary file left behind
        EXPECT_TRUE(e.path().extension() == ".xsd" || e.path().extension() == ".pas") << e.path();

    // A unit of many blocks, whose memory goes back to the system as it is written: the
    // same whole unit on either output, every class in it, no byte of it lost.
    std::string many = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n";
    for (int i = 0; i < 3000; ++i)
        many += "<xs:complexType name=\"Type" + std::to_string(i) +
                "\"><xs:sequence><xs:element name=\"value\" type=\"xs:string\"/></xs:sequence></xs:complexType>\n";
    Write("many.xsd", many + "</xs:schema>\n");
    const CliRun toOutput = Cli(dir, "many.xsd");
    ASSERT_EQ(toOutput.status, 0) << toOutput.err;
    ASSERT_EQ(Cli(dir, "-o Many.pas many.xsd").status, 0);
    const std::string unit = ReadFileBytes((dir / "Many.pas").string());
    // Keeps the input big enough for its purpose: 1 MiB over 3000 classes asks for about 350 bytes
    // a class. If the generated text became much shorter, this line would call for more types.
    EXPECT_GT(unit.size(), std::size_t(1) << 20);
    EXPECT_EQ(toOutput.out, unit);
    // Memory that is read after it went back to the system can show up as zero bytes, which a
    // check of the size alone would not notice.
    EXPECT_EQ(unit.find('\0'), std::string::npos);
    EXPECT_EQ(Occurrences(unit, " = class(TRemotable)"), 3000u);
    // The last six characters are the closing line with its line end, so a unit cut off at the end
    // fails here.
    EXPECT_EQ(unit.substr(unit.size() - 6), "end.\r\n");
}

TEST_F(CommandLine, OutputDirWritesEachUnitUnderItsDefaultName) {
    // The name has a hyphen and an underscore because both are dropped from the default name:
    // my-schema_v1.xsd becomes Umyschemav1.
    Write("my-schema_v1.xsd", "<xs:schema><xs:element name=\"a\" type=\"xs:int\"/></xs:schema>");
    fs::create_directories(dir / "out");
    CliRun r = Cli(dir, "--output-dir out order-codes_v2.xsd my-schema_v1.xsd");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "out" / "Uordercodesv2.pas"));
    const std::string unit = ReadFileBytes((dir / "out" / "Umyschemav1.pas").string());
    // The unit must carry the name of its file, since Delphi looks a unit up by its file name.
    EXPECT_NE(unit.find("unit Umyschemav1;\r\n"), std::string::npos);
}

TEST_F(CommandLine, ABatchGivesTheUnitsOfSeparateRuns) {
    // Both include common.xsd, which the batch reads once for the two.
    Write("common.xsd", "<xs:schema><xs:complexType name=\"Shared\"><xs:sequence>"
                        "<xs:element name=\"v\" type=\"xs:int\"/></xs:sequence></xs:complexType></xs:schema>");
    Write("first.xsd", "<xs:schema><xs:include schemaLocation=\"common.xsd\"/>"
                       "<xs:element name=\"a\" type=\"Shared\"/></xs:schema>");
    // The same file under another spelling, ./common.xsd, so the two includes are not equal as
    // text.
    Write("second.xsd", "<xs:schema><xs:include schemaLocation=\"./common.xsd\"/>"
                        "<xs:complexType name=\"B\"><xs:sequence><xs:element name=\"s\" type=\"Shared\"/>"
                        "</xs:sequence></xs:complexType></xs:schema>");
    fs::create_directories(dir / "batch");
    fs::create_directories(dir / "one");
    ASSERT_EQ(Cli(dir, "-d batch first.xsd second.xsd").status, 0);
    // Each schema is converted once more by itself into folder one, and that unit is the measure
    // for the batch's unit of the same name.
    for (const char* name : {"first.xsd", "second.xsd"}) {
        ASSERT_EQ(Cli(dir, std::string("-d one ") + name).status, 0);
        // Builds the default file name: first.xsd gives Ufirst.pas.
        const std::string unit = std::string("U") + std::string(name).substr(0, std::string(name).find('.')) + ".pas";
        const std::string alone = ReadFileBytes((dir / "one" / unit).string());
        // Without this check the comparison below would also pass if both ways of running lost the
        // included type.
        EXPECT_NE(alone.find("TShared"), std::string::npos) << unit;
        EXPECT_EQ(ReadFileBytes((dir / "batch" / unit).string()), alone) << unit;
    }
}

TEST_F(CommandLine, TreeListing) {
    CliRun r = Cli(dir, "--tree order-codes_v2.xsd");
    EXPECT_EQ(r.status, 0) << r.err;
    // 23 is the length of the two expected lines: 7 + 2 for the root and 12 + 2 for its child,
    // which a hyphen marks. The rest of the listing is left open.
    EXPECT_EQ(r.out.substr(0, 23), "TSchema\r\n-TSimpleType\r\n");
}

// One failing command line. Status 2 stands for a command line the tool refuses, status 1 for a
// run that fails on its files or its limits.
struct FailureCase {
    const char* args;
    int status;
    const char* message;  // a piece of standard error
};

TEST_F(CommandLine, FailuresNameTheFileAndTheCause) {
    Write("empty.xsd", "");
    // Well-formed XML whose elements have neither prefix nor namespace; it must be refused as a
    // schema and not give an empty unit.
    Write("plain.xsd", "<schema><element name=\"a\"/></schema>");
    Write("inc.xsd", "<xs:schema><xs:include schemaLocation=\"gone.xsd\"/></xs:schema>");
    fs::create_directories(dir / "folder.xsd");
    // 3000 types, each extending the one before with an attribute: each class repeats its
    // bases' attributes, 4.5 million members in all (some 400 MB, within the unit size
    // limit but not within what a budget of 4 MiB leaves).
    std::string chain = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:complexType name=\"T0\"/>";
    // Type Ti has i attributes, its own and those of its bases, so the sum is 0 + 1 + ... + 2999 =
    // 4,498,500 members, from an input that grows by just one short type a step.
    for (int i = 1; i < 3000; ++i)
        chain += "<xs:complexType name=\"T" + std::to_string(i) + "\"><xs:complexContent><xs:extension base=\"T" +
                 std::to_string(i - 1) + "\"><xs:attribute name=\"a" + std::to_string(i) +
                 "\"/></xs:extension></xs:complexContent></xs:complexType>";
    Write("chain.xsd", chain + "</xs:schema>");
    // a.xsd and b.xsd are never written, so their status 2 shows that the command line is checked
    // before a schema is opened. --family and --tree come in both orders because the refusal must
    // not depend on which is read first. 4M is above the 1 MiB minimum, so that run starts and
    // fails only while its unit grows.
    for (const FailureCase& c : {
             FailureCase{"missing.xsd", 1, "Cannot open file missing.xsd: No such file or directory"},
             FailureCase{"folder.xsd", 1, "Cannot open file folder.xsd: it is a folder"},
             FailureCase{"empty.xsd", 1, "empty.xsd: Can't convert an empty XML Schema Diagram (XSD)."},
             FailureCase{"plain.xsd", 1, "plain.xsd: Can't convert the XML Schema Diagram (XSD) to Delphi Classes"},
             FailureCase{"inc.xsd", 1, "inc.xsd: Can't find the include file gone.xsd"},
             FailureCase{"-o nofolder/U.pas order-codes_v2.xsd", 1, "Cannot create file nofolder/U.pas"},
             FailureCase{"", 2, "no schema file given"},
             FailureCase{"--bogus order-codes_v2.xsd", 2, "unknown option --bogus"},
             FailureCase{"a.xsd b.xsd", 2, "several schemas need --output-dir"},
             FailureCase{"-o", 2, "option -o needs a value"},
             FailureCase{"--family --tree order-codes_v2.xsd", 2, "--family makes units and does not go with --tree"},
             FailureCase{"--tree --family order-codes_v2.xsd", 2, "--family makes units and does not go with --tree"},
             FailureCase{"--max-memory 12 order-codes_v2.xsd", 2,
                         "--max-memory 12 is no memory budget (a count of bytes such as 512M or 2G, at least 1 MiB)"},
             FailureCase{"--max-memory lots order-codes_v2.xsd", 2, "--max-memory lots is no memory budget"},
             FailureCase{"-o . order-codes_v2.xsd", 1, "Cannot create file .: it is a folder"},
             FailureCase{"--max-memory 4M chain.xsd", 1, "chain.xsd: The unit grows past "},
         }) {
        CliRun r = Cli(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        // Holds for chain.xsd as well, whose unit would go to standard output: a run that fails
        // midway must not have sent out the beginning of a unit.
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(CommandLine, HelpAndVersion) {
    CliRun help = Cli(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: velmora-cli"), std::string::npos);
    // The line break and the blanks around the option demand an entry of its own in the list, not
    // a mention in running text.
    EXPECT_NE(help.out.find("\n  --family "), std::string::npos) << help.out;
    CliRun version = Cli(dir, "--version");
    EXPECT_EQ(version.status, 0);
    // The whole output is compared: one line, ended by a bare line feed, unlike the generated
    // units with their \r\n.
    EXPECT_EQ(version.out, std::string("velmora-cli ") + VELMORA_VERSION + "\n");
}

// A schema that includes nothing is a family of one: --family gives its usual unit, on
// standard output, into a file and into a folder alike.
TEST_F(CommandLine, FamilyOfOneDocumentGivesTheUsualUnitOnEveryOutput) {
    const std::string expected = ReadFileBytes((golden / "order-codes_v2.pas").string());
    // The same names that the golden unit was compared with above; other values would change its
    // text.
    const std::string names = "--programmer 'Ann Smith' --company Acme ";
    CliRun r = Cli(dir, names + "--family order-codes_v2.xsd");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);

    r = Cli(dir, names + "-o Unit.pas --family order-codes_v2.xsd");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFileBytes((dir / "Unit.pas").string()), expected);

    fs::create_directories(dir / "out");
    // No output name is given, so the unit gets the default name of the schema, as it does without
    // --family.
    r = Cli(dir, names + "--family --output-dir out order-codes_v2.xsd");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFileBytes((dir / "out" / "Uordercodesv2.pas").string()), expected);
}

// main.xsd includes inc.xsd and part.xsd, and part.xsd includes inc.xsd again. Alone,
// each included document is a unit of its own, named in the uses clause; with --family
// the unit declares every document's types, each once, and names none of them.
TEST_F(CommandLine, FamilyUnitDeclaresTheIncludedTypesInsteadOfUsingTheirUnits) {
    Write("inc.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                     "<xs:complexType name=\"Address\"><xs:sequence>"
                     "<xs:element name=\"Street\" type=\"xs:string\"/></xs:sequence></xs:complexType></xs:schema>");
    Write("part.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                      "<xs:include schemaLocation=\"inc.xsd\"/>"
                      "<xs:complexType name=\"Part\"><xs:sequence>"
                      "<xs:element name=\"Origin\" type=\"Address\"/></xs:sequence></xs:complexType></xs:schema>");
    Write("main.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                      "<xs:include schemaLocation=\"inc.xsd\"/><xs:include schemaLocation=\"part.xsd\"/>"
                      "<xs:complexType name=\"Order\"><xs:sequence>"
                      "<xs:element name=\"ShipTo\" type=\"Address\"/>"
                      "<xs:element name=\"Item\" type=\"Part\"/></xs:sequence></xs:complexType></xs:schema>");

    const CliRun alone = Cli(dir, "main.xsd");
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::vector<std::string> aloneUses = UsesClause(alone.out);
    EXPECT_TRUE(Names(aloneUses, "Uinc")) << alone.out;
    EXPECT_TRUE(Names(aloneUses, "Upart")) << alone.out;
    // The type must be missing here, since Uinc declares it. This is the counterpart of the count
    // of one below.
    EXPECT_EQ(Occurrences(alone.out, "\r\n  TAddress = class(TRemotable)\r\n"), 0u) << alone.out;

    const CliRun family = Cli(dir, "--family main.xsd");
    ASSERT_EQ(family.status, 0) << family.err;
    const std::vector<std::string> familyUses = UsesClause(family.out);
    // An empty list would let the next two checks pass without proving anything, so the test stops
    // here if no clause is found.
    ASSERT_FALSE(familyUses.empty()) << family.out;
    EXPECT_FALSE(Names(familyUses, "Uinc")) << family.out;
    EXPECT_FALSE(Names(familyUses, "Upart")) << family.out;
    // A unit of the Delphi library stays in the clause: only the units of the included documents
    // go.
    EXPECT_TRUE(Names(familyUses, "InvokeRegistry")) << family.out;
    // The line end and indentation in front tie the match to the start of a declaration. TAddress
    // is the telling case: inc.xsd is reached both directly and through part.xsd, yet its type may
    // appear only once.
    for (const char* type : {"TOrder", "TPart", "TAddress"})
        EXPECT_EQ(Occurrences(family.out, std::string("\r\n  ") + type + " = class(TRemotable)\r\n"), 1u)
            << type << "\n" << family.out;
}

namespace {

// Imports from a host that does not answer (the discard port of this machine): offline
// names the URL the run misses, and a location map reads it from a folder instead.
TEST_F(CommandLine, OfflineNamesTheMissingUrlAndAMapServesIt) {
    const std::string url = "http://127.0.0.1:9/types/common.xsd";
    Write("main.xsd",
          "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
          "  <xs:import namespace=\"urn:c\" schemaLocation=\"" + url + "\"/>\n"
          "  <xs:element name=\"Order\" type=\"xs:string\"/>\n</xs:schema>\n");
    fs::create_directories(dir / "local");
    Write("local/common.xsd",
          "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
          "  <xs:complexType name=\"Party\"><xs:sequence/></xs:complexType>\n</xs:schema>\n");

    // The message has to give both the schema that was asked for and the full URL, so the user
    // knows which file to supply.
    const CliRun offline = Cli(dir, "--offline main.xsd");
    EXPECT_EQ(offline.status, 1);
    EXPECT_NE(offline.err.find("main.xsd: Cannot fetch " + url + ": offline"), std::string::npos) << offline.err;

    const CliRun mapped = Cli(dir, "--offline --verbose --family --map http://127.0.0.1:9/types/=local main.xsd");
    EXPECT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_NE(mapped.out.find("Party = class"), std::string::npos);
    // The report goes to standard error, so --verbose leaves the unit on standard output
    // unchanged.
    EXPECT_NE(mapped.err.find(url + ": read from local/common.xsd (map http://127.0.0.1:9/types/)"), std::string::npos)
        << mapped.err;

    struct TUsage {
        const char* Args;
        int Status;
        const char* Message;
    };
    // The first two are refused as command lines, with status 2. The catalog option is well formed
    // but its file can't be read, which makes it a failure of the run, with status 1.
    for (const TUsage& u : {TUsage{"--map nothing main.xsd", 2, "--map needs URL-PREFIX=FOLDER"},
                            TUsage{"--offline --refresh main.xsd", 2, "exclude each other"},
                            TUsage{"--catalog missing.xml main.xsd", 1, "Cannot read the XML catalog missing.xml"}}) {
        const CliRun r = Cli(dir, u.Args);
        EXPECT_EQ(r.status, u.Status) << u.Args;
        EXPECT_NE(r.err.find(u.Message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
// Two schemas whose names give one unit name: the first schema's unit is written, the
// second is an error naming both, and the rest of the batch goes on.
TEST_F(CommandLine, ABatchWritesEachUnitFileOnce) {
    // Two schema names that lead to one unit file, in the order in which they are given.
    struct Case {
        const char* First;
        const char* Second;
        const char* Unit;
    };
    // a-b.xsd loses its hyphen and meets ab.xsd in Uab.pas. alpha and beta have no extension, and
    // both come down to the bare U.pas.
    const Case cases[] = {{"a-b.xsd", "ab.xsd", "Uab.pas"}, {"alpha", "beta", "U.pas"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Unit);
        // Without a new folder, Uordercodesv2.pas from the round before would satisfy the last
        // check even if this batch had stopped early.
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        Write(c.First, "<xs:schema><xs:complexType name=\"FromFirst\"/></xs:schema>");
        Write(c.Second, "<xs:schema><xs:complexType name=\"FromSecond\"/></xs:schema>");
        const CliRun r = Cli(dir, std::string("-d out ") + c.First + " " + c.Second + " order-codes_v2.xsd");
        // One refused schema makes the whole batch fail, although the other two units are written.
        EXPECT_EQ(r.status, 1);
        // Compares all of standard error, so the clash must be reported exactly once and nothing
        // else may be reported.
        EXPECT_EQ(r.err, std::string("velmora-cli: ") + c.Second + ": its unit file out/" + c.Unit + " was written for " +
                             c.First + " in this run; it is not overwritten\n");
        const std::string unit = ReadFileBytes((dir / "out" / c.Unit).string());
        EXPECT_NE(unit.find("TFromFirst"), std::string::npos);
        EXPECT_EQ(unit.find("TFromSecond"), std::string::npos);
        EXPECT_TRUE(fs::exists(dir / "out" / "Uordercodesv2.pas"));
    }
}

// -o /dev/stdout is standard output, whether that is a file or a pipe.
TEST_F(CommandLine, OutputToStandardOutputByName) {
    const std::string expected = ReadFileBytes((golden / "order-codes_v2.pas").string());
    const std::string names = "--programmer 'Ann Smith' --company Acme ";
    // Cli sends standard output to a file here, and the tool must write into that open output as
    // it does without -o.
    CliRun r = Cli(dir, names + "-o /dev/stdout order-codes_v2.xsd");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    // Standard output is now a pipe to cat. The status would be cat's and not the tool's, so only
    // the text is checked.
    r = Cli(dir, names + "-o /dev/stdout order-codes_v2.xsd | cat");
    EXPECT_EQ(r.out, expected);
}

// Thirty-one documents of a few hundred bytes, each including the next twice, the last
// with 64 elements: the load would make 2^30 copies of the last. It ends at the memory
// budget, set by option or by the environment.
TEST_F(CommandLine, TheMemoryBudgetEndsAnAmplifyingFamily) {
    const std::string head = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n";
    // Writes main.xsd and d1.xsd to d29.xsd; each doubles the number of copies of the next, so d1
    // is loaded twice, d2 four times and d30 2^30 times.
    for (int i = 0; i < 30; ++i) {
        const std::string next = "d" + std::to_string(i + 1) + ".xsd";
        const std::string include = "<xs:include schemaLocation=\"" + next + "\"/>\n";
        Write(i == 0 ? "main.xsd" : "d" + std::to_string(i) + ".xsd", head + include + include + "</xs:schema>\n");
    }
    std::string leaf = head;
    for (int i = 0; i < 64; ++i) leaf += "<xs:element name=\"e" + std::to_string(i) + "\" type=\"xs:string\"/>\n";
    Write("d30.xsd", leaf + "</xs:schema>\n");
    // Stops after "in " because the text that follows is not fixed by this test.
    const std::string expected = "velmora-cli: main.xsd: The load takes more than 64 MiB of memory (the memory budget) in ";
    for (const bool byEnvironment : {false, true}) {
        SCOPED_TRACE(byEnvironment ? "VELMORA_MAX_MEMORY" : "--max-memory");
        // The variable is set in the test process and the tool inherits it through the shell. It
        // is cleared right after the run, or later tests in this process would run under the same
        // budget.
        if (byEnvironment) ::setenv("VELMORA_MAX_MEMORY", "64M", 1);
        const CliRun r = Cli(dir, byEnvironment ? "main.xsd" : "--max-memory 64M main.xsd");
        ::unsetenv("VELMORA_MAX_MEMORY");
        EXPECT_EQ(r.status, 1);
        // The message must open standard error, so no other text may come before it.
        EXPECT_EQ(r.err.substr(0, expected.size()), expected) << r.err;
        EXPECT_EQ(r.out, "");
    }
    ::setenv("VELMORA_MAX_MEMORY", "a lot", 1);
    // The schema is a good one and no option is given, so the value of the variable alone causes
    // the refusal, with the same status 2 as a bad --max-memory.
    const CliRun bad = Cli(dir, "order-codes_v2.xsd");
    ::unsetenv("VELMORA_MAX_MEMORY");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("VELMORA_MAX_MEMORY=a lot is no memory budget"), std::string::npos) << bad.err;
}
