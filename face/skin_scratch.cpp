#include "face/skin_scratch.h"

#include <deque>
#include <mutex>

namespace ImageProcess {

namespace {

struct ScratchPool {
    std::mutex lock;
    std::deque<CImageDataInfo> kept; // oldest first
    std::uint64_t bytes = 0;
};

ScratchPool& Pool()
{
    static ScratchPool pool;
    return pool;
}

std::uint64_t StorageOf(const CImageDataInfo& image)
{
    return static_cast<std::uint64_t>(image.stride) * static_cast<std::uint64_t>(image.height);
}

// A kept image of this size and format into `image` (which is empty); false when none matches.
bool TakeKept(CImageDataInfo& image, std::int32_t width, std::int32_t height, std::int32_t channels,
              std::int32_t bytesPerChannel)
{
    ScratchPool& pool = Pool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    for (auto it = pool.kept.begin(); it != pool.kept.end(); ++it) {
        if (it->width == width && it->height == height && it->channels == channels &&
            it->bytesPerChannel == bytesPerChannel) {
            pool.bytes -= StorageOf(*it);
            image.Swap(*it);
            pool.kept.erase(it);
            return true;
        }
    }
    return false;
}

// Keeps `image` (leaving it empty) when it is worth keeping and fits the budget once the
// oldest kept images make room; otherwise leaves it to be freed.
void Keep(CImageDataInfo& image)
{
    const std::uint64_t size = StorageOf(image);
    if (!image.IsValid() || image.storageMode == 1 || size < kSkinScratchMinimum || size > kSkinScratchBudget)
        return;
    ScratchPool& pool = Pool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    while (!pool.kept.empty() && pool.bytes + size > kSkinScratchBudget) {
        pool.bytes -= StorageOf(pool.kept.front());
        pool.kept.pop_front();
    }
    pool.kept.emplace_back();
    pool.kept.back().Swap(image);
    pool.bytes += size;
}

} // namespace

CSkinScratch::CSkinScratch(std::size_t count_) : count(count_ < kMaxImages ? count_ : kMaxImages) {}

CSkinScratch::~CSkinScratch()
{
    for (std::size_t i = 0; i < count; ++i)
        Keep(images[i]);
}

bool CSkinScratch::New(std::size_t index, std::int32_t width, std::int32_t height, std::int32_t channels,
                       std::int32_t bytesPerChannel)
{
    if (index >= count)
        return false;
    CImageDataInfo& image = images[index];
    if (!image.IsValid() || image.width != width || image.height != height || image.channels != channels ||
        image.bytesPerChannel != bytesPerChannel) {
        Keep(image);
        image.Empty();
        TakeKept(image, width, height, channels, bytesPerChannel);
    }
    return image.New(width, height, channels, bytesPerChannel);
}

} // namespace ImageProcess
