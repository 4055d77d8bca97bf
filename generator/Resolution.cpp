#include "generator/Resolution.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "generator/ClassTemplates.h"
#include "generator/Members.h"
#include "generator/Names.h"
#include "generator/NodeKind.h"
#include "generator/NodeOperations.h"
#include "generator/UnitNames.h"
#include "generator/Walk.h"
#include "model/FlatHash.h"
#include "model/Limits.h"
#include "model/Text.h"
#include "model/Walk.h"

namespace velmora {

// ---------------------------------------------------------------------------
// The index.

namespace {

// Keys of the two lookups by type name, beside the node classes of declarations.
const char kComplexTypeKind = 0;
const char kNamedTypeKind = 0;
const char kSimpleTypeKind = 0;

bool DerivesFrom(const TNodeClassInfo* Class, const TNodeClassInfo& Base) { return Class && Class->Derives(Base); }

// What the index holds: simple types, complex types, and declarations (Ref empty);
// and where a schema root starts. The class's part of the answer, one climb of its
// class chain, is kept per class (a tree has a few dozen classes).
enum : uint8_t { kIndexedClass = 1, kDeclarationClass = 2, kSchemaClass = 4, kLocationClass = 8 };

uint8_t ClassFlags(const TNodeClassInfo* Class) {
    uint8_t flags = 0;
    for (const TNodeClassInfo* c = Class; c; c = c->Base) {
        if (c == &TSimpleType::ClassInfo || c == &TComplexType::ClassInfo) flags |= kIndexedClass;
        if (c == &TXsdIdNameRef::ClassInfo) flags |= kDeclarationClass;
        if (c == &TSchema::ClassInfo) flags |= kSchemaClass;
        if (c == &TXsdIdSchemaLoc::ClassInfo) flags |= kLocationClass;
        if (c == &TRedefine::ClassInfo) return flags & ~kLocationClass;  // a redefine is its own kind
    }
    return flags;
}

// The flags of each class met, in a small table keyed by the class's address.
class TClassFlagCache {
public:
    // Class is never null (an empty slot's class is).
    uint8_t Of(const TNodeClassInfo* Class) {
        TSlot& slot = FSlots[(reinterpret_cast<std::uintptr_t>(Class) >> 4) % kSlots];
        if (slot.Class != Class) slot = TSlot{Class, ClassFlags(Class)};
        return slot.Flags;
    }

private:
    static constexpr std::size_t kSlots = 256;
    struct TSlot {
        const TNodeClassInfo* Class = nullptr;
        uint8_t Flags = 0;
    };
    TSlot FSlots[kSlots];
};

bool IsIndexed(TNodeItem* Node, uint8_t Flags) {
    if (Flags & kIndexedClass) return true;
    return (Flags & kDeclarationClass) && static_cast<TXsdIdNameRef*>(Node)->Ref().empty();
}

// The name a node is recorded under: a simpleType's name, a declaration's Name.
std::string_view NameOf(TXsdNode* Node) {
    if (auto* simple = NodeAs<TSimpleType>(Node)) return simple->Name();
    return static_cast<TXsdIdNameRef*>(Node)->Name();
}

// Does the indexed node answer a lookup of Kind? A declaration is found by its own
// class and as any named declaration; complex types also by the two type lookups.
bool Answers(TXsdNode* Node, const void* Kind) {
    if (Kind == &kNamedTypeKind) return NodeIs<TSimpleType>(Node) || NodeIs<TComplexType>(Node);
    if (Kind == &kComplexTypeKind) return NodeIs<TComplexType>(Node);
    if (Kind == &kSimpleTypeKind) return NodeIs<TSimpleType>(Node);
    auto* decl = NodeAs<TXsdIdNameRef>(Node);
    return decl && decl->Ref().empty() && (Kind == &TXsdIdNameRef::ClassInfo || Kind == &decl->Info());
}

// The nodes below Top as the last of them in pre-order numbers them (0 when it does not),
// or the reader's count of them where it gave one: the last node is found through the
// last child of every level, and the top level's children of a large schema lie far
// apart in memory.
uint32_t NumberedBelow(const TNodeItem& Top) {
    if (const auto* schema = NodeAs<TSchema>(const_cast<TNodeItem*>(&Top)); schema && schema->LoadedNodes)
        return schema->LoadedNodes;
    const TNodeItem* last = &Top;
    while (const TNodeItem* child = last->LastChild()) last = child;
    return last->Number > Top.Number ? last->Number - Top.Number : 0;
}

}  // namespace

// The index of one whole tree. Each name owns a run of entries in document order (every
// indexed node of that name, whatever its kind); a schema root's lookup takes the first
// entry of the run that lies inside the root's range of pre-order numbers and answers
// the kind asked for.
struct TLoadIndex {
    struct TEntry {
        TXsdNode* Node;
        uint32_t Order;  // pre-order number in the indexed tree
        uint32_t Run;    // the number of its name's run (while the index is built)
    };
    // A name's run in Entries.
    struct TRun {
        uint32_t Begin = 0;
        uint32_t Count = 0;
    };

