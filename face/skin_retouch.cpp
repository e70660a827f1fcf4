#include "face/skin_retouch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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

// ---- Exact fixed-point steps ----------------------------------------------------------------

// x / 65535 rounded down, exact for 0 <= x < 65535 * 65536: a blend of two 16-bit values
// plus a half (at most 65535 * 65535 + 32767) stays inside that range.
inline std::uint32_t Div65535(std::uint32_t x) { return (x + 1 + (x >> 16)) >> 16; }

// ---- Edge masks -------------------------------------------------------------------------------

struct EDGE_JOB {
    const CImageDataInfo* blurs;  // B1 .. B4
    CImageDataInfo* masks;        // E1 .. E3
    std::int32_t channels;        // of the blurs; the first three count
};

// 65535 where the largest relative difference of the first three channels of two blurs,
// round((max - min) / min) on the 16-bit scale with max held to 2 min, reaches the threshold;
// 0 elsewhere. Rounded quotient >= T is the same as (max - min) 65535 + min / 2 >= T min, so
// no division is needed. A channel at 0 counts as an edge.
template <int Channels>
void EdgeRow(const std::uint16_t* __restrict p, const std::uint16_t* __restrict q, std::uint16_t* __restrict out,
             std::int32_t left, std::int32_t right, std::uint32_t threshold)
{
    for (std::int32_t x = left; x < right; ++x) {
        const std::uint16_t* a = p + static_cast<std::ptrdiff_t>(x) * Channels;
        const std::uint16_t* b = q + static_cast<std::ptrdiff_t>(x) * Channels;
        std::uint32_t edge = 0;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t mn = std::min(a[c], b[c]);
            const std::uint32_t mx = std::min<std::uint32_t>(std::max(a[c], b[c]), 2 * mn);
            const bool far = (mx - mn) * 65535u + (mn >> 1) >= threshold * mn;
            edge |= static_cast<std::uint32_t>(mn == 0) | static_cast<std::uint32_t>(far);
        }
        out[x] = static_cast<std::uint16_t>(edge * 65535u);
    }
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
            auto* out = const_cast<std::uint16_t*>(Row16(params.masks[k], y));
            if (params.channels == 4)
                EdgeRow<4>(p, q, out, job->strip.left, job->strip.right, thresholds[k]);
            else
                EdgeRow<3>(p, q, out, job->strip.left, job->strip.right, thresholds[k]);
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
    const CImageDataInfo* masks;
    const CSelectedRegion* smoothingRegion;
    const CSelectedRegion* toneRegion;
    const std::uint16_t* weightCurve;
    const std::uint16_t* toneCurveA;
    const std::uint16_t* toneCurveB;
    std::int32_t blurChannels;
};

std::int64_t Clamp16(std::int64_t v) { return std::clamp<std::int64_t>(v, 0, 65535); }

// One detail band d, added with gain low + high percent: the part up to 100 % (low) fades out
// on edges, the excess above 100 % (high) does not. Divisions truncate as the signed fixed
// point always has; the edge fade is done on the magnitude so that it stays in 32 bits.
inline std::int32_t AddBand(std::int32_t low, std::int32_t high, std::int32_t d, std::uint32_t edge)
{
    const std::int32_t first = (low * d + 50) / 100;
    const std::uint32_t m = static_cast<std::uint32_t>(first < 0 ? -first : first) * (65535u - edge);
    std::int32_t add;
    if (first >= 0)
        add = static_cast<std::int32_t>(Div65535(m + 32767u));
    else
        add = m > 32767u ? -static_cast<std::int32_t>(Div65535(m - 32767u)) : 0;
    return add + (high * d + 50) / 100;
}

// Per-sample copies of the per-pixel values of one row segment, so that smoothing and tone run
// as flat loops over samples; the curve lookups are the only steps left one sample at a time.
struct ROW_SCRATCH {
    std::vector<std::uint16_t> e1, e2, e3, dark, amount, base, tone, mean, shadowWeight, highlightWeight, looked;
    std::vector<std::uint32_t> w;
    void Resize(std::size_t n)
    {
        for (auto* v : {&e1, &e2, &e3, &dark, &amount, &base, &tone, &mean, &shadowWeight, &highlightWeight, &looked})
            v->resize(n);
        w.resize(n);
    }
};

