/*
 * Cuts one fuzz input into named documents and runs the converter over them, with one of two
 * document sources. RunInput keys the documents by base name and gives them to a TXmlSchema from
 * memory; RunInputOnDisk writes them below a fresh temporary folder and keeps only those named by
 * URL in memory. Both end in Run, which sets the load limits, loads, generates the unit and lists
 * the tree. The two splitting loops must agree on what a marker line is, because they cut the same
 * input. Run turns four exception types into an error text and lets others through.
 */
#include "generator/UnitAssembly.h"
#include "fuzz/FuzzInput.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "model/Limits.h"
#include "reader/FileIO.h"
#include "reader/HttpClient.h"
#include "reader/Locations.h"
#include "reader/XmlSchema.h"

namespace velmora::fuzz {

namespace {

// The trailing space belongs to the marker, so a line such as "====b.xsd" is ordinary document
// text.
constexpr std::string_view kMarker = "==== ";
constexpr std::size_t kFuzzMaxWalks = 4096;
constexpr std::size_t kFuzzMaxNodes = std::size_t(1) << 18;
// 512 shifted by 20 bits is 512 MiB; the node limit above comes to 262,144.
constexpr std::size_t kFuzzMaxMemory = std::size_t(512) << 20;

// What follows the last "/" (and before any "?" or "#" of a URL).
std::string BaseName(std::string_view path) {
    const std::size_t cut = path.find_first_of("?#");
    if (cut != std::string_view::npos) path = path.substr(0, cut);
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// "A\n==== x/b.xsd\nB" gives main.xsd = "A\n" and b.xsd = "B". An input that starts with a marker
// still gets a main.xsd, an empty one. Since emplace keeps the first entry, a later part with a
// name already taken is dropped, even one called main.xsd.
std::map<std::string, std::string> SplitDocuments(std::string_view data) {
    std::map<std::string, std::string> docs;
    std::string name = "main.xsd";
    std::size_t start = 0;
    // After a final newline, at equals the size: the marker test is then skipped, find returns
    // npos and the break ends the loop.
    for (std::size_t at = 0; at <= data.size();) {
        const bool atLineStart = at == 0 || data[at - 1] == '\n';
        if (at < data.size() && atLineStart && data.substr(at, kMarker.size()) == kMarker) {
            docs.emplace(name, std::string(data.substr(start, at - start)));
            std::size_t eol = data.find('\n', at);
            if (eol == std::string_view::npos) eol = data.size();
            name = BaseName(data.substr(at + kMarker.size(), eol - at - kMarker.size()));
            // A marker on the last line without a newline leaves start at the end of the data, so
            // its document is empty.
            start = at = eol == data.size() ? eol : eol + 1;
            continue;
        }
        const std::size_t nl = data.find('\n', at);
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    // No marker follows the last document, so it is added here; without markers this is the whole
    // input as main.xsd.
    docs.emplace(name, std::string(data.substr(start)));
    return docs;
}

std::optional<std::string> TMemoryDocumentSource::LocateFile(const std::string& path) {
    const std::string name = BaseName(path);
    if (FDocs.count(name) == 0) return std::nullopt;
    return "mem:" + name;
}

std::string TMemoryDocumentSource::ReadFile(const std::string& path) {
    auto it = FDocs.find(BaseName(path));
    if (it == FDocs.end()) throw EFileError("Cannot open file " + path + ": no such document");
    return it->second;
}

std::string TMemoryDocumentSource::Fetch(const std::string& url) {
    auto it = FDocs.find(BaseName(url));
    // A miss is an EHttpError, so Run records it as a normal outcome of the input.
    if (it == FDocs.end()) throw EHttpError("Cannot fetch " + url + ": 404 Not Found");
    return it->second;
}

namespace {

// Documents by normalised URL, as an HTTP client serves them.
class TMemoryHttpClient : public IHttpClient {
public:
    explicit TMemoryHttpClient(std::map<std::string, std::string> docs) : FDocs(std::move(docs)) {}
    std::string Get(const std::string& url) override {
        // Only the requested URL is normalised here, so the map's keys must be normalised before
        // construction, as RunInputOnDisk does.
        auto it = FDocs.find(NormalizeUrl(url));
        if (it == FDocs.end()) throw EHttpError(HideUserInfo("Cannot fetch " + url + ": 404 Not Found"));
        return it->second;
    }

private:
    std::map<std::string, std::string> FDocs;
};

// The path below the scratch folder that a name relative to main.xsd's folder
// ("m1/m2/") reaches, its dot segments resolved; nothing when it leaves the folder or
// is unusable as a file name.
std::optional<std::string> ScratchPath(std::string_view name) {
    // The part limit counts the two starting folders, so a name that never climbs can add six
    // parts of up to 64 bytes each.
    constexpr std::size_t kMaxParts = 8, kMaxPart = 64;
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string_view::npos) return std::nullopt;
    // Starting two folders deep lets a name climb twice and stay inside: "../c.xsd" gives
    // "m1/c.xsd", while a third ".." in a row finds no part left and returns nothing.
    std::vector<std::string> parts{"m1", "m2"};
    std::size_t start = 0;
    // The last part sets start to size + 1, which ends the loop; a trailing slash only yields one
    // more empty part, which is skipped.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string_view part = name.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
            continue;
        }
        if (part.size() > kMaxPart || parts.size() == kMaxParts) return std::nullopt;
        parts.emplace_back(part);
    }
    if (parts.empty()) return std::nullopt;
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
    return path;
}

TRunResult Run(TXmlSchema& schema, const std::string& main, const std::string& mainName) {
    TRunResult result;
    // The load limits at sizes a run within a few GiB of memory reaches.
    TLoadLimits limits;
    limits.MaxWalks = kFuzzMaxWalks;
    limits.MaxNodes = kFuzzMaxNodes;
    limits.MaxMemoryBytes = kFuzzMaxMemory;
    // Set before LoadNodes so that the load itself runs under these limits.
    schema.SetLoadLimits(limits);
    try {
        schema.LoadNodes(main, mainName);
        result.Unit = GenerateUnit(schema.MainSchema(), mainName, "Fuzz", "Fuzz");
        result.Tree = schema.NodeTree();
        // Set last, so an error in generation or listing leaves it false, even when Unit is
        // already filled.
        result.Converted = true;
    } catch (const ESchemaError& e) {
        result.Error = e.what();
    } catch (const ELimitError& e) {
        result.Error = e.what();
    } catch (const EFileError& e) {
        result.Error = e.what();
    } catch (const EHttpError& e) {
        result.Error = e.what();
    }
    return result;
}

}  // namespace

TRunResult RunInput(std::string_view data) {
    auto docs = SplitDocuments(data);
    // Copied out before docs is moved into the source. The key exists for every input, because
    // SplitDocuments adds main.xsd first.
    const std::string main = docs["main.xsd"];
    TXmlSchema schema(std::make_unique<TMemoryDocumentSource>(std::move(docs)));
    return Run(schema, main, "main.xsd");
}

TRunResult RunInputOnDisk(std::string_view data, const std::string& Scratch) {
    namespace fs = std::filesystem;
    // The names as the input writes them (SplitDocuments keeps only their last part).
    std::vector<std::pair<std::string, std::string>> docs;
    {
        std::string name = "main.xsd";
        std::size_t start = 0;
        for (std::size_t at = 0; at <= data.size();) {
            const bool atLineStart = at == 0 || data[at - 1] == '\n';
            if (at < data.size() && atLineStart && data.substr(at, kMarker.size()) == kMarker) {
                docs.emplace_back(name, std::string(data.substr(start, at - start)));
                std::size_t eol = data.find('\n', at);
                if (eol == std::string_view::npos) eol = data.size();
                name.assign(data.substr(at + kMarker.size(), eol - at - kMarker.size()));
                start = at = eol == data.size() ? eol : eol + 1;
                continue;
            }
            const std::size_t nl = data.find('\n', at);
            if (nl == std::string_view::npos) break;
            at = nl + 1;
        }
        docs.emplace_back(name, std::string(data.substr(start)));
    }
    char tmpl[] = "run-XXXXXX";
    const std::string folderTemplate = (fs::path(Scratch) / tmpl).string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer with a
    // terminating zero.
    std::vector<char> folderName(folderTemplate.begin(), folderTemplate.end());
    folderName.push_back('\0');
    if (!::mkdtemp(folderName.data())) throw std::runtime_error("mkdtemp failed");
    const fs::path root(folderName.data());
    // Removes the folder on every way out of the function, exceptions included. Being declared
    // before the schema, it is destroyed after it. The error_code overload keeps a failed removal
    // from throwing in the destructor, and remove_all deletes symbolic links without following
    // them.
    struct Cleanup {
        fs::path Root;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(Root, ec);
        }
    } cleanup{root};

