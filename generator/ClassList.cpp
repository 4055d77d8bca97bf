#include "generator/ClassList.h"

#include "model/Text.h"

namespace velmora {

TClassItem& TClassCollection::AddClass(std::string ClassName, std::string_view ClassText, bool IsArray) {
    FIndex.Insert(Trim(ClassName));
    FTextBytes += ClassName.size() + ClassText.size();
    const std::string_view text = (IsArray ? FArrayTexts : FClassTexts).Append(ClassText);
    FItems.push_back(TClassItem{std::move(ClassName), text, IsArray});
    return FItems.back();
}

bool TClassCollection::ClassExists(std::string_view ClassName) const {
    return FIndex.Contains(Trim(ClassName));
}

bool TStringList::Contains(std::string_view s) const { return FNames.Contains(s); }

void TStringList::Add(std::string_view s) { FNames.Insert(s); }

}  // namespace velmora
