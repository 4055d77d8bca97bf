// The generator's class collection (every class and array type of the unit, in
// registration order) and the sorted, case-insensitive list of class names whose
// constructor has been written. The class texts are kept in two text stores, the array
// types' and the classes', whose blocks in order are the unit's two groups of them.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "generator/UnitText.h"
#include "model/FlatHash.h"

namespace velmora {

class TNodeItem;

struct TClassItem {
    std::string StringClassName;
    std::string_view StringClass;  // in the collection's text stores
    bool IsArray = false;
};

class TClassCollection {
public:
    // Owner: the node whose declaration makes the class (see OwnerOf), when known.
    TClassItem& AddClass(std::string ClassName, std::string_view ClassText, bool IsArray, TNodeItem* Owner = nullptr);
    // True when some item's name, trimmed and lower-cased (A to Z), equals ClassName so treated.
    bool ClassExists(std::string_view ClassName) const;
    // The node whose declaration made the class of that name: the owner given to the first
    // class of the name (names differ only by case, or a type and an element share one);
    // nullptr when none was.
    TNodeItem* OwnerOf(std::string_view ClassName) const;
    std::size_t Count() const { return FItems.size(); }
    const TClassItem& Items(std::size_t index) const { return FItems[index]; }
    // The bytes of every name and text added.
    std::size_t TextBytes() const { return FTextBytes; }
    // The texts of the array types, and those of the classes, each in registration order.
    const TTextStore& ArrayTexts() const { return FArrayTexts; }
    const TTextStore& ClassTexts() const { return FClassTexts; }

private:
    std::deque<TClassItem> FItems;
    TTextStore FArrayTexts = UnitTextStore(), FClassTexts = UnitTextStore();
    std::size_t FTextBytes = 0;
    // Trimmed names (views of the items' own: a deque never moves its items), each with
    // its owner.
    TFlatHash<std::string_view, TNodeItem*, TNoCaseHash, TNoCaseEqual> FIndex;
};

// Case-insensitive (A to Z) set of names; answers IndexOf/Add like a sorted string list.
class TStringList {
public:
    bool Contains(std::string_view s) const;
    void Add(std::string_view s);
    // Adds s unless it is there; true when added (Contains and Add in one lookup).
    bool Insert(std::string_view s) { return FNames.Insert(s); }
    std::size_t Count() const { return FNames.size(); }
    // Room for Count names without growing on the way.
    void Reserve(std::size_t Count) { FNames.Reserve(Count); }

private:
    TNoCaseSet FNames;
};

}  // namespace velmora
