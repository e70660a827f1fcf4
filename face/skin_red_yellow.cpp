#include "face/skin_red_yellow.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "face/region_value.h"
#include "face/skin_lab.h"
#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/lab_conversion.h"
#include "imageprocess/precalc_data.h"

namespace ImageProcess {

namespace {

constexpr float kLScale = 655.35f;
constexpr float kABScale = 163.835f;

struct RED_YELLOW_JOB {
    LAB_CONVERSION_INFO lab;
    const std::uint16_t* encode = nullptr;
    const std::uint16_t* linearize = nullptr;
    const std::uint16_t* redTone = nullptr;
    const CSelectedRegion* region = nullptr;
    // Reference colour.
    float Lr = 0, ar = 0, br = 0, w = 0, ja = 0, jb = 0;
    std::uint32_t referenceLuma = 0;
    // Amounts.
    std::uint64_t kA = 0, kB = 0, kY = 0;
    // The red and yellow masks over the grown area P (origin px, py in the source); empty when
    // their amount is 0.
    std::int32_t px = 0, py = 0;
    CImageDataInfo redMask, yellowMask;
    const CImageDataInfo* source = nullptr;
};

template <typename T>
T* At(const CImageDataInfo& image, std::int32_t x, std::int32_t y)
{
    return reinterpret_cast<T*>(const_cast<unsigned char*>(image.GetData()) + static_cast<std::ptrdiff_t>(y) * image.stride) +
           static_cast<std::ptrdiff_t>(x) * image.channels;
}

std::int16_t ScaledSigned(float v)
{
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(v * kABScale), -32768.0f, 32767.0f));
}

// What one skin pixel (blue, green, red) of region value `weight` > 0 says, in the fixed point
// both passes share: its lightness, the two targets (its own chroma and the reference chroma,
// both on the reference hue) and how much redder and yellower than the reference it is. The
// mask pass needs only the amounts.
struct PIXEL_ANALYSIS {
    float L = 0, a = 0, b = 0;
    std::uint16_t red = 0, yellow = 0;
    std::uint16_t lightness = 0; // L* x 655.35
    std::int16_t target[4] = {}; // a*, b* of each target, x 163.835
};

void AnalyseAmounts(const RED_YELLOW_JOB& job, const std::uint16_t* s, std::uint32_t weight, PIXEL_ANALYSIS& out)
{
    const LAB_CONVERSION_INFO& lab = job.lab;
    const float rgb[3] = {job.linearize[s[2]] / 65535.0f, job.linearize[s[1]] / 65535.0f,
                          job.linearize[s[0]] / 65535.0f};
    float f[3];
    for (int i = 0; i < 3; ++i) {
        const float v = lab.rgbToXyz[0][i] * rgb[0] + lab.rgbToXyz[1][i] * rgb[1] + lab.rgbToXyz[2][i] * rgb[2];
        const float index = std::clamp(std::nearbyint(v * lab.inverseWhiteScale[i] * 65535.0f), 0.0f, 65535.0f);
        f[i] = lab.fTable[static_cast<std::uint32_t>(index)];
    }
    const float L = std::clamp(116.0f * f[1] - 16.0f, 0.0f, 100.0f);
    const float a = std::clamp(500.0f * (f[0] - f[1]), -200.0f, 200.0f);
    const float b = std::clamp(200.0f * (f[1] - f[2]), -200.0f, 200.0f);
    out.L = L;
    out.a = a;
    out.b = b;
    out.red = out.yellow = 0;
    const float dr = (a - job.ar) - (std::fabs(b) - std::fabs(job.br));
    if (dr >= 0.0f)
        out.red = static_cast<std::uint16_t>(
            std::uint64_t{weight} * std::min<std::uint64_t>(static_cast<std::uint64_t>(std::nearbyint(dr * 6553.5f)), 65535) / 65535);
    const float dy = (b - job.br) - (a - job.ar);
    if (dy >= 0.0f)
        out.yellow = static_cast<std::uint16_t>(
            std::uint64_t{weight} * std::min<std::uint64_t>(static_cast<std::uint64_t>(std::nearbyint(dy * 3276.75f)), 65535) / 65535);
}

