// The generator's class collection (every class and array type of the unit, in
// registration order) and the sorted, case-insensitive list of class names whose
// constructor has been written.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

namespace velmora {

// A set of names with ASCII letter case ignored. The names sit in one array (short
// ones inside their string, without a heap block of their own) and the lookup is one
// flat table of hashes and positions, probed linearly: a unit of 100,000 classes asks
// it several times per class.
class TNoCaseSet {
public:
    // Adds a copy of Name unless an equal name is there; true when added.
    bool Insert(std::string_view Name);
    bool Contains(std::string_view Name) const;
    std::size_t size() const { return FNames.size(); }

private:
    struct TSlot {
        uint32_t Hash = 0;
        uint32_t Place = 0;  // position in FNames + 1; 0 marks a free slot
    };
    static uint32_t HashOf(std::string_view Name);
    // The slot that holds Name, or the free slot where it would go.
    std::size_t SlotOf(std::string_view Name, uint32_t Hash) const;
    void Grow();

    std::vector<std::string> FNames;
    std::vector<TSlot> FSlots;
};

struct TClassItem {
    std::string StringClassName;
    std::string StringClass;
    bool IsArray = false;
};

class TClassCollection {
public:
    TClassItem& AddClass(std::string ClassName, std::string ClassText, bool IsArray);
    // True when some item's name, trimmed and lower-cased (A to Z), equals ClassName so treated.
    bool ClassExists(std::string_view ClassName) const;
    std::size_t Count() const { return FItems.size(); }
    const TClassItem& Items(std::size_t index) const { return FItems[index]; }

private:
    std::deque<TClassItem> FItems;
    TNoCaseSet FIndex;  // trimmed names
};

// Case-insensitive (A to Z) set of names; answers IndexOf/Add like a sorted string list.
class TStringList {
public:
    bool Contains(std::string_view s) const;
    void Add(std::string_view s);
    std::size_t Count() const { return FNames.size(); }

private:
    TNoCaseSet FNames;
};

}  // namespace velmora