// Contrast around each pixel's mean: w from the pixel samples p.
void ContrastSamples(const SKIN_RETOUCH_PARAMS& k, const std::uint16_t* __restrict p,
                     const std::uint16_t* __restrict mean, std::uint32_t* __restrict w, std::int32_t n)
{
    const auto amount = static_cast<std::uint32_t>(std::abs(k.contrast));
    const auto factor = static_cast<std::uint32_t>(k.contrastFactor);
    if (k.contrast == 0) {
        for (std::int32_t i = 0; i < n; ++i)
            w[i] = p[i];
        return;
    }
    const auto contrast = [&](std::uint32_t v, std::uint32_t m) {
        return m < 32768 ? (v * m + 16384) >> 15 : 65535 - (((65535 - v) * (65535 - m) + 16384) >> 15);
    };
    if (k.contrast > 0) {
        for (std::int32_t i = 0; i < n; ++i)
            w[i] = (contrast(p[i], mean[i]) * amount + p[i] * factor + 50) / 100;
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t v = p[i], o = contrast(v, mean[i]);
        const auto away = 2 * static_cast<std::int32_t>(v) - static_cast<std::int32_t>(o); // may be below 0
        const std::int32_t t = static_cast<std::int32_t>(v * factor) + static_cast<std::int32_t>(amount) * away + 100;
        w[i] = static_cast<std::uint32_t>(std::clamp(t / 200, 0, 65535));
    }
}

// One tone curve, blended in by the pixel's weight, then mixed with w by the slider: the shadow
// and highlight steps differ only in where the slider's rounding falls.
void ToneCurveSamples(const std::uint16_t* curve, const std::uint16_t* __restrict weight, std::int32_t amount,
                      std::int32_t factor, bool shadowRounding, std::uint32_t* __restrict w,
                      std::uint16_t* __restrict looked, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        looked[i] = curve[w[i]];
    const auto a = static_cast<std::uint32_t>(std::abs(amount));
    const auto f = static_cast<std::uint32_t>(factor);
    // Raising: (t a + w f + r) / d; lowering: (w f + t a + r') / d'.
    const bool hundredths = (amount > 0) != shadowRounding;
    const auto blend = [&](std::int32_t i) {
        return Div65535(std::uint32_t{looked[i]} * weight[i] + w[i] * (65535u - weight[i]) + 32767);
    };
    if (hundredths)
        for (std::int32_t i = 0; i < n; ++i)
            w[i] = (blend(i) * a + w[i] * f + 50) / 100;
    else
        for (std::int32_t i = 0; i < n; ++i)
            w[i] = (blend(i) * a + w[i] * f + 100) / 200;
}

// Contrast, shadow and highlight of the samples `out` of one row segment, blended in by the
// tone region's value.
void ToneSamples(const COMPOSITE_JOB& job, ROW_SCRATCH& scratch, std::uint16_t* __restrict out, std::int32_t n)
{
    const SKIN_RETOUCH_PARAMS& k = *job.params;
    std::uint32_t* w = scratch.w.data();
    ContrastSamples(k, out, scratch.mean.data(), w, n);
    if (k.shadow != 0)
        ToneCurveSamples(k.shadow > 0 ? job.toneCurveA : job.toneCurveB, scratch.shadowWeight.data(), k.shadow,
                         k.shadowFactor, true, w, scratch.looked.data(), n);
    if (k.highlight != 0)
        ToneCurveSamples(k.highlight > 0 ? job.toneCurveA : job.toneCurveB, scratch.highlightWeight.data(),
                         k.highlight, k.highlightFactor, false, w, scratch.looked.data(), n);
    const std::uint16_t* __restrict tone = scratch.tone.data();
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t b = tone[i];
        out[i] = static_cast<std::uint16_t>(Div65535(out[i] * (65535 - b) + w[i] * b + 32767));
    }
}

// The columns [left, right) of a row where the region may hold values above 0.
void RegionSpan(const CSelectedRegion* region, std::int32_t y, std::int32_t& left, std::int32_t& right)
{
    if (region == nullptr)
        return;
    const std::int64_t my = std::int64_t{y} - region->y;
    if (my < 0 || my >= region->mask.height) {
        right = left;
        return;
    }
    left = static_cast<std::int32_t>(std::max<std::int64_t>(left, region->x));
    right = static_cast<std::int32_t>(std::min<std::int64_t>(right, std::int64_t{region->x} + region->mask.width));
}

struct SMOOTH_CONSTANTS {
    std::uint32_t smoothing;
    std::int32_t coarseLow, coarseHigh, mediumLow, mediumHigh, fine;
};

