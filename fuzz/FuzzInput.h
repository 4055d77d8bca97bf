// One fuzz input as a family of schema documents served from memory, and one run of
// the converter over it. Shared by the libFuzzer target and the regression tests.
//
// The input is split at lines of the form "==== NAME": the text before the first
// such line is the main document "main.xsd", each later part is the document NAME.
// An include, an import or a fetched URL reaches a document by the last part of its
// path, so "a/../b.xsd" and "http://host/x/b.xsd" both find "b.xsd".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "reader/DocumentSource.h"

namespace velmora::fuzz {

// The documents of one input by name; the main one is "main.xsd".
std::map<std::string, std::string> SplitDocuments(std::string_view data);

// Serves the documents of one input; anything else is missing.
class TMemoryDocumentSource : public IDocumentSource {
public:
    explicit TMemoryDocumentSource(std::map<std::string, std::string> docs) : FDocs(std::move(docs)) {}
    std::optional<std::string> LocateFile(const std::string& path) override;
    std::string ReadFile(const std::string& path) override;
    std::string Fetch(const std::string& url) override;

private:
    std::map<std::string, std::string> FDocs;
};

// How a run ended: a unit and a listing, or one of the converter's own errors
// (whose message is kept). Anything else escapes as an exception.
struct TRunResult {
    bool Converted = false;
    std::string Unit;
    std::string Tree;
    std::string Error;
};

// Loads main.xsd with its includes and imports, then makes the unit and the tree listing.
TRunResult RunInput(std::string_view data);

// The same through the program's own document source: the documents are files in a
// fresh folder below Scratch (a folder the caller owns; emptied after the run), and
// the load reads them from disk and joins URLs as it does for a user. A NAME is a
// path relative to main.xsd's folder ("sub/b.xsd", "../c.xsd"; a path that would
// leave the scratch folder is left out), an http or https URL (served from memory by
// an HTTP client keyed by the normalised URL), or "PATH -> TARGET": a symbolic link
// (TARGET relative, within the scratch folder; to a file, a folder, nothing or
// another link).
TRunResult RunInputOnDisk(std::string_view data, const std::string& Scratch);

}  // namespace velmora::fuzz