void AnalyseTargets(const RED_YELLOW_JOB& job, PIXEL_ANALYSIS& out)
{
    const float L = out.L, a = out.a, b = out.b;
    out.lightness = static_cast<std::uint16_t>(std::nearbyint(L * kLScale));
    const float chroma = std::sqrt(a * a + b * b);
    const float e = L < job.Lr ? job.w * (1.0f + (job.Lr - L) / job.Lr) : job.w;
    out.target[0] = ScaledSigned(chroma * job.ja);
    out.target[1] = ScaledSigned(chroma * job.jb);
    out.target[2] = ScaledSigned(e * job.ja);
    out.target[3] = ScaledSigned(e * job.jb);
}

// The red and yellow masks before their blur, over the whole grown area: the amounts where the
// pixel is not much brighter than the reference (gate g), 0 elsewhere and outside the region.
bool MaskWorker(std::int32_t, TILE_JOB* tile, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                TileProgressCallback)
{
    const auto& job = *static_cast<const RED_YELLOW_JOB*>(userData);
    const CImageDataInfo& source = *job.source;
    const bool hasRedMask = job.redMask.IsValid(), hasYellowMask = job.yellowMask.IsValid();
    const std::uint32_t h = job.referenceLuma >> 1;
    const std::uint32_t top = std::min<std::uint32_t>(2 * job.referenceLuma, 65535);
    for (std::int32_t y = tile->strip.top; y < tile->strip.bottom; ++y) {
        const std::int32_t sy = y + job.py;
        for (std::int32_t x = tile->strip.left; x < tile->strip.right; ++x) {
            const std::int32_t sx = x + job.px;
            std::uint16_t red = 0, yellow = 0;
            const std::uint32_t weight = RegionValueAt(job.region, sx, sy);
            if (weight != 0) {
                const std::uint16_t* s = At<const std::uint16_t>(source, sx, sy);
                const std::uint32_t luma = Luma16(s[2], s[1], s[0]);
                std::uint32_t g = 0;
                if (luma <= h)
                    g = 65535;
                else if (luma < top)
                    g = static_cast<std::uint32_t>(std::uint64_t{top - luma} * 65535u / (top - h));
                if (g != 0) {
                    PIXEL_ANALYSIS pixel;
                    AnalyseAmounts(job, s, weight, pixel);
                    const std::uint64_t redGated = (std::uint64_t{g} * pixel.red + 32768) >> 16;
                    const std::uint64_t yellowGated = (std::uint64_t{g} * pixel.yellow + 16384) >> 15;
                    red = static_cast<std::uint16_t>(std::min<std::uint64_t>(redGated, 65535));
                    yellow = static_cast<std::uint16_t>(std::min<std::uint64_t>(yellowGated, 65535));
                }
            }
            if (hasRedMask)
                *At<std::uint16_t>(job.redMask, x, y) = red;
            if (hasYellowMask)
                *At<std::uint16_t>(job.yellowMask, x, y) = yellow;
        }
    }
    return true;
}

std::uint32_t Mix(std::uint32_t x, std::uint32_t t, std::uint64_t k)
{
    if (k >= 65535)
        return t;
    return static_cast<std::uint32_t>((t * k + x * (65535 - k) + 32767) / 65535);
}