// The smoothed samples of one row segment: base layer from the four blurs under the feathered
// edge masks (leaning on B4 in the dark), detail bands back with their gains, the smoothing
// amount and the region's value. A sample whose amount is 0 comes out as its source.
void SmoothSamples(const SMOOTH_CONSTANTS& k, const std::uint16_t* __restrict src, const std::uint16_t* __restrict b1,
                   const std::uint16_t* __restrict b2, const std::uint16_t* __restrict b3,
                   const std::uint16_t* __restrict b4, const ROW_SCRATCH& scratch, std::int32_t n,
                   std::uint16_t* __restrict out, std::uint16_t* __restrict baseOut)
{
    const std::uint16_t* __restrict e1 = scratch.e1.data();
    const std::uint16_t* __restrict e2 = scratch.e2.data();
    const std::uint16_t* __restrict e3 = scratch.e3.data();
    const std::uint16_t* __restrict dark = scratch.dark.data();
    const std::uint16_t* __restrict amount = scratch.amount.data();
    constexpr std::uint32_t kDark = static_cast<std::uint32_t>(kDarkBase);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t B1 = b1[i], B2 = b2[i], B3 = b3[i], B4 = b4[i], S = src[i];
        const std::uint32_t E1 = e1[i], E2 = e2[i], E3 = e3[i], J = dark[i], A = amount[i];
        const std::uint32_t t1 = Div65535(B1 * (65535u - E1) + B2 * E1 + 32767u);
        const std::uint32_t t2 = Div65535(t1 * (65535u - E2) + B3 * E2 + 32767u);
        const std::uint32_t xv = Div65535(t2 * (65535u - E3) + B4 * E3 + 32767u);
        const std::uint32_t base = J >= kDark ? xv : (xv * J + B4 * (kDark - J) + 3855u) / kDark;
        std::int32_t u = static_cast<std::int32_t>(base);
        u += AddBand(k.coarseLow, k.coarseHigh, static_cast<std::int32_t>(B2) - static_cast<std::int32_t>(B1), E1);
        u += AddBand(k.mediumLow, k.mediumHigh, static_cast<std::int32_t>(B4) - static_cast<std::int32_t>(B3), E3);
        u += (k.fine * (static_cast<std::int32_t>(S) - static_cast<std::int32_t>(B4)) + 50) / 100;
        const auto v = static_cast<std::uint32_t>(std::clamp(u, 0, 65535));
        const std::uint32_t r = Div65535(v * k.smoothing + S * (65535u - k.smoothing) + 32767u);
        out[i] = static_cast<std::uint16_t>(Div65535(r * A + S * (65535u - A) + 32767u));
        baseOut[i] = static_cast<std::uint16_t>(base);
    }
}

