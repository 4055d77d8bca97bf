// The compile harness: the first error of a compiler log and its kind, programs run with a
// time limit, and Free Pascal over units that compile, fail, or fail in a unit they use.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "Fpc.h"
#include "Scratch.h"

namespace velmora::random {
namespace {

namespace fs = std::filesystem;

// The compiler's own errors come first and the driver's closing "Error:" line last. That last line
// has no place in front, so a search that took the final match would lose the unit's name.
const char* kFailedLog =
    "Free Pascal Compiler version 3.2.2+dfsg-20 [2023/03/30] for x86_64\n"
    "Target OS: Linux for x86-64\n"
    "Compiling Ubad.pas\n"
    "Ubad.pas(4,41) Error: Identifier not found \"TFoo12\"\n"
    "Ubad.pas(4,45) Error: Error in type definition\n"
    "Ubad.pas(5,1) Fatal: There were 2 errors compiling module, stopping\n"
    "Fatal: Compilation aborted\n"
    "Error: /usr/bin/ppcx64 returned an error exitcode\n";

// Three logs cover the cases that matter: an error with a place, a fatal error without one and
// with CR LF line ends, and a log that holds only a warning and a note. The carriage return must
// not end up in the returned line.
TEST(CompilerLog, FirstErrorLineAndWhereItLies) {
    EXPECT_EQ(FirstErrorLine(kFailedLog), "Ubad.pas(4,41) Error: Identifier not found \"TFoo12\"");
    EXPECT_EQ(ErrorFile(FirstErrorLine(kFailedLog)), "Ubad.pas");
    // A fatal error without a place, with CR LF line ends.
    const std::string missing =
        "Compiling Uorder.pas\r\nFatal: Can't find unit Ucommon used by Uorder\r\nFatal: Compilation aborted\r\n";
    EXPECT_EQ(FirstErrorLine(missing), "Fatal: Can't find unit Ucommon used by Uorder");
    EXPECT_EQ(ErrorFile(FirstErrorLine(missing)), "");
    // Hints, notes and warnings are no errors.
    EXPECT_EQ(FirstErrorLine("Compiling Ux.pas\nUx.pas(3,1) Warning: unreachable code\n"
                             "Ux.pas(9,2) Note: Local variable \"i\" not used\n44 lines compiled, 0.1 sec\n"),
              "");
    // The place may hold a line number alone, without a column. The digits and hyphens of the
    // folder names belong to the path and must survive.
    EXPECT_EQ(ErrorFile("/tmp/seed-1/per-document/Ucommon.pas(12) Fatal: Syntax error"),
              "/tmp/seed-1/per-document/Ucommon.pas");
}

// TFoo12 at 4,41 and TFoo2 at 104,3 both become "TFoo", so one cause counts once whichever unit
// and number it met. ErrorKind goes further and drops the quoted name, and leaves a line without
// quotes as it is.
TEST(CompilerLog, ErrorsOfOneKindCountTogether) {
    EXPECT_EQ(ErrorDetail("Ubad.pas(4,41) Error: Identifier not found \"TFoo12\""),
              "Error: Identifier not found \"TFoo\"");
    EXPECT_EQ(ErrorDetail("Uother.pas(104,3) Error: Identifier not found \"TFoo2\""),
              "Error: Identifier not found \"TFoo\"");
    // The three escaped bytes are the UTF-8 form of the ellipsis that takes the place of the
    // quoted text.
    EXPECT_EQ(ErrorKind("Uother.pas(104,3) Error: Identifier not found \"TFoo2\""),
              "Error: Identifier not found \"\xE2\x80\xA6\"");
    EXPECT_EQ(ErrorKind("Ux.pas(7,9) Fatal: Syntax error, \"identifier\" expected but \"END\" found"),
              "Fatal: Syntax error, \"\xE2\x80\xA6\" expected but \"\xE2\x80\xA6\" found");
    EXPECT_EQ(ErrorDetail("Ux.pas(7,9) Fatal: Syntax error, \"identifier\" expected but \"END\" found"),
              "Fatal: Syntax error, \"identifier\" expected but \"END\" found");
    EXPECT_EQ(ErrorKind("Fatal: Can't find unit Ucommon used by Uorder"),
              "Fatal: Can't find unit Ucommon used by Uorder");
}

TEST(RunProgram, StatusAndOutput) {
    TScratch scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path log = scratch.Path() / "out.log";
    // One command checks three things: both streams land in the same log, the program runs in the
    // given folder, and its exit status comes back unchanged.
    EXPECT_EQ(RunProgram({"sh", "-c", "echo out; echo err >&2; pwd; exit 3"}, scratch.Path(), log, 30), 3);
    std::ifstream in(log);
    std::string out, err, folder;
    std::getline(in, out);
    std::getline(in, err);
    std::getline(in, folder);
    EXPECT_EQ(out, "out");
    EXPECT_EQ(err, "err");
    // Both sides go through canonical, because pwd may print a path with symbolic links resolved
    // while the scratch path still holds them.
    EXPECT_EQ(fs::canonical(folder), fs::canonical(scratch.Path()));
    EXPECT_EQ(RunProgram({"velmora-no-such-program"}, scratch.Path(), log, 30), -1);
    // The sleep would last 20 seconds but gets 1, so it is killed: 137 is 128 plus 9, the number
    // of SIGKILL.
    EXPECT_EQ(RunProgram({"sleep", "20"}, scratch.Path(), log, 1), 137);
}

// The counters are atomic because an index handed out twice could be run by two threads at the
// same moment. With a count of 0 the task must not be called at all.
TEST(RunParallel, EveryIndexOnce) {
    std::vector<std::atomic<int>> runs(1000);
    RunParallel(runs.size(), 2, [&](std::size_t i) { ++runs[i]; });
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;
    RunParallel(0, 2, [&](std::size_t) { FAIL() << "no task to run"; });
}

class FreePascal : public testing::Test {
protected:
    void SetUp() override {
        // Without a compiler the tests are skipped, not failed. A skip in SetUp also keeps the
        // test body from running.
        if (std::string(VELMORA_FPC).empty()) GTEST_SKIP() << "fpc is not installed";
        ASSERT_FALSE(FScratch.Path().empty());
    }
    // The file is named after the unit, since Free Pascal looks for a used unit by its file name.
    // The stream is a temporary that closes at the end of its statement, so the source is complete
    // on disk before a compilation starts.
    fs::path Write(const fs::path& Folder, const std::string& Unit, const std::string& Interface) {
        fs::create_directories(Folder);
        const fs::path source = Folder / (Unit + ".pas");
        std::ofstream(source) << "unit " << Unit << ";\n\ninterface\n\n" << Interface << "\nimplementation\n\nend.\n";
        return source;
    }
    TScratch FScratch;
};

const char* kGoodInterface =
    "uses\n  InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils;\n\n"
    "type\n  TNote = class(TRemotable)\n  private\n    Fto: String;\n  published\n"
    "    property to_: String read Fto write Fto stored AS_ATTRIBUTE;\n  end;\n";

TEST_F(FreePascal, UnitsThatCompileAndUnitsThatFail) {
    const TFpc fpc(VELMORA_FPC, VELMORA_FPC_STANDINS, FScratch.Path() / "stand-ins");
    ASSERT_TRUE(fpc.Ready()) << fpc.SetupError();

    const TCompileOutcome good = fpc.Compile(Write(FScratch.Path() / "good", "Unote", kGoodInterface));
    EXPECT_TRUE(good.Ok) << good.Log;
    EXPECT_EQ(good.FirstError, "");

    const fs::path folder = FScratch.Path() / "bad";
    // TMissing is declared nowhere, so the interface of Ubad cannot compile. Uuser is correct in
    // itself and fails only through the unit it uses.
    const fs::path bad = Write(folder, "Ubad", "uses\n  InvokeRegistry;\n\ntype\n  TA = class(TRemotable)\n  private\n"
                                               "    Fx: TMissing;\n  end;\n");
    const fs::path user = Write(folder, "Uuser", "uses\n  Ubad;\n\ntype\n  TB = class(TA)\n  end;\n");
    const TCompileOutcome own = fpc.Compile(bad);
    EXPECT_FALSE(own.Ok);
    EXPECT_EQ(ErrorKind(own.FirstError), "Error: Identifier not found \"\xE2\x80\xA6\"") << own.Log;
    EXPECT_EQ(fs::path(own.ErrorFile).filename(), "Ubad.pas");
    // The unit that uses it fails there, and says so.
    const TCompileOutcome used = fpc.Compile(user);
    EXPECT_FALSE(used.Ok);
    EXPECT_EQ(fs::path(used.ErrorFile).filename(), "Ubad.pas") << used.Log;
}

// One TFpc serves both threads. The six sources share the unit name Unote, so compiled units
// written to a common folder would overwrite each other. Each task writes only its own element of
// outcomes, which therefore needs no lock.
TEST_F(FreePascal, FoldersCompileSideBySide) {
    const TFpc fpc(VELMORA_FPC, VELMORA_FPC_STANDINS, FScratch.Path() / "stand-ins");
    ASSERT_TRUE(fpc.Ready()) << fpc.SetupError();
    std::vector<fs::path> sources;
    for (int i = 0; i < 6; ++i)
        sources.push_back(Write(FScratch.Path() / "folders" / std::to_string(i), "Unote", kGoodInterface));
    std::vector<TCompileOutcome> outcomes(sources.size());
    RunParallel(sources.size(), 2, [&](std::size_t i) { outcomes[i] = fpc.Compile(sources[i]); });
    for (const TCompileOutcome& o : outcomes) EXPECT_TRUE(o.Ok) << o.Log;
    // Each compiled unit lands beside its source.
    for (const fs::path& s : sources) EXPECT_TRUE(fs::exists(fs::path(s).replace_extension(".ppu"))) << s;
}

TEST(FreePascalSetUp, StandInsThatDoNotCompile) {
    TScratch scratch;
    ASSERT_FALSE(scratch.Path().empty());
    if (std::string(VELMORA_FPC).empty()) GTEST_SKIP() << "fpc is not installed";
    const TFpc fpc(VELMORA_FPC, scratch.Path() / "no-stand-ins", scratch.Path() / "units");
    EXPECT_FALSE(fpc.Ready());
    EXPECT_NE(fpc.SetupError().find("stand-ins"), std::string::npos);
}

}  // namespace
}  // namespace velmora::random
