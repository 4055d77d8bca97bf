#include "generator/ClassList.h"

#include <cstdint>

#include "model/Text.h"

namespace velmora {

std::size_t TNoCaseHash::operator()(std::string_view s) const {
    uint64_t h = 14695981039346656037ull;  // FNV-1a over the lower-cased bytes
    for (char c : s) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

bool TNoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept { return SameText(a, b); }

TClassItem& TClassCollection::AddClass(std::string ClassName, std::string ClassText, bool IsArray) {
    FIndex.emplace(Trim(ClassName));
    FItems.push_back(TClassItem{std::move(ClassName), std::move(ClassText), IsArray});
    return FItems.back();
}

bool TClassCollection::ClassExists(std::string_view ClassName) const {
    return FIndex.find(Trim(ClassName)) != FIndex.end();
}

bool TStringList::Contains(std::string_view s) const { return FNames.find(s) != FNames.end(); }

void TStringList::Add(std::string_view s) {
    if (!Contains(s)) FNames.emplace(s);
}

}  // namespace velmora