    const TRun* Probe(std::string_view Name) const {
        const auto* entry = Names.Find(Name);
        return entry ? &entry->Second : nullptr;
    }

    // Each name's run, kept in its slot (a lookup reads no further table before the
    // entries). The names are views of the loaded text, as long-lived as the tree.
    TFlatHash<std::string_view, TRun, TNameHash> Names;
    std::vector<TEntry> Entries;
    std::vector<TSchemaIndex> Roots;  // the indexed top and every schema node below it, in pre-order
    // The answers of lookups that had many entries of their run to pass (the local
    // elements and attributes of a name answer no type lookup of it), by kind, run and
    // root: asked again, they cost one probe. They belong to the run that made the index.
    struct TFoundKey {
        const void* Kind;
        uint32_t Run;
        uint32_t First;  // the root's first number: one per root
        bool operator==(const TFoundKey& o) const { return Kind == o.Kind && Run == o.Run && First == o.First; }
    };
    struct TFoundKeyHash {
        std::size_t operator()(const TFoundKey& k) const {
            return std::hash<const void*>()(k.Kind) ^ (std::size_t(k.Run) * 0x9E3779B97F4A7C15ull) ^
                   (std::size_t(k.First) * 0xC2B2AE3D27D4EB4Full);
        }
    };
    mutable TFlatHash<TFoundKey, TXsdNode*, TFoundKeyHash> Found;
    // Every include and import (no redefine), in pre-order, with the root it stands in.
    // Each with the numbers of the places they stand at (a folded repeat's are those of
    // the walk it repeats: see ForEachLocation).
    struct TLocation {
        TXsdIdSchemaLoc* Node;
        TNodeItem* In;
        uint32_t Number;
        uint32_t InNumber;
    };
    std::vector<TLocation> Locations;

    // The repeated walks the index passed over (see TRepeatedWalks), in pre-order: the
    // numbers [Begin, End) have no entries of their own and stand for [Begin - Delta,
    // End - Delta); their nodes are the reader's, At on.
    struct TRepeat {
        uint32_t Begin;
        uint32_t End;
        uint32_t Delta;
        uint32_t At;  // or TRepeatedWalks::kFolded: the nodes are found below Include
        TNodeItem* Include;
        // The next repeat of another walk (a document included in many places leaves a
        // row of repeats of one walk).
        uint32_t Next = 0;
    };
    std::vector<TRepeat> Repeats;
    const std::vector<TNodeItem*>* RepeatNodes = nullptr;
    // Finds the nodes of folded repeats, which are made as they are asked for.
    mutable TNodeFinder Finder;