// Every pixel of the output: a copy of the source outside the region, the reduced colour in it.
bool ApplyWorker(std::int32_t, TILE_JOB2* tile, std::int32_t, std::int32_t, std::int32_t channels, std::int32_t,
                 std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t, std::int32_t channelsB,
                 std::int32_t, std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX, std::int32_t offsetY,
                 void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& job = *static_cast<const RED_YELLOW_JOB*>(userData);
    const bool hasRedMask = job.redMask.IsValid(), hasYellowMask = job.yellowMask.IsValid();
    for (std::int32_t y = tile->strip.top; y < tile->strip.bottom; ++y) {
        const std::int32_t sy = y + offsetY;
        auto* out = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* row = reinterpret_cast<const std::uint16_t*>(pixelsB + static_cast<std::ptrdiff_t>(sy) * strideB);
        std::copy(row + static_cast<std::ptrdiff_t>(tile->strip.left + offsetX) * channelsB,
                  row + static_cast<std::ptrdiff_t>(tile->strip.right + offsetX) * channelsB,
                  out + static_cast<std::ptrdiff_t>(tile->strip.left) * channels);
        for (std::int32_t x = tile->strip.left; x < tile->strip.right; ++x) {
            const std::int32_t sx = x + offsetX;
            const std::uint32_t weight = RegionValueAt(job.region, sx, sy);
            if (weight == 0)
                continue;
            const std::int32_t wx = sx - job.px, wy = sy - job.py;
            const std::uint16_t* c0 = row + static_cast<std::ptrdiff_t>(sx) * channelsB;
            PIXEL_ANALYSIS analysis;
            AnalyseAmounts(job, c0, weight, analysis);
            const std::uint64_t k1 = std::max(job.kA * analysis.red, job.kY * analysis.yellow) / 65535;
            const std::uint64_t kr = hasRedMask ? job.kB * *At<std::uint16_t>(job.redMask, wx, wy) / 65535 : 0;
            const std::uint64_t ky = hasYellowMask ? job.kY * *At<std::uint16_t>(job.yellowMask, wx, wy) / 65535 : 0;
            const std::uint64_t k2 = std::max(kr, ky);
            if (k1 == 0 && k2 == 0) // every mix below would give the source back
                continue;
            AnalyseTargets(job, analysis);
            const float L = analysis.lightness / kLScale;
            std::uint16_t t1[3] = {}, t2[3] = {};
            if (k1 != 0)
                LabToEncodedRGB(L, analysis.target[0] / kABScale, analysis.target[1] / kABScale, job.lab, job.encode, t1);
            if (k2 != 0)
                LabToEncodedRGB(L, analysis.target[2] / kABScale, analysis.target[3] / kABScale, job.lab, job.encode, t2);
            std::uint16_t* pixel = out + static_cast<std::ptrdiff_t>(x) * channels;
            for (int c = 0; c < 3; ++c) {
                // Pixels are blue, green, red; the targets red, green, blue.
                const std::uint32_t c1 = Mix(c0[c], t1[2 - c], k1);
                const std::uint32_t c2 = Mix(c1, t2[2 - c], k2);
                const std::uint32_t c3 = kr > 0 ? Mix(c2, job.redTone[c2], kr) : c2;
                pixel[c] = static_cast<std::uint16_t>(Mix(c0[c], c3, weight));
            }
        }
    }
    return true;
}

