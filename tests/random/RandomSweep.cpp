// velmora-random: generates random schema families from seeds, converts them and compiles
// the units with Free Pascal, then prints the tally of first errors and the folders of the
// failing families (the passing ones are removed unless --keep-all). Every failing unit's
// first error also goes into failures.tsv in the families' folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "SchemaFamily.h"
#include "Sweep.h"

namespace fs = std::filesystem;
using namespace velmora::random;

namespace {

const char* kUsage =
    "usage: velmora-random [OPTIONS]\n"
    "  --count N          families to sweep (default 500)\n"
    "  --first N          the first seed (default 1); the seeds are N, N+1, ...\n"
    "  --seeds LIST       these seeds instead: numbers and ranges, as in 3,7-9\n"
    "  --size S           small, medium, large or mixed (default mixed: the test's mix)\n"
    "  --cycles           every family with include cycles (default: as the mix draws)\n"
    "  --mode M           both, document or family (default both)\n"
    "  --jobs N           compilations at once (default 2)\n"
    "  --out DIR          the families' folder (default random-families); the seed-N folders\n"
    "                     of earlier runs in it go first\n"
    "  --keep-all         keep the families that compile too\n"
    "  --generate-only    write the families and stop\n"
    "  --fpc PROGRAM      the compiler (default: the one found at configure time)\n";

// Status 2 marks a mistake on the command line and keeps it apart from status 1, which main
// returns when the run cannot be set up.
int Usage(const std::string& Problem) {
    std::cerr << "velmora-random: " << Problem << "\n" << kUsage;
    return 2;
}

// The digits are checked first because std::stoul would also take leading blanks, a sign, or a
// number followed by other text. Value is left alone when the answer is false.
bool Number(const std::string& Text, unsigned long& Value) {
    if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos) return false;
    Value = std::stoul(Text);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long count = 500, first = 1, jobs = 2;
    std::vector<uint32_t> seeds;
    std::string size = "mixed", mode = "both", fpc = VELMORA_FPC;
    bool cycles = false, keepAll = false, generateOnly = false;
    fs::path out = "random-families";
    // An option with a value reads the next argument and steps over it with ++i. A missing or
    // unsuitable value fails the condition of its branch and falls to the last one, so "--jobs 0"
    // is reported there just as an unknown option is.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        unsigned long n = 0;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--count" && hasValue && Number(value, n)) {
            count = n, ++i;
        } else if (arg == "--first" && hasValue && Number(value, n)) {
            first = n, ++i;
        } else if (arg == "--jobs" && hasValue && Number(value, n) && n > 0) {
            jobs = n, ++i;
        } else if (arg == "--seeds" && hasValue) {
            if (!ParseSeedList(value, seeds)) return Usage("not a list of seeds: " + value);
            ++i;
        } else if (arg == "--size" && hasValue &&
                   (value == "small" || value == "medium" || value == "large" || value == "mixed")) {
            size = value, ++i;
        } else if (arg == "--mode" && hasValue && (value == "both" || value == "document" || value == "family")) {
            mode = value, ++i;
        } else if (arg == "--out" && hasValue) {
            out = value, ++i;
        } else if (arg == "--fpc" && hasValue) {
            fpc = value, ++i;
        } else if (arg == "--cycles") {
            cycles = true;
        } else if (arg == "--keep-all") {
            keepAll = true;
        } else if (arg == "--generate-only") {
            generateOnly = true;
        } else {
            return Usage("unknown or incomplete option " + arg);
        }
    }
    // Seeds given as a list win over --first and --count. Otherwise "--first 5 --count 3" gives 5,
    // 6 and 7.
    if (seeds.empty())
        for (unsigned long s = 0; s < count; ++s) seeds.push_back(static_cast<uint32_t>(first + s));

    TSweepOptions options;
    for (uint32_t seed : seeds) {
        // The mix drawn for the seed is the starting point. The size "mixed" matches none of the
        // three tests and so leaves it alone, and --cycles can only add cycles, never take them
        // away.
        TFamilyOptions family = MixedOptions(seed);
        if (size == "small") family.Size = TSizeClass::Small;
        if (size == "medium") family.Size = TSizeClass::Medium;
        if (size == "large") family.Size = TSizeClass::Large;
        if (cycles) family.IncludeCycles = true;
        options.Families.push_back(family);
    }
    // The folder keeps only this run's families: those of earlier runs go (and nothing
    // else in it: the folder may be one the user keeps other things in).
    std::error_code error;
    fs::create_directories(out, error);
    if (error) {
        std::cerr << "velmora-random: cannot create " << out.string() << ": " << error.message() << "\n";
        return 1;
    }
    // canonical needs a folder that exists, hence its place after create_directories. The absolute
    // path keeps the printed folders usable from another working directory.
    out = fs::canonical(out);
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        // Only "seed-" followed by nothing but digits counts: "seed-12" goes, "seed-12b" and
        // "seed-old" stay.
        if ((name.rfind("seed-", 0) == 0 && name.find_first_not_of("0123456789", 5) == std::string::npos) ||
            name == "stand-ins" || name == "failures.tsv")
            fs::remove_all(entry.path(), error);
    }

    // Comes before the check for a compiler, so families can be generated on a machine that has
    // none.
    if (generateOnly) {
        for (const TFamilyOptions& family : options.Families)
            WriteFamily(GenerateFamily(family), FamilyFolder(out, family.Seed));
        std::cout << options.Families.size() << " families in " << out.string() << "\n";
        return 0;
    }
    if (fpc.empty()) {
        std::cerr << "velmora-random: no fpc (install Free Pascal or give --fpc)\n";
        return 1;
    }
    options.Folder = out;
    options.Fpc = fpc;
    options.StandIns = VELMORA_FPC_STANDINS;
    // Each mode excludes the other one, so "both" leaves the two flags true.
    options.PerDocument = mode != "family";
    options.Family = mode != "document";
    options.Workers = static_cast<int>(jobs);

    const auto start = std::chrono::steady_clock::now();
    const TSweepResult result = RunSweep(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result.SetupError.empty()) {
        std::cerr << "velmora-random: " << result.SetupError << "\n";
        return 1;
    }

    std::vector<uint32_t> failing;
    // A mode that was not run is passed over, so its tally is not printed. A seed may fail in both
    // modes and is then in the list twice until the duplicates are removed below.
    for (TCompileMode m : {TCompileMode::PerDocument, TCompileMode::Family}) {
        if ((m == TCompileMode::PerDocument && !options.PerDocument) || (m == TCompileMode::Family && !options.Family))
            continue;
        std::cout << result.Tally(m) << "\n";
        for (uint32_t s : result.FailingSeeds(m)) failing.push_back(s);
    }
    // Written on each complete sweep, so a run without failures leaves a file with the heading
    // alone.
    std::ofstream list(out / "failures.tsv");
    list << "seed\tmode\tunit\twhere\tfirst error\n";
    for (const TUnitOutcome& u : result.Units)
        if (!u.Ok)
            list << u.Seed << '\t' << ModeName(u.Mode) << '\t' << u.Unit << '\t'
                 << (u.InUsedUnit ? "a unit it uses" : "its own") << '\t' << u.Error << '\n';
    // Sorted once for two uses: unique removes only neighbours that are equal, and the binary
    // search below needs the order.
    std::sort(failing.begin(), failing.end());
    failing.erase(std::unique(failing.begin(), failing.end()), failing.end());
    // Runs after the failures are collected, because a family's folder may go only once its seed
    // is known not to be among them.
    if (!keepAll)
        for (const TFamilyOptions& family : options.Families)
            if (!std::binary_search(failing.begin(), failing.end(), family.Seed))
                fs::remove_all(FamilyFolder(out, family.Seed), error);
    std::cout << "Failing families (" << failing.size() << " of " << options.Families.size()
              << "; first errors in " << (out / "failures.tsv").string() << "):\n";
    for (uint32_t s : failing) std::cout << "  " << FamilyFolder(out, s).string() << "\n";
    if (!failing.empty()) std::cout << "Again: --seeds " << SeedList(failing) << "\n";
    std::printf("%zu families, %zu compiler runs, %.1f s\n", options.Families.size(), result.CompilerRuns, seconds);
    // The status says that the sweep ran to its end. Failing families are reported in the output
    // and the list, not here.
    return 0;
}
