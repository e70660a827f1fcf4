#include "face/skin_retouch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "face/region_value.h"
#include "face/skin_lab.h"
#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/precalc_data.h"

namespace ImageProcess {

namespace {

constexpr std::int32_t kStageCount = 8;
constexpr std::int64_t kDarkBase = 7710; // 30 on an 8-bit scale: below it the base leans on B4

const std::uint16_t* Row16(const CImageDataInfo& image, std::int32_t y)
{
    return reinterpret_cast<const std::uint16_t*>(image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride);
}

// ---- Edge masks -------------------------------------------------------------------------------

struct EDGE_JOB {
    const CImageDataInfo* blurs;  // B1 .. B4
    CSelectedRegion* masks;       // E1 .. E3
    std::int32_t channels;        // of the blurs; the first three count
};

// The largest relative difference of the three channels of two blurs, as 0 or 65535 at the
// threshold.
std::uint16_t EdgeSample(const std::uint16_t* p, const std::uint16_t* q, std::uint32_t threshold)
{
    std::uint32_t largest = 0;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t mn = std::min(p[c], q[c]);
        if (mn == 0)
            return 65535;
        const std::uint32_t mx = std::min<std::uint32_t>(std::max(p[c], q[c]), 2 * mn);
        largest = std::max(largest, static_cast<std::uint32_t>(((std::uint64_t{mx - mn} * 65535u) + mn / 2) / mn));
    }
    return largest >= threshold ? 65535 : 0;
}

bool EdgeMaskWorker(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                    TileProgressCallback)
{
    const auto& params = *static_cast<EDGE_JOB*>(userData);
    const std::uint32_t thresholds[3] = {3277, 3277, 6554};
    for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y) {
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t* p = Row16(params.blurs[k], y);
            const std::uint16_t* q = Row16(params.blurs[k + 1], y);
            auto* out = const_cast<std::uint16_t*>(Row16(params.masks[k].mask, y));
            for (std::int32_t x = job->strip.left; x < job->strip.right; ++x)
                out[x] = EdgeSample(p + params.channels * x, q + params.channels * x, thresholds[k]);
        }
    }
    return true;
}

// ---- Composite --------------------------------------------------------------------------------

struct COMPOSITE_JOB {
    const SKIN_RETOUCH_PARAMS* params;
    bool stagesRan;
    IntRect area; // where the blurs and masks lie, in image coordinates
    const CImageDataInfo* blurs;
    const CSelectedRegion* masks;
    const CSelectedRegion* smoothingRegion;
    const CSelectedRegion* toneRegion;
    const std::uint16_t* weightCurve;
    const std::uint16_t* toneCurveA;
    const std::uint16_t* toneCurveB;
    std::int32_t blurChannels;
};

std::int64_t Clamp16(std::int64_t v) { return std::clamp<std::int64_t>(v, 0, 65535); }

// Adds one detail band: the part up to 100 % fades out on edges, the excess above 100 % does not.
std::int64_t AddBand(std::int64_t gain, std::int64_t d, std::int64_t edge)
{
    const std::int64_t first = (std::min<std::int64_t>(gain, 100) * d + 50) / 100;
    std::int64_t add = (first * (65535 - edge) + 32767) / 65535;
    if (gain > 100)
        add += ((gain - 100) * d + 50) / 100;
    return add;
}

std::int64_t ToneCurveBlend(const std::uint16_t* curve, std::int64_t w, std::int64_t weight)
{
    return (curve[w] * weight + w * (65535 - weight) + 32767) / 65535;
}

