#include "platform/system/large_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

void AdviseLargePages(void* block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (block == nullptr || bytes < kLargePageAdviceMinimum)
        return;
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kLargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // refusal changes nothing
#else
    (void)block;
    (void)bytes;
#endif
}

void MapLargeBlocksFromSystem(std::size_t bytes)
{
#ifdef M_MMAP_THRESHOLD
    // A fixed threshold also stops the allocator from moving it; refusal changes nothing.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes));
    // Fixing it also fixes the trim threshold at its 128 KiB default, so the heap was handed
    // back and grown again around every preview, whose scratch then met fresh pages: a slider
    // preview at fit took four times as long. Keep as much free at the top as the allocator
    // itself would at its highest; the explicit trims after each request and on close give
    // the rest back.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#else
    (void)bytes;
#endif
}

void DiscardPages(void* block, std::size_t bytes)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + bytes) & ~(page - 1);
    if (block != nullptr && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED); // refusal changes nothing
}

void ReturnFreeMemoryToSystem() { malloc_trim(0); }

} // namespace platform
