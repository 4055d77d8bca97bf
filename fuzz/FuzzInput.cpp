#include "fuzz/FuzzInput.h"

#include "model/Limits.h"
#include "reader/FileIO.h"
#include "reader/HttpClient.h"
#include "reader/XmlSchema.h"

namespace velmora::fuzz {

namespace {

constexpr std::string_view kMarker = "==== ";
constexpr std::size_t kFuzzMaxWalks = 4096;
constexpr std::size_t kFuzzMaxNodes = std::size_t(1) << 18;

// What follows the last "/" (and before any "?" or "#" of a URL).
std::string BaseName(std::string_view path) {
    const std::size_t cut = path.find_first_of("?#");
    if (cut != std::string_view::npos) path = path.substr(0, cut);
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::map<std::string, std::string> SplitDocuments(std::string_view data) {
    std::map<std::string, std::string> docs;
    std::string name = "main.xsd";
    std::size_t start = 0;
    for (std::size_t at = 0; at <= data.size();) {
        const bool atLineStart = at == 0 || data[at - 1] == '\n';
        if (at < data.size() && atLineStart && data.substr(at, kMarker.size()) == kMarker) {
            docs.emplace(name, std::string(data.substr(start, at - start)));
            std::size_t eol = data.find('\n', at);
            if (eol == std::string_view::npos) eol = data.size();
            name = BaseName(data.substr(at + kMarker.size(), eol - at - kMarker.size()));
            start = at = eol == data.size() ? eol : eol + 1;
            continue;
        }
        const std::size_t nl = data.find('\n', at);
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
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
    if (it == FDocs.end()) throw EHttpError("Cannot fetch " + url + ": 404 Not Found");
    return it->second;
}

TRunResult RunInput(std::string_view data) {
    auto docs = SplitDocuments(data);
    const std::string main = docs["main.xsd"];
    TRunResult result;
    TXmlSchema schema(std::make_unique<TMemoryDocumentSource>(std::move(docs)));
    // The load limits at sizes a run within a few GiB of memory reaches.
    schema.SetLoadLimits({kFuzzMaxWalks, kFuzzMaxNodes});
    try {
        schema.LoadNodes(main, "main.xsd");
        result.Unit = schema.GenerateUnit("main.xsd", "Fuzz", "Fuzz");
        result.Tree = schema.NodeTree();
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

}  // namespace velmora::fuzz
