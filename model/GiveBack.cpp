/*
 * Rounds a finished range inward to whole pages and drops them with madvise; on Windows it does
 * nothing.
 */
#include "model/GiveBack.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace velmora {

#ifdef _WIN32

// Not done on Windows: the pages stay with the process.
void GiveBackPages(const void* Data, std::size_t Size) {
    (void)Data;
    (void)Size;
}

#else

void GiveBackPages(const void* Data, std::size_t Size) {
    if (Size < kGiveBackLeastBytes) return;
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // A failed sysconf gives -1, all ones here and no power of two, so the masks below never see
    // it.
    if (page == 0 || (page & (page - 1)) != 0) return;
    // With 4096-byte pages, Data 5000 and Size 70000 give begin 8192 and end 73728.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(Data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(Data) + Size) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

#endif  // _WIN32

}  // namespace velmora
