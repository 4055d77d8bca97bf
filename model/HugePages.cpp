#include "model/HugePages.h"

#ifdef _WIN32
#include "model/WindowsApi.h"
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace velmora {

#ifdef _WIN32

// Windows gives large pages only to processes holding a privilege; the blocks are plain
// pages here, aligned as on other systems. The advice is a no-op.
void AdviseHugePages(void* Data, std::size_t Size) {
    (void)Data;
    (void)Size;
}

// Not done on Windows: the pages stay with the process.
void GiveBackPages(const void* Data, std::size_t Size) {
    (void)Data;
    (void)Size;
}

void* AllocateHugeBlock(std::size_t Size) {
    // Reserved with one huge page to spare; the aligned run inside is committed.
    char* base = static_cast<char*>(VirtualAlloc(nullptr, Size + kHugePageBytes, MEM_RESERVE, PAGE_NOACCESS));
    if (!base) return nullptr;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (!VirtualAlloc(reinterpret_cast<void*>(aligned), Size, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return nullptr;
    }
    return reinterpret_cast<void*>(aligned);
}

// The whole reservation goes, found from the block by its allocation base.
void ReleaseHugeBlock(void* Block, std::size_t Size) {
    (void)Size;
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(Block, &info, sizeof info) != 0) VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
}

#else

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

void GiveBackPages(const void* Data, std::size_t Size) {
    if (Size < kGiveBackLeastBytes) return;
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (page == 0 || (page & (page - 1)) != 0) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(Data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(Data) + Size) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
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

#endif  // _WIN32

}  // namespace velmora
