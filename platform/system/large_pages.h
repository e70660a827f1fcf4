// Large blocks of pixel memory: asks the system to back a block with large pages. Pixel
// kernels that walk an image by columns touch a new row, and with small pages a new page, at
// every step; large pages keep those steps inside the address-translation caches and make
// first touches of fresh storage cheap. Only advice: the block works the same without it.
#pragma once

#include <cstddef>

namespace platform {

// Blocks smaller than this are left alone.
constexpr std::size_t kLargePageAdviceMinimum = std::size_t{4} << 20;

// Advises large pages for the whole large-page-aligned part of [block, block + bytes).
void AdviseLargePages(void* block, std::size_t bytes);

// From this call on, the process allocator maps every block of `bytes` and more from the system
// on its own and unmaps it when it is freed. Left to itself the allocator raises that threshold
// as large blocks come and go and serves images from its arenas, which keep hundreds of MiB of
// freed pixels resident. Free memory at the heap's top is kept up to 64 MiB, as the allocator
// keeps it at its highest, so that work which frees and allocates again meets warm pages.
void MapLargeBlocksFromSystem(std::size_t bytes);

// Gives the pages wholly inside [block, block + bytes) back to the system; they read as zeros
// when touched again. For the end of a block whose contents have moved up.
void DiscardPages(void* block, std::size_t bytes);

// Gives the free pages inside the allocator's heap back to the system: after a photo closes or
// a full-resolution request ends, the freed small blocks of its work would otherwise stay
// resident, scattered among blocks still in use. Every thread allocates from the one heap (so
// set from the process's start), so this reaches the blocks every thread freed.
void ReturnFreeMemoryToSystem();

} // namespace platform
