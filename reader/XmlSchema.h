// TXmlSchema: the object of one conversion run. Reads schema text into the node
// tree (comments and documentation cut out, the text cut into tags in one pass,
// one node per XSD tag) and hands out the unit text or the tree listing.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/CustomTree.h"
#include "model/FlatHash.h"
#include "model/Limits.h"
#include "model/XsTree.h"
#include "reader/DocumentSource.h"
#include "reader/FetchRoutes.h"
#include "reader/HttpClient.h"

namespace velmora {

enum class TTagKind { tagOpen, tagClose, tagEmpty, tagOther };

// A load failure (a missing include, a failed fetch, a limit): the message names the cause.
class ESchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How one document writes the XML Schema namespace, as its schema element binds it.
// Tags whose prefix begins with "xs" are XSD tags in every document; a document may
// also bind the namespace as its default namespace (its unprefixed tags are XSD tags)
// or to another prefix.
struct TXsdBinding {
    bool Default = false;  // xmlns="http://www.w3.org/2001/XMLSchema"
    std::string Prefix;    // "p:" for xmlns:p="http://www.w3.org/2001/XMLSchema"; never an "xs" prefix
    bool Any() const { return Default || !Prefix.empty(); }
};

// The binding that the text's first schema start tag declares (none without one).
TXsdBinding FindXsdBinding(std::string_view text);

// Cuts comments, then the content of <xsd:documentation> and <xs:documentation>
// elements, then that of the documentation elements as the text's own binding writes
// them (<documentation>, <p:documentation>), out of the text. The markers and tags stay.
std::string Preprocess(std::string_view text);
// The same cuts on a text the caller owns, in its own buffer; returns the text's binding.
// Settled, where given, tells whether the cuts would find nothing more to cut in the
// result, its line breaks changed or not: so where no documentation element written the
// binding's own way had content to cut (its cut may change what the binding reads).
TXsdBinding PreprocessInPlace(std::string& text, bool* Settled = nullptr);

// A tag as cut from the text: its offset and length (from "<" to ">").
struct TTagSpan {
    uint32_t Offset;
    uint32_t Length;
};
// Every tag of the text in order, in one pass: "<" and ">" outside double quotes,
// where every double quote anywhere in the text toggles the quote state.
std::vector<TTagSpan> CutTags(std::string_view text);

// Included and imported documents kept from one load to the next, read, preprocessed and
// cut into tags once: a batch of schemas that share a family of common documents reads
// each of them once. For a run over files that do not change meanwhile (the command
// line's batch). Loads that share a cache take turns; they never run at once.
class TDocumentCache {
public:
    struct Document;

private:
    friend class TXmlSchema;
    // By canonical location: "f" + canonical path, "u" + normalised URL.
    TFlatHash<std::string, std::shared_ptr<Document>, TNameHash> FByLocation;
};

// One loaded text: preprocessed once and cut into tags once, then walked as often as it
// is included.
struct TDocumentCache::Document {
    std::string Text;
    TXsdBinding Binding;
    std::vector<TTagSpan> Tags;
    // What a walk of an included document does, decided once from its tags: each tag that
    // makes a node, and each closing tag that climbs a level, in document order; the
    // other tags are passed over. The main text is walked once and decides as it goes,
    // unless a count of the load plans it first (see CountFinalSize).
    struct Step {
        const TNodeClassInfo* Class;  // the node's class; nullptr: climb
        uint32_t Tag;                 // in Tags
        bool Opens;                   // the node takes the tags up to its closing tag
    };
    std::vector<Step> Steps;
    bool Planned = false;  // Steps are made: an included document, or a main text counted
    // The node each step made in the first walk of this document during the current load:
    // a later walk copies it instead of reading the tag's attributes again.
    std::vector<TXsdNode*> Made;
    uint64_t MadeInLoad = 0;
    uint64_t WalkedInLoad = 0;  // the last load that walked it
    // Its first clean walk in the load CleanLoad (see TXmlSchema::ResolveSchemaLocation):
    // the number of its first node, its node count, and the name it was walked under.
    uint64_t CleanLoad = 0;
    uint32_t CleanBegin = 0;
    uint32_t CleanNodes = 0;
    std::string CleanName;
    // Where a later walk may fold over it instead (see TXmlSchema::FoldRepeat): the
    // include or import it stands below, null when that node also has children of its
    // own; the walks below it, and how much deeper than its include they went.
    TNodeItem* CleanInclude = nullptr;
    std::size_t CleanWalks = 0;
    std::size_t CleanDeeper = 0;
    bool Walking = false;       // a walk of it is under way: including it again is a cycle
    bool Counting = false;      // the same for the count of the load's final size

