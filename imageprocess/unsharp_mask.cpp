#include "imageprocess/unsharp_mask.h"

#include <algorithm>
#include <cmath>

#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"
#include "foundation/selected_region.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/kept_images.h"

namespace ImageProcess {
namespace {

template <typename Sample>
struct UsmLimits;
template <>
struct UsmLimits<std::uint8_t> {
    static constexpr std::int64_t kLargestDifference = 31;
    static constexpr std::int64_t kThresholdScale = 127;
    static constexpr std::int64_t kCeiling = 255;
};
template <>
struct UsmLimits<std::uint16_t> {
    static constexpr std::int64_t kLargestDifference = 8191;
    static constexpr std::int64_t kThresholdScale = 32767;
    static constexpr std::int64_t kCeiling = 65535;
};

template <typename Sample>
bool UsmRows(const TILE_JOB& job, const USM_PARAMS& params, const CSelectedRegion* region,
             TileProgressCallback progress)
{
    using Limits = UsmLimits<Sample>;
    const int channels = job.channels;
    const int colours = channels >= 3 ? 3 : 1;
    const std::int64_t level = params.threshold * Limits::kThresholdScale / 100;
    const CImageDataInfo& blurred = *params.blurred;
    const IntRect& strip = job.strip;

    for (int y = strip.top; y < strip.bottom; ++y) {
        auto* row = reinterpret_cast<Sample*>(job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride);
        const auto* blurRow = reinterpret_cast<const Sample*>(blurred.GetData() +
                                                              static_cast<std::ptrdiff_t>(y - params.top) * blurred.stride);
        const std::uint16_t* maskRow = nullptr;
        if (region != nullptr) {
            const std::int64_t maskY = std::int64_t{y} - region->y;
            if (maskY >= 0 && maskY < region->mask.height)
                maskRow = reinterpret_cast<const std::uint16_t*>(region->mask.GetData() +
                                                                 static_cast<std::ptrdiff_t>(maskY) * region->mask.stride);
        }
        for (int x = strip.left; x < strip.right; ++x) {
            std::uint32_t w = 65535;
            if (region != nullptr) {
                const std::int64_t maskX = std::int64_t{x} - region->x;
                if (maskRow == nullptr || maskX < 0 || maskX >= region->mask.width)
                    continue;
                w = maskRow[maskX];
                if (w == 0)
                    continue;
            }
            Sample* pixel = row + static_cast<std::ptrdiff_t>(x) * channels;
            const Sample* soft = blurRow + static_cast<std::ptrdiff_t>(x - params.left) * channels;
            std::int64_t lightness, blurredLightness, largest, smallest;
            if (colours == 3) {
                lightness = (std::int64_t{pixel[0]} + pixel[1] + pixel[2]) / 3;
                blurredLightness = (std::int64_t{soft[0]} + soft[1] + soft[2]) / 3;
                largest = std::max({pixel[0], pixel[1], pixel[2]});
                smallest = std::min({pixel[0], pixel[1], pixel[2]});
            } else {
                lightness = largest = smallest = pixel[0];
                blurredLightness = soft[0];
            }
            std::int64_t d = lightness > blurredLightness ? lightness - blurredLightness : blurredLightness - lightness;
            if (d == 0)
                continue;
            d = std::min(d, Limits::kLargestDifference) * params.amount / 100;
            // The room before a channel clips bounds the step; below the threshold level the
            // step fades in as i² / level instead of being cut off.
            std::int64_t i = std::min(d, lightness > blurredLightness ? Limits::kCeiling - largest : smallest);
            if (i < level)
                i = i * i / level;
            if (lightness < blurredLightness)
                i = -i;
            if (i == 0)
                continue;
            Sample sharpened[4];
            for (int c = 0; c < colours; ++c)
                sharpened[c] = static_cast<Sample>(pixel[c] + i);
            if (w >= 65535) {
                for (int c = 0; c < colours; ++c)
                    pixel[c] = sharpened[c];
            } else if constexpr (sizeof(Sample) == 1) {
                BlendPixel8(pixel, sharpened, colours, w);
            } else {
                BlendPixel16(pixel, sharpened, colours, w);
            }
        }
        if (progress != nullptr)
            progress(static_cast<std::uint32_t>(y - strip.top), static_cast<std::uint32_t>(strip.bottom - strip.top));
    }
    return true;
}

} // namespace

bool UsmRows8(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
              unsigned char*, void* userData, const CSelectedRegion* region, std::int32_t, std::int32_t,
              TileProgressCallback progress)
{
    return UsmRows<std::uint8_t>(*job, *static_cast<const USM_PARAMS*>(userData), region, progress);
}

bool UsmRows16(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               unsigned char*, void* userData, const CSelectedRegion* region, std::int32_t, std::int32_t,
               TileProgressCallback progress)
{
    return UsmRows<std::uint16_t>(*job, *static_cast<const USM_PARAMS*>(userData), region, progress);
}

bool USMSharpen(const CImageDataInfo& source, CImageDataInfo& destination, std::int32_t amount, double radius,
                std::int32_t threshold, const CSelectedRegion* region, TileProgressCallback progress)
{
    CFunctionTimeCost timing("ImageProcess::USMSharpen");
    if (!(radius > 0.0))
        return false;
    amount = std::max(0, amount);
    threshold = std::max(0, threshold);
    if (amount == 0)
        return true;
    if (!destination.IsValid(true) || source.width != destination.width || source.height != destination.height ||
        source.channels != destination.channels || source.bytesPerChannel != destination.bytesPerChannel)
        return false;
    // Float images are never sharpened by the program; refusing them beats treating floats as bytes.
    if (destination.bytesPerChannel != 1 && destination.bytesPerChannel != 2)
        return false;
    if (region != nullptr && !region->IsValid())
        return false;

    IntRect work{0, 0, destination.width, destination.height};
    if (region != nullptr) {
        const IntRect box{region->x, region->y, region->x + region->mask.width, region->y + region->mask.height};
        if (!IntersectIntRect(work, work, box))
            return true;
    }

    CKeptImages kept;
    CImageDataInfo& blurred = kept[0];
    if (!kept.New(0, work.Width(), work.Height(), destination.channels, destination.bytesPerChannel) ||
        !FastGaussianBlurImage(source, blurred, work.left, work.top, radius, progress))
        return false;

    USM_PARAMS params;
    params.amount = amount;
    params.threshold = threshold;
    params.blurred = &blurred;
    params.left = work.left;
    params.top = work.top;
    const auto run = destination.bytesPerChannel == 2 ? RunTiledImage16 : RunTiledImage8;
    return run(destination.bytesPerChannel == 2 ? UsmRows16 : UsmRows8, true, destination.width, destination.height,
               destination.channels, destination.stride, destination.GetData(), &params, region, progress);
}

} // namespace ImageProcess
