// velmora-cli: converts XML Schema files into Delphi units, or lists their node tree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#ifdef _WIN32
#include "model/WindowsApi.h"
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "reader/WinText.h"
#endif
#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#endif

#include "model/Limits.h"
#include "model/Pages.h"
#include "model/Text.h"
#include "reader/FetchRoutes.h"
#include "reader/FileIO.h"
#include "reader/XmlCatalogs.h"
#include "generator/GenerationContext.h"
#include "generator/UnitAssembly.h"
#include "reader/XmlSchema.h"

namespace {

constexpr const char* kProgram = "velmora-cli";
constexpr const char* kEmptyInput = "Can't convert an empty XML Schema Diagram (XSD).";
constexpr const char* kEmptyResult =
    "Can't convert the XML Schema Diagram (XSD) to Delphi Classes\n"
    "The schema is probable incorrect or is written in an old standard.";

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: %s [OPTIONS] SCHEMA.xsd\n"
                 "       %s --output-dir DIR [OPTIONS] SCHEMA.xsd...\n"
                 "       %s --tree SCHEMA.xsd\n"
                 "\n"
                 "Converts an XML Schema into the source of a Delphi unit.\n"
                 "\n"
                 "Options:\n"
                 "  -o, --output FILE      write the unit to FILE instead of standard output\n"
                 "  -d, --output-dir DIR   write each unit to DIR under its default name\n"
                 "                         (U + schema name without '-' and '_' + .pas)\n"
                 "  --programmer NAME      the programmer's name in the unit's header\n"
                 "  --company NAME         the company's name in the unit's header\n"
                 "  --family               one unit for the whole family: the schema's types and\n"
                 "                         those of every document it includes or imports, none\n"
                 "                         of them named in the uses clause (not with --tree)\n"
                 "  --tree                 print the schema's node tree instead of a unit\n"
                 "  --catalog FILE         resolve imported and included URLs through this OASIS\n"
                 "                         XML catalog first (repeatable; after XML_CATALOG_FILES)\n"
                 "  --map URL-PREFIX=FOLDER  read URLs that start with the prefix from the folder\n"
                 "                         (repeatable; the longest prefix wins, before catalogs)\n"
                 "  --offline              fetch nothing: maps, catalogs and the cache only\n"
                 "  --refresh              fetch documents again although the cache holds them\n"
                 "  --verbose              tell, for every document, where it was read from\n"
                 "  --max-memory SIZE      the memory one schema's load may take (512M, 2G, ...;\n"
                 "                         default a quarter of the machine's memory, at most 4G)\n"
                 "  -h, --help             show this help and exit\n"
                 "  -V, --version          show the version and exit\n"
                 "\n"
                 "Line breaks of the schema are read as CR LF; the output uses CR LF.\n"
                 "Fetched documents are kept in $XDG_CACHE_HOME/velmora (~/.cache/velmora).\n"
                 "Environment: SOURCE_DATE_EPOCH fixes the date in the header (UTC);\n"
                 "XML_CATALOG_FILES names catalogs (separated by blanks);\n"
                 "VELMORA_MAX_MEMORY is the default of --max-memory.\n"
                 "A unit file that is a symbolic link is replaced where the link leads; a device\n"
                 "or a pipe (-o /dev/stdout) is written directly. A batch writes each unit file once.\n"
                 "Exit status: 0 on success, 1 when a schema cannot be converted, 2 on a usage error.\n",
                 kProgram, kProgram, kProgram);
}

struct Options {
    bool tree = false;
    bool family = false;
    std::string output;
    std::string outputDir;
    std::string programmer;
    std::string company;
    std::vector<std::string> schemas;
    velmora::TFetchRoutes routes;
    std::optional<std::size_t> maxMemory;  // --max-memory
};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, message.c_str(), kProgram);
    return 2;
}

void Fail(const std::string& file, const std::string& message) {
    if (file.empty())
        std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    else
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, file.c_str(), message.c_str());
}

