#include "model/Pages.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace velmora {

#ifdef _WIN32

// Not done on Windows: the pages stay with the process, and come at their first write.
void GiveBackPages(const void* Data, std::size_t Size) {
    (void)Data;
    (void)Size;
}

void TakePages(void* Data, std::size_t Size) {
    (void)Data;
    (void)Size;
}

#else

namespace {

// The whole pages inside [Data, Data + Size): Begin and End; false when there are none.
bool WholePages(const void* Data, std::size_t Size, uintptr_t& Begin, uintptr_t& End) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (page == 0 || (page & (page - 1)) != 0) return false;
    Begin = (reinterpret_cast<uintptr_t>(Data) + page - 1) & ~(page - 1);
    End = (reinterpret_cast<uintptr_t>(Data) + Size) & ~(page - 1);
    return End > Begin;
}

}  // namespace

void GiveBackPages(const void* Data, std::size_t Size) {
    uintptr_t begin = 0, end = 0;
    if (Size < kGiveBackLeastBytes || !WholePages(Data, Size, begin, end)) return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void TakePages(void* Data, std::size_t Size) {
#ifdef MADV_POPULATE_WRITE
    uintptr_t begin = 0, end = 0;
    if (Size < kTakeLeastBytes || !WholePages(Data, Size, begin, end)) return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)Data;
    (void)Size;
#endif
}

#endif  // _WIN32

}  // namespace velmora
