#include "generator/ClassList.h"

#include "model/Text.h"

namespace velmora {

TClassItem& TClassCollection::AddClass(std::string ClassName, std::string ClassText, bool IsArray) {
    FIndex.insert(LowerCase(Trim(ClassName)));
    FItems.push_back(TClassItem{std::move(ClassName), std::move(ClassText), IsArray});
    return FItems.back();
}

bool TClassCollection::ClassExists(std::string_view ClassName) const {
    return FIndex.count(LowerCase(Trim(ClassName))) != 0;
}

bool TStringList::Contains(std::string_view s) const { return FNames.count(LowerCase(s)) != 0; }

void TStringList::Add(std::string_view s) { FNames.insert(LowerCase(s)); }

}  // namespace velmora
