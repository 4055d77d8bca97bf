// The one hash table of the program: open addressing in one flat array of slots, probed a
// group of sixteen at a time through a byte of control per slot (see TFlatHash). A lookup
// is a hash and a short run of adjacent slots, where a node-based map makes a heap
// allocation per entry and chases a pointer per probe. Entries are never removed. Also
// the hash and equality of names with ASCII letter case ignored.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "model/Text.h"

namespace velmora {

// Names with the letters A to Z taken as a to z: eight bytes at a time, each word folded
// to lower case and mixed in (the table mixes the result again).
struct TNoCaseHash {
    // The eight bytes of Word with A to Z as a to z: a byte's high bit is set in upper
    // where the byte is below 0x80 and between 'A' and 'Z' (adding to the low seven bits
    // carries into the high bit from 'A' on, and from past 'Z' on).
    static uint64_t Folded(uint64_t Word) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        const uint64_t low = Word & (0x7F * kOnes);
        const uint64_t fromA = low + (0x80 - 'A') * kOnes;
        const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
        const uint64_t upper = (fromA ^ pastZ) & ~Word & (0x80 * kOnes);
        return Word | (upper >> 2);
    }
    std::size_t operator()(std::string_view Name) const { return HashWords(Name, Folded); }

    // Name eight bytes at a time, each word passed through Fold and mixed in.
    template <class Fold>
    static std::size_t HashWords(std::string_view Name, Fold&& fold) {
        const char* p = Name.data();
        std::size_t n = Name.size();
        uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        auto mix = [&h, &fold](uint64_t word) {
            h = (h ^ fold(word)) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        };
        const bool whole = n >= 8;  // the last word may be read as the name's last 8 bytes
        for (; n >= 8; p += 8, n -= 8) mix(Load<8>(p));
        if (n > 0) mix(Tail(p, n, whole));
        return static_cast<std::size_t>(h);
    }

private:
    template <std::size_t Bytes>
    static uint64_t Load(const char* p) {
        std::conditional_t<Bytes == 8, uint64_t, uint32_t> word;
        std::memcpy(&word, p, Bytes);
        return word;
    }
    // The N (1 to 7) bytes at p as a little-endian word, zero above them, read by loads of
    // fixed size (a copy of N bytes is a call): the 8 bytes ending with them when the
    // name had them (Whole), else two overlapping 4-byte loads or three single bytes.
    static uint64_t Tail(const char* p, std::size_t n, bool Whole) {
        if (Whole) return Load<8>(p + n - 8) >> (8 * (8 - n));
        if (n >= 4) return Load<4>(p) | Load<4>(p + n - 4) << (8 * (n - 4));
        const auto byte = [p](std::size_t i) { return uint64_t(static_cast<unsigned char>(p[i])) << (8 * i); };
        return byte(0) | byte(n / 2) | byte(n - 1);
    }
};
struct TNoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

// Exact names: the same eight bytes at a time, unfolded.
struct TNameHash {
    std::size_t operator()(std::string_view Name) const {
        return TNoCaseHash::HashWords(Name, [](uint64_t Word) { return Word; });
    }
};

// HashOfKey and EqualKeys take the key type and any probe type a lookup passes (a std::string_view
// for std::string keys): they must agree on both.
template <class Key, class Value, class HashOfKey = std::hash<Key>, class EqualKeys = std::equal_to<>>
class TFlatHash {
public:
    struct TEntry {
        Key First;
        [[no_unique_address]] Value Second;  // an empty value (a set's) takes no room
    };

    TFlatHash() = default;
    TFlatHash(TFlatHash&& Other) noexcept { *this = std::move(Other); }
    TFlatHash& operator=(TFlatHash&& Other) noexcept {
        if (this == &Other) return *this;
        FSlots = std::move(Other.FSlots);
        FControl = std::move(Other.FControl);
        FHashes = std::move(Other.FHashes);
        FCount = std::exchange(Other.FCount, 0);  // the moved-from table is an empty one
        Other.FSlots.clear();
        Other.FControl.clear();
        Other.FHashes.clear();
        return *this;
    }

    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    // The bytes of the slots, their control bytes and kept hashes (not of what keys and
    // values hold on the heap).
    std::size_t SlotBytes() const {
        return FSlots.capacity() * sizeof(TEntry) + FControl.capacity() + FHashes.capacity() * sizeof(uint32_t);
    }

