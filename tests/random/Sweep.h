// A sweep over random schema families: each family is written into a folder of its own,
// converted with the project's library and compiled with Free Pascal, in two ways:
//   per document: every document converted on its own into the unit its file name gives,
//     each unit compiled, the units a document uses first (not for include cycles,
//     which would make the units use each other);
//   family: the main document converted into one unit for the whole family.
// The conversions run one after the other; the compilations run Workers at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "SchemaFamily.h"

namespace velmora::random {

enum class TCompileMode { PerDocument, Family };

const char* ModeName(TCompileMode Mode);

struct TUnitOutcome {
    uint32_t Seed = 0;
    TCompileMode Mode = TCompileMode::Family;
    std::string Unit;              // the unit's name; the document's file name when no unit came out
    std::filesystem::path Folder;  // the family's folder
    bool Ok = false;
    bool InUsedUnit = false;       // its first error lies in a unit it uses
    std::string Error;             // the first error line (conversion failures start "Conversion: ")
};

struct TSweepOptions {
    std::vector<TFamilyOptions> Families;
    std::filesystem::path Folder;    // receives seed-N/ per family and the stand-ins' units
    std::string Fpc;                 // the fpc program
    std::filesystem::path StandIns;  // the stand-ins' sources
    bool PerDocument = true;
    bool Family = true;
    int Workers = 2;
};

struct TSweepResult {
    std::string SetupError;  // the stand-ins did not compile: nothing else ran
    std::vector<TUnitOutcome> Units;
    std::size_t CompilerRuns = 0;

    std::size_t Total(TCompileMode Mode) const;
    std::size_t Compiled(TCompileMode Mode) const;
    // A line of counts, then the failing units grouped by the kind of their first error
    // (largest group first), each kind with its most frequent variants and an example;
    // units that fail only because a unit they use fails count on a line of their own.
    std::string Tally(TCompileMode Mode) const;
    // Seeds with a failing unit, ascending.
    std::vector<uint32_t> FailingSeeds(TCompileMode Mode) const;
};

// Seeds as a list of numbers and ranges ("1-3,7,9-10"), ascending; ParseSeedList reads
// it back (false for anything else).
std::string SeedList(std::vector<uint32_t> Seeds);
bool ParseSeedList(const std::string& Text, std::vector<uint32_t>& Seeds);

// The folder of one family below the sweep's folder.
std::filesystem::path FamilyFolder(const std::filesystem::path& SweepFolder, uint32_t Seed);

TSweepResult RunSweep(const TSweepOptions& Options);

}  // namespace velmora::random
