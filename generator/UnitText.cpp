#include "generator/UnitText.h"

#include <algorithm>

#include "model/HugePages.h"

namespace velmora {

namespace {

// Blocks start small (most units are a few KiB) and double up to the largest size,
// so that a large unit takes few blocks and a block's unused tail stays small beside it.
constexpr std::size_t kFirstBlockBytes = std::size_t(16) << 10;
constexpr std::size_t kLargestBlockBytes = std::size_t(8) << 20;

}  // namespace

std::string_view TTextArena::Append(std::string_view Text) {
    if (Text.empty()) return {};
    if (FBlocks.empty() || FBlocks.back().capacity() - FBlocks.back().size() < Text.size()) {
        if (FNextBlock == 0) FNextBlock = kFirstBlockBytes;
        std::string block;
        ReserveLarge(block, std::max(FNextBlock, Text.size()));
        FNextBlock = std::min(FNextBlock * 2, kLargestBlockBytes);
        FBlocks.push_back(std::move(block));
    }
    std::string& block = FBlocks.back();
    const std::size_t at = block.size();
    block += Text;
    FSize += Text.size();
    return std::string_view(block).substr(at);
}

void TUnitText::Add(std::string Text) {
    if (Text.empty()) return;
    FSize += Text.size();
    FPieces.push_back(FOwned.emplace_back(std::move(Text)));
}

void TUnitText::AddView(std::string_view Text) {
    if (Text.empty()) return;
    FSize += Text.size();
    FPieces.push_back(Text);
}

void TUnitText::AddArena(TTextArena&& Arena) {
    TTextArena& kept = FArenas.emplace_back(std::move(Arena));
    for (const std::string& block : kept.Blocks()) AddView(block);
}

std::string TUnitText::Join() const {
    std::string text;
    ReserveLarge(text, FSize);
    for (std::string_view piece : FPieces) text += piece;
    return text;
}

}  // namespace velmora
