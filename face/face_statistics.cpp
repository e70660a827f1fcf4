#include "face/face_statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "face/face_rounding.h"
#include "face/skin_lab.h"
#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"
#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/precalc_data.h"
#include "imageprocess/resize.h"

namespace {

constexpr int kMaxStrips = 16;

inline std::uint32_t Luma(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return (3735 * blue + 19235 * green + 9798 * red + 16384) >> 15;
}

// ---- masked median ----

struct MidValueParams {
    std::int32_t channel = 0;
    std::int32_t radius = 1;
    const CSelectedRegion* region = nullptr;
    std::int32_t regionX = 0; // the region's origin in source coordinates
    std::int32_t regionY = 0;
};

template <typename T>
void MidValueRows(const TILE_JOB2& job, const MidValueParams& p, std::vector<std::uint32_t>& samples)
{
    const IntRect& strip = job.strip;
    const std::int32_t channels = job.channelsB;
    const CSelectedRegion* region = p.region;
    const IntRect box = region ? IntRect{p.regionX, p.regionY, p.regionX + region->mask.width,
                                         p.regionY + region->mask.height}
                               : IntRect{0, 0, job.widthB, job.heightB};
    const auto source = [&](std::int32_t x, std::int32_t y) {
        return reinterpret_cast<const T*>(job.pixelsB + static_cast<std::ptrdiff_t>(y) * job.strideB)[x * channels + p.channel];
    };
    const auto inMask = [&](std::int32_t x, std::int32_t y) {
        if (!region)
            return true;
        if (x < box.left || y < box.top || x >= box.right || y >= box.bottom)
            return false;
        return reinterpret_cast<const std::uint16_t*>(region->mask.GetData() +
                                                      static_cast<std::ptrdiff_t>(y - box.top) * region->mask.stride)[x - box.left] != 0;
    };
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        T* out = reinterpret_cast<T*>(job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride);
        for (std::int32_t x = strip.left; x < strip.right; ++x) {
            const T own = source(x, y);
            if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) {
                out[x] = own;
                continue;
            }
            samples.clear();
            const std::int32_t y0 = std::max(0, y - p.radius), y1 = std::min(job.heightB - 1, y + p.radius);
            const std::int32_t x0 = std::max(0, x - p.radius), x1 = std::min(job.widthB - 1, x + p.radius);
            for (std::int32_t j = y0; j <= y1; ++j)
                for (std::int32_t i = x0; i <= x1; ++i)
                    if (inMask(i, j))
                        samples.push_back(source(i, j));
            if (samples.empty()) {
                out[x] = own;
                continue;
            }
            const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
            std::nth_element(samples.begin(), middle, samples.end());
            out[x] = static_cast<T>(*middle);
        }
    }
}

bool MidValueStrip(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t channelsB,
                   std::int32_t bytesPerPixelB, std::int32_t, unsigned char*, std::int32_t, std::int32_t,
                   void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& p = *static_cast<const MidValueParams*>(userData);
    std::vector<std::uint32_t> samples;
    samples.reserve(static_cast<std::size_t>(2 * p.radius + 1) * static_cast<std::size_t>(2 * p.radius + 1));
    if (bytesPerPixelB / channelsB == 2)
        MidValueRows<std::uint16_t>(*job, p, samples);
    else
        MidValueRows<std::uint8_t>(*job, p, samples);
    return true;
}

// ---- teeth ----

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
            maximum = std::max(maximum, Luma(red, green, blue));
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

// ---- skin averages ----

// The 16-bit channels of pixel (x, y).
inline void Read16(const CImageDataInfo& image, std::int32_t x, std::int32_t y, std::uint32_t& red,
                   std::uint32_t& green, std::uint32_t& blue)
{
    skinlab::ReadPixel16(image.GetPixelPtr(x, y), image.channels, image.bytesPerChannel, red, green, blue);
}

void SaturationAndHue(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::int64_t& s, std::int64_t& h)
{
    const std::uint32_t mx = std::max({red, green, blue}), mn = std::min({red, green, blue});
    if (mx == mn) {
        s = 0;
        h = 0;
        return;
    }
    s = ((mx >> 1) + std::int64_t{mx - mn} * 65535) / mx;
    h = ImageProcess::RGBToHue16(red, green, blue, mx, mx - mn);
    if (h >= 32768)
        h -= 65536;
}