    // Marks Flag (Walking or Counting) and deepens Depth for exactly as long as a walk of
    // the document lasts.
    class TChainLink {
    public:
        TChainLink(bool& Flag, std::size_t& Depth) : FFlag(Flag), FDepth(Depth) {
            FFlag = true;
            ++FDepth;
        }
        ~TChainLink() {
            FFlag = false;
            --FDepth;
        }
        TChainLink(const TChainLink&) = delete;
        TChainLink& operator=(const TChainLink&) = delete;

    private:
        bool& FFlag;
        std::size_t& FDepth;
    };
};

bool IsXsdTag(std::string_view tag);
TTagKind ClassifyTag(std::string_view tag);
std::string_view LocalName(std::string_view tag);
// A tag in the XML Schema namespace as Binding writes it (unprefixed, or with the bound
// prefix): its kind and local name. tagOther for any other tag.
TTagKind ClassifyBoundTag(std::string_view tag, const TXsdBinding& Binding, std::string_view& Local);

// Line breaks CR, LF and CR LF become CR LF, as a pane holds them. A text that grows
// past MaxBytes on the way (a lone CR becomes two bytes) raises ELimitError, before
// the memory for it is taken.
std::string NormalizeLineBreaks(std::string_view text, std::size_t MaxBytes = limits::kMaxDocumentBytes);
// The same on the text itself: it grows once by the bytes its line breaks gain and its
// characters move back to front, so no second copy of the text is made beside it.
void NormalizeLineBreaksInPlace(std::string& text, std::size_t MaxBytes = limits::kMaxDocumentBytes);

// A count of bytes as a user writes it: digits, then optionally K, M, G or T (powers
// of 1024, "KiB", "MB" and lower case read alike). Nothing when it is no such count
// or does not fit.
std::optional<std::size_t> ParseByteCount(std::string_view text);

// The memory budget of a load by default: VELMORA_MAX_MEMORY when it is set and valid
// (at least limits::kMinLoadMemoryBytes), else a quarter of the physical memory, at
// most limits::kMaxLoadMemoryBytes.
std::size_t DefaultLoadMemoryBytes();
// The budget VELMORA_MAX_MEMORY sets; an error message when it is set but invalid.
std::optional<std::size_t> MemoryBudgetFromEnvironment(std::string& Error);

// The bounds of one load. The defaults are the program's; tests and the fuzzer shorten them.
struct TLoadLimits {
    std::size_t MaxWalks = limits::kMaxWalksPerLoad;
    std::size_t MaxNodes = limits::kMaxTreeNodes;
    // The bytes the load's tree and documents may take (see limits::kMaxLoadMemoryBytes).
    std::size_t MaxMemoryBytes = DefaultLoadMemoryBytes();
    // One document's text, after its line breaks became CR LF and comments were cut.
    std::size_t MaxDocumentBytes = limits::kMaxDocumentBytes;
};

class TXmlSchema {
public:
    // Owns an HTTP client on libcurl, with the request header Accept "text/*", and
    // reads included files from disk.
    TXmlSchema();
    // The same with another HTTP client (Accept is set to "text/*" on it).
    explicit TXmlSchema(std::unique_ptr<IHttpClient> HttpClient);
    // Every included or imported document comes from Source (the HTTP client is then unused).
    explicit TXmlSchema(std::unique_ptr<IDocumentSource> Source);
    ~TXmlSchema();
    TXmlSchema(const TXmlSchema&) = delete;
    TXmlSchema& operator=(const TXmlSchema&) = delete;

    // Clears the tree, then preprocesses and walks the text. FileName is where the
    // text came from (a path, a URL or nothing); it only serves to resolve includes.
    void LoadNodes(std::string_view Text, std::string_view FileName);
    // The same, taking the text over instead of copying it.
    void LoadNodesOwned(std::string&& Text, std::string_view FileName);
    // The main document's schema node: the first root-level node, when it is a TSchema;
    // else (nothing loaded) nullptr. The generator makes the unit from it.
    TSchema* MainSchema();
    // The tree listing: TreeText of the root collection at depth 0.
    std::string NodeTree() const;