void TonePixel(const COMPOSITE_JOB& job, std::int64_t p[3], std::int64_t v, std::uint32_t b)
{
    const SKIN_RETOUCH_PARAMS& k = *job.params;
    std::int64_t q[3] = {p[0], p[1], p[2]};
    const std::int64_t mean = (q[0] + q[1] + q[2] + 1) / 3;
    std::int64_t shadowWeight = 0, highlightWeight = 0;
    if (k.shadow != 0)
        shadowWeight = job.weightCurve[Clamp16(k.lower - v + 40959)];
    if (k.highlight != 0)
        highlightWeight = job.weightCurve[Clamp16(v - k.upper + 40960)];
    for (int c = 0; c < 3; ++c) {
        std::int64_t w = q[c];
        if (k.contrast != 0) {
            const std::int64_t o = mean < 32768 ? (w * mean + 16384) >> 15
                                                : 65535 - (((65535 - w) * (65535 - mean) + 16384) >> 15);
            if (k.contrast > 0)
                w = (o * k.contrast + w * k.contrastFactor + 50) / 100;
            else
                w = Clamp16((w * k.contrastFactor + std::abs(k.contrast) * (2 * w - o) + 100) / 200);
        }
        if (k.shadow != 0) {
            const std::int64_t t = ToneCurveBlend(k.shadow > 0 ? job.toneCurveA : job.toneCurveB, w, shadowWeight);
            w = k.shadow > 0 ? (t * k.shadow + w * k.shadowFactor + 100) / 200
                             : (w * k.shadowFactor + t * std::abs(k.shadow) + 50) / 100;
        }
        if (k.highlight != 0) {
            const std::int64_t t =
                ToneCurveBlend(k.highlight > 0 ? job.toneCurveA : job.toneCurveB, w, highlightWeight);
            w = k.highlight > 0 ? (t * k.highlight + w * k.highlightFactor + 50) / 100
                                : (w * k.highlightFactor + t * std::abs(k.highlight) + 100) / 200;
        }
        q[c] = Clamp16(w);
    }
    for (int c = 0; c < 3; ++c)
        p[c] = b < 65535 ? (p[c] * (65535 - b) + q[c] * b + 32767) / 65535 : q[c];
}

bool CompositeWorker(std::int32_t, TILE_JOB2* tile, std::int32_t, std::int32_t, std::int32_t channels,
                     std::int32_t, std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t,
                     std::int32_t channelsB, std::int32_t, std::int32_t strideB, unsigned char* pixelsB,
                     std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                     TileProgressCallback)
{
    const auto& job = *static_cast<const COMPOSITE_JOB*>(userData);
    const SKIN_RETOUCH_PARAMS& k = *job.params;
    for (std::int32_t y = tile->strip.top; y < tile->strip.bottom; ++y) {
        auto* d = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* s = reinterpret_cast<const std::uint16_t*>(pixelsB + static_cast<std::ptrdiff_t>(y) * strideB);
        const std::int32_t ay = y - job.area.top;
        const std::uint16_t* b[4] = {};
        const std::uint16_t* e[3] = {};
        if (job.stagesRan) {
            for (int i = 0; i < 4; ++i)
                b[i] = Row16(job.blurs[i], ay);
            for (int i = 0; i < 3; ++i)
                e[i] = Row16(job.masks[i].mask, ay);
        }
        for (std::int32_t x = tile->strip.left; x < tile->strip.right; ++x) {
            const std::uint16_t* src = s + static_cast<std::ptrdiff_t>(x) * channelsB;
            std::uint16_t* out = d + static_cast<std::ptrdiff_t>(x) * channels;
            for (int c = 0; c < channels; ++c)
                out[c] = src[c];
            const std::uint32_t a = RegionValueAt(job.smoothingRegion, x, y);
            const std::uint32_t t = RegionValueAt(job.toneRegion, x, y);
            if (a == 0 && t == 0)
                continue;
            std::int64_t base[3] = {src[0], src[1], src[2]};
            const std::int32_t ax = (x - job.area.left) * job.blurChannels; // first sample of the blurs' pixel
            const std::int32_t mx = x - job.area.left;
            if (job.stagesRan) {
                const std::uint16_t* b4 = b[3] + ax;
                const std::int64_t e1 = e[0][mx], e2 = e[1][mx], e3 = e[2][mx];
                const std::int64_t j = (std::int64_t{b4[0]} + b4[1] + b4[2] + 1) / 3;
                for (int c = 0; c < 3; ++c) {
                    const std::int64_t t1 = (b[0][ax + c] * (65535 - e1) + b[1][ax + c] * e1 + 32767) / 65535;
                    const std::int64_t t2 = (t1 * (65535 - e2) + b[2][ax + c] * e2 + 32767) / 65535;
                    const std::int64_t xv = (t2 * (65535 - e3) + b4[c] * e3 + 32767) / 65535;
                    base[c] = j >= kDarkBase ? xv : (xv * j + b4[c] * (kDarkBase - j) + 3855) / kDarkBase;
                }
            }
            std::int64_t p[3] = {src[0], src[1], src[2]};
            if (k.smoothing > 0 && a > 0 && job.stagesRan) {
                for (int c = 0; c < 3; ++c) {
                    std::int64_t u = base[c];
                    const std::int64_t b1 = b[0][ax + c], b2 = b[1][ax + c], b3 = b[2][ax + c],
                                       b4 = b[3][ax + c];
                    if (k.coarseGain > 0)
                        u += AddBand(k.coarseGain, b2 - b1, e[0][mx]);
                    if (k.mediumGain > 0)
                        u += AddBand(k.mediumGain, b4 - b3, e[2][mx]);
                    if (k.fineGain > 0)
                        u += (k.fineGain * (std::int64_t{src[c]} - b4) + 50) / 100;
                    u = Clamp16(u);
                    const std::int64_t r = (u * k.smoothing + src[c] * (65535 - std::int64_t{k.smoothing}) + 32767) / 65535;
                    p[c] = (r * a + src[c] * (65535 - std::int64_t{a}) + 32767) / 65535;
                }
            }
            if (t > 0)
                TonePixel(job, p, base[1], t);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint16_t>(p[c]);
        }
    }
    return true;
}

