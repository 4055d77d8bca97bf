// A generated unit as the pieces it is made of, in order. The class texts and the class
// functions, the bulk of a large unit, stay in the blocks they were written into
// (TTextArena); the unit is written out piece by piece, or joined once for a caller that
// needs it in one string. Either way no second copy of the whole unit is held.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Texts appended one after another into blocks that are never moved or grown: a view of
// an appended text stays valid as long as the arena, and the blocks in order hold the
// texts in order.
class TTextArena {
public:
    TTextArena() = default;
    // Moved, the blocks go along and the views stay valid; a copy would not be what the
    // views point into.
    TTextArena(TTextArena&&) noexcept = default;
    TTextArena& operator=(TTextArena&&) noexcept = default;
    TTextArena(const TTextArena&) = delete;
    TTextArena& operator=(const TTextArena&) = delete;

    std::string_view Append(std::string_view Text);
    std::size_t Size() const { return FSize; }
    const std::vector<std::string>& Blocks() const { return FBlocks; }

private:
    std::vector<std::string> FBlocks;  // each reserved once; a move keeps its bytes in place
    std::size_t FNextBlock = 0;        // the capacity of the next block
    std::size_t FSize = 0;
};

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
    // Text that lives elsewhere as long as the unit is used: constants, or blocks of an
    // arena that outlives it.
    void AddView(std::string_view Text);
    // Every block of the arena, which the unit then keeps (Arena's texts move with it).
    void AddArena(TTextArena&& Arena);

    std::size_t Size() const { return FSize; }
    bool Empty() const { return FSize == 0; }
    const std::vector<std::string_view>& Pieces() const { return FPieces; }
    std::string Join() const;

private:
    std::deque<std::string> FOwned;  // a deque: adding never moves the strings held
    std::deque<TTextArena> FArenas;
    std::vector<std::string_view> FPieces;
    std::size_t FSize = 0;
};

}  // namespace velmora
