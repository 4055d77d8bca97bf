// Where a document named by an absolute URL is read from: a location map (a URL prefix
// read from a local folder), OASIS XML catalogs, a cache of documents fetched before,
// and only then the network. A document read through a map or a catalog keeps its URL as
// its name, so that its relative locations resolve against the URL and pass through the
// same routes again, while the bytes come from the local file.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/DocumentSource.h"

namespace velmora {

// URLs that start with Prefix are read from Folder, the rest of the URL kept as the
// relative path below it.
struct TLocationMap {
    std::string Prefix;
    std::string Folder;
};

struct TFetchRoutes {
    std::vector<std::string> Catalogs;  // catalog files, asked in this order
    std::vector<TLocationMap> Maps;     // the longest matching prefix wins
    std::string CacheFolder;            // fetched documents are kept here; empty: no cache
    bool Offline = false;               // never fetch: maps, catalogs and the cache only
    bool Refresh = false;               // fetch again what the cache holds (and keep the new copy)
    // Told, for every document read, where it came from (one line, no line break).
    std::function<void(const std::string&)> Report;
};

// "PREFIX=FOLDER" as the command line writes a map; nothing when there is no "=" or
// either side is empty.
std::optional<TLocationMap> ParseLocationMap(std::string_view Text);

// The cache folder of the user: $XDG_CACHE_HOME/velmora, else $HOME/.cache/velmora
// (%LOCALAPPDATA%\velmora\cache on Windows); empty when no variable gives a place.
std::string DefaultCacheFolder();

// The catalog files the XML_CATALOG_FILES variable names (separated by blanks, as
// libxml2 reads it); file: URLs become paths.
std::vector<std::string> CatalogFilesFromEnvironment();

class TXmlCatalogs;

// The standard source (files from disk, URLs through the client) with the routes in
// front of every fetch.
class TRoutedDocumentSource final : public TStandardDocumentSource {
public:
    // Reads the catalogs at once: a catalog that cannot be read is an error naming it.
    TRoutedDocumentSource(IHttpClient& Client, TFetchRoutes Routes);
    ~TRoutedDocumentSource() override;

    std::string ReadFile(const std::string& Path) override;
    std::string Fetch(const std::string& Url) override;

private:
    std::string Remote(const std::string& Url, const std::string& AskedFor);

    IHttpClient& FClient;
    TFetchRoutes FRoutes;
    std::unique_ptr<TXmlCatalogs> FCatalogs;
};

// ---- The cache's pieces, open for tests ----

// The file that holds Url's document in Folder.
std::string CacheFileName(const std::string& Folder, const std::string& Url);
// The entry's text for Url's Body: a header naming the URL, the size and a check sum,
// then the body.
std::string CacheEntry(const std::string& Url, std::string_view Body);
// The body of an entry for Url; nothing when the entry is damaged or for another URL.
std::optional<std::string> CacheBody(const std::string& Url, std::string_view Entry);

}  // namespace velmora