    void SetLoadLimits(const TLoadLimits& Limits) { FLoadLimits = Limits; }
    // Whether a walk that repeats an earlier one, and is sure to make the same nodes, is
    // folded over it (see TNodeItem::Fold): its nodes are made only when read. On by
    // default; off, every walk makes its nodes.
    void SetFoldRepeats(bool Fold) { FFoldRepeats = Fold; }
    // Loads poll Control's cancel request (between documents, every few thousand nodes
    // and during fetches) and count into it; null (the default) when no one watches.
    // Control must outlive the loads.
    void SetRunControl(TRunControl* Control) {
        FControl = Control;
        FHttpClient->SetRunControl(Control);
    }
    // Every later fetch goes through Routes first: location maps, XML catalogs and the
    // cache of fetched documents (reader/FetchRoutes.h); included files are still read
    // from disk. A catalog that cannot be read is an error here.
    void SetFetchRoutes(TFetchRoutes Routes);
    // Later loads take included and imported documents from Cache, and leave there those
    // they read; without a cache every load reads its documents afresh.
    void ShareDocuments(std::shared_ptr<TDocumentCache> Cache) { FCache = std::move(Cache); }

    TNodeCollection& Root() { return *FRoot; }
    // The size of the loaded tree: its nodes, and the bytes its arena handed out and
    // holds (nodes, links and attribute records).
    struct TTreeFigures {
        std::size_t Nodes = 0;
        std::size_t ArenaUsed = 0;
        std::size_t ArenaHeld = 0;
    };
    TTreeFigures TreeFigures() const {
        return {FNodes, FArena ? FArena->Used() : 0, FArena ? FArena->Held() : 0};
    }
    IHttpClient& HttpClient() { return *FHttpClient; }
    // The most text a unit made from this load may keep (TUnitOptions::MaxTextBytes):
    // half of what the memory budget leaves beside the tree and its documents' tables,
    // since a caller that wants the unit in one string joins it from that text, and at
    // most limits::kMaxUnitBytes.
    std::size_t UnitTextRoom() const;

private:
    using Document = TDocumentCache::Document;
    struct Walk;

    // Preprocesses and cuts the text; an included document (walked perhaps many times)
    // also gets its tag actions. Settled: the binding of a text preprocessed already,
    // which preprocessing again would not change (see PreprocessInPlace).
    Document& AddDocument(std::string Text, std::string_view FileName, bool Included,
                          const TXsdBinding* Settled = nullptr);
    // The document Key names, from the shared cache, read by Read when it is not there.
    // Read may set *Settled to the binding of the text it gives (see AddDocument).
    template <class TRead>
    Document& CachedDocument(const std::string& Key, std::string_view FileName, TRead&& Read,
                             const std::optional<TXsdBinding>* Settled = nullptr);
    Document& LocalDocument(const std::string& Path, bool IsImport);
    Document& RemoteDocument(const std::string& Url);

    void WalkTags(Document& doc, std::string_view FileName, TNodeItem* StartParent);
    void WalkSteps(Walk& walk, Document& doc, std::size_t First, TNodeItem* Parent, bool KeepMade);
    // Counts Bytes more of the load's documents against the memory budget; past it,
    // raises the budget's ELimitError naming FileName.
    void ChargeMemory(std::size_t Bytes, std::string_view FileName);
    [[noreturn]] void ThrowMemoryBudget(std::string_view FileName) const;
    // Opens: the tag takes the tags up to its closing tag (the node may get children of
    // its own).
    TXsdNode* CreateNode(Walk& walk, TNodeItem* Parent, const TNodeClassInfo& cls, std::string_view tag,
                         TXsdNode*& Made, bool Opens);
    // CreateNode past the node limit's check: makes the node and places it.
    TXsdNode* MakeNode(Walk& walk, TNodeItem* Parent, const TNodeClassInfo& cls, std::string_view tag,
                       TXsdNode*& Made, bool Opens);
    // Hook: include and import nodes are resolved here, the moment they are made,
    // before the walk goes on (their documents are walked below them).
    void ResolveSchemaLocation(TXsdIdSchemaLoc& node, std::string_view FileName, bool Opens);
    // A repeat of doc's clean walk below node that is sure to be clean and within the
    // limits: node is folded over the first walk's include (see TNodeItem::Fold) and the
    // load counts on as if it had walked it. False where it is not sure: the walk is then
    // made (the count of the load may have run first, as it would for the walk).
    bool FoldRepeat(TXsdIdSchemaLoc& node, Document& doc);
    // The document an include or import names (nullptr for an import without a
    // location), loaded once per load; Name gets its path or URL. A location whose
    // reading failed during the count below fails again with the same error.
    // The error of a load past its walk limit, at the document Name.
    ELimitError WalkLimitError(const std::string& Name) const;
    Document* IncludedDocument(bool IsImport, std::string_view Location, std::string_view FileName,
                               std::string& Name);
    // Room for the nodes of a document's first walk in this load.
    void PrepareMade(Document& doc, std::string_view FileName);
    // Once the tree is made: frees what only its walks needed (the nodes each tag made,
    // and the tag lists and actions of documents no later load can take from the cache).
    void ReleaseWalkTables();

