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
    std::uint16_t lightness = 0; // L* x 655.35
    std::int16_t target[4] = {}; // a*, b* of each target, x 163.835
};

// The Lab colour and the amounts of a run of pixels, one entry per pixel, in stages: the
// arithmetic runs as flat loops over the run and only the table lookups go one at a time.
struct ROW_AMOUNTS {
    std::vector<std::uint16_t> linear[3]; // red, green, blue through the linearising curve
    std::vector<std::int32_t> index[3];   // of the f(t) table, for X, Y, Z
    std::vector<float> f[3];
    std::vector<float> L, a, b;
    std::vector<std::uint32_t> weight, red, yellow;

    explicit ROW_AMOUNTS(std::size_t n)
    {
        for (int k = 0; k < 3; ++k) {
            linear[k].resize(n);
            index[k].resize(n);
            f[k].resize(n);
        }
        for (auto* v : {&L, &a, &b})
            v->resize(n);
        for (auto* v : {&weight, &red, &yellow})
            v->resize(n);
    }
};

// L*, a*, b* from the f(t) values of X, Y, Z; the red and yellow excess over the reference
// (a*r, b*r) on a 0..65535 scale, times the region's weight.
void AmountsOf(const float* __restrict f0, const float* __restrict f1, const float* __restrict f2,
               const std::uint32_t* __restrict weight, float ar, float br, std::int32_t n, float* __restrict Ls,
               float* __restrict as, float* __restrict bs, std::uint32_t* __restrict reds,
               std::uint32_t* __restrict yellows)
{
    const float brMagnitude = std::fabs(br);
    for (std::int32_t i = 0; i < n; ++i) {
        const float L = skinlab::Clamp(116.0f * f1[i] - 16.0f, 0.0f, 100.0f);
        const float a = skinlab::Clamp(500.0f * (f0[i] - f1[i]), -200.0f, 200.0f);
        const float b = skinlab::Clamp(200.0f * (f1[i] - f2[i]), -200.0f, 200.0f);
        Ls[i] = L;
        as[i] = a;
        bs[i] = b;
        const float dr = (a - ar) - (std::fabs(b) - brMagnitude);
        const float dy = (b - br) - (a - ar);
        const auto redLevel = static_cast<std::int32_t>(skinlab::Clamp(std::nearbyint(dr * 6553.5f), 0.0f, 65535.0f));
        const auto yellowLevel = static_cast<std::int32_t>(skinlab::Clamp(std::nearbyint(dy * 3276.75f), 0.0f, 65535.0f));
        const std::uint32_t red = weight[i] * static_cast<std::uint32_t>(redLevel) / 65535u;
        const std::uint32_t yellow = weight[i] * static_cast<std::uint32_t>(yellowLevel) / 65535u;
        reds[i] = dr >= 0.0f ? red : 0;
        yellows[i] = dy >= 0.0f ? yellow : 0;
    }
}

// Pixels (blue, green, red) from `s`, n of them, whose region values are in rows.weight from
// entry `at` on; the results go to the same entries.
void AnalyseAmounts(const RED_YELLOW_JOB& job, const std::uint16_t* s, std::int32_t channels, std::int32_t n,
                    ROW_AMOUNTS& rows, std::int32_t at)
{
    const LAB_CONVERSION_INFO& lab = job.lab;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint16_t* p = s + static_cast<std::ptrdiff_t>(i) * channels;
        rows.linear[0][i] = job.linearize[p[2]];
        rows.linear[1][i] = job.linearize[p[1]];
        rows.linear[2][i] = job.linearize[p[0]];
    }
    for (int k = 0; k < 3; ++k) {
        const float m0 = lab.rgbToXyz[0][k], m1 = lab.rgbToXyz[1][k], m2 = lab.rgbToXyz[2][k];
        const float inverse = lab.inverseWhiteScale[k];
        const std::uint16_t* __restrict r = rows.linear[0].data();
        const std::uint16_t* __restrict g = rows.linear[1].data();
        const std::uint16_t* __restrict b = rows.linear[2].data();
        std::int32_t* __restrict index = rows.index[k].data();
        for (std::int32_t i = 0; i < n; ++i) {
            const float v = m0 * (r[i] / 65535.0f) + m1 * (g[i] / 65535.0f) + m2 * (b[i] / 65535.0f);
            index[i] = static_cast<std::int32_t>(skinlab::Clamp(std::nearbyint(v * inverse * 65535.0f), 0.0f, 65535.0f));
        }
        for (std::int32_t i = 0; i < n; ++i)
            rows.f[k][i] = lab.fTable[index[i]];
    }
    AmountsOf(rows.f[0].data(), rows.f[1].data(), rows.f[2].data(), rows.weight.data() + at, job.ar, job.br, n,
              rows.L.data() + at, rows.a.data() + at, rows.b.data() + at, rows.red.data() + at,
              rows.yellow.data() + at);
}