bool ReduceArea(CImageDataInfo& destination, const CImageDataInfo& source, RED_YELLOW_JOB& job, const IntRect& area,
                double faceSize, SkinProgressCallback progress)
{
    const double radius = 0.5 * faceSize;
    IntRect grown = area;
    const bool masks = job.kB != 0 || job.kY != 0;
    if (masks) {
        const auto margin = static_cast<std::int32_t>(std::ceil(radius));
        grown = IntRect{area.left - margin, area.top - margin, area.right + margin, area.bottom + margin};
        IntersectIntRect(grown, grown, IntRect{0, 0, source.width, source.height});
    }
    job.px = grown.left;
    job.py = grown.top;
    job.source = &source;
    const std::int32_t w = grown.Width(), h = grown.Height();
    // The mask pass writes every sample of the masks, each blur every sample of the spare.
    if (job.kB != 0 && !job.redMask.New(w, h, 1, 2))
        return false;
    if (job.kY != 0 && !job.yellowMask.New(w, h, 1, 2))
        return false;
    if (masks && !RunTiled(MaskWorker, true, job.kB != 0 ? job.redMask : job.yellowMask, &job, nullptr, nullptr))
        return false;
    if (progress != nullptr)
        progress(1, 3);
    if (masks) {
        CImageDataInfo spare;
        if (!spare.New(w, h, 1, 2))
            return false;
        for (CImageDataInfo* mask : {&job.redMask, &job.yellowMask}) {
            if (!mask->IsValid())
                continue;
            if (!FastGaussianBlurImage(*mask, spare, 0, 0, radius, nullptr))
                return false;
            mask->Swap(spare);
        }
    }
    if (progress != nullptr)
        progress(2, 3);
    CImageDataInfo output;
    if (!output.New(area.Width(), area.Height(), source.channels, 2) ||
        !RunTiled2(ApplyWorker, true, output, source, area.left, area.top, &job, nullptr, 0, 0, nullptr))
        return false;
    if (progress != nullptr)
        progress(3, 3);
    return output.CopyRect(destination, area.left, area.top, 0, 0, area.Width(), area.Height());
}

} // namespace

bool SkinReduceRedYellow(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t redHue,
                         std::int32_t redMask, std::int32_t yellow, const double reference[3], double faceSize,
                         const CSelectedRegion* region, SkinProgressCallback progress)
{
    CFunctionTimeCost timing("ImageProcess::SkinReduceRedYellow");
    if (redHue <= 0 && redMask <= 0 && yellow <= 0)
        return true;
    const PrecalcData* tables = GetPrecalcData();
    if (tables == nullptr || !destination.IsValid() || !source.IsValid() || destination.bytesPerChannel != 2 ||
        source.bytesPerChannel != 2 || source.channels < 3 || destination.channels != source.channels)
        return false;
    IntRect area{0, 0, destination.width, destination.height};
    if (!IntersectIntRect(area, area, IntRect{0, 0, source.width, source.height}))
        return false;

    auto job = std::make_unique<RED_YELLOW_JOB>();
    FillLabConversion(job->lab, tables);
    if (job->lab.fTable == nullptr)
        return false;
    job->encode = tables->Curve16(PCD_CURVE_ENCODE);
    job->linearize = tables->Curve16(PCD_CURVE_LINEARIZE);
    job->redTone = tables->Curve16(PCD_CURVE_BRIGHTEN);
    job->region = region;
    job->kA = (static_cast<std::uint64_t>(std::max(redHue, 0)) * 65535 + 50) / 100;
    job->kY = (static_cast<std::uint64_t>(std::max(yellow, 0)) * 65535 + 50) / 100;
    job->kB = (static_cast<std::uint64_t>(std::max(redMask, 0)) * 65535 + 100) / 200;

    job->Lr = static_cast<float>(reference[0]);
    job->ar = static_cast<float>(reference[1]);
    job->br = static_cast<float>(reference[2] + 2.5);
    const double w = std::sqrt(double(job->ar) * job->ar + double(job->br) * job->br);
    job->w = static_cast<float>(w);
    if (w != 0.0) {
        job->ja = static_cast<float>(job->ar / w);
        job->jb = static_cast<float>(job->br / w);
    }
    std::uint16_t rgb[3];
    LabToEncodedRGB(job->Lr, job->ar, job->br, job->lab, job->encode, rgb);
    job->referenceLuma = Luma16(rgb[0], rgb[1], rgb[2]);
    if (region == nullptr) // no region: every amount stays 0 and no pixel changes
        return source.CopyRect(destination, 0, 0, 0, 0, area.Width(), area.Height());
    return ReduceArea(destination, source, *job, area, faceSize, progress);
}

} // namespace ImageProcess