// The tree and the generation context of the run's last schema. Nothing reads them once
// the unit is out; freeing a large tree node by node takes a tenth of the run, so the
// process ends with them in place. A leak checker cannot see into the tree's arena
// blocks, so sanitizer builds free them.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_FREE_LAST_TREE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_FREE_LAST_TREE 1
#endif
#endif
#ifdef VELMORA_FREE_LAST_TREE
constexpr bool kKeepLastTree = false;
#else
constexpr bool kKeepLastTree = true;
#endif
struct TKeptRun {
    velmora::TXmlSchema* Schema = nullptr;
    velmora::TGenerationContext* Context = nullptr;
};
TKeptRun gLastRun;

// Writes the pieces to the target file, or to standard output when there is none. The
// pieces are not read again. After the run's last conversion (GiveBack), each one
// written is given back to the system, whose cache of the file's pages (or the pipe's)
// takes that memory instead of fresh pages. Earlier in a batch the next conversion
// reuses the memory itself.
bool WriteOut(const std::string& target, std::span<const std::string_view> pieces, bool GiveBack) {
    if (target.empty()) {
        for (std::string_view piece : pieces) {
            if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size()) break;
            if (GiveBack) velmora::GiveBackPages(piece.data(), piece.size());  // written, or in stdout's buffer
        }
        if (std::ferror(stdout) || std::fflush(stdout) != 0) {
            Fail("", std::string("cannot write to standard output: ") + std::strerror(errno));
            return false;
        }
        return true;
    }
    try {
        velmora::WriteFileAtomically(target, pieces,
                                     GiveBack ? velmora::TWrittenPieces::GivenBack : velmora::TWrittenPieces::Kept);
    } catch (const std::exception& e) {
        Fail("", e.what());
        return false;
    }
    return true;
}

// Converts one schema and writes its unit (or tree) to the target; false after
// reporting why not.
bool Convert(const Options& opt, const std::string& path, const std::shared_ptr<velmora::TDocumentCache>& cache,
             bool last, const std::string& target) {
    std::string text;
    try {
        text = velmora::ReadFileText(path);
    } catch (const velmora::EFileError& e) {
        Fail("", e.what());  // the message names the file
        return false;
    } catch (const std::bad_alloc&) {
        Fail(path, "out of memory");
        return false;
    } catch (const std::exception& e) {
        Fail(path, e.what());
        return false;
    }
    if (text.empty()) {
        Fail(path, kEmptyInput);
        return false;
    }
    // The unit's pieces point into the context's class texts: both live to the write.
    std::unique_ptr<velmora::TXmlSchema> schema;
    std::unique_ptr<velmora::TGenerationContext> context;
    velmora::TUnitText result;
    try {
        schema = std::make_unique<velmora::TXmlSchema>();
        schema->SetFetchRoutes(opt.routes);
        schema->ShareDocuments(cache);
        if (opt.maxMemory) {
            velmora::TLoadLimits limits;
            limits.MaxMemoryBytes = *opt.maxMemory;
            schema->SetLoadLimits(limits);
        }
        schema->LoadNodesOwned(std::move(text), path);
        if (opt.tree) {
            result.Add(schema->NodeTree());
        } else if (velmora::TSchema* main = schema->MainSchema()) {
            context = std::make_unique<velmora::TGenerationContext>(*main);
            result = velmora::GenerateUnitText(*context, *main, path, opt.programmer, opt.company,
                                               velmora::TUnitOptions{.Family = opt.family,
                                                                     .MaxTextBytes = schema->UnitTextRoom()});
        }
    } catch (const std::bad_alloc&) {
        Fail(path, "out of memory");
        return false;
    } catch (const std::exception& e) {
        Fail(path, e.what());
        return false;
    }
    if (result.Empty()) {
        Fail(path, kEmptyResult);
        return false;
    }
    const bool written = WriteOut(target, result.Pieces(), last);
    if (last && kKeepLastTree) gLastRun = TKeptRun{schema.release(), context.release()};
    return written;
}