    TNodeItem* RepeatNode(const TRepeat& Repeat, uint32_t Number) const {
        if (Repeat.At == TRepeatedWalks::kFolded) return Finder.Find(*Repeat.Include, Number);
        return (*RepeatNodes)[Repeat.At + (Number - Repeat.Begin)];
    }
    // The repeat passed over that holds the number, or null.
    const TRepeat* RepeatHolding(uint32_t Number) const {
        auto it = std::upper_bound(Repeats.begin(), Repeats.end(), Number,
                                   [](uint32_t n, const TRepeat& r) { return n < r.Begin; });
        return it != Repeats.begin() && Number < (--it)->End ? &*it : nullptr;
    }
    TXsdNode* FindAcrossRepeats(const void* Kind, const TRun& Run, uint32_t First, uint32_t Last) const;
    // The ranges FindAcrossRepeats reads, one inside the other (kept for its next call).
    static constexpr uint32_t kNoWalk = UINT32_MAX;
    struct TFrame {
        uint32_t First;        // where the walk entered begins (kNoWalk: the range asked for)
        uint32_t Last;
        uint32_t Shift;        // what numbers read here add up to in the outermost repeat
        const TRepeat* Outer;  // the outermost repeat entered, or null
        const TEntry* Entry;   // the next entry of the run to read
        std::size_t Repeat;    // the next repeat to enter
    };
    mutable std::vector<TFrame> Frames;
    // The answers of the walks entered, by kind, run and the walk's first number: the
    // number of the first node in it that answers, or kNoWalk for none. A document
    // included in many places is read once for each name asked.
    mutable TFlatHash<TFoundKey, uint32_t, TFoundKeyHash> InWalk;
};

// A lookup in a tree with repeats: the first entry of the run in [First, Last) that
// answers Kind, in the tree's pre-order. A range inside a repeat is read in the walk it
// repeats; a repeat inside the range is read there, at its place. The node answered is
// the one standing at that place (a node of the repeat, not of the walk it repeats).
TXsdNode* TLoadIndex::FindAcrossRepeats(const void* Kind, const TRun& Run, uint32_t First, uint32_t Last) const {
    const TFoundKey key{Kind, Run.Begin, First};
    if (const auto* known = Found.Find(key)) return known->Second;
    const TEntry* const entries = Entries.data() + Run.Begin;
    const TEntry* const entriesEnd = entries + Run.Count;
    auto frameAt = [&](uint32_t first, uint32_t last, uint32_t shift, const TRepeat* outer) {
        const TEntry* e = std::lower_bound(entries, entriesEnd, first,
                                           [](const TEntry& x, uint32_t o) { return x.Order < o; });
        const auto r = std::lower_bound(Repeats.begin(), Repeats.end(), first,
                                        [](const TRepeat& x, uint32_t o) { return x.Begin < o; });
        return TFrame{first, last, shift, outer, e, static_cast<std::size_t>(r - Repeats.begin())};
    };
    uint32_t shift = 0;
    const TRepeat* outer = nullptr;
    while (const TRepeat* r = RepeatHolding(First)) {
        if (Last > r->End) break;  // never: a root's subtree lies inside a repeat or holds it whole
        First -= r->Delta;
        Last -= r->Delta;
        shift += r->Delta;
        if (!outer) outer = r;
    }
    std::vector<TFrame>& frames = Frames;
    frames.assign(1, frameAt(First, Last, shift, outer));
    frames.back().First = kNoWalk;  // the range asked for: its answer is kept in Found
    TXsdNode* found = nullptr;
    std::size_t steps = 0;  // entries read and walks entered
    // Found at Number as the outermost range counts (Number - Shift in each range): it is
    // the answer of every walk entered on the way too, as each was read from its start.
    auto keepAnswers = [&](uint32_t Number) {
        for (const TFrame& f : frames)
            if (f.First != kNoWalk) InWalk.Insert(TFoundKey{Kind, Run.Begin, f.First}).Second = Number - f.Shift;
    };
    while (!frames.empty() && !found) {
        ++steps;
        TFrame& f = frames.back();
        const uint32_t repeatBegin =
            f.Repeat < Repeats.size() && Repeats[f.Repeat].Begin < f.Last ? Repeats[f.Repeat].Begin : UINT32_MAX;
        if (f.Entry != entriesEnd && f.Entry->Order < f.Last && f.Entry->Order < repeatBegin) {
            const TEntry& e = *f.Entry++;
            if (Answers(e.Node, Kind)) {
                keepAnswers(e.Order + f.Shift);
                found = f.Outer ? static_cast<TXsdNode*>(RepeatNode(*f.Outer, e.Order + f.Shift)) : e.Node;
            }
        } else if (repeatBegin != UINT32_MAX) {
            const TRepeat& r = Repeats[f.Repeat];
            const uint32_t from = r.Begin - r.Delta, to = r.End - r.Delta;
            const TRepeat* const rOuter = f.Outer ? f.Outer : &r;
            const uint32_t rShift = f.Shift + r.Delta;
            // The walk it repeats read before: its answer, or none there nor in the repeats
            // of it that follow.
            if (const auto* known = InWalk.Find(TFoundKey{Kind, Run.Begin, from})) {
                if (known->Second == kNoWalk) {
                    f.Repeat = r.Next;
                    continue;
                }
                const uint32_t number = known->Second + rShift;
                keepAnswers(number);
                found = static_cast<TXsdNode*>(RepeatNode(*rOuter, number));
                continue;
            }
            ++f.Repeat;
            const TFrame inner = frameAt(from, to, rShift, rOuter);
            frames.push_back(inner);
        } else {
            if (f.First != kNoWalk) InWalk.Insert(TFoundKey{Kind, Run.Begin, f.First}).Second = kNoWalk;
            frames.pop_back();
        }
    }
    // A lookup that read little is cheaper read again than kept.
    constexpr std::size_t kShortLookup = 8;
    if (steps > kShortLookup) Found.Insert(key).Second = found;
    return found;
}

namespace {

// One walk below Top: each indexed node is noted with its name's run (made at the
// name's first node), every schema root's range of pre-order numbers and every include
// and import are noted; then the runs are laid out one after the other and each node goes
// into its name's run, so the runs keep document order. The name table grows with the
// distinct names, which on a family that includes one document in many places are far
// fewer than the indexed nodes. The walk also checks that the tree is numbered in
// pre-order from its top (Numbered) and counts its nodes.
TLoadIndex* BuildIndex(TNodeItem& Top, bool UseRepeats, bool& Numbered, uint32_t& Count) {
    auto load = std::make_unique<TLoadIndex>();
    // The reader's repeated walks, on the top it made: each is passed over and read in
    // the walk it repeats (see passRepeat below).
    const TRepeatedWalks* repeats = nullptr;
    if (auto* schema = NodeAs<TSchema>(&Top); UseRepeats && schema && schema->Repeats) repeats = schema->Repeats.get();
    if (repeats) load->RepeatNodes = &repeats->Nodes;
    std::size_t nextRepeat = 0;
    // Open roots: their place in Roots, innermost last, with the depth they stand at.
    std::vector<std::pair<uint32_t, uint32_t>> open;
    auto openRoot = [&](TNodeItem& root, uint32_t depth) {
        TSchemaIndex view;
        view.Root = &root;
        view.Load = load.get();
        view.First = root.Number + 1;  // the root itself is no declaration
        open.emplace_back(static_cast<uint32_t>(load->Roots.size()), depth);
        load->Roots.push_back(view);
    };
    auto closeRoots = [&](uint32_t depth, uint32_t last) {
        while (!open.empty() && open.back().second >= depth) {
            load->Roots[open.back().first].Last = last + 1;
            open.pop_back();
        }
    };
    // The entries in the order the walk meets them, copied into their runs afterwards.
    // Room for one per node, as the tree's last node in pre-order numbers them: they then
    // never move as they grow, and pages never written are never touched (most nodes
    // are no declaration). A hint only (a tree not numbered yet grows them as it goes),
    // held to the node limit.
    std::vector<TLoadIndex::TEntry> noted;
    // Repeats are passed over: the outermost ones' nodes are never met.
    std::size_t repeated = 0;
    if (repeats) {
        uint32_t outerEnd = 0;
        for (const TRepeatedWalks::TWalk& w : repeats->Walks)
            if (w.Begin >= outerEnd) {
                repeated += w.Nodes;
                outerEnd = w.Begin + w.Nodes;
            }
    }
    const std::size_t below = NumberedBelow(Top);
    const std::size_t nodes = below - std::min(below, repeated);
    noted.reserve(std::min<std::size_t>(nodes, limits::kMaxTreeNodes));
    TClassFlagCache classes;
    std::vector<uint32_t> counts;  // the entries of each run, by the run's number
    // What the index made of the node last met with a block of attribute records: is
    // it indexed, and the run of its name. Copies of a node share its records (and its
    // class), so these answers: a family that includes one document in many places
    // reads and hashes each name of it once, not once per copy.
    // As many as the tree has nodes (a power of two), up to room for the copies of large
    // documents: a small tree clears only a small table (calloc clears memory it reuses).
    struct TNameMemo {
        const TNodePropertyRec* Records;
        bool Indexed;
        uint32_t Run;
    };
    static_assert(std::is_trivially_default_constructible_v<TNameMemo>, "zeroed memory is empty memos");
    constexpr std::size_t kMaxNameMemos = 65536;
    const std::size_t memoCount = std::bit_ceil(std::clamp<std::size_t>(nodes, 64, kMaxNameMemos));
    const std::unique_ptr<TNameMemo[], decltype(&std::free)> memos(
        static_cast<TNameMemo*>(std::calloc(memoCount, sizeof(TNameMemo))), &std::free);
    if (!memos) throw std::bad_alloc();
    uint32_t last = 0;
    Count = 0;
    Numbered = Top.Number == Count++;  // the walk goes below Top
    openRoot(Top, 0);
    // A repeat below Include: passed over when the walk it repeats lies before it below
    // Top, indexed (in no repeat passed over). Its roots and locations are those of that
    // walk, moved onto its own nodes; a location standing in no root of that walk stands
    // in the root the repeat stands in.
    auto passRepeat = [&](TNodeItem& Include) {
        if (!repeats) return false;
        const std::vector<TRepeatedWalks::TWalk>& walks = repeats->Walks;
        while (nextRepeat < walks.size() && walks[nextRepeat].Begin <= Include.Number) ++nextRepeat;
        if (nextRepeat == walks.size() || walks[nextRepeat].Include != &Include) return false;
        const TRepeatedWalks::TWalk& w = walks[nextRepeat++];
        const uint32_t firstEnd = w.FirstBegin + w.Nodes;
        if (w.FirstBegin <= Top.Number + 1 || firstEnd >= w.Begin || load->RepeatHolding(w.FirstBegin)) return false;
        const TLoadIndex::TRepeat repeat{w.Begin, w.Begin + w.Nodes, w.Begin - w.FirstBegin, w.At,
                                         const_cast<TNodeItem*>(w.Include)};
        load->Repeats.push_back(repeat);
        const uint32_t delta = repeat.Delta;
        const std::size_t roots = load->Roots.size();
        auto root = std::lower_bound(load->Roots.begin(), load->Roots.end(), w.FirstBegin,
                                     [](const TSchemaIndex& r, uint32_t n) { return r.First - 1 < n; });
        const bool folded = repeat.At == TRepeatedWalks::kFolded;
        for (std::size_t i = static_cast<std::size_t>(root - load->Roots.begin());
             i < roots && load->Roots[i].First - 1 < firstEnd; ++i) {
            TSchemaIndex view = load->Roots[i];
            view.Root = folded ? nullptr : load->RepeatNode(repeat, view.First - 1 + delta);
            view.Within = folded ? repeat.Include : nullptr;
            view.First += delta;
            view.Last += delta;
            load->Roots.push_back(view);
        }
        TNodeItem* const around = load->Roots[open.back().first].Root;
        const std::size_t locations = load->Locations.size();
        auto location = std::lower_bound(load->Locations.begin(), load->Locations.end(), w.FirstBegin,
                                         [](const TLoadIndex::TLocation& l, uint32_t n) { return l.Number < n; });
        for (std::size_t i = static_cast<std::size_t>(location - load->Locations.begin());
             i < locations && load->Locations[i].Number < firstEnd; ++i) {
            const TLoadIndex::TLocation l = load->Locations[i];
            const bool inWalk = l.InNumber >= w.FirstBegin && l.InNumber < firstEnd;
            if (folded) {
                load->Locations.push_back({l.Node, inWalk ? l.In : around, l.Number + delta,
                                           inWalk ? l.InNumber + delta : around->Number});
                continue;
            }
            TNodeItem* const moved = inWalk ? load->RepeatNode(repeat, l.InNumber + delta) : around;
            load->Locations.push_back({static_cast<TXsdIdSchemaLoc*>(load->RepeatNode(repeat, l.Number + delta)), moved,
                                       l.Number + delta, moved->Number});
        }
        Count += w.Nodes;
        last = repeat.End - 1;
        return true;
    };
    WalkTree(Top, [&](TNodeItem& node, uint32_t depth) {
        if (node.Number != Count++) Numbered = false;
        closeRoots(depth, last);
        last = node.Number;
        const TNodeClassInfo* nodeClass = node.NodeClass();
        if (!nodeClass) return TWalkStep::Descend;
        const uint8_t flags = classes.Of(nodeClass);
        if (flags & kSchemaClass) openRoot(node, depth);
        if (flags & kLocationClass) {
            TNodeItem* const in = load->Roots[open.back().first].Root;
            load->Locations.push_back({static_cast<TXsdIdSchemaLoc*>(&node), in, node.Number, in->Number});
            if (Numbered && passRepeat(node)) return TWalkStep::Skip;
        }
        if (!(flags & (kIndexedClass | kDeclarationClass))) return TWalkStep::Descend;
        auto* xsd = static_cast<TXsdNode*>(&node);
        const TNodePropertyRec* records = xsd->Properties.begin();
        TNameMemo& memo = memos[(reinterpret_cast<std::uintptr_t>(records) >> 4) & (memoCount - 1)];
        uint32_t run = memo.Run;
        if (records && memo.Records == records) {
            if (!memo.Indexed) return TWalkStep::Descend;
        } else {
            const bool indexed = IsIndexed(&node, flags);
            memo = TNameMemo{records, indexed, 0};
            if (!indexed) return TWalkStep::Descend;
            bool added = false;
            auto& name = load->Names.Insert(NameOf(xsd), &added);
            if (added) {
                name.Second.Begin = static_cast<uint32_t>(counts.size());  // the run's number until laid out
                counts.push_back(0);
            }
            run = memo.Run = name.Second.Begin;
        }
        ++counts[run];
        noted.push_back(TLoadIndex::TEntry{xsd, node.Number, run});  // the number read while the node is at hand
        return TWalkStep::Descend;
    });
    closeRoots(0, last);
    // Passed over, repeats must still account for every node the load made: a tree that
    // does not is indexed again, walking every node.
    if (!load->Repeats.empty() && Count != static_cast<TSchema&>(Top).LoadedNodes) Numbered = false;
    for (std::size_t i = load->Repeats.size(); i-- > 0;) {
        TLoadIndex::TRepeat& r = load->Repeats[i];
        const bool sameNext = i + 1 < load->Repeats.size() &&
                              load->Repeats[i + 1].Begin - load->Repeats[i + 1].Delta == r.Begin - r.Delta;
        r.Next = sameNext ? load->Repeats[i + 1].Next : static_cast<uint32_t>(i + 1);
    }
    // The runs laid out one after the other: where each begins, by its number.
    std::vector<uint32_t> begins(counts.size());
    uint32_t next = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        begins[i] = next;
        next += counts[i];
    }
    load->Names.ForEach([&](auto& name) {
        const uint32_t number = name.Second.Begin;
        name.Second = TLoadIndex::TRun{begins[number], counts[number]};
    });
    // Each entry copied to its place in its run, in the order the walk met them. The
    // copies do not wait on one another, so their cache misses overlap; a permutation in
    // place would chain them (each swap must read the entry the last one moved there).
    std::vector<TLoadIndex::TEntry> placed(noted.size());
    for (const TLoadIndex::TEntry& e : noted) placed[begins[e.Run]++] = e;
    std::vector<TLoadIndex::TEntry>().swap(noted);
    load->Entries = std::move(placed);
    return load.release();
}

}  // namespace

