// Free Pascal in Delphi mode over generated units, against stand-ins of the SOAP runtime
// units (tests/classes/fpc), compiled once per TFpc. Several compilations may run at
// once, each in its own folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::random {

struct TCompileOutcome {
    bool Ok = false;
    std::string FirstError;  // the first "Error:" or "Fatal:" line, or why fpc did not run
    std::string ErrorFile;   // the source file that line names in front, when it names one
    std::string Log;         // the compiler's whole output
};

// The first line of a compiler log that reports an error or a fatal error; empty when none.
std::string FirstErrorLine(std::string_view Log);

// The file an error line names in front ("Uorder.pas(12,3) Error: ..." gives "Uorder.pas").
std::string ErrorFile(std::string_view Line);

// An error line without its place (file, line, column) and without digits: errors that
// differ only there count together.
std::string ErrorDetail(std::string_view Line);

// ErrorDetail with every quoted text replaced by "…": the kind of error.
std::string ErrorKind(std::string_view Line);

class TFpc {
public:
    // Program: the fpc executable; StandIns: the folder of the stand-ins' sources; Work: a
    // folder (created when missing) that receives their compiled units.
    TFpc(std::string Program, std::filesystem::path StandIns, std::filesystem::path Work);

    // False when the stand-ins did not compile (SetupError says why).
    bool Ready() const { return FSetupError.empty(); }
    const std::string& SetupError() const { return FSetupError; }

    // Compiles Source; the units it uses are found beside it, and the compiled units land
    // there too.
    TCompileOutcome Compile(const std::filesystem::path& Source) const;

private:
    std::string FProgram;
    std::filesystem::path FUnits;  // the stand-ins' compiled units
    std::string FSetupError;
};

// Runs Task(0) .. Task(Count - 1) on Workers threads, each index once.
void RunParallel(std::size_t Count, int Workers, const std::function<void(std::size_t)>& Task);

// Runs Argv[0] (searched in PATH) in Folder with standard output and error into LogFile,
// under timeout(1), which kills it after TimeoutSeconds. Its exit status; 137 when it was
// killed; 128 + signal when a signal ended it otherwise; -1 when it could not be started.
int RunProgram(const std::vector<std::string>& Argv, const std::filesystem::path& Folder,
               const std::filesystem::path& LogFile, int TimeoutSeconds);

}  // namespace velmora::random
