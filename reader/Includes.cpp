// Includes and imports: the moment CreateNode makes an include or import node, the
// document it names is loaded (once per load), and walked below the node with its own
// tag counter, recursively.
//
// Where the document comes from: an import whose schemaLocation is an absolute http or
// https URL is fetched from there. Any other include or import is joined to the
// document that names it: fetched relative to its URL when that document came over
// HTTP, read from disk relative to its folder otherwise. An import without a
// schemaLocation only declares a namespace and loads nothing.
//
// Cycles: a document already being walked in the current chain (itself or an
// including document) is not walked again; its include node stays, empty. Met again
// outside the chain, a document is walked again, or its include is folded over the
// include of its first walk where that is sure to give the same nodes (FoldRepeat).
#include <algorithm>
#include <string>

#include "model/Limits.h"
#include "model/Text.h"
#include "reader/FileIO.h"
#include "reader/Locations.h"
#include "reader/XmlSchema.h"

namespace velmora {

TXmlSchema::Document* TXmlSchema::IncludedDocument(bool IsImport, std::string_view Location,
                                                   std::string_view FileName, std::string& Name) {
    if (IsImport && Location.empty()) return nullptr;
    // An absolute URL is fetched, whether an import or an include names it (joined to the
    // folder of a local file it would name no file at all).
    const bool remote = IsAbsoluteUrl(Location) || IsRemoteLocation(FileName);
    if (IsAbsoluteUrl(Location))
        Name = NormalizeUrl(Location);
    else if (remote)
        Name = NormalizeUrl(UrlFolderPart(FileName).append(Location));
    else
        Name.assign(FolderPart(FileName)).append(Location);
    if (!FFailed.empty())
        if (const auto* failed = FFailed.Find(Name)) std::rethrow_exception(failed->Second);
    return remote ? &RemoteDocument(Name) : &LocalDocument(Name, IsImport);
}

ELimitError TXmlSchema::WalkLimitError(const std::string& Name) const {
    return ELimitError("The load walks more than " + std::to_string(FLoadLimits.MaxWalks) +
                       " included and imported documents (the walk limit) at " + HideUserInfo(Name));
}

void TXmlSchema::ResolveSchemaLocation(TXsdIdSchemaLoc& node, std::string_view FileName, bool Opens) {
    const bool isImport = &node.Info() == &TImport::ClassInfo;
    std::string name;  // the document's path or URL: the file name of its walk
    Document* doc = IncludedDocument(isImport, node.SchemaLocation(), FileName, name);
    if (!doc) return;
    node.Document = doc;
    if (doc->Walking) {
        if (doc == FMainDocument)
            FCircleToMain = true;
        else
            ++FContextCuts;
        return;
    }
    FDeepest = std::max(FDeepest, FDepth);
    if (FDepth >= limits::kMaxIncludeDepth)
        throw ELimitError("Includes and imports nest more than " + std::to_string(limits::kMaxIncludeDepth) +
                           " levels deep at " + HideUserInfo(name));
    if (++FWalks > FLoadLimits.MaxWalks) throw WalkLimitError(name);
    // A document walked cleanly before under the same name is walked again the same way
    // when this walk is clean too: its nodes are noted as a repeat of that walk, or not
    // made at all where the repeat is sure to be clean (folded).
    const bool repeat = doc->CleanLoad == FLoadId && doc->CleanName == name;
    if (repeat && !Opens && FoldRepeat(node, *doc)) return;
    const std::size_t cuts = FContextCuts, escapes = FEscapes, nodes = FNodes, walks = FWalks;
    const std::size_t deepest = FDeepest;
    FDeepest = FDepth;
    std::size_t slot = 0;
    if (repeat) {
        if (!FRepeats) FRepeats = std::make_unique<TRepeatedWalks>();
        slot = FRepeats->Walks.size();
        FRepeats->Walks.push_back({&node, node.Number + 1, doc->CleanBegin, 0,
                                   static_cast<uint32_t>(FRepeats->Nodes.size())});
        ++FRecording;
    }
    {
        const Document::TChainLink link(doc->Walking, FDepth);
        WalkTags(*doc, name, &node);
    }
    const std::size_t deeper = FDeepest - FDepth;
    FDeepest = std::max(deepest, FDeepest);
    const bool clean = FContextCuts == cuts && FEscapes == escapes;
    const std::size_t made = FNodes - nodes;
    if (repeat) {
        --FRecording;
        if (clean && made == doc->CleanNodes) FRepeats->Walks[slot].Nodes = doc->CleanNodes;
    } else if (clean && doc->CleanLoad != FLoadId && made > 0 && made <= UINT32_MAX) {
        doc->CleanLoad = FLoadId;
        doc->CleanBegin = node.Number + 1;
        doc->CleanNodes = static_cast<uint32_t>(made);
        doc->CleanName = name;
        // The include's children are this walk's nodes and no others when its tag is
        // empty: a later walk may fold over them.
        doc->CleanInclude = Opens ? nullptr : &node;
        doc->CleanWalks = FWalks - walks;
        doc->CleanDeeper = deeper;
    }
}

bool TXmlSchema::FoldRepeat(TXsdIdSchemaLoc& node, Document& doc) {
    // The nodes of a repeat noted while they are made would miss those of a fold.
    if (!FFoldRepeats || !doc.CleanInclude || FRecording) return false;
    // The count comes first, as for a walk (see WalkTags).
    if (doc.WalkedInLoad == FLoadId && !FCounted) CountFinalSize();
    // The walk would meet the same includes at the same depths below this one, and cut
    // none. A document it walks standing in the chain above would be one that leads back
    // to this one (along that chain) other than through the main document: the clean
    // walk would have met this one again below itself, and cut it. Past a limit, the
    // walk is made, to fail where it fails. (The count has held the whole load's walks
    // and nodes to their limits already; the depth depends on where the repeat stands.)
    if (FDepth + doc.CleanDeeper >= limits::kMaxIncludeDepth || doc.CleanWalks > FLoadLimits.MaxWalks - FWalks ||
        doc.CleanNodes > FLoadLimits.MaxNodes - std::min(FNodes, FLoadLimits.MaxNodes))
        return false;
    if (FControl) FControl->ThrowIfCancelled();
    node.Fold(*doc.CleanInclude);
    FNextNumber += doc.CleanNodes;
    FNodes += doc.CleanNodes;
    FWalks += doc.CleanWalks;
    FDeepest = std::max(FDeepest, FDepth + doc.CleanDeeper);
    if (!FRepeats) FRepeats = std::make_unique<TRepeatedWalks>();
    FRepeats->Walks.push_back({&node, node.Number + 1, doc.CleanBegin, doc.CleanNodes, TRepeatedWalks::kFolded});
    if (FControl) FControl->Nodes.store(FNodes, std::memory_order_relaxed);
    return true;
}

template <class TRead>
TXmlSchema::Document& TXmlSchema::CachedDocument(const std::string& Key, std::string_view FileName, TRead&& Read,
                                                 const std::optional<TXsdBinding>* Settled) {
    if (FCache) {
        if (const auto* entry = FCache->FByLocation.Find(Key)) {
            const Document& cached = *entry->Second;
            ChargeMemory(cached.Text.capacity() + cached.Tags.capacity() * sizeof(TTagSpan) +
                             cached.Steps.capacity() * sizeof(Document::Step),
                         FileName);
            FDocuments.push_back(entry->Second);  // the tree views into its text
            return *entry->Second;
        }
    }
    std::string text = Read();
    Document& doc = AddDocument(std::move(text), FileName, true, Settled && *Settled ? &**Settled : nullptr);
    if (FCache) FCache->FByLocation.Emplace(Key, FDocuments.back());
    return doc;
}

TXmlSchema::Document& TXmlSchema::LocalDocument(const std::string& Path, bool IsImport) {
    std::string asBuilt = 'p' + Path;
    if (const auto* known = FByLocation.Find(asBuilt)) return *known->Second;
    const std::optional<std::string> canonical = FSource->LocateFile(Path);
    if (!canonical) throw EFileError((IsImport ? "Can't find the import file " : "Can't find the include file ") + Path);
    std::string key = 'f' + *canonical;
    Document* doc;
    if (const auto* known = FByLocation.Find(key)) {
        doc = known->Second;
    } else {
        std::optional<TXsdBinding> settled;
        doc = &CachedDocument(key, Path, [&] {
            // Read as a text file: its line breaks become CR LF, and it ends with one.
            // Comments and documentation are cut first (in a documented family they are
            // most of the bytes), then the line breaks are converted where the text lies,
            // in the room the read left; a text that lost much in the cut is copied to
            // its size. (A cut never joins a CR to an LF: its markers stay.)
            std::string text = FSource->ReadFile(Path);
            bool done = false;
            const TXsdBinding binding = PreprocessInPlace(text, &done);
            if (done) settled = binding;
            // The limit holds for the text as it will be kept, its final CR LF included.
            const std::size_t max = FLoadLimits.MaxDocumentBytes;
            try {
                NormalizeLineBreaksInPlace(text, max < 2 ? 0 : max - 2);
            } catch (const ELimitError&) {
                throw ELimitError("The schema " + Path + " is larger than " + ByteCountText(max) +
                                  " once its line breaks are CR LF (the document size limit)");
            }
            if (!text.empty() && !EndsWith(text, CRLF)) text += CRLF;
            if (text.capacity() - text.size() > text.size() / 8) text.shrink_to_fit();
            return text;
        }, &settled);
        FByLocation.Emplace(key, doc);
    }
    FByLocation.Emplace(asBuilt, doc);
    return *doc;
}

TXmlSchema::Document& TXmlSchema::RemoteDocument(const std::string& Url) {
    std::string key = 'u' + Url;
    if (const auto* known = FByLocation.Find(key)) return *known->Second;
    Document& doc = CachedDocument(key, Url, [&] { return FSource->Fetch(Url); });
    FByLocation.Emplace(key, &doc);
    return doc;
}

}  // namespace velmora