    // Room for Count entries without growing (nor moving an entry) on the way.
    void Reserve(std::size_t Count) {
        std::size_t room = kGroup;
        while (!Fits(Count, room)) room *= 2;
        if (room > FSlots.size()) Rehash(room);
    }

    // The entry of Probe, or nullptr.
    template <class Probe>
    TEntry* Find(const Probe& K) {
        if (FCount == 0) return nullptr;
        std::size_t empty;
        return Locate(K, HashOf(K), empty);
    }
    template <class Probe>
    const TEntry* Find(const Probe& K) const {
        return const_cast<TFlatHash*>(this)->Find(K);
    }
    template <class Probe>
    bool Contains(const Probe& K) const {
        return Find(K) != nullptr;
    }

    // The entry of Probe, made with a key from Probe and Value's default when missing;
    // Inserted tells which. The entry stays where it is until the table grows.
    template <class Probe>
    TEntry& Insert(const Probe& K, bool* Inserted = nullptr) {
        if (!Fits(FCount + 1, FSlots.size())) Rehash(FSlots.empty() ? kGroup : 2 * FSlots.size());
        const uint64_t hash = HashOf(K);
        std::size_t i;
        if (TEntry* found = Locate(K, hash, i)) {
            if (Inserted) *Inserted = false;
            return *found;
        }
        FSlots[i].First = Key(K);  // first: a key that cannot be made leaves the slot empty
        FControl[i] = TagOf(hash);
        FHashes[i] = static_cast<uint32_t>(hash);
        ++FCount;
        if (Inserted) *Inserted = true;
        return FSlots[i];
    }

    // Adds an entry of Probe holding Val unless one is there (which then stays as it
    // was); true when added.
    template <class Probe, class V>
    bool Emplace(const Probe& K, V&& Val) {
        bool added = false;
        TEntry& entry = Insert(K, &added);
        if (added) entry.Second = std::forward<V>(Val);
        return added;
    }

    // Every entry, in slot order (no order of insertion).
    template <class Visit>
    void ForEach(Visit&& visit) {
        for (std::size_t i = 0; i < FSlots.size(); ++i)
            if (FControl[i] != kEmpty) visit(FSlots[i]);
    }
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (std::size_t i = 0; i < FSlots.size(); ++i)
            if (FControl[i] != kEmpty) visit(static_cast<const TEntry&>(FSlots[i]));
    }

    // No entries and no slots, as made.
    void Clear() { *this = TFlatHash(); }

private:
    // The slots, and beside them one control byte each: 0 for an empty slot, else 0x80
    // and seven bits of its key's hash. A lookup reads the control bytes of a group of 16
    // slots at once and compares the keys only where the seven bits agree; it follows
    // the groups from the key's own until one has an empty slot (entries are never
    // removed, so a group with room was never passed by an insert). The low half of each
    // hash is kept too, so that growing places the entries without hashing them again.
    // Up to seven eighths full: a slot costs its entry and five bytes, where a slot
    // holding its hash and a flag at most half full cost about twice as much.
    static constexpr std::size_t kGroup = 16;
    static constexpr uint8_t kEmpty = 0;

    static bool Fits(std::size_t Count, std::size_t Room) { return Count * 8 <= Room * 7; }

    // The entry of K, following the groups from its own; else nullptr, with Empty the
    // first empty slot of the first group with room, where a lookup stops and an insert
    // puts the key.
    template <class Probe>
    TEntry* Locate(const Probe& K, uint64_t Hash, std::size_t& Empty) {
        const uint8_t tag = TagOf(Hash);
        for (std::size_t group = GroupOf(Hash);; group = (group + kGroup) & Mask()) {
            const TGroupBytes bytes = GroupBytes(group);
            for (uint32_t hits = Match(bytes, tag); hits; hits &= hits - 1) {
                TEntry& entry = FSlots[group + static_cast<std::size_t>(__builtin_ctz(hits))];
                if (FEqual(entry.First, K)) return &entry;
            }
            if (const uint32_t empty = Match(bytes, kEmpty)) {
                Empty = group + static_cast<std::size_t>(__builtin_ctz(empty));
                return nullptr;
            }
        }
    }

    template <class Probe>
    uint64_t HashOf(const Probe& K) const {
        // Mixed, so that the group comes from well-spread low bits and the tag from high ones.
        uint64_t h = static_cast<uint64_t>(FHash(K));
        h = (h ^ (h >> 31)) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }
    static uint8_t TagOf(uint64_t Hash) { return static_cast<uint8_t>(0x80 | (Hash >> 57)); }
    std::size_t GroupOf(uint64_t Hash) const { return static_cast<std::size_t>(Hash) & Mask() & ~(kGroup - 1); }
    std::size_t Mask() const { return FSlots.size() - 1; }

    // A group's control bytes, read once per group a lookup passes; Match gives the slots
    // whose control byte is Byte, one bit each.
