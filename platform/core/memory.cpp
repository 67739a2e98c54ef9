#include "platform/core/memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

void prepareHeapForLargeDocuments()
{
#if defined(__GLIBC__)
    // Blocks up to 32 MB (the library's ceiling) from the heap, so a file's
    // buffer is reused rather than mapped and zeroed anew for each load.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, int(2 * kDocumentHeapReserve));
    mallopt(M_TOP_PAD, int(kDocumentHeapReserve));
    // One allocation makes the heap take the whole step now; the compiler
    // must not drop the pair.
    void* volatile block = std::malloc(std::size_t(1) << 20);
    if (!block)
        return;
    const auto first = reinterpret_cast<std::uintptr_t>(static_cast<void*>(block));
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(block);
    // Under a sanitizer the block does not come from the program break.
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = first & ~(page - 1);
    if (end <= begin || end - begin < kDocumentHeapReserve)
        return;
    // A refusal (no huge pages in this kernel) leaves ordinary pages.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

} // namespace platform
