// Random but valid families of XML Schema documents, drawn from a seed: a main document
// and up to four further documents reached by xs:include (same target namespace, or no
// namespace: chameleon) and xs:import (another namespace, schemaLocation a relative file
// name). Every document is a valid XSD 1.0 schema on its own too: it references only
// what it declares, what its includes reach and what the documents it imports itself
// reach by their includes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::random {

// How many declarations each document holds.
enum class TSizeClass { Small, Medium, Large };

const char* SizeClassName(TSizeClass Size);

struct TFamilyOptions {
    uint32_t Seed = 1;
    TSizeClass Size = TSizeClass::Small;
    // The family holds at least one cycle of includes (two documents of one namespace
    // that include each other, perhaps over others). Without it the includes are acyclic.
    bool IncludeCycles = false;
};

// The options the sweeps draw for a seed: mostly small families, some medium and large
// ones, and one in eight with include cycles.
TFamilyOptions MixedOptions(uint32_t Seed);

enum class TLinkKind { Include, Import };

struct TLink {
    TLinkKind Kind;
    std::size_t Target;  // index into TSchemaFamily::Documents
};

struct TFamilyDocument {
    std::string FileName;         // a file name without folder; its unit name is an identifier
    std::string TargetNamespace;  // empty: none
    std::vector<TLink> Links;     // in the order of the document's xs:include and xs:import
    std::string Text;
};

struct TSchemaFamily {
    TFamilyOptions Options;
    std::vector<TFamilyDocument> Documents;  // the main document first

    bool HasIncludeCycle() const;
    // Every document after those it links to; empty when the links form a cycle.
    std::vector<std::size_t> LeavesFirst() const;
};

TSchemaFamily GenerateFamily(const TFamilyOptions& Options);

// Writes every document into Folder (created when missing) under its file name.
void WriteFamily(const TSchemaFamily& Family, const std::filesystem::path& Folder);

}  // namespace velmora::random
