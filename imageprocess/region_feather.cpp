#include "imageprocess/region_feather.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/kept_images.h"

namespace {

// The source mask and the border it gets inside the grown mask.
struct GrowJob {
    const CImageDataInfo* source = nullptr;
    std::int32_t border = 0;
};

// Rows of the grown mask: zero, with the source row copied in at the border's offset.
bool GrowStrip(std::int32_t, TILE_JOB* strip, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
               std::int32_t, TileProgressCallback)
{
    const auto& job = *static_cast<const GrowJob*>(userData);
    const CImageDataInfo& source = *job.source;
    const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 2;
    for (std::int32_t y = strip->strip.top; y < strip->strip.bottom; ++y) {
        unsigned char* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        std::memset(row, 0, static_cast<std::size_t>(stride));
        const std::int32_t from = y - job.border;
        if (from >= 0 && from < source.height)
            std::memcpy(row + static_cast<std::size_t>(job.border) * 2,
                        source.GetData() + static_cast<std::ptrdiff_t>(from) * source.stride, rowBytes);
    }
    return true;
}

// The padding after each row's last pixel, which the blur leaves alone, set to 0.
void ClearPadding(CImageDataInfo& mask)
{
    const std::size_t used = static_cast<std::size_t>(mask.width) * 2;
    for (std::int32_t y = 0; y < mask.height; ++y)
        std::memset(mask.GetData() + static_cast<std::ptrdiff_t>(y) * mask.stride + used, 0, mask.stride - used);
}

// The region's mask with a zero border of g on every side, made by the strip threads.
bool Grown(const CSelectedRegion& region, std::int32_t g, CSelectedRegion& grown)
{
    const std::int64_t width = std::int64_t{region.mask.width} + 2 * g;
    const std::int64_t height = std::int64_t{region.mask.height} + 2 * g;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (width > kMax || height > kMax || std::int64_t{region.x} - g + width > kMax ||
        std::int64_t{region.y} - g + height > kMax || std::int64_t{region.x} - g < -kMax - 1 ||
        std::int64_t{region.y} - g < -kMax - 1)
        return false;
    if (!grown.mask.New(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 1, 2))
        return false;
    GrowJob job{&region.mask, g};
    if (!RunTiled(GrowStrip, true, grown.mask, &job, nullptr, nullptr))
        return false;
    grown.x = region.x - g;
    grown.y = region.y - g;
    return true;
}

} // namespace

namespace ImageProcess {

bool FeatherRegion(CSelectedRegion& region, double radius, bool grow)
{
    if (!region.IsValid())
        return FastGaussianBlurRegion(region, region, radius, grow);
    if (grow) {
        if (!(radius >= 0.0) || radius > 1.0e6)
            return false;
        // The grown mask is this call's own, so it is blurred where it lies: the blur reads
        // its source whole before it writes. Its padding was cleared as it was grown.
        CSelectedRegion grown;
        if (!Grown(region, static_cast<std::int32_t>(std::ceil(radius)), grown) ||
            !FastGaussianBlurImage(grown.mask, grown.mask, 0, 0, radius, nullptr))
            return false;
        region = std::move(grown);
        return true;
    }
    // Masks of one size are often feathered in turn: each takes the storage the last one left,
    // and the mask it replaces goes to the store in its place.
    CKeptImages kept;
    CImageDataInfo& blurred = kept[0];
    if (!kept.New(0, region.mask.width, region.mask.height, 1, 2) ||
        !FastGaussianBlurImage(region.mask, blurred, 0, 0, radius, nullptr))
        return false;
    ClearPadding(blurred);
    region.mask.Swap(blurred);
    return true;
}

} // namespace ImageProcess
