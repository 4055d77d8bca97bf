// Where included and imported schema documents come from: local files and URLs.
// The reader asks only this interface, so a caller can serve documents from
// anywhere (memory, for instance); the standard source reads files from disk and
// fetches URLs through an HTTP client.
#pragma once

#include <optional>
#include <string>

#include "model/FlatHash.h"
#include "reader/HttpClient.h"

namespace velmora {

class IDocumentSource {
public:
    virtual ~IDocumentSource() = default;

    // The canonical name of the file at path: two paths that reach the same file give
    // the same name. Nothing when no file is there (a folder is no file).
    virtual std::optional<std::string> LocateFile(const std::string& path) = 0;
    // A new load begins: what the source learnt of the files during the last one may
    // have changed since.
    virtual void BeginLoad() {}
    // The bytes of the file at path (a path LocateFile accepted). Errors name the path.
    virtual std::string ReadFile(const std::string& path) = 0;
    // The body at an absolute URL. Errors read "Cannot fetch " + URL + ": " + reason.
    virtual std::string Fetch(const std::string& url) = 0;
};

// Files from disk (regular files only, up to limits::kMaxDocumentBytes), URLs
// through the given client, which must outlive the source.
class TStandardDocumentSource : public IDocumentSource {
public:
    explicit TStandardDocumentSource(IHttpClient& client) : FClient(client) {}

    std::optional<std::string> LocateFile(const std::string& path) override;
    void BeginLoad() override { FFolders.Clear(); }
    std::string ReadFile(const std::string& path) override;
    std::string Fetch(const std::string& url) override { return FClient.Get(url); }

private:
    IHttpClient& FClient;
    // The canonical name of each folder a file was located in during this load, by the
    // folder part as the path spelt it: the files of a family share a few folders.
    TFlatHash<std::string, std::string, TNameHash> FFolders;
};

}  // namespace velmora