TGenerationContext::~TGenerationContext() = default;

void TGenerationContext::TIndexDeleter::operator()(TLoadIndex* Index) const { delete Index; }

void TGenerationContext::IndexTree() {
    bool numbered = false;
    uint32_t count = 0;
    FIndex.reset(BuildIndex(*FTop, true, numbered, count));
    if (!numbered) {
        // Renumbered, the tree no longer matches the reader's notes of repeated walks.
        count = NumberTree(*FTop);
        FIndex.reset(BuildIndex(*FTop, false, numbered, count));
    }
    FNodeCount = count;
}

TLoadIndex& TGenerationContext::Index() { return *FIndex; }

TXsdNode* TSchemaIndex::Find(const void* Kind, std::string_view Name) const {
    const TLoadIndex::TRun* slot = Load->Probe(Name);
    if (!slot) return nullptr;
    if (!Load->Repeats.empty()) return Load->FindAcrossRepeats(Kind, *slot, First, Last);
    const TLoadIndex::TEntry* run = Load->Entries.data() + slot->Begin;
    const TLoadIndex::TEntry* end = run + slot->Count;
    // Most names are declared once, or first inside this root: no search.
    if (run->Order < First)
        run = std::lower_bound(run, end, First, [](const TLoadIndex::TEntry& e, uint32_t o) { return e.Order < o; });
    constexpr std::ptrdiff_t kShortRun = 8;
    if (end - run <= kShortRun) {
        for (; run != end && run->Order < Last; ++run)
            if (Answers(run->Node, Kind)) return run->Node;
        return nullptr;
    }
    const TLoadIndex::TFoundKey key{Kind, slot->Begin, First};  // runs are never empty: a beginning is one run's
    if (const auto* known = Load->Found.Find(key)) return known->Second;
    TXsdNode* found = nullptr;
    for (; run != end && run->Order < Last && !found; ++run)
        if (Answers(run->Node, Kind)) found = run->Node;
    Load->Found.Insert(key).Second = found;
    return found;
}

