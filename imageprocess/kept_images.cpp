#include "imageprocess/kept_images.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <mutex>
#include <set>

namespace ImageProcess {

namespace {

constexpr std::uint64_t kKeptImageMinimum = std::uint64_t{4} << 20;

struct KeptImage {
    CImageDataInfo image;
    std::uint64_t keptAt = 0; // the store's request count when it came back
};

struct KeptStore {
    std::mutex lock;
    std::deque<KeptImage> images; // the longest unused first
    std::uint64_t bytes = 0;
    std::uint64_t bound = kKeptImagesBound;
    std::multiset<std::uint64_t> limits; // of the bound scopes alive, which may overlap
    std::uint64_t requests = 0;
};

// The bound less whatever a live scope lowered it to. The lock is held.
std::uint64_t Bound(const KeptStore& store)
{
    return store.limits.empty() ? store.bound : std::min(store.bound, *store.limits.begin());
}

KeptStore& Store()
{
    static KeptStore store;
    return store;
}

std::uint64_t StorageOf(const CImageDataInfo& image)
{
    return static_cast<std::uint64_t>(image.stride) * static_cast<std::uint64_t>(image.height);
}

// Frees the longest unused images until `more` bytes fit the bound, and those that have gone
// unused for longer than the age. The lock is held.
void MakeRoom(KeptStore& store, std::uint64_t more)
{
    while (!store.images.empty() && (store.bytes + more > Bound(store) ||
                                     store.requests - store.images.front().keptAt > kKeptImagesAge)) {
        store.bytes -= StorageOf(store.images.front().image);
        store.images.pop_front();
    }
}

// The most recently kept image of this size and format into `image` (which is empty); when
// none matches `image` stays empty.
void Take(CImageDataInfo& image, std::int32_t width, std::int32_t height, std::int32_t channels,
          std::int32_t bytesPerChannel)
{
    KeptStore& store = Store();
    const std::lock_guard<std::mutex> guard(store.lock);
    ++store.requests;
    MakeRoom(store, 0);
    for (auto it = store.images.rbegin(); it != store.images.rend(); ++it) {
        CImageDataInfo& kept = it->image;
        if (kept.width == width && kept.height == height && kept.channels == channels &&
            kept.bytesPerChannel == bytesPerChannel) {
            store.bytes -= StorageOf(kept);
            image.Swap(kept);
            store.images.erase(std::next(it).base());
            return;
        }
    }
}

// Keeps `image` (leaving it empty) when it is worth keeping and fits the bound once the
// longest unused images make room; otherwise leaves it to be freed.
void Keep(CImageDataInfo& image) noexcept
{
    if (!image.IsValid(true) || image.storageMode == 1)
        return;
    const std::uint64_t size = StorageOf(image);
    try {
        KeptStore& store = Store();
        const std::lock_guard<std::mutex> guard(store.lock);
        if (size < kKeptImageMinimum || size > Bound(store))
            return;
        MakeRoom(store, size);
        store.images.emplace_back();
        store.images.back().image.Swap(image);
        store.images.back().keptAt = store.requests;
        store.bytes += size;
    } catch (...) {
        // No room for the entry: the image is freed with its holder.
    }
}

} // namespace

CKeptImages::CKeptImages(std::size_t count_) : count(count_ < kMaxImages ? count_ : kMaxImages) {}

CKeptImages::~CKeptImages()
{
    for (std::size_t i = 0; i < count; ++i)
        Keep(images[i]);
}

void GiveToKeptImages(CImageDataInfo& image)
{
    CKeptImages set;
    set[0].Swap(image);
}

bool CKeptImages::New(std::size_t index, std::int32_t width, std::int32_t height, std::int32_t channels,
                      std::int32_t bytesPerChannel)
{
    if (index >= count)
        return false;
    CImageDataInfo& image = images[index];
    if (!image.IsValid(true) || image.width != width || image.height != height || image.channels != channels ||
        image.bytesPerChannel != bytesPerChannel) {
        Keep(image);
        image.Empty();
        Take(image, width, height, channels, bytesPerChannel);
    }
    return image.New(width, height, channels, bytesPerChannel);
}

void ReleaseKeptImages()
{
    // Freed outside the lock: unmapping a few hundred MiB takes a while, and other threads
    // may want the store meanwhile.
    std::deque<KeptImage> freed;
    {
        KeptStore& store = Store();
        const std::lock_guard<std::mutex> guard(store.lock);
        freed.swap(store.images);
        store.bytes = 0;
    }
}

std::uint64_t KeptImagesBound()
{
    KeptStore& store = Store();
    const std::lock_guard<std::mutex> guard(store.lock);
    return Bound(store);
}

std::uint64_t KeptImagesBytes()
{
    KeptStore& store = Store();
    const std::lock_guard<std::mutex> guard(store.lock);
    return store.bytes;
}

CKeptImagesBoundScope::CKeptImagesBoundScope(std::uint64_t bound_) noexcept : bound(bound_)
{
    KeptStore& store = Store();
    const std::lock_guard<std::mutex> guard(store.lock);
    try {
        store.limits.insert(bound);
        lowered = true;
    } catch (...) {
        // No room for the entry: the work runs under the usual bound.
    }
    MakeRoom(store, 0);
}

CKeptImagesBoundScope::~CKeptImagesBoundScope()
{
    if (!lowered)
        return;
    KeptStore& store = Store();
    const std::lock_guard<std::mutex> guard(store.lock);
    store.limits.erase(store.limits.find(bound));
}

std::uint64_t SetKeptImagesBoundForTesting(std::uint64_t bound)
{
    KeptStore& store = Store();
    const std::lock_guard<std::mutex> guard(store.lock);
    const std::uint64_t previous = store.bound;
    store.bound = bound;
    MakeRoom(store, 0);
    return previous;
}

} // namespace ImageProcess