#ifdef __GLIBC__
// A conversion allocates and frees texts of a few hundred KiB to many MiB (each document
// read, its text with CR LF line breaks, the unit). glibc maps such blocks on their own
// and unmaps them when freed, and gives the heap's free top back: every later block then
// touches fresh pages again, which the kernel serves one 4 KiB page at a time (a third of
// the processor time on a large family). The command line runs one conversion (or one
// batch) and ends, so its blocks come from the heap and stay there for reuse.
//
// The heap's room is also taken at once, so that it grows without a system call for
// each step; only the pages written become memory in use. It stays on small pages: on
// the machines measured, a fresh 2 MiB page cost up to seven times as much a byte as
// fresh small pages, once the system had handed its free memory back to the host. The
// room is held to a quarter of the process's address space and data limits, and halved
// until the system grants it; the heap grows on by glibc's usual steps past it.
constexpr int kHeapBlockBytes = 32 << 20;   // glibc's largest mapping threshold
constexpr int kHeapKeptBytes = 256 << 20;   // free top kept before any goes back
constexpr std::size_t kHeapRoomBytes = std::size_t(1) << 30;  // the room asked for first
constexpr std::size_t kHeapLeastRoomBytes = std::size_t(8) << 20;  // less is not worth it
constexpr int kHeapStepBytes = 128 << 10;   // glibc's own step of heap growth
constexpr std::size_t kHeapGrowBlockBytes = 256 << 10;  // more than the heap's first free top
void KeepHeapBlocks() {
    mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kHeapKeptBytes);
    std::size_t room = kHeapRoomBytes;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit limit {};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            room = std::min<std::size_t>(room, limit.rlim_cur / 4);
    }
    if (room < kHeapLeastRoomBytes) return;
    // The heap grows by the room when asked for a block larger than its first free top.
    // Volatile: a block freed unused would otherwise never be asked for. No block: the
    // room was refused, and nothing changed.
    for (; room >= kHeapLeastRoomBytes; room /= 2) {
        mallopt(M_TOP_PAD, static_cast<int>(room));
        void* volatile block = std::malloc(kHeapGrowBlockBytes);
        if (!block) continue;
        std::free(block);
        break;
    }
    // Past the room, the heap grows by small steps, and gives back only what lies free
    // beyond the room and the usual top kept.
    mallopt(M_TOP_PAD, kHeapStepBytes);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(room + kHeapKeptBytes));
}
#endif

#ifdef _WIN32
// The arguments as UTF-8: main's own are in the ANSI code page, which cannot hold every
// file name, so they are taken from the wide command line.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return out;
    for (int i = 0; i < count; ++i) out.push_back(velmora::WideToUtf8(wide[i]));
    LocalFree(wide);
    return out;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    KeepHeapBlocks();
#endif
#ifdef _WIN32
    // The unit's CR LF goes out as it is, not as CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> utf8 = Utf8Arguments();
    std::vector<char*> utf8Pointers;
    for (std::string& a : utf8) utf8Pointers.push_back(a.data());
    if (!utf8.empty()) {
        argc = static_cast<int>(utf8.size());
        argv = utf8Pointers.data();
    }