TXsdIdNameRef* TSchemaIndex::Declaration(const TNodeClassInfo& NodeClass, std::string_view Name) const {
    // Declarations are recorded by their own class and as any named declaration; a
    // class between the two (an abstract base) is looked for the slow way.
    if (NodeClass.Create || &NodeClass == &TXsdIdNameRef::ClassInfo)
        return static_cast<TXsdIdNameRef*>(Find(&NodeClass, Name));
    TXsdIdNameRef* found = nullptr;
    if (TNodeItem* root = RootNode())
        WalkBelow(*root, [&](TNodeItem* node) {
            auto* decl = NodeAs<TXsdIdNameRef>(node);
            if (decl && decl->Ref().empty() && decl->Name() == Name && DerivesFrom(&decl->Info(), NodeClass)) {
                found = decl;
                return TWalkStep::Stop;
            }
            return TWalkStep::Descend;
        });
    return found;
}

TNodeItem* TSchemaIndex::RootNode() const {
    if (!Root && Within) Root = Load->Finder.Find(*Within, First - 1);
    return Root;
}

TComplexType* TSchemaIndex::ComplexType(std::string_view TypeName) const {
    return TypeName.empty() ? nullptr : static_cast<TComplexType*>(Find(&kComplexTypeKind, TypeName));
}

