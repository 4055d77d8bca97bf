#include "Fpc.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace velmora::random {

namespace fs = std::filesystem;

namespace {

constexpr int kTimeoutSeconds = 300;

std::string ReadAll(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Takes a message only at the start of a line or right after a closing bracket, as in "a.pas(12,5)
// Error: ...", so the same words elsewhere in a line don't count. Empty when no line matches.
std::string FirstErrorLine(std::string_view Log) {
    std::size_t at = 0;
    while (at < Log.size()) {
        std::size_t end = Log.find('\n', at);
        if (end == std::string_view::npos) end = Log.size();
        std::string_view line = Log.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.rfind("Error: ", 0) == 0 || line.rfind("Fatal: ", 0) == 0 ||
            line.find(") Error: ") != std::string_view::npos || line.find(") Fatal: ") != std::string_view::npos)
            return std::string(line);
        at = end + 1;
    }
    return {};
}

// "a.pas(12,5) Error: ..." gives "a.pas"; a line that doesn't begin with a place gives an empty
// string.
std::string ErrorFile(std::string_view Line) {
    static const std::regex place(R"(^([^ ()]+)\(\d+(,\d+)?\) )");
    std::match_results<std::string_view::const_iterator> m;
    if (std::regex_search(Line.begin(), Line.end(), m, place)) return m[1].str();
    return {};
}

std::string ErrorDetail(std::string_view Line) {
    static const std::regex place(R"(^[^ ()]+\(\d+(,\d+)?\) )");
    std::string text = std::regex_replace(std::string(Line), place, "");
    std::string out;
    out.reserve(text.size());
    // Without digits, "Type T12 unknown" and "Type T7 unknown" both become "Type T unknown".
    for (char c : text)
        if (c < '0' || c > '9') out += c;
    return out;
}

std::string ErrorKind(std::string_view Line) {
    static const std::regex quoted("\"[^\"]*\"");
    return std::regex_replace(ErrorDetail(Line), quoted, "\"\xE2\x80\xA6\"");
}

// Returns the exit status, 128 plus the signal number for a killed process, or -1 if the program
// could not be started. Running out of time gives 137, that is 128 + 9 for KILL.
int RunProgram(const std::vector<std::string>& Argv, const fs::path& Folder, const fs::path& LogFile,
               int TimeoutSeconds) {
    std::vector<std::string> args = {"timeout", "-s", "KILL", std::to_string(TimeoutSeconds)};
    args.insert(args.end(), Argv.begin(), Argv.end());
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order: a relative log path is resolved within Folder, and stderr
    // joins stdout only once that is the log.
    posix_spawn_file_actions_addchdir_np(&actions, Folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, LogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

TFpc::TFpc(std::string Program, fs::path StandIns, fs::path Work) : FProgram(std::move(Program)), FUnits(Work) {
    std::error_code error;
    fs::create_directories(FUnits, error);
    if (error) {
        FSetupError = "cannot create " + FUnits.string() + ": " + error.message();
        return;
    }
    // XSBuiltIns uses InvokeRegistry: both compile here, once.
    const fs::path log = FUnits / "stand-ins.log";
    const int status = RunProgram({FProgram, "-Mdelphi", "-Fu" + StandIns.string(), "-FU" + FUnits.string(),
                                   (StandIns / "XSBuiltIns.pas").string()},
                                  FUnits, log, kTimeoutSeconds);
    // Compile relies on both unit files, so a zero status alone is not enough.
    if (status != 0 || !fs::exists(FUnits / "InvokeRegistry.ppu") || !fs::exists(FUnits / "XSBuiltIns.ppu"))
        FSetupError = "the stand-ins do not compile (status " + std::to_string(status) + "):\n" + ReadAll(log);
}

TCompileOutcome TFpc::Compile(const fs::path& Source) const {
    TCompileOutcome outcome;
    const fs::path folder = Source.parent_path();
    // Sources in one folder that differ only in extension would share this log.
    const fs::path log = fs::path(Source).replace_extension(".log");
    const int status = RunProgram({FProgram, "-Mdelphi", "-Fu" + FUnits.string(), "-Fu" + folder.string(),
                                   "-FU" + folder.string(), "-FE" + folder.string(), Source.filename().string()},
                                  folder, log, kTimeoutSeconds);
    outcome.Log = ReadAll(log);
    outcome.Ok = status == 0;
    if (outcome.Ok) return outcome;
    outcome.FirstError = FirstErrorLine(outcome.Log);
    if (status < 0) outcome.FirstError = "Fatal: fpc could not be started";
    else if (status == 137)
        outcome.FirstError = "Fatal: fpc did not finish within " + std::to_string(kTimeoutSeconds) + " s";
    else if (outcome.FirstError.empty()) outcome.FirstError = "Fatal: fpc ended with status " + std::to_string(status);
    outcome.ErrorFile = ErrorFile(outcome.FirstError);
    return outcome;
}

// The calling thread is one of the workers: with Workers 2, one thread is started. The shared
// counter gives each index to one worker, and the call returns when all tasks are done. Task must
// not let exceptions escape.
void RunParallel(std::size_t Count, int Workers, const std::function<void(std::size_t)>& Task) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < Count;) Task(i);
    };
    std::vector<std::thread> threads;
    for (int w = 1; w < Workers; ++w) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
}

}  // namespace velmora::random
