// Large buffers on huge pages where the system offers them on request, and memory given
// back to the system once its bytes are done with. On the machines this program is
// measured on, the first write to fresh memory costs far more per page than the work
// done with it; a 2 MiB page takes one fault where 4 KiB pages take 512.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

// Buffers below this size are left as they are: they span no whole huge page.
inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// Asks for huge pages over the whole 2 MiB pages inside [Data, Data + Size), before
// they are first written. A hint only: where it is refused nothing changes.
void AdviseHugePages(void* Data, std::size_t Size);

// Fresh memory of Size bytes (a multiple of kHugePageBytes), aligned to a huge page and
// advised as above; nullptr when the system has none. Released with ReleaseHugeBlock.
void* AllocateHugeBlock(std::size_t Size);
void ReleaseHugeBlock(void* Block, std::size_t Size);

// Gives the whole small pages inside [Data, Data + Size) back to the system, for memory
// whose bytes will not be read again (they read as zeros from then on; the bytes on the
// partial pages at either end stay). The system can hand those pages out again at once,
// without the cost of fresh memory: to the pages of a file being written, say. Ranges
// below kGiveBackLeastBytes are left as they are. A hint only: where it is refused, or
// on Windows, nothing changes.
inline constexpr std::size_t kGiveBackLeastBytes = std::size_t(64) << 10;
void GiveBackPages(const void* Data, std::size_t Size);

// Reserves Capacity bytes in Text and advises them, when that is large enough to matter.
inline void ReserveLarge(std::string& Text, std::size_t Capacity) {
    const bool fresh = Capacity > Text.capacity();
    Text.reserve(Capacity);
    if (fresh && Capacity >= 2 * kHugePageBytes) AdviseHugePages(Text.data() + Text.size(), Capacity - Text.size());
}

}  // namespace velmora