TXsdNode* TSchemaIndex::NamedType(std::string_view TypeName) const {
    return TypeName.empty() ? nullptr : Find(&kNamedTypeKind, TypeName);
}

TSimpleType* TSchemaIndex::SimpleType(std::string_view TypeName) const {
    return TypeName.empty() ? nullptr : static_cast<TSimpleType*>(Find(&kSimpleTypeKind, TypeName));
}

TSchemaIndex& IndexOf(TGenerationContext& Ctx, TNodeItem& Root) {
    TLoadIndex& load = Ctx.Index();
    // Only the top and the schema nodes are roots, kept in pre-order; any other node
    // sees its tree's top's.
    auto at = std::lower_bound(load.Roots.begin(), load.Roots.end(), Root.Number,
                               [](const TSchemaIndex& r, uint32_t n) { return r.First - 1 < n; });
    return at != load.Roots.end() && at->First - 1 == Root.Number && at->RootNode() == &Root ? *at : load.Roots[0];
}

void ForEachLocation(TGenerationContext& Ctx, TNodeItem& Root,
                     const std::function<void(TXsdIdSchemaLoc& Location, TNodeItem& SchemaRoot)>& Visit) {
    const TLoadIndex& load = Ctx.Index();
    const TSchemaIndex& range = IndexOf(Ctx, Root);
    auto at = std::lower_bound(load.Locations.begin(), load.Locations.end(), range.First,
                               [](const TLoadIndex::TLocation& l, uint32_t n) { return l.Number < n; });
    // A root in a folded repeat has its own nodes read (made where they are not yet).
    for (; at != load.Locations.end() && at->Number < range.Last; ++at)
        if (range.Within)
            Visit(*static_cast<TXsdIdSchemaLoc*>(load.Finder.Find(*range.Within, at->Number)),
                  *load.Finder.Find(*range.Within, at->InNumber));
        else
            Visit(*at->Node, *at->In);
}

