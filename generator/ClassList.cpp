/*
 * Stores class and array texts with their names and answers lookups by trimmed name, ignoring
 * case.
 */
#include "generator/ClassList.h"

#include "model/Text.h"

namespace velmora {

// A repeated name still adds an item and its text, but the index keeps the first entry and its
// owner, even a null one.
TClassItem& TClassCollection::AddClass(std::string ClassName, std::string_view ClassText, bool IsArray,
                                       TNodeItem* Owner) {
    FTextBytes += ClassName.size() + ClassText.size();
    const std::string_view text = (IsArray ? FArrayTexts : FClassTexts).Keep(ClassText);
    TClassItem& item = FItems.emplace_back(TClassItem{std::move(ClassName), text, IsArray});
    bool added = false;
    // Indexed only after the item is stored, because the key is a view of the stored name.
    auto& entry = FIndex.Insert(Trim(item.StringClassName), &added);  // the first item of a name keeps it
    if (added) entry.Second = Owner;
    return item;
}

bool TClassCollection::ClassExists(std::string_view ClassName) const {
    return FIndex.Contains(Trim(ClassName));
}

TNodeItem* TClassCollection::OwnerOf(std::string_view ClassName) const {
    const auto* entry = FIndex.Find(Trim(ClassName));
    return entry ? entry->Second : nullptr;
}

bool TStringList::Contains(std::string_view s) const { return FNames.Contains(s); }

void TStringList::Add(std::string_view s) { FNames.Insert(s); }

}  // namespace velmora