    // The first time a document is walked again, the whole load is counted before it
    // grows further: the same walk over the tags, making no nodes (documents are read
    // as the walk would read them). A family whose includes multiply its nodes ends
    // there, at the node, walk or memory limit, before its tree takes the memory.
    struct Count;
    void CountFinalSize();
    void CountWalk(Document& doc, std::string_view FileName, Count& count);
    void CountTags(Document& doc, std::string_view FileName, Count& count);
    bool AddWalked(Document& Target, std::string_view Name, Count& count);

    // The memory of the loaded tree's nodes (declared first: it goes last).
    std::unique_ptr<TNodeArena> FArena;
    // Reads the attributes of the load's tags into the arena.
    TAttributeParser FAttributes;
    std::unique_ptr<TNodeCollection> FRoot;
    std::unique_ptr<IHttpClient> FHttpClient;
    std::unique_ptr<IDocumentSource> FSource;
    // The loaded texts: node properties are views into them, so they live as long as the tree.
    std::vector<std::shared_ptr<Document>> FDocuments;
    std::shared_ptr<TDocumentCache> FCache;
    // The documents of this load by location, each read or fetched once: "f" + canonical
    // path, "p" + path as built (spares the file system a lookup), "u" + normalised URL.
    TFlatHash<std::string, Document*, TNameHash> FByLocation;
    // Includes and imports being walked, one inside the other.
    std::size_t FDepth = 0;
    uint32_t FNextNumber = 0;  // the pre-order number of the next node made
    // The main text's document, and whether an include or import led back to it.
    Document* FMainDocument = nullptr;
    std::string FMainFileName;
    // Whether this load has been counted (see CountFinalSize), and the locations the
    // count could not read, with their errors.
    bool FCounted = false;
    TFlatHash<std::string, std::exception_ptr, TNameHash> FFailed;
    // Include and import nodes the count made outside the tree (their copies in the tree
    // refer to the texts they keep): deleted after the tree, before the arena goes.
    std::vector<TXsdNode*> FLoose;
    void DeleteLoose();
    bool FCircleToMain = false;
    // Walks of included documents that repeat an earlier one (see TRepeatedWalks): the
    // nodes made are noted while FRecording walks are under way. A walk is clean when no
    // include inside it was left out for standing in the chain (other than one back to
    // the main document, left out wherever it stands) and none of its documents climbed
    // above its include: two clean walks of a document under one name make the same
    // nodes. FContextCuts and FEscapes count what makes a walk unclean.
    std::unique_ptr<TRepeatedWalks> FRepeats;
    std::size_t FCountedNodes = 0;  // the nodes the count found the load makes, when it counted
    uint32_t FRecording = 0;
    std::size_t FContextCuts = 0;
    std::size_t FEscapes = 0;
    // The deepest include met so far (see FoldRepeat).
    std::size_t FDeepest = 0;
    bool FFoldRepeats = true;
    // This load, among all loads of the process (a document's Made belongs to one load).
    uint64_t FLoadId = 0;
    // Includes and imports walked and nodes made in this load, against their limits.
    std::size_t FWalks = 0;
    std::size_t FNodes = 0;
    // Bytes of this load's documents (texts, tag lists and tables) against the budget;
    // the arena holds the nodes' bytes against the rest of it.
    std::size_t FDocumentBytes = 0;
    TLoadLimits FLoadLimits;
    TRunControl* FControl = nullptr;
};

}  // namespace velmora