bool StagesRun(std::int32_t smoothing, std::int32_t shadow, std::int32_t highlight)
{
    return smoothing > 0 || shadow != 0 || highlight != 0;
}

} // namespace

void CalcSkinToneLuma(const double box[6], const LAB_CONVERSION_INFO& lab, double anchors[2])
{
    const PrecalcData* tables = GetPrecalcData();
    const double A = (box[2] + box[3]) / 2.0, B = (box[4] + box[5]) / 2.0;
    const double a = (A + B) * 0.7071067811865476, b = (B - A) * 0.7071067811865476;
    for (int i = 0; i < 2; ++i) {
        std::uint16_t rgb[3] = {};
        if (tables != nullptr)
            LabToEncodedRGB(static_cast<float>(box[i]), static_cast<float>(a), static_cast<float>(b), lab,
                            tables->Curve16(PCD_CURVE_ENCODE), rgb);
        anchors[i] = (Luma16(rgb[0], rgb[1], rgb[2]) & 0xFFFF) / 65535.0;
    }
}

void SkinToneBounds(const double anchors[2], std::int32_t& lower, std::int32_t& upper)
{
    const double lo = anchors[0], hi = anchors[1];
    const double m = (lo + hi) / 2.0;
    const double x = (lo + m) / 2.0;
    const double low = x < -0.5 ? -0.5 : std::min(m - 0.15, x);
    const double y = (hi + m) / 2.0;
    const double high = m + 0.15 > y ? m + 0.15 : std::min(1.5, y);
    lower = static_cast<std::int32_t>(std::nearbyint(low * 65535.0));
    upper = static_cast<std::int32_t>(std::nearbyint(high * 65535.0));
}

