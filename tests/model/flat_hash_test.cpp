// The hash table and the name sets on it: every entry found again through many growths,
// absent keys not found, entries kept in place until the table grows, names kept as
// copies of their own; the table of addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/FlatHash.h"

namespace velmora {
namespace {

// Keys that share their hash in groups: probing must pass over equal tags and full
// groups to find each key, or to see that one is absent.
struct TFewHashes {
    std::size_t operator()(std::string_view Key) const { return std::hash<std::string_view>()(Key) % 7; }
};
struct TGoodHash {
    std::size_t operator()(std::string_view Key) const { return std::hash<std::string_view>()(Key); }
};

template <class Hash>
void CheckAgainstAMap(std::size_t Count) {
    TFlatHash<std::string, int, Hash> table;
    std::map<std::string, int> expected;
    for (std::size_t i = 0; i < Count; ++i) {
        std::string key = std::to_string(i * 7919 % (Count + 13));
        key.insert(key.begin(), 'k');
        bool added = false;
        auto& entry = table.Insert(std::string_view(key), &added);
        const bool isNew = expected.emplace(key, int(i)).second;
        ASSERT_EQ(added, isNew) << key;
        if (added) entry.Second = int(i);
    }
    ASSERT_EQ(table.size(), expected.size());
    for (const auto& [key, value] : expected) {
        const auto* entry = table.Find(std::string_view(key));
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->First, key);
        EXPECT_EQ(entry->Second, value);
    }
    for (std::size_t i = 0; i < Count; ++i) EXPECT_FALSE(table.Contains(std::string_view("absent" + std::to_string(i))));
    std::size_t visited = 0;
    table.ForEach([&](auto& entry) {
        ++visited;
        EXPECT_EQ(expected.at(entry.First), entry.Second);
    });
    EXPECT_EQ(visited, expected.size());
}

TEST(FlatHash, FindsEveryKeyAfterManyGrowthsAndNoOther) {
    for (std::size_t count : {0u, 1u, 14u, 15u, 16u, 17u, 100u, 5000u}) {
        SCOPED_TRACE(count);
        CheckAgainstAMap<TGoodHash>(count);
    }
    // Seven hashes for all keys: long runs of full groups with equal tags.
    for (std::size_t count : {3u, 40u, 600u}) {
        SCOPED_TRACE(count);
        CheckAgainstAMap<TFewHashes>(count);
    }
}

TEST(FlatHash, EntriesStayPutUntilTheTableGrowsAndReserveMakesRoomAhead) {
    TFlatHash<std::string_view, int, TGoodHash> table;
    table.Reserve(1000);
    const std::size_t bytes = table.SlotBytes();
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i) keys.push_back("name" + std::to_string(i));
    std::vector<const void*> places;
    for (const std::string& key : keys) places.push_back(&table.Insert(std::string_view(key)));
    EXPECT_EQ(table.SlotBytes(), bytes) << "the table grew although room was reserved";
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(table.Find(std::string_view(keys[i])), places[i]);
}

// The reader's tables of documents by location: the first document of a location
// stays (a later one of the same location is not taken), and a new load starts empty.
TEST(FlatHash, EmplaceKeepsTheFirstValueAndClearEmpties) {
    TFlatHash<std::string, int, TNameHash> table;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) EXPECT_TRUE(table.Emplace(std::string("f/doc") + std::to_string(i), i));
        EXPECT_FALSE(table.Emplace(std::string("f/doc7"), 70));
        ASSERT_NE(table.Find(std::string("f/doc7")), nullptr);
        EXPECT_EQ(table.Find(std::string("f/doc7"))->Second, 7);
        EXPECT_EQ(table.size(), 100u);
        table.Clear();
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(table.Find(std::string("f/doc7")), nullptr);
    }
}

TEST(PointerSet, HoldsEachAddressOnceThroughGrowth) {
    std::vector<int> items(3000);
    TPointerSet<int> set;
    for (const int& item : items) EXPECT_TRUE(set.Insert(&item));
    for (const int& item : items) EXPECT_FALSE(set.Insert(&item));
    const int outside = 0;
    EXPECT_FALSE(set.Contains(&outside));
    EXPECT_TRUE(set.Contains(&items[1234]));
    std::size_t visited = 0;
    set.ForEach([&](const int* p) { visited += p >= items.data() && p < items.data() + items.size(); });
    EXPECT_EQ(visited, items.size());
}

TEST(NameSets, KeepCopiesOfTheirNamesAndFoldCaseWhereAsked) {
    TNoCaseSet noCase;
    TNameSet exact;
    std::string buffer;
    for (int i = 0; i < 3000; ++i) {
        buffer = "Name" + std::to_string(i) + std::string(i % 40, 'x');  // long ones too
        EXPECT_TRUE(noCase.Insert(buffer));
        EXPECT_TRUE(exact.Insert(buffer));
        buffer.assign(buffer.size(), '#');  // the caller's text changes: the sets keep theirs
    }
    EXPECT_FALSE(noCase.Insert("NAME7xxxxxxx"));
    EXPECT_TRUE(noCase.Contains("name2999" + std::string(2999 % 40, 'X')));
    EXPECT_FALSE(exact.Contains("NAME7xxxxxxx"));
    EXPECT_TRUE(exact.Contains("Name7xxxxxxx"));
    EXPECT_FALSE(exact.Contains("#######"));
    EXPECT_TRUE(exact.Insert(""));
    EXPECT_FALSE(exact.Insert(""));

    // Moved, the names go with the set.
    TNameSet moved = std::move(exact);
    EXPECT_TRUE(moved.Contains("Name2999" + std::string(2999 % 40, 'x')));
    std::size_t count = 0;
    moved.ForEach([&](std::string_view name) { count += name.empty() || name.substr(0, 4) == "Name"; });
    EXPECT_EQ(count, moved.size());
    EXPECT_EQ(moved.size(), 3001u);
}

// The hash folds exactly what SameText folds: every byte value in every place of a word
// becomes its LowerAscii, and names that differ in the case of A to Z alone, of any
// length (whole words and a tail), hash alike.
TEST(NameSets, TheNoCaseHashFoldsTheLettersAToZAndNoOtherByte) {
    const std::string base = "aZ@[`{\x80\xC3";
    for (int x = 0; x < 256; ++x)
        for (std::size_t place = 0; place < 8; ++place) {
            std::string bytes = base;
            bytes[place] = static_cast<char>(x);
            uint64_t word;
            std::memcpy(&word, bytes.data(), 8);
            const uint64_t folded = TNoCaseHash::Folded(word);
            char out[8];
            std::memcpy(out, &folded, 8);
            for (std::size_t i = 0; i < 8; ++i)
                ASSERT_EQ(out[i], LowerAscii(bytes[i])) << "byte " << x << " in place " << place << ", byte " << i;
        }
    const std::string mixed = "AbCdEfGhIjKlMnOpQrStUvWxYz";
    for (std::size_t size = 0; size <= mixed.size(); ++size) {
        const std::string name = mixed.substr(0, size);
        EXPECT_EQ(TNoCaseHash()(name), TNoCaseHash()(LowerCase(name))) << size;
    }
}

}  // namespace
}  // namespace velmora