bool CompositeWorker(std::int32_t, TILE_JOB2* tile, std::int32_t, std::int32_t, std::int32_t channels,
                     std::int32_t, std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t,
                     std::int32_t channelsB, std::int32_t, std::int32_t strideB, unsigned char* pixelsB,
                     std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                     TileProgressCallback)
{
    const auto& job = *static_cast<const COMPOSITE_JOB*>(userData);
    const SKIN_RETOUCH_PARAMS& k = *job.params;
    const bool toneChanges = k.contrast != 0 || k.shadow != 0 || k.highlight != 0;
    const SMOOTH_CONSTANTS constants{static_cast<std::uint32_t>(k.smoothing),
                                     std::min(k.coarseGain, 100),
                                     std::max(k.coarseGain - 100, 0),
                                     std::min(k.mediumGain, 100),
                                     std::max(k.mediumGain - 100, 0),
                                     k.fineGain};
    ROW_SCRATCH scratch;
    scratch.Resize(static_cast<std::size_t>(tile->strip.Width()) * channels);
    for (std::int32_t y = tile->strip.top; y < tile->strip.bottom; ++y) {
        auto* d = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* s = reinterpret_cast<const std::uint16_t*>(pixelsB + static_cast<std::ptrdiff_t>(y) * strideB);
        // Outside both regions every pixel is a copy of the source.
        std::int32_t left = tile->strip.left, right = tile->strip.right;
        std::int32_t smoothLeft = left, smoothRight = right, toneLeft = left, toneRight = right;
        RegionSpan(job.smoothingRegion, y, smoothLeft, smoothRight);
        RegionSpan(job.toneRegion, y, toneLeft, toneRight);
        if (smoothLeft >= smoothRight)
            smoothLeft = smoothRight = right;
        if (toneLeft >= toneRight)
            toneLeft = toneRight = right;
        const std::int32_t workLeft = std::min(smoothLeft, toneLeft);
        const std::int32_t workRight = std::max(smoothLeft < smoothRight ? smoothRight : left,
                                                toneLeft < toneRight ? toneRight : left);
        std::copy(s + static_cast<std::ptrdiff_t>(left) * channelsB, s + static_cast<std::ptrdiff_t>(right) * channelsB,
                  d + static_cast<std::ptrdiff_t>(left) * channels);
        if (workLeft >= workRight)
            continue;
        const std::int32_t n = (workRight - workLeft) * channels;
        std::uint16_t* out = d + static_cast<std::ptrdiff_t>(workLeft) * channels;
        const std::uint16_t* src = s + static_cast<std::ptrdiff_t>(workLeft) * channelsB;

        if (job.stagesRan) {
            const std::int32_t ay = y - job.area.top;
            const std::int32_t first = (workLeft - job.area.left) * job.blurChannels;
            const std::uint16_t* b4 = Row16(job.blurs[3], ay) + first;
            const std::uint16_t* e[3];
            for (int i = 0; i < 3; ++i)
                e[i] = Row16(job.masks[i], ay) + (workLeft - job.area.left);
            for (std::int32_t x = 0; x < workRight - workLeft; ++x) {
                const std::uint16_t* p4 = b4 + static_cast<std::ptrdiff_t>(x) * channels;
                const auto j = static_cast<std::uint16_t>((std::uint32_t{p4[0]} + p4[1] + p4[2] + 1) / 3);
                const auto a = static_cast<std::uint16_t>(RegionValueAt(job.smoothingRegion, workLeft + x, y));
                for (int c = 0; c < channels; ++c) {
                    const std::size_t i = static_cast<std::size_t>(x) * channels + c;
                    scratch.e1[i] = e[0][x];
                    scratch.e2[i] = e[1][x];
                    scratch.e3[i] = e[2][x];
                    scratch.dark[i] = j;
                    scratch.amount[i] = c < 3 ? a : 0; // a fourth channel stays the source's
                }
            }
            SmoothSamples(constants, src, Row16(job.blurs[0], ay) + first, Row16(job.blurs[1], ay) + first,
                          Row16(job.blurs[2], ay) + first, b4, scratch, n, out, scratch.base.data());
        }
        if (!toneChanges || toneLeft >= toneRight)
            continue;
        // The tone needs the base's green (the source's without blurs) and the pixel's mean.
        const std::int32_t skip = (toneLeft - workLeft) * channels;
        const std::uint16_t* base = job.stagesRan ? scratch.base.data() + skip : src + skip;
        std::uint16_t* toned = out + skip;
        for (std::int32_t x = 0; x < toneRight - toneLeft; ++x) {
            const std::int32_t i = x * channels;
            const auto t = static_cast<std::uint16_t>(RegionValueAt(job.toneRegion, toneLeft + x, y));
            const auto mean = static_cast<std::uint16_t>((std::uint32_t{toned[i]} + toned[i + 1] + toned[i + 2] + 1) / 3);
            const std::int32_t v = base[i + 1];
            const std::uint16_t shadowWeight = k.shadow != 0 ? job.weightCurve[Clamp16(k.lower - v + 40959)] : 0;
            const std::uint16_t highlightWeight = k.highlight != 0 ? job.weightCurve[Clamp16(v - k.upper + 40960)] : 0;
            for (int c = 0; c < channels; ++c) {
                scratch.tone[i + c] = c < 3 ? t : 0; // a fourth channel stays as it is
                scratch.mean[i + c] = mean;
                scratch.shadowWeight[i + c] = shadowWeight;
                scratch.highlightWeight[i + c] = highlightWeight;
            }
        }
        ToneSamples(job, scratch, toned, (toneRight - toneLeft) * channels);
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
    CImageDataInfo masks[3];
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
        // The edge pass writes every sample of the masks, and each blur every sample of the
        // spare, which then trades places with the mask it blurred.
        CImageDataInfo spare;
        for (auto& m : masks)
            if (!m.New(area.Width(), area.Height(), 1, 2))
                return false;
        EDGE_JOB edgeJob{blurs, masks, destination.channels};
        if (!RunTiled(EdgeMaskWorker, true, masks[0], &edgeJob, nullptr, nullptr) ||
            !spare.New(area.Width(), area.Height(), 1, 2))
            return false;
        for (int i = 0; i < 3; ++i) {
            if (!FastGaussianBlurImage(masks[i], spare, 0, 0, params.radii[i], nullptr))
                return false;
            masks[i].Swap(spare);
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
