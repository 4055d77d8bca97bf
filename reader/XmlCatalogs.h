// OASIS XML catalogs, read with libxml2's catalog support: uri, rewriteURI, uriSuffix,
// system, rewriteSystem, systemSuffix and nextCatalog entries, the files asked in order.
// Builds without libxml2 refuse catalogs with a clear error.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora {

class TXmlCatalogs {
public:
    // Reads every file; one that cannot be read as a catalog is an error naming it.
    explicit TXmlCatalogs(const std::vector<std::string>& Files);
    ~TXmlCatalogs();
    TXmlCatalogs(const TXmlCatalogs&) = delete;
    TXmlCatalogs& operator=(const TXmlCatalogs&) = delete;

    // Where the catalogs send Uri (as a URI entry, else as a system identifier): a local
    // path for a file: URI, else the URI they give. Nothing when no entry matches.
    std::optional<std::string> Resolve(const std::string& Uri) const;

private:
    std::vector<void*> FCatalogs;  // xmlCatalogPtr, one per file
};

// A file: URI as a path (its %-escapes decoded); nothing for any other URI.
std::optional<std::string> PathOfFileUri(const std::string& Uri);

}  // namespace velmora