#endif
    Options opt;
    std::vector<std::string> catalogs;
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)flag;
            return argv[++i];
        };
        if (endOfOptions || a.empty() || a[0] != '-' || a == "-") {
            opt.schemas.push_back(a);
        } else if (a == "--") {
            endOfOptions = true;
        } else if (a == "-h" || a == "--help") {
            PrintUsage(stdout);
            return 0;
        } else if (a == "-V" || a == "--version") {
            std::printf("%s %s\n", kProgram, VELMORA_VERSION);
            return 0;
        } else if (a == "--tree") {
            opt.tree = true;
        } else if (a == "--family") {
            opt.family = true;
        } else if (a == "--offline") {
            opt.routes.Offline = true;
        } else if (a == "--refresh") {
            opt.routes.Refresh = true;
        } else if (a == "--verbose") {
            opt.routes.Report = [](const std::string& line) { std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str()); };
        } else if (a == "--catalog" || a == "--map") {
            const char* v = value(a.c_str());
            if (!v) return UsageError("option " + a + " needs a value");
            if (a == "--catalog") {
                catalogs.push_back(v);
            } else if (auto map = velmora::ParseLocationMap(v)) {
                opt.routes.Maps.push_back(std::move(*map));
            } else {
                return UsageError(std::string("--map needs URL-PREFIX=FOLDER, not ") + v);
            }
        } else if (a == "-o" || a == "--output" || a == "-d" || a == "--output-dir" || a == "--programmer" ||
                   a == "--company" || a == "--max-memory") {
            const char* v = value(a.c_str());
            if (!v) return UsageError("option " + a + " needs a value");
            if (a == "--max-memory") {
                opt.maxMemory = velmora::ParseByteCount(v);
                if (!opt.maxMemory || *opt.maxMemory < velmora::limits::kMinLoadMemoryBytes)
                    return UsageError(std::string("--max-memory ") + v + " is no memory budget (a count of bytes such as 512M or 2G, at least " +
                                      velmora::ByteCountText(velmora::limits::kMinLoadMemoryBytes) + ")");
            } else if (a == "-o" || a == "--output") opt.output = v;
            else if (a == "-d" || a == "--output-dir") opt.outputDir = v;
            else if (a == "--programmer") opt.programmer = v;
            else opt.company = v;
        } else {
            return UsageError("unknown option " + a);
        }
    }
    if (opt.schemas.empty()) return UsageError("no schema file given");
    if (!opt.output.empty() && !opt.outputDir.empty()) return UsageError("-o and --output-dir exclude each other");
    if (opt.family && opt.tree) return UsageError("--family makes units and does not go with --tree");
    if (opt.outputDir.empty() && opt.schemas.size() > 1)
        return UsageError("several schemas need --output-dir");
    if (!opt.outputDir.empty() && !velmora::FolderExists(opt.outputDir))
        return UsageError("no such folder: " + opt.outputDir);

    if (opt.routes.Offline && opt.routes.Refresh) return UsageError("--offline and --refresh exclude each other");
    opt.routes.Catalogs = velmora::CatalogFilesFromEnvironment();
    opt.routes.Catalogs.insert(opt.routes.Catalogs.end(), catalogs.begin(), catalogs.end());
    opt.routes.CacheFolder = velmora::DefaultCacheFolder();
    try {
        velmora::TXmlCatalogs check(opt.routes.Catalogs);  // an unreadable catalog ends the run before it starts
    } catch (const std::exception& e) {
        Fail("", e.what());
        return 1;
    }
    if (!opt.maxMemory) {
        std::string error;
        opt.maxMemory = velmora::MemoryBudgetFromEnvironment(error);
        if (!error.empty()) return UsageError(error);
    }

    int status = 0;
    // The schemas of one run share their included documents: each is read once.
    auto cache = std::make_shared<velmora::TDocumentCache>();
    // The unit files this run has written, each with the schema it was written for: two
    // schemas whose names give one unit name (a-b.xsd and ab.xsd) must not write one file
    // twice, the second silently replacing the first.
    std::map<std::string, std::string> written;
    for (const std::string& path : opt.schemas) {
        std::string target = opt.output;
        if (!opt.outputDir.empty()) {
            target = opt.outputDir;
#ifdef _WIN32
            if (target.back() != '/' && target.back() != '\\' && target.back() != ':') target += '\\';
#else
            if (target.back() != '/') target += '/';
#endif
            target += velmora::DefaultUnitFileName(path);
        }
        if (auto it = written.find(target); it != written.end()) {
            Fail(path, "its unit file " + target + " was written for " + it->second +
                           " in this run; it is not overwritten");
            status = 1;
            continue;
        }
        if (!Convert(opt, path, cache, &path == &opt.schemas.back(), target)) {
            status = 1;
            continue;
        }
        if (!target.empty()) written.emplace(target, path);
    }
    return status;
}
