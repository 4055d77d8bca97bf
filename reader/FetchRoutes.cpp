/*
 * Serves a document's bytes from the first route that claims its URL, and builds the settings and
 * cache entries this needs. Fetch strips the fragment, tries the maps, then the catalogs, and
 * hands what is left to Remote, where the cache lookup, the network call and the cache write
 * happen. A map or a catalog file that matches is final: if its file cannot be read, the fetch
 * fails and no later route is tried. CacheEntry and CacheBody are a pair, so a change to the
 * layout in one needs the same change in the other.
 */
#include "reader/FetchRoutes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "reader/FileIO.h"
#include "reader/HttpClient.h"
#include "reader/Locations.h"
#include "reader/XmlCatalogs.h"

namespace velmora {

namespace {

// Every entry starts with this text and CacheBody refuses one that does not, so changing it makes
// older entries count as absent and be fetched again.
constexpr std::string_view kCacheMagic = "velmora cache 1\n";
// Characters of a URL's last segment kept in its cache file's name.
constexpr std::size_t kCacheNameTail = 64;

uint64_t Fnv1a(std::string_view Bytes) {
    // 64-bit FNV-1a: the unsigned product wraps by design. The loop reads unsigned char, since a
    // negative char would set the high bits too and give other hashes where char is signed.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : Bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Filled from the last digit backwards and padded with zeros, so the text is 16 characters long
// for any value: 255 gives "00000000000000ff".
std::string Hex(uint64_t Value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, Value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[Value & 15];
    return text;
}

// The URL without its fragment: the document is the same for every fragment.
std::string WithoutFragment(const std::string& Url) { return Url.substr(0, Url.find('#')); }

// Creates Folder and its parents.
void MakeFolders(const std::string& Folder) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::u8path(Folder), error);
    if (error) throw EFileError("Cannot create folder " + Folder, error.message());
}

bool IsHttp(const std::string& Location) {
    return Location.rfind("http://", 0) == 0 || Location.rfind("https://", 0) == 0;
}

}  // namespace

std::optional<TLocationMap> ParseLocationMap(std::string_view Text) {
    const std::size_t equals = Text.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == Text.size()) return std::nullopt;
    return TLocationMap{std::string(Text.substr(0, equals)), std::string(Text.substr(equals + 1))};
}

std::string DefaultCacheFolder() {
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"); local && local[0]) return std::string(local) + "\\velmora\\cache";
#endif
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::string(cache) + "/velmora";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache/velmora";
    return {};
}

std::vector<std::string> CatalogFilesFromEnvironment() {
    std::vector<std::string> files;
    const char* value = std::getenv("XML_CATALOG_FILES");
    if (!value) return files;
    std::string_view rest(value);
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = rest.find_first_of(" \t\r\n");
        const std::string item(rest.substr(0, end));
        // The last item has no blank after it, so end is npos; that is fine for substr, but
        // remove_prefix must not be given more than the size.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        if (auto path = PathOfFileUri(item)) files.push_back(*path);
        else files.push_back(item);
    }
    return files;
}