// One-channel luma of a colour image at its depth.
bool LumaImage(const CImageDataInfo& source, CImageDataInfo& luma)
{
    if (!luma.New(source.width, source.height, 1, source.bytesPerChannel))
        return false;
    for (std::int32_t y = 0; y < source.height; ++y)
        for (std::int32_t x = 0; x < source.width; ++x) {
            const unsigned char* p = source.GetPixelPtr(x, y);
            if (source.bytesPerChannel == 2) {
                const auto* s = reinterpret_cast<const std::uint16_t*>(p);
                const std::uint32_t v = source.channels >= 3 ? Luma(s[2], s[1], s[0]) : s[0];
                reinterpret_cast<std::uint16_t*>(luma.GetPixelPtr(x, y))[0] = static_cast<std::uint16_t>(v);
            } else {
                const std::uint32_t v = source.channels >= 3 ? Luma(p[2], p[1], p[0]) : p[0];
                luma.GetPixelPtr(x, y)[0] = static_cast<unsigned char>(v);
            }
        }
    return true;
}

// `crop` blurred at the radius where the region is set, the crop itself elsewhere.
bool MaskedBlur(const CImageDataInfo& crop, const CSelectedRegion& region, double radius, CImageDataInfo& out)
{
    CImageDataInfo blurred(crop.width, crop.height, crop);
    out = crop;
    if (!blurred.IsValid() || !out.IsValid() ||
        !ImageProcess::FastGaussianBlurImage(crop, blurred, 0, 0, radius, nullptr))
        return false;
    blurred.CopyMasked(out, crop.width, crop.height, region);
    return true;
}

bool Resized(const CImageDataInfo& source, CImageDataInfo& image, std::int32_t width, std::int32_t height)
{
    CImageDataInfo result;
    if (!ImageProcess::ResizeImage(source, result, width, height, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr))
        return false;
    image = std::move(result);
    return true;
}

} // namespace

namespace ImageProcess::MVMorvane {

bool CalcImageMidValue(CImageDataInfo& output, const CImageDataInfo& source, std::int32_t channel,
                       std::int32_t radius, const CSelectedRegion* region, std::int32_t offsetX, std::int32_t offsetY)
{
    CFunctionTimeCost timer("ImageProcess::MVMorvane::CalcImageMidValue");
    if (!source.IsValid() || source.bytesPerChannel > 2 || radius <= 0 || channel < 0 ||
        channel >= source.channels || (region && !region->IsValid()))
        return false;
    CImageDataInfo result(source.width, source.height, 1, source.bytesPerChannel);
    if (!result.IsValid())
        return false;
    MidValueParams params;
    params.channel = channel;
    params.radius = radius;
    params.region = region;
    if (region) {
        params.regionX = region->x + offsetX;
        params.regionY = region->y + offsetY;
    }
    if (!RunTiled2(MidValueStrip, true, result, source, 0, 0, &params, nullptr, 0, 0, nullptr))
        return false;
    output = std::move(result);
    return true;
}

} // namespace ImageProcess::MVMorvane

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

