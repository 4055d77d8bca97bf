// The one hash table of the program: open addressing with linear probing in one flat array
// of slots, at most half full, each slot keeping its key's hash beside the key and the
// value. A lookup is a hash and a short run of adjacent slots, where a node-based map
// makes a heap allocation per entry and chases a pointer per probe. Entries are never
// removed. Also the hash and equality of names with ASCII letter case ignored.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Text.h"

namespace velmora {

// Names with the letters A to Z taken as a to z.
struct TNoCaseHash {
    std::size_t operator()(std::string_view Name) const {
        uint64_t h = 14695981039346656037ull;  // FNV-1a over the lower-cased bytes
        for (char c : Name) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};
struct TNoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

// Exact names.
struct TNameHash {
    std::size_t operator()(std::string_view Name) const { return std::hash<std::string_view>()(Name); }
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

    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    // The bytes of the slots (not of what keys and values hold on the heap).
    std::size_t SlotBytes() const { return FSlots.capacity() * sizeof(TSlot); }

    // Room for Count entries without growing (nor moving an entry) on the way.
    void Reserve(std::size_t Count) {
        std::size_t room = 16;
        while (room < 2 * Count) room *= 2;
        if (room > FSlots.size()) Rehash(room);
    }

    // The entry of Probe, or nullptr.
    template <class Probe>
    TEntry* Find(const Probe& K) {
        if (FSlots.empty()) return nullptr;
        const uint32_t hash = HashOf(K);
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            TSlot& slot = FSlots[i];
            if (!slot.Used) return nullptr;
            if (slot.Hash == hash && FEqual(slot.Entry.First, K)) return &slot.Entry;
        }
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
        if (2 * (FCount + 1) > FSlots.size()) Rehash(FSlots.empty() ? 16 : 2 * FSlots.size());
        const uint32_t hash = HashOf(K);
        std::size_t i = hash & Mask();
        for (; FSlots[i].Used; i = (i + 1) & Mask()) {
            if (FSlots[i].Hash == hash && FEqual(FSlots[i].Entry.First, K)) {
                if (Inserted) *Inserted = false;
                return FSlots[i].Entry;
            }
        }
        FSlots[i].Used = true;
        FSlots[i].Hash = hash;
        FSlots[i].Entry.First = Key(K);
        ++FCount;
        if (Inserted) *Inserted = true;
        return FSlots[i].Entry;
    }

    // Every entry, in slot order (no order of insertion).
    template <class Visit>
    void ForEach(Visit&& visit) {
        for (TSlot& slot : FSlots)
            if (slot.Used) visit(slot.Entry);
    }

private:
    struct TSlot {
        bool Used = false;
        uint32_t Hash = 0;
        TEntry Entry{};
    };

    template <class Probe>
    uint32_t HashOf(const Probe& K) const {
        const uint64_t h = static_cast<uint64_t>(FHash(K));
        return static_cast<uint32_t>(h ^ (h >> 32));
    }
    std::size_t Mask() const { return FSlots.size() - 1; }

    void Rehash(std::size_t Room) {
        std::vector<TSlot> old = std::move(FSlots);
        FSlots.clear();
        FSlots.resize(Room);
        for (TSlot& slot : old) {
            if (!slot.Used) continue;
            std::size_t i = slot.Hash & Mask();
            while (FSlots[i].Used) i = (i + 1) & Mask();
            FSlots[i] = std::move(slot);
        }
    }

    std::vector<TSlot> FSlots;
    std::size_t FCount = 0;
    [[no_unique_address]] HashOfKey FHash;
    [[no_unique_address]] EqualKeys FEqual;
};

// Texts kept for as long as their store, side by side in blocks that never move (each
// twice the one before, up to 64 KiB), so that views of them stay valid: no heap block
// and no string object per text.
class TTextStore {
public:
    TTextStore() = default;
    TTextStore(TTextStore&& Other) noexcept { *this = std::move(Other); }
    TTextStore& operator=(TTextStore&& Other) noexcept {
        FBlocks = std::move(Other.FBlocks);
        FFree = std::exchange(Other.FFree, nullptr);
        FRoom = std::exchange(Other.FRoom, 0);
        FLast = std::exchange(Other.FLast, 0);
        FBytes = std::exchange(Other.FBytes, 0);
        Other.FBlocks.clear();
        return *this;
    }

    // A copy of Text in the store.
    std::string_view Keep(std::string_view Text) {
        if (Text.size() > FRoom) NewBlock(Text.size());
        char* at = FFree;
        if (!Text.empty()) std::memcpy(at, Text.data(), Text.size());
        FFree += Text.size();
        FRoom -= Text.size();
        return {at, Text.size()};
    }
    // The bytes of its blocks.
    std::size_t Bytes() const { return FBytes; }

private:
    static constexpr std::size_t kFirstBlock = 256;
    static constexpr std::size_t kLargestBlock = std::size_t(64) << 10;
    void NewBlock(std::size_t AtLeast) {
        const std::size_t size = std::max(AtLeast, FLast == 0 ? kFirstBlock : std::min(kLargestBlock, 2 * FLast));
        FBlocks.emplace_back(new char[size]);
        FFree = FBlocks.back().get();
        FRoom = size;
        FLast = size;
        FBytes += size;
    }

    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FFree = nullptr;
    std::size_t FRoom = 0, FLast = 0, FBytes = 0;
};

// A set of names in the table: exact, or with TNoCaseHash and TNoCaseEqual with ASCII
// letter case ignored. The names are kept in the set's own store and the slots hold
// views of them: a slot is a third of one holding a string. Not copied: the views would
// be the original's.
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

}  // namespace velmora
