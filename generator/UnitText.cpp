/*
 * Lists every text as a view in order and sums the sizes, so Join can reserve its whole string at
 * once.
 */
#include "generator/UnitText.h"

namespace velmora {

void TUnitText::Add(std::string Text) {
    if (Text.empty()) return;
    FSize += Text.size();
    // Viewed only after the move: a short string's characters may lie inside the string object
    // itself.
    FPieces.push_back(FOwned.emplace_back(std::move(Text)));
}

void TUnitText::AddView(std::string_view Text) {
    if (Text.empty()) return;
    FSize += Text.size();
    FPieces.push_back(Text);
}

void TUnitText::AddBlocks(const TTextStore& Store) {
    Store.ForEachBlock([this](std::string_view block) { AddView(block); });
}

// The store moves in first, so the views are of blocks the unit keeps.
void TUnitText::AddStore(TTextStore&& Store) { AddBlocks(FStores.emplace_back(std::move(Store))); }

std::string TUnitText::Join() const {
    std::string text;
    text.reserve(FSize);
    for (std::string_view piece : FPieces) text += piece;
    return text;
}

}  // namespace velmora
