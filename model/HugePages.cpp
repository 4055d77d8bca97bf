#include "model/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace velmora {

void AdviseHugePages(void* Data, std::size_t Size) {
#ifdef MADV_HUGEPAGE
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(Data) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(Data) + Size) & ~(kHugePageBytes - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)Data;
    (void)Size;
#endif
}

void* AllocateHugeBlock(std::size_t Size) {
    // Mapped with one huge page to spare, then trimmed to an aligned run.
    const std::size_t mapped = Size + kHugePageBytes;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (aligned > start) ::munmap(p, aligned - start);
    const std::size_t tail = (start + mapped) - (aligned + Size);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + Size), tail);
    AdviseHugePages(reinterpret_cast<void*>(aligned), Size);
    return reinterpret_cast<void*>(aligned);
}

void ReleaseHugeBlock(void* Block, std::size_t Size) { ::munmap(Block, Size); }

}  // namespace velmora