bool SkinRetouch_Composite(CImageDataInfo& destination, const CImageDataInfo& source, const SKIN_RETOUCH_PARAMS& params,
                           const IntRect& rect, const CSelectedRegion* smoothingRegion,
                           const CSelectedRegion* toneRegion, SkinProgressCallback progress)
{
    const PrecalcData* tables = GetPrecalcData();
    if (tables == nullptr)
        return false;
    COMPOSITE_JOB job{};
    job.params = &params;
    job.stagesRan = StagesRun(params.smoothing, params.shadow, params.highlight);
    job.smoothingRegion = smoothingRegion;
    job.toneRegion = toneRegion;
    job.weightCurve = tables->Curve16(PCD_CURVE_WHITENESS);
    job.toneCurveA = tables->Curve16(PCD_CURVE_SKIN_TONE_A);
    job.toneCurveB = tables->Curve16(PCD_CURVE_SKIN_TONE_B);

    CImageDataInfo blurs[4];
    CSelectedRegion masks[3];
    if (job.stagesRan) {
        const auto margin = static_cast<std::int32_t>(std::ceil(params.radii[0]));
        IntRect area{rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin};
        if (!IntersectIntRect(area, area, IntRect{0, 0, source.width, source.height}))
            return false;
        job.area = area;
        for (int i = 0; i < 4; ++i) {
            if (!blurs[i].New(area.Width(), area.Height(), destination.channels, 2) ||
                !FastGaussianBlurImage(source, blurs[i], area.left, area.top, params.radii[i], nullptr))
                return false;
            if (progress != nullptr)
                progress(i + 1, kStageCount);
        }
        for (auto& m : masks) {
            m.x = area.left;
            m.y = area.top;
            if (!m.mask.NewMask(area.Width(), area.Height()))
                return false;
        }
        EDGE_JOB edgeJob{blurs, masks, destination.channels};
        if (!RunTiled(EdgeMaskWorker, true, masks[0].mask, &edgeJob, nullptr, nullptr))
            return false;
        for (int i = 0; i < 3; ++i) {
            if (!masks[i].FastGaussianBlur(params.radii[i], false))
                return false;
            if (progress != nullptr)
                progress(5 + i, kStageCount);
        }
    }
    job.blurs = blurs;
    job.blurChannels = destination.channels;
    job.masks = masks;
    CFunctionTimeCost timing("ImageProcess::SkinRetouch_Composite");
    (void)rect;
    return RunTiled2(CompositeWorker, true, destination, source, 0, 0, &job, nullptr, 0, 0, nullptr);
}

bool SkinRetouch(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t smoothing,
                 std::int32_t fineDetail, std::int32_t mediumDetail, std::int32_t coarseDetail, float faceSize,
                 std::int32_t contrast, std::int32_t shadow, std::int32_t highlight, const double anchors[2],
                 const CSelectedRegion* smoothingRegion, const CSelectedRegion* toneRegion,
                 SkinProgressCallback progress)
{
    CFunctionTimeCost timing("ImageProcess::SkinRetouch");
    if (!destination.IsValid() || !source.IsValid() || destination.bytesPerChannel != 2 ||
        source.bytesPerChannel != 2 || destination.channels < 3 || source.channels < 3 ||
        destination.channels != source.channels)
        return false;
    if (toneRegion != nullptr && !toneRegion->IsValid())
        return false;
    if (!(faceSize > 0.0f) || destination.width > source.width || destination.height > source.height)
        return false;
    smoothing = std::min(smoothing, 100);
    contrast = std::clamp(contrast, -100, 100);
    shadow = std::clamp(shadow, -100, 100);
    highlight = std::clamp(highlight, -100, 100);
    if (smoothing <= 0 && contrast == 0 && shadow == 0 && highlight == 0)
        return source.CopyRect(destination, 0, 0, 0, 0, source.width, source.height);

    SKIN_RETOUCH_PARAMS params;
    params.smoothing = smoothing > 0 ? (smoothing * 65535 + 50) / 100 : 0;
    params.fineGain = std::clamp(100 - fineDetail, 0, 200);
    params.mediumGain = std::clamp(100 - mediumDetail, 0, 200);
    params.coarseGain = std::clamp(100 - coarseDetail, 0, 200);
    params.contrast = contrast;
    params.contrastFactor = contrast < 0 ? 200 - std::abs(contrast) : 100 - contrast;
    params.shadow = shadow;
    params.shadowFactor = shadow < 0 ? 100 - std::abs(shadow) : 200 - shadow;
    params.highlight = highlight;
    params.highlightFactor = highlight <= 0 ? 200 - std::abs(highlight) : 100 - highlight;
    params.radii[0] = faceSize;
    params.radii[1] = 0.5f * faceSize;
    params.radii[2] = 0.2f * faceSize;
    params.radii[3] = 0.03f * faceSize;

    SkinToneBounds(anchors, params.lower, params.upper);

    const IntRect rect{0, 0, destination.width, destination.height};
    return SkinRetouch_Composite(destination, source, params, rect, smoothingRegion, toneRegion, progress);
}

} // namespace ImageProcess