bool GenerateSkinAvgs(const CImageDataInfo& image, const CSelectedRegion& faceRegion, CImageDataInfo& median,
                      CImageDataInfo& scratch, CImageDataInfo& fineBlur, CSelectedRegion& maskA,
                      CSelectedRegion& maskB, CSelectedRegion& maskC, double r0, double r1, double r2)
{
    CFunctionTimeCost timer("GenerateSkinAvgs");
    if (!image.IsValid() || image.bytesPerChannel > 2 || image.channels < 3 || !faceRegion.IsValid() ||
        !(r0 > 0) || !(r1 > 0) || !(r2 > 0))
        return false;
    // The region cut to the image, in the coordinates of its own box F.
    CSelectedRegion region;
    region.x = faceRegion.x;
    region.y = faceRegion.y;
    region.mask = faceRegion.mask;
    if (!region.IsValid() || !region.ClipTo(image.width, image.height))
        return false;
    const IntRect F = region.GetRect();
    region.x = region.y = 0;
    CImageDataInfo crop(F.Width(), F.Height(), image), luma;
    if (!crop.IsValid() || !image.CopyRect(crop, 0, 0, F.left, F.top, F.Width(), F.Height()) ||
        !LumaImage(crop, luma))
        return false;

    CImageDataInfo mid, coarse, fine;
    if (r0 <= 4) {
        if (!ImageProcess::MVMorvane::CalcImageMidValue(mid, luma, 0, std::max(1, RoundToInt32(r0)), &region, 0, 0) ||
            !MaskedBlur(crop, region, r1, coarse) || !MaskedBlur(crop, region, r2, fine))
            return false;
    } else {
        // The median costs the square of its radius: work scaled down to a radius of 4.
        const double k = std::min(0.5, 4.0 / r0);
        CSelectedRegion small;
        CImageDataInfo smallCrop, smallLuma, smallMid, smallCoarse, smallFine;
        if (!region.Scale(small, k) || !Resized(crop, smallCrop, small.mask.width, small.mask.height) ||
            !LumaImage(smallCrop, smallLuma))
            return false;
        small.x = small.y = 0;
        if (!ImageProcess::MVMorvane::CalcImageMidValue(smallMid, smallLuma, 0, std::max(1, RoundToInt32(k * r0)),
                                                        &small, 0, 0) ||
            !MaskedBlur(smallCrop, small, k * r1, smallCoarse) || !MaskedBlur(smallCrop, small, k * r2, smallFine) ||
            !Resized(smallMid, mid, F.Width(), F.Height()) || !Resized(smallCoarse, coarse, F.Width(), F.Height()) ||
            !Resized(smallFine, fine, F.Width(), F.Height()))
            return false;
    }

    CImageDataInfo a, b, c;
    if (!a.NewMask(F.Width(), F.Height()) || !b.NewMask(F.Width(), F.Height()) || !c.NewMask(F.Width(), F.Height()))
        return false;
    for (std::int32_t y = 0; y < F.Height(); ++y) {
        const auto* inside = reinterpret_cast<const std::uint16_t*>(region.mask.GetPixelPtr(0, y));
        auto* rowA = reinterpret_cast<std::uint16_t*>(a.GetPixelPtr(0, y));
        auto* rowB = reinterpret_cast<std::uint16_t*>(b.GetPixelPtr(0, y));
        auto* rowC = reinterpret_cast<std::uint16_t*>(c.GetPixelPtr(0, y));
        for (std::int32_t x = 0; x < F.Width(); ++x) {
            if (inside[x] == 0)
                continue;
            std::uint32_t r, g, bl, rc, gc, bc, rf, gf, bf;
            Read16(crop, x, y, r, g, bl);
            Read16(coarse, x, y, rc, gc, bc);
            Read16(fine, x, y, rf, gf, bf);
            const std::int64_t Y = Luma(r, g, bl), Yc = Luma(rc, gc, bc), Yf = Luma(rf, gf, bf);
            if (Yc > Y)
                rowA[x] = static_cast<std::uint16_t>(Yc - Y);
            std::int64_t s, h, sc, hc;
            SaturationAndHue(r, g, bl, s, h);
            SaturationAndHue(rc, gc, bc, sc, hc);
            if (h < hc) {
                std::int64_t q = (std::min<std::int64_t>(hc - h, 728) * 65535 + 364) / 728;
                q = (q * q + 32767) / 65535;
                const std::int64_t wh = (std::min<std::int64_t>(std::max<std::int64_t>(7282 - h, 0), 1820) * 65535 + 910) / 1820;
                const std::int64_t weight = q * wh + 32767;
                if (weight >= 65535) {
                    const std::int64_t ps = s > sc ? (std::min<std::int64_t>(s - sc, 13107) * 65535 + 6553) / 13107 : 0;
                    const std::int64_t pd = Y < Yc ? (std::min<std::int64_t>(Yc - Y, 13107) * 65535 + 6553) / 13107 : 0;
                    const std::int64_t value = (std::min(ps, pd) * (weight / 65535) + 32767) / 65535 * 4;
                    rowC[x] = static_cast<std::uint16_t>(std::min<std::int64_t>(value, 65535));
                }
            }
            if (Y < Yf && (Yf - Y) * 30 >= Yf)
                rowB[x] = static_cast<std::uint16_t>(std::min<std::int64_t>((Yf - Y) * 65535 / Yf, 65535));
        }
    }
    for (std::int32_t y = 0; y < F.Height(); ++y) {
        auto* rowA = reinterpret_cast<std::uint16_t*>(a.GetPixelPtr(0, y));
        auto* rowB = reinterpret_cast<std::uint16_t*>(b.GetPixelPtr(0, y));
        for (std::int32_t x = 0; x < F.Width(); ++x) {
            rowA[x] = static_cast<std::uint16_t>(std::min(2u * rowA[x], 65535u));
            rowB[x] = rowB[x] ? 65535 : 0;
        }
    }
    CSelectedRegion outA, outB, outC;
    if (!outA.SetMask(F.left, F.top, a) || !outB.SetMask(F.left, F.top, b) || !outC.SetMask(F.left, F.top, c) ||
        !outA.FastGaussianBlur(r2, false) || !outB.FastGaussianBlur(r0, false) || !outC.FastGaussianBlur(r0, false))
        return false;
    median = std::move(mid);
    scratch = std::move(coarse);
    fineBlur = std::move(fine);
    maskA = std::move(outA);
    maskB = std::move(outB);
    maskC = std::move(outC);
    return true;
}
