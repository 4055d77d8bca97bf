// Memory given back to the system once its bytes are done with. On the machines this
// program is measured on, the first write to fresh memory costs far more than the work
// done with it; pages handed back can be handed out again at once, to the pages of a
// file being written, say, without that cost.
#pragma once

#include <cstddef>

namespace velmora {

// Gives the whole small pages inside [Data, Data + Size) back to the system, for memory
// whose bytes will not be read again (they read as zeros from then on; the bytes on the
// partial pages at either end stay). Ranges below kGiveBackLeastBytes are left as they
// are. A hint only: where it is refused, or on Windows, nothing changes.
inline constexpr std::size_t kGiveBackLeastBytes = std::size_t(64) << 10;
void GiveBackPages(const void* Data, std::size_t Size);

}  // namespace velmora
