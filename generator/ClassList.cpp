#include "generator/ClassList.h"

#include <cstdint>

#include "model/Text.h"

namespace velmora {

uint32_t TNoCaseSet::HashOf(std::string_view Name) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a over the lower-cased bytes
    for (char c : Name) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

std::size_t TNoCaseSet::SlotOf(std::string_view Name, uint32_t Hash) const {
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = Hash & mask;
    for (; FSlots[i].Place; i = (i + 1) & mask)
        if (FSlots[i].Hash == Hash && SameText(FNames[FSlots[i].Place - 1], Name)) break;
    return i;
}

void TNoCaseSet::Grow() {
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(old.empty() ? 64 : 2 * old.size(), TSlot{});
    const std::size_t mask = FSlots.size() - 1;
    for (const TSlot& slot : old) {
        if (!slot.Place) continue;
        std::size_t i = slot.Hash & mask;
        while (FSlots[i].Place) i = (i + 1) & mask;
        FSlots[i] = slot;
    }
}

bool TNoCaseSet::Insert(std::string_view Name) {
    if (2 * (FNames.size() + 1) > FSlots.size()) Grow();  // at most half full
    const uint32_t hash = HashOf(Name);
    TSlot& slot = FSlots[SlotOf(Name, hash)];
    if (slot.Place) return false;
    FNames.emplace_back(Name);
    slot = TSlot{hash, static_cast<uint32_t>(FNames.size())};
    return true;
}

bool TNoCaseSet::Contains(std::string_view Name) const {
    if (FSlots.empty()) return false;
    return FSlots[SlotOf(Name, HashOf(Name))].Place != 0;
}

TClassItem& TClassCollection::AddClass(std::string ClassName, std::string ClassText, bool IsArray) {
    FIndex.Insert(Trim(ClassName));
    FItems.push_back(TClassItem{std::move(ClassName), std::move(ClassText), IsArray});
    return FItems.back();
}

bool TClassCollection::ClassExists(std::string_view ClassName) const {
    return FIndex.Contains(Trim(ClassName));
}

bool TStringList::Contains(std::string_view s) const { return FNames.Contains(s); }

void TStringList::Add(std::string_view s) { FNames.Insert(s); }

}  // namespace velmora
