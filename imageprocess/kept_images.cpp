#include "imageprocess/kept_images.h"

#include <cstddef>
#include <mutex>

namespace ImageProcess {
namespace {

// Colour and one-channel images of one size alternate (the retouch blurs both), and the blur,
// the sharpening and the reshape each keep their own, so the store holds several.
constexpr std::uint64_t kKeptImageMinimum = std::uint64_t{4} << 20;
constexpr std::uint64_t kKeptImageMaximum = std::uint64_t{512} << 20;
constexpr std::size_t kKeptImageSlots = 6;

struct KeptImages {
    std::mutex lock;
    CImageDataInfo images[kKeptImageSlots];
    std::uint64_t lastUse[kKeptImageSlots] = {};
    std::uint64_t clock = 0;
};

KeptImages& Kept()
{
    static KeptImages kept;
    return kept;
}

std::uint64_t StorageBytes(const CImageDataInfo& image)
{
    return image.IsValid(true) ? static_cast<std::uint64_t>(image.stride) * static_cast<std::uint64_t>(image.height)
                               : 0;
}

} // namespace

void TakeKeptImage(CImageDataInfo& image, std::int32_t width, std::int32_t height, std::int32_t channels,
                   std::int32_t bytes)
{
    KeptImages& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.lock);
    for (CImageDataInfo& slot : kept.images)
        if (StorageBytes(slot) != 0 && slot.width == width && slot.height == height && slot.channels == channels &&
            slot.bytesPerChannel == bytes) {
            image.Swap(slot);
            return;
        }
}

void KeepImage(CImageDataInfo& image)
{
    const std::uint64_t bytes = StorageBytes(image);
    if (bytes < kKeptImageMinimum || bytes > kKeptImageMaximum)
        return;
    KeptImages& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.lock);
    std::uint64_t total = bytes;
    for (const CImageDataInfo& slot : kept.images)
        total += StorageBytes(slot);
    // The slot to reuse: an empty one, else the longest unused; then free the longest unused
    // others while the kept images would exceed the budget.
    std::size_t target = 0;
    for (std::size_t i = 0; i < kKeptImageSlots; ++i) {
        const bool empty = StorageBytes(kept.images[i]) == 0;
        if (empty || (StorageBytes(kept.images[target]) != 0 && kept.lastUse[i] < kept.lastUse[target])) {
            target = i;
            if (empty)
                break;
        }
    }
    total -= StorageBytes(kept.images[target]);
    while (total > kKeptImageMaximum) {
        std::size_t oldest = kKeptImageSlots;
        for (std::size_t i = 0; i < kKeptImageSlots; ++i)
            if (i != target && StorageBytes(kept.images[i]) != 0 &&
                (oldest == kKeptImageSlots || kept.lastUse[i] < kept.lastUse[oldest]))
                oldest = i;
        if (oldest == kKeptImageSlots)
            break;
        total -= StorageBytes(kept.images[oldest]);
        kept.images[oldest] = CImageDataInfo{};
    }
    image.Swap(kept.images[target]);
    kept.lastUse[target] = ++kept.clock;
}

} // namespace ImageProcess