std::string CacheFileName(const std::string& Folder, const std::string& Url) {
    // The hash tells entries apart; the URL's last segment makes the folder readable.
    const std::string url = WithoutFragment(Url);
    std::string tail = url.substr(url.find_last_of('/') + 1);
    tail = tail.substr(0, tail.find('?'));
    std::string name;
    for (const char c : tail) {
        if (name.size() == kCacheNameTail) break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return Folder + "/" + Hex(Fnv1a(url)) + (name.empty() ? "" : "-" + name);
}

std::string CacheEntry(const std::string& Url, std::string_view Body) {
    std::string entry;
    // The 40 covers the rest of the header: up to 20 digits of size, a blank, 16 digits of hash
    // and two line breaks make 39.
    entry.reserve(kCacheMagic.size() + Url.size() + 40 + Body.size());
    entry += kCacheMagic;
    entry += WithoutFragment(Url);
    entry += '\n';
    entry += std::to_string(Body.size()) + " " + Hex(Fnv1a(Body)) + "\n";
    entry += Body;
    return entry;
}

std::optional<std::string> CacheBody(const std::string& Url, std::string_view Entry) {
    if (Entry.substr(0, kCacheMagic.size()) != kCacheMagic) return std::nullopt;
    Entry.remove_prefix(kCacheMagic.size());
    const std::string url = WithoutFragment(Url);
    if (Entry.substr(0, url.size()) != url || Entry.substr(url.size(), 1) != "\n") return std::nullopt;
    Entry.remove_prefix(url.size() + 1);
    const std::size_t lineEnd = Entry.find('\n');
    if (lineEnd == std::string_view::npos) return std::nullopt;
    const std::string_view line = Entry.substr(0, lineEnd);
    const std::string_view body = Entry.substr(lineEnd + 1);
    // The size and hash are computed from the body at hand and compared as text, so a body cut
    // short or altered fails, and so does a header line written any other way.
    if (line != std::to_string(body.size()) + " " + Hex(Fnv1a(body))) return std::nullopt;
    return std::string(body);
}

// The catalogs are built from FRoutes, not from Routes, which has been moved from by then; this
// relies on FRoutes being declared before FCatalogs.
TRoutedDocumentSource::TRoutedDocumentSource(IHttpClient& Client, TFetchRoutes Routes)
    : TStandardDocumentSource(Client), FClient(Client), FRoutes(std::move(Routes)),
      FCatalogs(std::make_unique<TXmlCatalogs>(FRoutes.Catalogs)) {}

// Defined here because the unique_ptr needs the complete TXmlCatalogs to delete it, and the header
// only declares that class.
TRoutedDocumentSource::~TRoutedDocumentSource() = default;

std::string TRoutedDocumentSource::ReadFile(const std::string& Path) {
    std::string bytes = TStandardDocumentSource::ReadFile(Path);
    if (FRoutes.Report) FRoutes.Report(HideUserInfo(Path + ": read from disk"));
    return bytes;
}

std::string TRoutedDocumentSource::Fetch(const std::string& Url) {
    const std::string url = WithoutFragment(Url);
    // A map first: the longest prefix that matches.
    const TLocationMap* map = nullptr;
    // Only a strictly longer prefix replaces the choice, so of two maps with the same prefix the
    // earlier one wins.
    for (const TLocationMap& m : FRoutes.Maps)
        if (url.rfind(m.Prefix, 0) == 0 && (!map || m.Prefix.size() > map->Prefix.size())) map = &m;
    if (map) {
        std::string folder = map->Folder;
        std::string rest = url.substr(map->Prefix.size());
        rest = rest.substr(0, rest.find('?'));
        if (!folder.empty() && folder.back() != '/' && !rest.empty() && rest.front() != '/') folder += '/';
        const std::string path = folder + rest;
        std::string bytes;
        try {
            // The base class's ReadFile is named outright: this class's own would report the file
            // a second time. Its EFileError becomes an EHttpError, so that the message names the
            // URL asked for and the map that led to the path.
            bytes = TStandardDocumentSource::ReadFile(path);
        } catch (const EFileError& e) {
            throw EHttpError(HideUserInfo("Cannot fetch " + url + ": the map " + map->Prefix + "=" + map->Folder +
                                          " gives " + path + ", which cannot be read (" + e.what() + ")"));
        }
        if (FRoutes.Report) FRoutes.Report(HideUserInfo(url + ": read from " + path + " (map " + map->Prefix + ")"));
        return bytes;
    }
    // Then the catalogs: a local file, or another URL to fetch.
    if (std::optional<std::string> target = FCatalogs->Resolve(url)) {
        if (!IsHttp(*target)) {
            std::string bytes;
            try {
                bytes = TStandardDocumentSource::ReadFile(*target);
            } catch (const EFileError& e) {
                throw EHttpError(HideUserInfo("Cannot fetch " + url + ": the catalog gives " + *target +
                                              ", which cannot be read (" + e.what() + ")"));
            }
            if (FRoutes.Report) FRoutes.Report(HideUserInfo(url + ": read from " + *target + " (catalog)"));
            return bytes;
        }
        if (*target != url) return Remote(*target, url);
    }
    return Remote(url, url);
}

// Url is what gets fetched and what names the cache entry, so several URLs that a catalog sends to
// one target share one entry. AskedFor serves the messages only.
std::string TRoutedDocumentSource::Remote(const std::string& Url, const std::string& AskedFor) {
    const std::string shown = HideUserInfo(AskedFor + (Url == AskedFor ? "" : " (catalog: " + Url + ")"));
    std::string cacheFile;
    if (!FRoutes.CacheFolder.empty()) {
        cacheFile = CacheFileName(FRoutes.CacheFolder, Url);
        if (!FRoutes.Refresh && FileExists(cacheFile)) {
            // A damaged entry is as good as none: the document is fetched again.
            std::optional<std::string> body;
            try {
                body = CacheBody(Url, ReadFileBytes(cacheFile));
            } catch (const EFileError&) {
            }
            if (body) {
                if (FRoutes.Report) FRoutes.Report(shown + ": read from the cache, " + cacheFile);
                return std::move(*body);
            }
        }
    }
    // Checked after the cache, so that a cached document is still served offline. A failing client
    // call below leaves by its exception, with nothing reported or cached.
    if (FRoutes.Offline)
        throw EHttpError("Cannot fetch " + shown + ": offline, and no location map, catalog or cached copy has it");
    std::string body = FClient.Get(Url);
    if (FRoutes.Report) FRoutes.Report(shown + ": fetched");
    if (!cacheFile.empty()) {
        // A cache that cannot be written costs the next run a fetch, nothing more.
        try {
            // The folder must exist first, because the temporary file is created inside it before
            // being renamed.
            MakeFolders(FRoutes.CacheFolder);
            WriteFileAtomically(cacheFile, CacheEntry(Url, body));
        } catch (const std::exception& e) {
            if (FRoutes.Report) FRoutes.Report(shown + ": not kept in the cache: " + e.what());
        }
    }
    return body;
}

}  // namespace velmora
