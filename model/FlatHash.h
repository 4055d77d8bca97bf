// The one hash table of the program: open addressing with linear probing in one flat array
// of slots, at most half full, each slot keeping its key's hash beside the key and the
// value. A lookup is a hash and a short run of adjacent slots, where a node-based map
// makes a heap allocation per entry and chases a pointer per probe. Entries are never
// removed. Also the hash and equality of names with ASCII letter case ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
        Value Second;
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

// A set of names in the table: exact, or with TNoCaseHash and TNoCaseEqual with ASCII
// letter case ignored. Short names sit inside their slot, without a heap block of their own.
template <class HashOfKey = TNameHash, class EqualKeys = std::equal_to<>>
class TNameSetOf {
public:
    // Adds a copy of Name unless an equal name is there; true when added.
    bool Insert(std::string_view Name) {
        bool added = false;
        FNames.Insert(Name, &added);
        return added;
    }
    bool Contains(std::string_view Name) const { return FNames.Contains(Name); }
    std::size_t size() const { return FNames.size(); }
    std::size_t SlotBytes() const { return FNames.SlotBytes(); }
    // Room for Count names without growing on the way.
    void Reserve(std::size_t Count) { FNames.Reserve(Count); }
    template <class Visit>
    void ForEach(Visit&& visit) {
        FNames.ForEach([&](auto& entry) { visit(std::string_view(entry.First)); });
    }

private:
    struct TNone {};
    TFlatHash<std::string, TNone, HashOfKey, EqualKeys> FNames;
};
using TNameSet = TNameSetOf<>;
using TNoCaseSet = TNameSetOf<TNoCaseHash, TNoCaseEqual>;

}  // namespace velmora
