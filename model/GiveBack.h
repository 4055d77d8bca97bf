// Memory given back to the system once its bytes are done with: the system can hand
// those pages out again at once (to the pages of a file being written, say) instead of
// fresh ones, whose first write can cost more than the work done with them.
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
