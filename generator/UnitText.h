// A generated unit as the pieces it is made of, in order. The class texts and the class
// functions, the bulk of a large unit, stay in the blocks of the text stores they were
// written into (TTextStore, sized by UnitTextStore); the unit is written out piece by
// piece, or joined once for a caller that needs it in one string. Either way no second
// copy of the whole unit is held.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "model/FlatHash.h"

namespace velmora {

// A store for a unit's texts: blocks from 16 KiB (most units are a few KiB) doubling up
// to 8 MiB, so that a large unit takes few blocks and a block's unused tail stays small
// beside it.
inline TTextStore UnitTextStore() { return TTextStore(std::size_t(16) << 10, std::size_t(8) << 20); }

class TUnitText {
public:
    TUnitText() = default;
    // Moved, the pieces stay valid (their texts are not moved); never copied, as the
    // pieces would still point into the original.
    TUnitText(TUnitText&&) noexcept = default;
    TUnitText& operator=(TUnitText&&) noexcept = default;
    TUnitText(const TUnitText&) = delete;
    TUnitText& operator=(const TUnitText&) = delete;

    // Text the unit keeps itself (moved in).
    void Add(std::string Text);
    // Text that lives elsewhere as long as the unit is used: constants, or the blocks of
    // a text store that outlives it.
    void AddView(std::string_view Text);
    // The blocks of a store that outlives the unit, in order.
    void AddBlocks(const TTextStore& Store);
    // Every block of the store, which the unit then keeps (its texts move with it).
    void AddStore(TTextStore&& Store);

    std::size_t Size() const { return FSize; }
    bool Empty() const { return FSize == 0; }
    const std::vector<std::string_view>& Pieces() const { return FPieces; }
    std::string Join() const;

private:
    std::deque<std::string> FOwned;  // a deque: adding never moves the strings held
    std::deque<TTextStore> FStores;
    std::vector<std::string_view> FPieces;
    std::size_t FSize = 0;
};

}  // namespace velmora
