// The eye-bag reduction: two blurs, a heal of the finer blur from the coarser one, and a
// per-pixel blend of the healed change into the photo.
#include "face/eyebag_reduction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "face/heal_image.h"
#include "face/healing_mesh.h"
#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"
#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"

namespace ImageProcess {
namespace {

struct EYEBAG_BLEND {
    std::uint32_t weight = 0;                // W, 0..65535
    const CImageDataInfo* blurred = nullptr; // the finer blur of the eye-bag rectangle
    const CSelectedRegion* mask = nullptr;   // the eye bag, its mask on the work image's pixels
};

// The work image holds the healed blur; it becomes the photo plus the healed change, blended
// back towards the photo where the eye bag's mask is weak.
template <typename T>
bool EyebagRows(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t channels, std::int32_t,
                std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX, std::int32_t offsetY,
                void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& blend = *static_cast<const EYEBAG_BLEND*>(userData);
    constexpr std::int32_t top = sizeof(T) == 2 ? 65535 : 255;
    const IntRect& strip = job->strip;
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        T* work = reinterpret_cast<T*>(pixels + static_cast<std::ptrdiff_t>(y) * stride) + strip.left * channels;
        const T* photo = reinterpret_cast<const T*>(pixelsB + static_cast<std::ptrdiff_t>(y + offsetY) * strideB) +
                         static_cast<std::ptrdiff_t>(strip.left + offsetX) * channels;
        const T* blurred = reinterpret_cast<const T*>(blend.blurred->GetPixelPtr(strip.left, y));
        const auto* mask = reinterpret_cast<const std::uint16_t*>(blend.mask->mask.GetPixelPtr(strip.left, y));
        for (std::int32_t x = strip.left; x < strip.right;
             ++x, work += channels, photo += channels, blurred += channels, ++mask) {
            for (std::int32_t c = 0; c < 3; ++c) {
                const std::int32_t d = static_cast<std::int32_t>(work[c]) - blurred[c];
                const std::int32_t v = photo[c] + d + std::max(d, 0) / 2;
                work[c] = static_cast<T>(std::clamp(v, 0, top));
            }
            const std::uint32_t alpha = 65535 - blend.weight * *mask / 65535;
            if constexpr (sizeof(T) == 2)
                BlendPixel16(work, photo, channels, alpha);
            else
                BlendPixel8(work, photo, channels, alpha);
        }
    }
    return true;
}

// Moves a region by (dx, dy) for the life of the guard.
class RegionShift {
public:
    RegionShift(CSelectedRegion& region, std::int32_t dx, std::int32_t dy) : region(region), dx(dx), dy(dy)
    {
        region.x -= dx;
        region.y -= dy;
    }
    ~RegionShift()
    {
        region.x += dx;
        region.y += dy;
    }
    RegionShift(const RegionShift&) = delete;
    RegionShift& operator=(const RegionShift&) = delete;

private:
    CSelectedRegion& region;
    std::int32_t dx, dy;
};

// Whether the picture and the amounts are ones the reduction takes.
bool TakesImage(const CImageDataInfo& image, double amount, double faceSize)
{
    return image.IsValid(true) && image.channels >= 3 && (image.bytesPerChannel == 1 || image.bytesPerChannel == 2) &&
           std::isfinite(amount) && std::isfinite(faceSize);
}

} // namespace

std::unique_ptr<HEALING_DATA> PrepareEyebagHealing(CSelectedRegion& healArea, const CSelectedRegion& eyeBag)
{
    if (!healArea.IsValid() || !eyeBag.IsValid())
        return nullptr;
    const IntRect b = eyeBag.GetRect();
    const RegionShift inBag(healArea, b.left, b.top);
    return PrepareHealingData(&healArea);
}

bool ReduceEyebag(CImageDataInfo& image, double amount, double faceSize, CSelectedRegion& healArea,
                  const CSelectedRegion& eyeBag)
{
    if (!TakesImage(image, amount, faceSize))
        return false;
    return ReduceEyebag(image, amount, faceSize, healArea, eyeBag, PrepareEyebagHealing(healArea, eyeBag).get());
}

bool ReduceEyebag(CImageDataInfo& image, double amount, double faceSize, CSelectedRegion& healArea,
                  const CSelectedRegion& eyeBag, HEALING_DATA* healing)
{
    CFunctionTimeCost timer("ReduceEyebag");
    if (healing == nullptr || !healArea.IsValid() || !eyeBag.IsValid() || !TakesImage(image, amount, faceSize))
        return false;
    const IntRect b = eyeBag.GetRect();
    if (b.left < 0 || b.top < 0 || b.right > image.width || b.bottom > image.height || b.IsEmpty())
        return false;

    CImageDataInfo blurred(b.Width(), b.Height(), image);
    if (!FastGaussianBlurImage(image, blurred, b.left, b.top, 0.1 * faceSize, nullptr))
        return false;
    IntRect r = healArea.GetRect();
    r = {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    if (!IntersectIntRect(r, r, IntRect{0, 0, image.width, image.height}))
        return false;
    CImageDataInfo surround(r.Width(), r.Height(), image);
    if (!FastGaussianBlurImage(image, surround, r.left, r.top, 0.6 * faceSize, nullptr))
        return false;

    double strength = amount;
    CImageDataInfo work;
    {
        const RegionShift inBag(healArea, b.left, b.top);
        work = blurred;
        if (!work.IsValid(true) || !HealImage(work, blurred, &surround, b.left - r.left, b.top - r.top, healing))
            return false;
        std::int32_t lo = 65535, hi = 0;
        for (const LUMA_RANGE& range : healing->lumaRanges) {
            lo = std::min(lo, range.lowest);
            hi = std::max(hi, range.highest);
        }
        // A patch whose border spans much of the tonal range is healed more gently.
        const double span = std::max(hi - lo, 0) / 65535.0;
        if (span > 0.5)
            strength = strength * (1 - span) * 2;
    }

    EYEBAG_BLEND blend;
    blend.weight = static_cast<std::uint32_t>(std::clamp(std::nearbyint(65535.0 * strength), 0.0, 65535.0));
    blend.blurred = &blurred;
    blend.mask = &eyeBag;
    const TileWorker2 worker = image.bytesPerChannel == 2 ? EyebagRows<std::uint16_t> : EyebagRows<std::uint8_t>;
    if (!RunTiled2(worker, true, work, image, b.left, b.top, &blend, nullptr, 0, 0, nullptr))
        return false;
    return work.CopyRect(image, b.left, b.top, 0, 0, b.Width(), b.Height());
}

} // namespace ImageProcess
