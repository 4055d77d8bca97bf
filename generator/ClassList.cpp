#include "generator/ClassList.h"

#include "model/Text.h"

namespace velmora {

TClassItem& TClassCollection::AddClass(std::string ClassName, std::string_view ClassText, bool IsArray) {
    FTextBytes += ClassName.size() + ClassText.size();
    const std::string_view text = (IsArray ? FArrayTexts : FClassTexts).Append(ClassText);
    TClassItem& item = FItems.emplace_back(TClassItem{std::move(ClassName), text, IsArray});
    FIndex.Insert(Trim(item.StringClassName));  // the first item of a name keeps it
    return item;
}

bool TClassCollection::ClassExists(std::string_view ClassName) const {
    return FIndex.Contains(Trim(ClassName));
}

void TClassCollection::NoteOwner(std::string_view ClassName, TNodeItem& Owner) {
    if (auto* entry = FIndex.Find(Trim(ClassName)); entry && !entry->Second) entry->Second = &Owner;
}

TNodeItem* TClassCollection::OwnerOf(std::string_view ClassName) const {
    const auto* entry = FIndex.Find(Trim(ClassName));
    return entry ? entry->Second : nullptr;
}

bool TStringList::Contains(std::string_view s) const { return FNames.Contains(s); }

void TStringList::Add(std::string_view s) { FNames.Insert(s); }

}  // namespace velmora