TSchemaIndex& UnitIndex(TGenerationContext& Ctx) { return IndexOf(Ctx, *Ctx.UnitRoot); }

TSchemaIndex& IndexFor(TGenerationContext& Ctx, TNodeItem& Node) {
    // A unit of the whole family is one scope of names: every lookup sees the whole
    // tree, and the first declaration of a name in document order answers.
    TNodeItem* root = SchemaRootOf(Ctx, Node);
    if (Ctx.InUnit()) {
        // So is a circle of documents that include each other, held by one unit.
        if (Ctx.Family || (!Ctx.Merged.empty() && HeldByUnit(Ctx, root))) return UnitIndex(Ctx);
    }
    return IndexOf(Ctx, *root);
}

// ---------------------------------------------------------------------------
// Names and types.

std::string IdentifierName(std::string_view Name) {
    std::string result;
    result.reserve(Name.size() + 2);
    AppendIdentifier(result, Name);
    if (IsReservedWord(Name)) result += "__";
    return result;
}

std::string IdentifierName(const TXsdIdNameRef& Node) { return IdentifierName(DeclName(Node)); }

std::string_view DelphiTypeName(std::string_view TypeName) {
    static constexpr std::string_view kDelphiTypes[] = {"String",   "Integer",  "Double", "Boolean",
                                                        "Int64",    "Longword", "Word",   "Byte",
                                                        "Shortint", "Smallint", "Variant"};
    for (std::string_view name : kDelphiTypes)
        if (SameText(name, TypeName)) return name;
    return {};
}

std::string NamedTypeReference(TGenerationContext& Ctx, const TSchemaIndex& Index, std::string_view TypeName, bool* Unknown, bool SimpleOnly) {
    if (Unknown) *Unknown = false;
    if (TypeName.empty()) return {};
    // A prefixed name (tns:Address) names its declaration by its local part.
    const std::string_view local = LocalPart(TypeName);
    TXsdNode* type = SimpleOnly ? Index.SimpleType(local) : Index.NamedType(local);
    if (!type) {
        if (const std::string_view delphi = DelphiTypeName(local); !delphi.empty()) return std::string(delphi);
        // A type the load does not know (declared nowhere, or in a document it did not
        // read): the member holds its value as text.
        if (Unknown) *Unknown = true;
        return "String";
    }
    NoteUse(Ctx, *type);
    if (auto* simple = NodeAs<TSimpleType>(type)) {
        // A named enumeration is declared under its enumeration type name (TColorType,
        // not TColor): a reference must meet that declaration.
        for (TNodeItem* child = simple->FirstChild(); child; child = child->Next)
            if (auto* restriction = NodeAs<TRestriction>(child))
                if (HasEnumeration(Ctx, *restriction))
                    return QualifiedTypeName(Ctx, *type, EnumTypeName(Ctx, *restriction));
        return QualifiedTypeName(Ctx, *type, CustomTypeName(Ctx, *simple));
    }
    return QualifiedTypeName(Ctx, *type, Prefixed("T", Identifier(local)));
}

