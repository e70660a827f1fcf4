#include "foundation/aligned_array.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/system/large_pages.h"

void* AlignedAlloc64(std::size_t n)
{
    if (n == 0 || n > static_cast<std::size_t>(-1) - 128)
        return nullptr;
    // Images of 4 MiB and more come from the system and go back to it when freed; set once,
    // before the first block, for every program that holds images.
    static const bool mapped = (platform::MapLargeBlocksFromSystem(platform::kLargePageAdviceMinimum), true);
    (void)mapped;
    const std::size_t rounded = (n + 63) & ~std::size_t{63};
    void* raw = std::malloc(rounded + 64);
    if (raw == nullptr)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw) + 8;
    const std::uintptr_t aligned = (start + 63) & ~std::uintptr_t{63};
    std::memcpy(reinterpret_cast<void*>(aligned - 8), &raw, sizeof(raw));
    // Image-sized blocks get large pages: kernels that walk them by columns would otherwise
    // miss the address-translation caches at every row.
    platform::AdviseLargePages(reinterpret_cast<void*>(aligned), rounded);
    return reinterpret_cast<void*>(aligned);
}

void AlignedFree64(void* block)
{
    if (block == nullptr)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(block) - 8, sizeof(raw));
    std::free(raw);
}
