/*
 * Turns random schema families into Pascal units, compiles them with Free Pascal and sums up the
 * failures. RunSweep first writes and converts family by family in one thread, where Queue adds an
 * outcome for each document it tries and a job for each family and mode. Only then do the workers
 * run CompileJob, which fills in the outcomes through the indexes stored in the jobs. The outcome
 * list must therefore have its full length before the first job starts. Tally, FailingSeeds and
 * the two counts read the finished outcomes.
 */
#include "generator/UnitAssembly.h"
#include "Sweep.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "Fpc.h"
#include "reader/FileIO.h"
#include "reader/XmlSchema.h"

namespace velmora::random {

namespace fs = std::filesystem;

namespace {

// A unit waiting for the compiler: its source and the outcome it fills in.
struct TPendingUnit {
    fs::path Source;
    // An index into the sweep's outcome list, not a pointer, because that list still grows while
    // later documents and families are queued.
    std::size_t Outcome;
};

// The units of one family in one mode, compiled in this order by one worker.
struct TJob {
    std::vector<TPendingUnit> Units;
    // Set when a document of this job gave no unit. Units then lacks that document, so CompileJob
    // skips its single-run shortcut and reads "Can't find unit" as a failure in a used unit.
    bool ConversionFailed = false;
};

// The unit's name and text for one schema file.
std::pair<std::string, std::string> Convert(const fs::path& Schema, bool Family) {
    // The name is taken from the generated text itself, so the file Queue writes bears the name
    // the compiler reads. The search needs CR LF before "unit " and takes what lies between these
    // 7 characters and the next semicolon: "\r\nunit Unote;" gives "Unote".
    const std::string path = Schema.string();
    TXmlSchema reader;
    reader.LoadNodes(NormalizeLineBreaks(ReadFileBytes(path)), path);
    TUnitOptions options;
    options.Family = Family;
    std::string unit = GenerateUnit(reader.MainSchema(), path, "", "", options);
    const std::size_t at = unit.find("\r\nunit ");
    const std::size_t end = at == std::string::npos ? at : unit.find(';', at + 7);
    if (end == std::string::npos) throw std::runtime_error("the generated text has no unit line");
    return {unit.substr(at + 7, end - at - 7), std::move(unit)};
}

bool SameFileName(const std::string& A, const std::string& B) {
    // The sizes are compared first because std::equal reads as many characters of B as A has. The
    // casts keep bytes above 127 from reaching tolower as negative values, which it does not
    // allow.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Converts the documents into Units (under the family's folder) and queues them.
void Queue(const TSchemaFamily& Family, const fs::path& Folder, TCompileMode Mode, std::vector<TUnitOutcome>& Units,
           std::vector<TJob>& Jobs) {
    const bool family = Mode == TCompileMode::Family;
    const fs::path unitFolder = Folder / (family ? "family" : "per-document");
    fs::create_directories(unitFolder);
    // Family mode converts document 0 alone. Per document, the leaves come first, and CompileJob
    // relies on this order: its last unit is the one that reaches the others.
    std::vector<std::size_t> documents = family ? std::vector<std::size_t>{0} : Family.LeavesFirst();
    TJob job;
    for (std::size_t d : documents) {
        TUnitOutcome outcome;
        outcome.Seed = Family.Options.Seed;
        outcome.Mode = Mode;
        outcome.Folder = Folder;
        // Stands in as the name until the conversion has succeeded; a document that throws is then
        // reported by its file name.
        outcome.Unit = Family.Documents[d].FileName;
        try {
            auto [name, text] = Convert(Folder / Family.Documents[d].FileName, family);
            const fs::path source = unitFolder / (name + ".pas");
            std::ofstream(source, std::ios::binary) << text;
            outcome.Unit = name;
            // Units.size() is the index this outcome gets from the push_back after the try block,
            // so nothing may be added to Units in between.
            job.Units.push_back({source, Units.size()});
        } catch (const std::exception& e) {
            outcome.Error = std::string("Conversion: ") + e.what();
            job.ConversionFailed = true;
        }
        Units.push_back(outcome);
    }
    // The job is queued even when no conversion succeeded; CompileJob returns at once for it, and
    // its outcomes keep their conversion errors.
    Jobs.push_back(std::move(job));
}

void CompileJob(const TFpc& Fpc, const TJob& Job, std::vector<TUnitOutcome>& Units, std::atomic<std::size_t>& Runs) {
    if (Job.Units.empty()) return;
    // The last unit uses the others, directly or not: when it compiles, fpc has compiled
    // them too (each left its compiled unit), which spares a run per unit.
    if (Job.Units.size() > 1 && !Job.ConversionFailed) {
        ++Runs;
        bool all = Fpc.Compile(Job.Units.back().Source).Ok;
        // The shortcut holds only if each unit left its .ppu beside its source. With three units,
        // success costs one run; otherwise the loop below compiles all three again, four runs in
        // total.
        for (const TPendingUnit& pending : Job.Units)
            all = all && fs::exists(fs::path(pending.Source).replace_extension(".ppu"));
        if (all) {
            for (const TPendingUnit& pending : Job.Units) Units[pending.Outcome].Ok = true;
            return;
        }
    }
    // One at a time, the units a unit uses first: each failure is told where it lies.
    for (const TPendingUnit& pending : Job.Units) {
        TUnitOutcome& unit = Units[pending.Outcome];
        ++Runs;
        const TCompileOutcome compiled = Fpc.Compile(pending.Source);
        unit.Ok = compiled.Ok;
        unit.Error = compiled.FirstError;
        const std::string own = pending.Source.filename().string();
        // A failure counts as a used unit's when the compiler names a file other than this source,
        // compared without folder or case. An error without a file counts as the unit's own,
        // except for a unit not found after a failed conversion in this job.
        unit.InUsedUnit =
            !compiled.Ok &&
            ((!compiled.ErrorFile.empty() && !SameFileName(fs::path(compiled.ErrorFile).filename().string(), own)) ||
             (Job.ConversionFailed && compiled.FirstError.find("Can't find unit") != std::string::npos));
    }
}

std::string Percent(std::size_t Part, std::size_t Whole) {
    char text[32];
    // An empty whole gives 0.0% instead of a division by zero; 7 of 8 gives 87.5%.
    const double share = Whole ? 100.0 * static_cast<double>(Part) / static_cast<double>(Whole) : 0.0;
    std::snprintf(text, sizeof text, "%.1f%%", share);
    return text;
}

}  // namespace

const char* ModeName(TCompileMode Mode) { return Mode == TCompileMode::Family ? "family" : "per-document"; }

std::string SeedList(std::vector<uint32_t> Seeds) {
    // Sorting and dropping duplicates first lets a run show as neighbours that differ by one: 7,
    // 2, 1, 3, 2 becomes 1, 2, 3, 7 and then "1-3,7".
    std::sort(Seeds.begin(), Seeds.end());
    Seeds.erase(std::unique(Seeds.begin(), Seeds.end()), Seeds.end());
    std::string text;
    for (std::size_t i = 0; i < Seeds.size();) {
        std::size_t j = i;
        while (j + 1 < Seeds.size() && Seeds[j + 1] == Seeds[j] + 1) ++j;
        if (!text.empty()) text += ',';
        text += std::to_string(Seeds[i]);
        if (j > i) text += '-' + std::to_string(Seeds[j]);
        i = j + 1;
    }
    return text;
}

bool ParseSeedList(const std::string& Text, std::vector<uint32_t>& Seeds) {
    auto number = [](const std::string& t, unsigned long& n) {
        // Nine digits at most keep the number within 32 bits, so neither stoul nor the later cast
        // to uint32_t can overflow. Signs and spaces are refused too.
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        n = std::stoul(t);
        return true;
    };
    std::size_t at = 0;
    // The <= lets an empty last item be seen, so "" and "1," both return false. Seeds are appended
    // to what the caller passed, and those read before a bad item stay in it.
    while (at <= Text.size()) {
        std::size_t end = Text.find(',', at);
        if (end == std::string::npos) end = Text.size();
        const std::string item = Text.substr(at, end - at);
        const std::size_t dash = item.find('-');
        unsigned long low = 0, high = 0;
        if (!number(item.substr(0, dash), low)) return false;
        high = low;
        // A range must have both ends and not run backwards: "3-5" adds 3, 4 and 5, while "5-3"
        // and "3-" are refused.
        if (dash != std::string::npos && (!number(item.substr(dash + 1), high) || high < low)) return false;
        for (unsigned long s = low; s <= high; ++s) Seeds.push_back(static_cast<uint32_t>(s));
        at = end + 1;
    }
    return true;
}

fs::path FamilyFolder(const fs::path& SweepFolder, uint32_t Seed) {
    // The folder depends on the seed alone, and RunSweep empties it before writing, so the
    // families of one sweep need different seeds.
    return SweepFolder / ("seed-" + std::to_string(Seed));
}

TSweepResult RunSweep(const TSweepOptions& Options) {
    TSweepResult result;
    const TFpc fpc(Options.Fpc, Options.StandIns, Options.Folder / "stand-ins");
    if (!fpc.Ready()) {
        result.SetupError = fpc.SetupError();
        return result;
    }
    std::vector<TJob> jobs;
    for (const TFamilyOptions& options : Options.Families) {
        const TSchemaFamily family = GenerateFamily(options);
        const fs::path folder = FamilyFolder(Options.Folder, options.Seed);
        // Clears what an earlier sweep left, above all old .ppu files, which CompileJob would take
        // as proof that a unit compiled.
        fs::remove_all(folder);
        WriteFamily(family, folder);
        if (Options.PerDocument && !family.HasIncludeCycle())
            Queue(family, folder, TCompileMode::PerDocument, result.Units, jobs);
        if (Options.Family) Queue(family, folder, TCompileMode::Family, result.Units, jobs);
    }
    std::atomic<std::size_t> runs{0};
    // Workers share the outcome list without a lock: it no longer grows, and each job writes only
    // to the outcomes of its own units. Only the run counter is touched by several jobs, hence the
    // atomic.
    RunParallel(jobs.size(), Options.Workers, [&](std::size_t j) { CompileJob(fpc, jobs[j], result.Units, runs); });
    result.CompilerRuns = runs;
    return result;
}

std::size_t TSweepResult::Total(TCompileMode Mode) const {
    return static_cast<std::size_t>(
        std::count_if(Units.begin(), Units.end(), [&](const TUnitOutcome& u) { return u.Mode == Mode; }));
}

std::size_t TSweepResult::Compiled(TCompileMode Mode) const {
    return static_cast<std::size_t>(
        std::count_if(Units.begin(), Units.end(), [&](const TUnitOutcome& u) { return u.Mode == Mode && u.Ok; }));
}

std::vector<uint32_t> TSweepResult::FailingSeeds(TCompileMode Mode) const {
    // The set lists a seed once however many of its units fail, and gives the ascending order.
    std::set<uint32_t> seeds;
    for (const TUnitOutcome& u : Units)
        if (u.Mode == Mode && !u.Ok) seeds.insert(u.Seed);
    return {seeds.begin(), seeds.end()};
}

std::string TSweepResult::Tally(TCompileMode Mode) const {
    std::map<std::string, std::vector<const TUnitOutcome*>> byKind;
    std::size_t own = 0, inUsed = 0;
    for (const TUnitOutcome& u : Units) {
        if (u.Mode != Mode || u.Ok) continue;
        if (u.InUsedUnit) {
            ++inUsed;
            continue;
        }
        // Conversion failures land here as well, since InUsedUnit stays false for them. Compiled,
        // own and in-used units thus add up to the total.
        ++own;
        byKind[ErrorKind(u.Error)].push_back(&u);
    }
    const std::size_t total = Total(Mode), compiled = Compiled(Mode);
    std::string text = std::string(ModeName(Mode)) + ": " + std::to_string(compiled) + " of " +
                       std::to_string(total) + " units compile (" + Percent(compiled, total) + "); " +
                       std::to_string(own) + " fail on an error of their own, " + std::to_string(inUsed) +
                       " in a unit they use\n";
    std::vector<std::pair<std::string, std::vector<const TUnitOutcome*>>> kinds(byKind.begin(), byKind.end());
    // The map delivers the kinds in alphabetical order and the stable sort keeps it among groups
    // of equal size, so equal results give the same text.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    for (const auto& [kind, units] : kinds) {
        text += "  " + std::to_string(units.size()) + "\t" + kind + "\n";
        std::map<std::string, std::vector<const TUnitOutcome*>> byDetail;
        for (const TUnitOutcome* u : units) byDetail[ErrorDetail(u->Error)].push_back(u);
        std::vector<std::pair<std::string, std::vector<const TUnitOutcome*>>> details(byDetail.begin(),
                                                                                      byDetail.end());
        std::stable_sort(details.begin(), details.end(),
                         [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
        // With five variants, the three largest are shown and the line below says "(2 more
        // variants)". Each example is the variant's first unit in queue order.
        const std::size_t shown = std::min<std::size_t>(details.size(), 3);
        for (std::size_t i = 0; i < shown; ++i) {
            const TUnitOutcome& example = *details[i].second.front();
            text += "      " + std::to_string(details[i].second.size()) + "\t" + details[i].first + "\n";
            text += "      \te.g. seed " + std::to_string(example.Seed) + ", " + example.Unit + ": " + example.Error +
                    "\n";
        }
        if (details.size() > shown)
            text += "      \t(" + std::to_string(details.size() - shown) + " more variants)\n";
    }
    return text;
}

}  // namespace velmora::random
