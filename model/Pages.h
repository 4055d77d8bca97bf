// Pages of memory handed between the program and the system on purpose: given back
// once their bytes are done with, or taken all at once before they are written.
#pragma once

#include <cstddef>

namespace velmora {

// Memory given back to the system once its bytes are done with: the system can hand
// those pages out again at once (to the pages of a file being written, say) instead of
// fresh ones, whose first write can cost more than the work done with them.
// Gives the whole small pages inside [Data, Data + Size) back to the system, for memory
// whose bytes will not be read again (they read as zeros from then on; the bytes on the
// partial pages at either end stay). Ranges below kGiveBackLeastBytes are left as they
// are. A hint only: where it is refused, or on Windows, nothing changes.
inline constexpr std::size_t kGiveBackLeastBytes = std::size_t(64) << 10;
void GiveBackPages(const void* Data, std::size_t Size);

// Takes the whole small pages inside [Data, Data + Size) from the system at once, for
// memory that is about to be written: one call instead of a fault at the first write
// to each page. Measured on a virtual machine: 0.7 against 1.2 microseconds a page for
// 3 MiB, 1.5 against 1.6 for 100 MiB. A hint only: where it is refused (Linux before
// 5.14), or on Windows, each page still comes at its first write. Ranges below
// kTakeLeastBytes are left to the faults.
inline constexpr std::size_t kTakeLeastBytes = std::size_t(16) << 10;
void TakePages(void* Data, std::size_t Size);

}  // namespace velmora