#ifdef __SSE2__
    using TGroupBytes = __m128i;
    TGroupBytes GroupBytes(std::size_t Group) const {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(FControl.data() + Group));
    }
    static uint32_t Match(TGroupBytes Bytes, uint8_t Byte) {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8(static_cast<char>(Byte)))));
    }
#else
    using TGroupBytes = const uint8_t*;
    TGroupBytes GroupBytes(std::size_t Group) const { return FControl.data() + Group; }
    static uint32_t Match(TGroupBytes Bytes, uint8_t Byte) {
        uint32_t bits = 0;
        for (std::size_t i = 0; i < kGroup; ++i)
            if (Bytes[i] == Byte) bits |= uint32_t(1) << i;
        return bits;
    }
#endif

    void Rehash(std::size_t Room) {
        std::vector<TEntry> old = std::move(FSlots);
        std::vector<uint8_t> oldControl = std::move(FControl);
        std::vector<uint32_t> oldHashes = std::move(FHashes);
        FSlots.clear();
        FSlots.resize(Room);
        FControl.assign(Room, kEmpty);
        FHashes.assign(Room, 0);
        for (std::size_t j = 0; j < old.size(); ++j) {
            if (oldControl[j] == kEmpty) continue;
            for (std::size_t group = GroupOf(oldHashes[j]);; group = (group + kGroup) & Mask()) {
                if (const uint32_t empty = Match(GroupBytes(group), kEmpty)) {
                    const std::size_t i = group + static_cast<std::size_t>(__builtin_ctz(empty));
                    FControl[i] = oldControl[j];
                    FHashes[i] = oldHashes[j];
                    FSlots[i] = std::move(old[j]);
                    break;
                }
            }
        }
    }

    std::vector<TEntry> FSlots;  // a power of two of them, at least a group
    std::vector<uint8_t> FControl;
    std::vector<uint32_t> FHashes;  // the low half of each entry's hash
    std::size_t FCount = 0;
    [[no_unique_address]] HashOfKey FHash;
    [[no_unique_address]] EqualKeys FEqual;
};

// Texts kept for as long as their store, side by side in blocks that never move (each
// twice the one before, from FirstBlock up to LargestBlock bytes), so that views of them
// stay valid: no heap block and no string object per text. The blocks in order hold the
// texts in the order they were kept, ready to be written out as they lie.
class TTextStore {
public:
    static constexpr std::size_t kFirstBlock = 256;
    static constexpr std::size_t kLargestBlock = std::size_t(64) << 10;

    explicit TTextStore(std::size_t FirstBlock = kFirstBlock, std::size_t LargestBlock = kLargestBlock)
        : FFirstBlock(FirstBlock), FLargestBlock(LargestBlock) {}
    TTextStore(TTextStore&& Other) noexcept { *this = std::move(Other); }
    TTextStore& operator=(TTextStore&& Other) noexcept {
        if (this == &Other) return *this;
        FBlocks = std::move(Other.FBlocks);
        FFree = std::exchange(Other.FFree, nullptr);
        FRoom = std::exchange(Other.FRoom, 0);
        FLast = std::exchange(Other.FLast, 0);
        FBytes = std::exchange(Other.FBytes, 0);
        FSize = std::exchange(Other.FSize, 0);
        FFirstBlock = Other.FFirstBlock;
        FLargestBlock = Other.FLargestBlock;
        Other.FBlocks.clear();
        return *this;
    }
    // A copy would not hold what the views given out point into.
    TTextStore(const TTextStore&) = delete;
    TTextStore& operator=(const TTextStore&) = delete;

