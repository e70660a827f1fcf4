#include "platform/system/large_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {
namespace {

// Left to itself the allocator gives threads heaps of their own, up to eight a core, and a trim
// reaches the free top of none but the first: each of the others keeps its free top resident up
// to the trim threshold. The worker threads of one photo's make-over and save left a few MiB in
// each of seventy heaps, and every photo opened after it found them resident still, a little
// more each time. With one heap a trim gives back whatever is free. The threads' small blocks
// come from their own caches first and the images are mapped, so the slider previews took as
// long as before, within the noise of a busy machine. Set before main: a heap made before the
// limit stays.
[[maybe_unused]] const bool g_oneHeap = [] {
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1); // refusal changes nothing
#endif
    return true;
}();

} // namespace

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
