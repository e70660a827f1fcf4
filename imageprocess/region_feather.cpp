#include "imageprocess/region_feather.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/kept_images.h"

namespace {

// The part of the source mask that is grown and the border it gets inside the grown mask.
struct GrowJob {
    const CImageDataInfo* source = nullptr;
    IntRect box;
    std::int32_t border = 0;
};

// Rows of the grown mask: zero, with the source row copied in at the border's offset.
bool GrowStrip(std::int32_t, TILE_JOB* strip, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
               std::int32_t, TileProgressCallback)
{
    const auto& job = *static_cast<const GrowJob*>(userData);
    const CImageDataInfo& source = *job.source;
    const std::size_t rowBytes = static_cast<std::size_t>(job.box.Width()) * 2;
    for (std::int32_t y = strip->strip.top; y < strip->strip.bottom; ++y) {
        unsigned char* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        std::memset(row, 0, static_cast<std::size_t>(stride));
        const std::int32_t from = y - job.border;
        if (from >= 0 && from < job.box.Height())
            std::memcpy(row + static_cast<std::size_t>(job.border) * 2,
                        source.GetData() + static_cast<std::ptrdiff_t>(job.box.top + from) * source.stride +
                            static_cast<std::ptrdiff_t>(job.box.left) * 2,
                        rowBytes);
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

// The box of the mask (first pixel at x, y) with a zero border of g on every side, made by
// the strip threads.
bool Grown(const CImageDataInfo& mask, std::int32_t x, std::int32_t y, const IntRect& box, std::int32_t g, bool kept,
           CSelectedRegion& grown)
{
    const std::int64_t width = std::int64_t{box.Width()} + 2 * g;
    const std::int64_t height = std::int64_t{box.Height()} + 2 * g;
    const std::int64_t left = std::int64_t{x} + box.left - g, top = std::int64_t{y} + box.top - g;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (width > kMax || height > kMax || left + width > kMax || top + height > kMax || left < -kMax - 1 ||
        top < -kMax - 1)
        return false;
    if (kept) {
        ImageProcess::CKeptImages storage;
        if (storage.New(0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 1, 2))
            grown.mask.Swap(storage[0]);
    }
    if (!grown.mask.New(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 1, 2))
        return false;
    GrowJob job{&mask, box, g};
    // Waking the strip threads costs more than copying a mask of a few megabytes.
    const bool large = static_cast<std::size_t>(grown.mask.stride) * static_cast<std::size_t>(grown.mask.height) >=
                       (std::size_t{4} << 20);
    if (!large) {
        TILE_JOB whole;
        whole.strip = {0, 0, grown.mask.width, grown.mask.height};
        GrowStrip(1, &whole, grown.mask.width, grown.mask.height, 1, 2, grown.mask.stride, grown.mask.GetData(), &job,
                  nullptr, 0, 0, nullptr);
    } else if (!RunTiled(GrowStrip, true, grown.mask, &job, nullptr, nullptr)) {
        return false;
    }
    grown.x = static_cast<std::int32_t>(left);
    grown.y = static_cast<std::int32_t>(top);
    return true;
}

} // namespace

namespace ImageProcess {

bool FeatherMaskBox(CSelectedRegion& out, const CImageDataInfo& mask, std::int32_t x, std::int32_t y, const IntRect& box,
                    double radius, bool keptStorage)
{
    if (!(radius >= 0.0) || radius > 1.0e6 || !mask.IsValid() || box.IsEmpty() || box.left < 0 || box.top < 0 ||
        box.right > mask.width || box.bottom > mask.height)
        return false;
    // The grown mask is this call's own, so it is blurred where it lies: the blur reads its
    // source whole before it writes. Its padding was cleared as it was grown.
    CSelectedRegion grown;
    if (!Grown(mask, x, y, box, static_cast<std::int32_t>(std::ceil(radius)), keptStorage, grown) ||
        !FastGaussianBlurImage(grown.mask, grown.mask, 0, 0, radius, nullptr))
        return false;
    out = std::move(grown);
    return true;
}

bool FeatherRegion(CSelectedRegion& region, double radius, bool grow)
{
    if (!region.IsValid())
        return FastGaussianBlurRegion(region, region, radius, grow);
    if (grow)
        return FeatherMaskBox(region, region.mask, region.x, region.y, {0, 0, region.mask.width, region.mask.height},
                              radius, false);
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