    // A copy of Text in the store.
    std::string_view Keep(std::string_view Text) {
        if (Text.size() > FRoom) NewBlock(Text.size());
        char* at = FFree;
        if (!Text.empty()) std::memcpy(at, Text.data(), Text.size());
        FFree += Text.size();
        FRoom -= Text.size();
        FSize += Text.size();
        return {at, Text.size()};
    }
    // The bytes of its blocks, and of the texts kept in them.
    std::size_t Bytes() const { return FBytes; }
    std::size_t Size() const { return FSize; }
    // The part of each block that holds texts, in order.
    template <class Visit>
    void ForEachBlock(Visit&& visit) const {
        for (std::size_t i = 0; i < FBlocks.size(); ++i)
            visit(std::string_view(FBlocks[i].Data.get(), i + 1 == FBlocks.size() ? FLast - FRoom : FBlocks[i].Used));
    }

private:
    void NewBlock(std::size_t AtLeast) {
        const std::size_t size =
            std::max(AtLeast, FLast == 0 ? FFirstBlock : std::min(FLargestBlock, 2 * FLast));
        FBlocks.reserve(FBlocks.size() + 1);  // room first: the block is never lost
        if (!FBlocks.empty()) FBlocks.back().Used = FLast - FRoom;
        FBlocks.push_back(TBlock{std::unique_ptr<char[]>(new char[size]), 0});
        FFree = FBlocks.back().Data.get();
        FRoom = size;
        FLast = size;
        FBytes += size;
    }

    struct TBlock {
        std::unique_ptr<char[]> Data;
        std::size_t Used;  // set when the next block is made (the last one's is FLast - FRoom)
    };
    std::vector<TBlock> FBlocks;
    char* FFree = nullptr;
    std::size_t FRoom = 0, FLast = 0, FBytes = 0, FSize = 0;
    std::size_t FFirstBlock, FLargestBlock;
};

// A set of names in the table: exact, or with TNoCaseHash and TNoCaseEqual with ASCII
// letter case ignored. The names are kept in the set's own store and the slots hold
// views of them, not strings (no heap block per name, and half the slot). Not copied:
// the views would be the original's.
template <class HashOfKey = TNameHash, class EqualKeys = std::equal_to<>>
class TNameSetOf {
public:
    TNameSetOf() = default;
    TNameSetOf(TNameSetOf&&) noexcept = default;
    TNameSetOf& operator=(TNameSetOf&&) noexcept = default;
    TNameSetOf(const TNameSetOf&) = delete;
    TNameSetOf& operator=(const TNameSetOf&) = delete;

    // Adds a copy of Name unless an equal name is there; true when added.
    bool Insert(std::string_view Name) {
        bool added = false;
        auto& entry = FNames.Insert(Name, &added);
        if (added) entry.First = FStore.Keep(Name);  // the same name, in the set's own keeping
        return added;
    }
    bool Contains(std::string_view Name) const { return FNames.Contains(Name); }
    std::size_t size() const { return FNames.size(); }
    // The bytes of the slots and of the names.
    std::size_t HeldBytes() const { return FNames.SlotBytes() + FStore.Bytes(); }
    // Room for Count names without growing on the way.
    void Reserve(std::size_t Count) { FNames.Reserve(Count); }
    template <class Visit>
    void ForEach(Visit&& visit) {
        FNames.ForEach([&](auto& entry) { visit(entry.First); });
    }

private:
    struct TNone {};
    TFlatHash<std::string_view, TNone, HashOfKey, EqualKeys> FNames;
    TTextStore FStore;
};
using TNameSet = TNameSetOf<>;
using TNoCaseSet = TNameSetOf<TNoCaseHash, TNoCaseEqual>;

// A set of addresses (of documents, of nodes) in the table.
template <class T>
class TPointerSet {
public:
    // Adds P unless it is there; true when added.
    bool Insert(const T* P) {
        bool added = false;
        FItems.Insert(P, &added);
        return added;
    }
    bool Contains(const T* P) const { return FItems.Contains(P); }
    std::size_t size() const { return FItems.size(); }
    bool empty() const { return FItems.empty(); }
    template <class Visit>
    void ForEach(Visit&& visit) const {
        FItems.ForEach([&](const auto& entry) { visit(entry.First); });
    }

private:
    struct TNone {};
    TFlatHash<const T*, TNone> FItems;
};

}  // namespace velmora