void AnalyseTargets(const RED_YELLOW_JOB& job, const ROW_AMOUNTS& rows, std::int32_t i, PIXEL_ANALYSIS& out)
{
    const float L = rows.L[i], a = rows.a[i], b = rows.b[i];
    out.lightness = static_cast<std::uint16_t>(std::nearbyint(L * kLScale));
    const float chroma = std::sqrt(a * a + b * b);
    const float e = L < job.Lr ? job.w * (1.0f + (job.Lr - L) / job.Lr) : job.w;
    out.target[0] = ScaledSigned(chroma * job.ja);
    out.target[1] = ScaledSigned(chroma * job.jb);
    out.target[2] = ScaledSigned(e * job.ja);
    out.target[3] = ScaledSigned(e * job.jb);
}

// The region's values along a row (source coordinates) into rows.weight; the columns from the
// first to the last value above 0, empty (first == last) when there is none.
void RowWeights(const CSelectedRegion* region, std::int32_t sx, std::int32_t sy, std::int32_t n, ROW_AMOUNTS& rows,
                std::int32_t& first, std::int32_t& last)
{
    first = n;
    last = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        rows.weight[i] = RegionValueAt(region, sx + i, sy);
        if (rows.weight[i] != 0) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    if (first >= last)
        first = last = 0;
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
    const std::int32_t width = tile->strip.Width();
    ROW_AMOUNTS rows(static_cast<std::size_t>(width));
    for (std::int32_t y = tile->strip.top; y < tile->strip.bottom; ++y) {
        const std::int32_t sy = y + job.py, sx = tile->strip.left + job.px;
        std::int32_t first = 0, last = 0;
        RowWeights(job.region, sx, sy, width, rows, first, last);
        const std::uint16_t* s = At<const std::uint16_t>(source, sx, sy);
        if (first < last)
            AnalyseAmounts(job, s + static_cast<std::ptrdiff_t>(first) * source.channels, source.channels,
                           last - first, rows, first);
        for (std::int32_t i = 0; i < width; ++i) {
            std::uint16_t red = 0, yellow = 0;
            if (rows.weight[i] != 0) {
                const std::uint16_t* p = s + static_cast<std::ptrdiff_t>(i) * source.channels;
                const std::uint32_t luma = Luma16(p[2], p[1], p[0]);
                std::uint32_t g = 0;
                if (luma <= h)
                    g = 65535;
                else if (luma < top)
                    g = static_cast<std::uint32_t>(std::uint64_t{top - luma} * 65535u / (top - h));
                const std::uint64_t redGated = (std::uint64_t{g} * rows.red[i] + 32768) >> 16;
                const std::uint64_t yellowGated = (std::uint64_t{g} * rows.yellow[i] + 16384) >> 15;
                red = static_cast<std::uint16_t>(std::min<std::uint64_t>(redGated, 65535));
                yellow = static_cast<std::uint16_t>(std::min<std::uint64_t>(yellowGated, 65535));
            }
            if (hasRedMask)
                *At<std::uint16_t>(job.redMask, tile->strip.left + i, y) = red;
            if (hasYellowMask)
                *At<std::uint16_t>(job.yellowMask, tile->strip.left + i, y) = yellow;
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
    const std::int32_t width = tile->strip.Width();
    ROW_AMOUNTS rows(static_cast<std::size_t>(width));
    for (std::int32_t y = tile->strip.top; y < tile->strip.bottom; ++y) {
        const std::int32_t sy = y + offsetY;
        auto* out = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* row = reinterpret_cast<const std::uint16_t*>(pixelsB + static_cast<std::ptrdiff_t>(sy) * strideB);
        std::copy(row + static_cast<std::ptrdiff_t>(tile->strip.left + offsetX) * channelsB,
                  row + static_cast<std::ptrdiff_t>(tile->strip.right + offsetX) * channelsB,
                  out + static_cast<std::ptrdiff_t>(tile->strip.left) * channels);
        const std::int32_t sx0 = tile->strip.left + offsetX;
        std::int32_t first = 0, last = 0;
        RowWeights(job.region, sx0, sy, width, rows, first, last);
        if (first < last)
            AnalyseAmounts(job, row + static_cast<std::ptrdiff_t>(sx0 + first) * channelsB, channelsB, last - first,
                           rows, first);
        for (std::int32_t i = first; i < last; ++i) {
            const std::uint32_t weight = rows.weight[i];
            if (weight == 0)
                continue;
            const std::int32_t x = tile->strip.left + i, sx = sx0 + i;
            const std::int32_t wx = sx - job.px, wy = sy - job.py;
            const std::uint16_t* c0 = row + static_cast<std::ptrdiff_t>(sx) * channelsB;
            const std::uint64_t k1 = std::max(job.kA * rows.red[i], job.kY * rows.yellow[i]) / 65535;
            const std::uint64_t kr = hasRedMask ? job.kB * *At<std::uint16_t>(job.redMask, wx, wy) / 65535 : 0;
            const std::uint64_t ky = hasYellowMask ? job.kY * *At<std::uint16_t>(job.yellowMask, wx, wy) / 65535 : 0;
            const std::uint64_t k2 = std::max(kr, ky);
            if (k1 == 0 && k2 == 0) // every mix below would give the source back
                continue;
            PIXEL_ANALYSIS analysis;
            AnalyseTargets(job, rows, i, analysis);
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