std::string InlineTypeName(TGenerationContext& Ctx, const TSchemaIndex& Index, TXsdIdBase& Base, bool* Unknown) {
    if (Unknown) *Unknown = false;
    if (auto* restriction = NodeAs<TRestriction>(&Base))
        if (HasEnumeration(Ctx, *restriction)) return EnumTypeName(Ctx, *restriction);
    // The base of an inline restriction or extension is a type reference like any other.
    return NamedTypeReference(Ctx, Index, Base.Base(), Unknown);
}

TXsdIdBase* ChainEnd(TGenerationContext& Ctx, TNodeItem& Node) {
    std::vector<const TNodeItem*> path;
    TXsdIdBase* found = nullptr;
    auto known = [&](const TNodeItem* x) {
        return Ctx.ChainEnds.Get(*x);
    };
    for (TNodeItem* x = &Node;;) {
        if (TXsdIdBase* end = known(x); end != TGenerationContext::kChainUnknown) {
            found = end;
            break;
        }
        path.push_back(x);
        TNodeItem* first = x->FirstChild();
        if (!first) break;
        if (auto* base = NodeAs<TXsdIdBase>(first)) {
            found = base;
            break;
        }
        x = first;
    }
    for (const TNodeItem* x : path) Ctx.ChainEnds.Set(*x, found);
    return found;
}

namespace {

// The type before the fallback to String: empty when nothing gives one.
const TResolvedType& ResolvedType(TGenerationContext& Ctx, TXsdAttributeElement& Node) {
    if (const TResolvedType* known = Ctx.Types.Find(Node)) return *known;
    TSchemaIndex& index = IndexFor(Ctx, Node);
    TResolvedType resolved;
    std::string result(Node.TypeAttr());
    bool unknown = false;
    if (!Node.Ref().empty()) {
        // The declaration has no Ref of its own, so this goes one step, never a chain.
        if (auto* decl = NodeAs<TXsdAttributeElement>(index.Declaration(Node.Info(), RefName(Node)))) {
            const TResolvedType& declared = ResolvedType(Ctx, *decl);
            result = declared.Type;
            unknown = declared.Unknown;
            resolved.Node = declared.Node;
        } else {
            resolved.Node = result.empty() ? nullptr : index.NamedType(LocalPart(result));
            result = NamedTypeReference(Ctx, index, result, &unknown);
        }
    } else if (result.empty()) {
        for (TNodeItem* child = Node.FirstChild(); child; child = child->Next) {
            if (TXsdIdBase* base = ChainEnd(Ctx, *child)) {
                result = InlineTypeName(Ctx, index, *base, &unknown);
                auto* restriction = NodeAs<TRestriction>(base);
                resolved.Node = restriction && HasEnumeration(Ctx, *restriction)
                                    ? restriction
                                    : index.NamedType(LocalPart(base->Base()));
                break;
            }
        }
    } else {
        resolved.Node = index.NamedType(LocalPart(result));
        result = NamedTypeReference(Ctx, index, result, &unknown);
    }
    resolved.Unknown = unknown;
    resolved.Type = std::move(result);
    return Ctx.Types.Set(Node, std::move(resolved));
}

}  // namespace

std::string_view TypeOf(TGenerationContext& Ctx, TXsdAttributeElement& Node) {
    const std::string& type = ResolvedType(Ctx, Node).Type;
    // No type attribute, no inline type, or an unresolved reference: the member still
    // needs a type, and text is what such a declaration holds.
    return type.empty() ? std::string_view("String") : std::string_view(type);
}

TXsdNode* TypeNodeOf(TGenerationContext& Ctx, TXsdAttributeElement& Node) { return ResolvedType(Ctx, Node).Node; }

bool TypeUnknown(TGenerationContext& Ctx, TXsdAttributeElement& Node) { return ResolvedType(Ctx, Node).Unknown; }

}  // namespace velmora