    std::map<std::string, std::string> urls;
    std::string main;
    for (const auto& [name, text] : docs) {
        std::error_code ec;
        if (IsAbsoluteUrl(name)) {
            urls.emplace(NormalizeUrl(name), text);
        } else if (const std::size_t arrow = name.find(" -> "); arrow != std::string::npos) {
            const auto link = ScratchPath(name.substr(0, arrow));
            const std::string target = name.substr(arrow + 4);
            // The target, read from the link's folder, must stay in the scratch folder.
            if (!link || target.empty()) continue;
            const fs::path linkPath(*link);
            // Rewrites the target relative to m1/m2, where ScratchPath starts. For a link at
            // m1/m2/sub/l with target "../b.xsd" it checks "sub/../b.xsd", which reaches
            // m1/m2/b.xsd.
            const auto reached = ScratchPath((linkPath.parent_path().lexically_relative("m1/m2") / target).string());
            if (!reached || target[0] == '/') continue;
            fs::create_directories(root / linkPath.parent_path(), ec);
            // Errors go to ec and are ignored: if the name is already taken, the existing entry
            // stays and the run goes on.
            fs::create_symlink(target, root / linkPath, ec);
        } else if (const auto path = ScratchPath(name)) {
            // Compared after resolving, so a later part named "../m2/main.xsd" also replaces the
            // main text.
            if (*path == "m1/m2/main.xsd") main = text;
            fs::create_directories((root / *path).parent_path(), ec);
            // Binary mode keeps line ends as the input has them. The temporary stream closes at
            // the end of the statement, so the text is written out before the load starts.
            std::ofstream(root / *path, std::ios::binary) << text;
        }
    }
    TXmlSchema schema(std::make_unique<TMemoryHttpClient>(std::move(urls)));
    return Run(schema, main, (root / "m1/m2/main.xsd").string());
}

}  // namespace velmora::fuzz
