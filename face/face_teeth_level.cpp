// The teeth level: the brightest luma under the teeth mask, and the mask weighted by how white
// each of its pixels is.
#include "face/face_statistics.h"

#include <algorithm>

#include "face/skin_lab.h"
#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/precalc_data.h"

namespace {

constexpr int kMaxStrips = 16;

struct TeethParams {
    const std::uint16_t* whiteness16 = nullptr;
    const std::uint8_t* whiteness8 = nullptr;
    std::uint32_t maxima[kMaxStrips] = {};
};

bool TeethStrip(std::int32_t stripNumber, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t stride, unsigned char* pixels, std::int32_t widthB, std::int32_t heightB,
                std::int32_t channelsB, std::int32_t bytesPerPixelB, std::int32_t strideB, unsigned char* pixelsB,
                std::int32_t offsetX, std::int32_t offsetY, void* userData, const CSelectedRegion*, std::int32_t,
                std::int32_t, TileProgressCallback)
{
    auto& p = *static_cast<TeethParams*>(userData);
    if (stripNumber < 1 || stripNumber > kMaxStrips || channelsB < 3)
        return false;
    const bool deep = bytesPerPixelB / channelsB == 2;
    // 16-bit thresholds, and the same on the 8-bit scale: a ratio above 62.5 %, the index
    // scaled by twice the red below half scale.
    const std::uint32_t full = deep ? 65535 : 255, half = deep ? 32768 : 128;
    const std::uint32_t threshold = deep ? 40959 : 159, span = deep ? 24576 : 96;
    std::uint32_t& maximum = p.maxima[stripNumber - 1];
    const IntRect& strip = job->strip;
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        const std::int32_t iy = y + offsetY;
        if (iy < 0 || iy >= heightB)
            continue;
        auto* mask = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const unsigned char* row = pixelsB + static_cast<std::ptrdiff_t>(iy) * strideB;
        for (std::int32_t x = strip.left; x < strip.right; ++x) {
            const std::int32_t ix = x + offsetX;
            if (ix < 0 || ix >= widthB || mask[x] == 0)
                continue;
            std::uint32_t blue, green, red;
            const unsigned char* q = row + static_cast<std::ptrdiff_t>(ix) * bytesPerPixelB;
            if (deep) {
                const auto* s = reinterpret_cast<const std::uint16_t*>(q);
                blue = s[0], green = s[1], red = s[2];
            } else {
                blue = q[0], green = q[1], red = q[2];
            }
            maximum = std::max(maximum, ImageProcess::Luma16(red, green, blue));
            const std::uint32_t mx = std::max({red, green, blue});
            const std::uint32_t mn = std::min({red, green, blue});
            const std::uint32_t md = red + green + blue - mx - mn;
            std::uint32_t weight = 0;
            if (mx != 0) {
                const std::uint32_t ratio = md * full / mx;
                const std::uint32_t g = ratio > threshold ? (ratio - threshold) * full / span : 0;
                const std::uint32_t index = std::min(full, red >= half ? g : 2 * red * g / full);
                weight = deep ? p.whiteness16[index] : p.whiteness8[index] * 257u;
            }
            mask[x] = static_cast<std::uint16_t>((weight * std::uint64_t{mask[x]} + 32767) / 65535);
        }
    }
    return true;
}

} // namespace

bool CalcTeethLevel(CSelectedRegion& teeth, const CImageDataInfo& image, std::uint32_t& level)
{
    level = 0;
    const ImageProcess::PrecalcData* tables = ImageProcess::GetPrecalcData();
    if (!teeth.IsValid() || !image.IsValid() || image.channels < 3 || image.bytesPerChannel > 2 || !tables)
        return false;
    TeethParams params;
    params.whiteness16 = tables->Curve16(ImageProcess::PCD_CURVE_WHITENESS);
    params.whiteness8 = tables->Curve8(ImageProcess::PCD_CURVE_WHITENESS);
    if (!params.whiteness16 || !params.whiteness8)
        return false;
    if (!RunTiled2(TeethStrip, true, teeth.mask, image, teeth.x, teeth.y, &params, nullptr, 0, 0, nullptr))
        return false;
    level = *std::max_element(std::begin(params.maxima), std::end(params.maxima));
    return true;
}
