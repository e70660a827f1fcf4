#include "face/skin_red_yellow.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "face/skin_lab.h"
#include "face/skin_lab_rows.h"
#include "face/skin_lab_targets.h"
#include "face/skin_outside.h"
#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"
#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/kept_images.h"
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
    // The red and yellow masks over the grown area P (origin px, py in the source); null when
    // their amount is 0.
    std::int32_t px = 0, py = 0;
    CImageDataInfo* redMask = nullptr;
    CImageDataInfo* yellowMask = nullptr;
    const CImageDataInfo* source = nullptr;
    // The mask pass's Lab colours and amounts over `analysedBox` (source coordinates), for the
    // apply pass to read back; null when there is no mask pass. A row holds five runs of the
    // box's width: L*, a*, b* (floats), the red and the yellow excess (32-bit integers).
    CImageDataInfo* analysed = nullptr;
    IntRect analysedBox;
};

template <typename T>
T* At(const CImageDataInfo& image, std::int32_t x, std::int32_t y)
{
    return reinterpret_cast<T*>(const_cast<unsigned char*>(image.GetData()) + static_cast<std::ptrdiff_t>(y) * image.stride) +
           static_cast<std::ptrdiff_t>(x) * image.channels;
}

// The Lab colour and the amounts of a run of pixels, one entry per pixel, in stages: the
// arithmetic runs as flat loops over the run and only the table lookups go one at a time.
struct ROW_AMOUNTS {
    std::vector<std::uint16_t> linear[3]; // red, green, blue through the linearising curve
    std::vector<float> L, a, b;
    std::vector<std::uint32_t> weight, red, yellow;

    explicit ROW_AMOUNTS(std::size_t n)
    {
        for (auto& channel : linear)
            channel.resize(n);
        for (auto* v : {&L, &a, &b})
            v->resize(n);
        for (auto* v : {&weight, &red, &yellow})
            v->resize(n);
    }
};

// Where the Lab colours and amounts of a run of pixels lie.
struct LAB_RUN {
    float* L;
    float* a;
    float* b;
    std::uint32_t* red;
    std::uint32_t* yellow;
};

LAB_RUN RowRun(ROW_AMOUNTS& rows, std::int32_t at)
{
    return {rows.L.data() + at, rows.a.data() + at, rows.b.data() + at, rows.red.data() + at, rows.yellow.data() + at};
}

// The kept run of the mask pass from source pixel (sx, sy) on.
LAB_RUN AnalysedRun(const RED_YELLOW_JOB& job, std::int32_t sx, std::int32_t sy)
{
    const std::int32_t width = job.analysedBox.Width();
    auto* row = reinterpret_cast<float*>(const_cast<unsigned char*>(job.analysed->GetData()) +
                                         static_cast<std::ptrdiff_t>(sy - job.analysedBox.top) * job.analysed->stride) +
                (sx - job.analysedBox.left);
    auto* amounts = reinterpret_cast<std::uint32_t*>(row + 3 * static_cast<std::ptrdiff_t>(width));
    return {row, row + width, row + 2 * static_cast<std::ptrdiff_t>(width), amounts, amounts + width};
}

// Pixels (blue, green, red) from `s`, n of them, whose region values are in rows.weight from
// entry `at` on; the results go to `out`.
void AnalyseAmounts(const RED_YELLOW_JOB& job, const std::uint16_t* s, std::int32_t channels, std::int32_t n,
                    ROW_AMOUNTS& rows, std::int32_t at, const LAB_RUN& out)
{
    const LAB_CONVERSION_INFO& lab = job.lab;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint16_t* p = s + static_cast<std::ptrdiff_t>(i) * channels;
        rows.linear[0][i] = job.linearize[p[2]];
        rows.linear[1][i] = job.linearize[p[1]];
        rows.linear[2][i] = job.linearize[p[0]];
    }
    SkinLabAmounts(lab, job.ar, job.br,
                   SKIN_LAB_ROW{rows.linear[0].data(), rows.linear[1].data(), rows.linear[2].data(),
                                rows.weight.data() + at, out.L, out.a, out.b, out.red, out.yellow, n});
}

// The two targets of a run of pixels as the fixed point stores them (lightness L* x 655.35 and
// a*, b* x 163.835, read back as floats): the pixel's own chroma and the reference chroma, both
// on the reference hue, the second deeper for pixels darker than the reference.
void TargetsOf(const RED_YELLOW_JOB& job, const float* __restrict Ls, const float* __restrict as,
               const float* __restrict bs, std::int32_t n, float* __restrict lightness, float* __restrict a1,
               float* __restrict b1, float* __restrict a2, float* __restrict b2)
{
    const float Lr = job.Lr, w = job.w, ja = job.ja, jb = job.jb;
    const auto stored = [](float v) {
        return static_cast<float>(static_cast<std::int32_t>(skinlab::Clamp(std::nearbyint(v * kABScale), -32768.0f, 32767.0f))) /
               kABScale;
    };
    // Eight pixels at a time where the processor allows, then four at a time in the same
    // single-precision steps as the scalar tail below (the compiler keeps the FP selects as
    // branches, so the loop is written out).
    const __m128 lScale = _mm_set1_ps(kLScale), abScale = _mm_set1_ps(kABScale);
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    const auto storedBlock = [&](__m128 v) {
        const __m128 r = _mm_round_ps(_mm_mul_ps(v, abScale), _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
        return _mm_div_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_min_ps(high, _mm_max_ps(low, r)))), abScale);
    };
    std::int32_t i = SkinLabTargetBlocks(SKIN_REFERENCE{Lr, w, ja, jb}, Ls, as, bs, n, lightness, a1, b1, a2, b2);
    for (; i + 4 <= n; i += 4) {
        const __m128 L = _mm_loadu_ps(Ls + i), a = _mm_loadu_ps(as + i), b = _mm_loadu_ps(bs + i);
        const __m128 q = _mm_round_ps(_mm_mul_ps(L, lScale), _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
        _mm_storeu_ps(lightness + i, _mm_div_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(q)), lScale));
        const __m128 chroma = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b)));
        const __m128 vLr = _mm_set1_ps(Lr), vw = _mm_set1_ps(w);
        const __m128 deeper = _mm_mul_ps(vw, _mm_add_ps(_mm_set1_ps(1.0f), _mm_div_ps(_mm_sub_ps(vLr, L), vLr)));
        const __m128 e = _mm_blendv_ps(vw, deeper, _mm_cmplt_ps(L, vLr));
        _mm_storeu_ps(a1 + i, storedBlock(_mm_mul_ps(chroma, _mm_set1_ps(ja))));
        _mm_storeu_ps(b1 + i, storedBlock(_mm_mul_ps(chroma, _mm_set1_ps(jb))));
        _mm_storeu_ps(a2 + i, storedBlock(_mm_mul_ps(e, _mm_set1_ps(ja))));
        _mm_storeu_ps(b2 + i, storedBlock(_mm_mul_ps(e, _mm_set1_ps(jb))));
    }
    for (; i < n; ++i) {
        const float L = Ls[i], a = as[i], b = bs[i];
        lightness[i] = static_cast<float>(static_cast<std::int32_t>(std::nearbyint(L * kLScale))) / kLScale;
        const float chroma = std::sqrt(a * a + b * b);
        const float deeper = w * (1.0f + (Lr - L) / Lr);
        const float e = L < Lr ? deeper : w;
        a1[i] = stored(chroma * ja);
        b1[i] = stored(chroma * jb);
        a2[i] = stored(e * ja);
        b2[i] = stored(e * jb);
    }
}

// The encoded-curve indices (red, green, blue) of a run of Lab colours: LabToEncodedRGB before
// its table lookup.
void EncodedLevels(const LAB_CONVERSION_INFO& lab, const float* __restrict Ls, const float* __restrict as,
                   const float* __restrict bs, std::int32_t n, std::int32_t* __restrict red,
                   std::int32_t* __restrict green, std::int32_t* __restrict blue)
{
    const auto inverse = [](float f) {
        const float cube = f * f * f;
        const float line = 0.12841855f * f - 0.017712904f;
        return cube > 0.008856452f ? cube : line;
    };
    const float white[3] = {lab.whiteScale[0], lab.whiteScale[1], lab.whiteScale[2]};
    float m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m[r][k] = lab.xyzToRgb[r][k];
    // Eight colours at a time where the processor allows, then four at a time in the same
    // single-precision steps as the scalar tail below.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const auto inverseBlock = [](__m128 f) {
        const __m128 cube = _mm_mul_ps(_mm_mul_ps(f, f), f);
        const __m128 line = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(0.12841855f), f), _mm_set1_ps(0.017712904f));
        return _mm_blendv_ps(line, cube, _mm_cmpgt_ps(cube, _mm_set1_ps(0.008856452f)));
    };
    std::int32_t i = SkinEncodedLevelBlocks(lab, Ls, as, bs, n, red, green, blue);
    for (; i + 4 <= n; i += 4) {
        const __m128 L = _mm_loadu_ps(Ls + i);
        const __m128 fy = _mm_add_ps(_mm_mul_ps(L, _mm_set1_ps(0.00862069f)), _mm_set1_ps(0.13793103f));
        const __m128 fx = _mm_add_ps(fy, _mm_mul_ps(_mm_loadu_ps(as + i), _mm_set1_ps(0.002f)));
        const __m128 fz = _mm_sub_ps(fy, _mm_mul_ps(_mm_loadu_ps(bs + i), _mm_set1_ps(0.005f)));
        const __m128 cubeY = _mm_mul_ps(_mm_mul_ps(fy, fy), fy), lineY = _mm_mul_ps(L, _mm_set1_ps(0.0011070565f));
        const __m128 yRaw = _mm_blendv_ps(lineY, cubeY, _mm_cmpgt_ps(L, _mm_set1_ps(8.0f)));
        const __m128 x = _mm_min_ps(one, _mm_max_ps(zero, _mm_mul_ps(inverseBlock(fx), _mm_set1_ps(white[0]))));
        const __m128 y = _mm_min_ps(one, _mm_max_ps(zero, _mm_mul_ps(yRaw, _mm_set1_ps(white[1]))));
        const __m128 z = _mm_min_ps(one, _mm_max_ps(zero, _mm_mul_ps(inverseBlock(fz), _mm_set1_ps(white[2]))));
        std::int32_t* const out[3] = {red, green, blue};
        for (int k = 0; k < 3; ++k) {
            const __m128 linear = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[0][k]), x), _mm_mul_ps(_mm_set1_ps(m[1][k]), y)),
                                             _mm_mul_ps(_mm_set1_ps(m[2][k]), z));
            const __m128 scaled = _mm_mul_ps(_mm_min_ps(one, _mm_max_ps(zero, linear)), _mm_set1_ps(65535.0f));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k] + i),
                             _mm_cvttps_epi32(_mm_round_ps(scaled, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC)));
        }
    }
    for (; i < n; ++i) {
        const float L = Ls[i];
        const float fy = L * 0.00862069f + 0.13793103f;
        const float fx = fy + as[i] * 0.002f;
        const float fz = fy - bs[i] * 0.005f;
        const float cubeY = fy * fy * fy, lineY = L * 0.0011070565f;
        const float x = skinlab::Clamp(inverse(fx) * white[0], 0.0f, 1.0f);
        const float y = skinlab::Clamp((L > 8.0f ? cubeY : lineY) * white[1], 0.0f, 1.0f);
        const float z = skinlab::Clamp(inverse(fz) * white[2], 0.0f, 1.0f);
        const auto level = [&](int k) {
            const float linear = m[0][k] * x + m[1][k] * y + m[2][k] * z;
            return static_cast<std::int32_t>(std::nearbyint(skinlab::Clamp(linear, 0.0f, 1.0f) * 65535.0f));
        };
        red[i] = level(0);
        green[i] = level(1);
        blue[i] = level(2);
    }
}

// Per-pixel work space of the apply pass: both targets and their curve indices.
struct ROW_TARGETS {
    std::vector<float> lightness, a1, b1, a2, b2;
    std::vector<std::int32_t> level[2][3];
    // The mix amounts of each pixel: hue (k1), masks (k2) and the red tone (kr).
    std::vector<std::uint32_t> k1, k2, kr;
    // One channel of the run: source, both targets, the colour after the target mixes and
    // that colour through the red-tone curve.
    std::vector<std::uint32_t> source, target1, target2, mixed, toned;
    explicit ROW_TARGETS(std::size_t n)
        : k1(n), k2(n), kr(n), source(n), target1(n), target2(n), mixed(n), toned(n)
    {
        for (auto* v : {&lightness, &a1, &b1, &a2, &b2})
            v->resize(n);
        for (auto& target : level)
            for (auto& v : target)
                v.resize(n);
    }
};

// The region's values along a row (source coordinates) into rows.weight; the columns from the
// first to the last value above 0, empty (first == last) when there is none.
void RowWeights(const CSelectedRegion* region, std::int32_t sx, std::int32_t sy, std::int32_t n, ROW_AMOUNTS& rows,
                std::int32_t& first, std::int32_t& last)
{
    std::uint32_t* weight = rows.weight.data();
    first = last = 0;
    if (region == nullptr) {
        std::fill(weight, weight + n, 65535u);
        last = n;
        return;
    }
    std::fill(weight, weight + n, 0u);
    const std::int64_t my = std::int64_t{sy} - region->y;
    if (my < 0 || my >= region->mask.height)
        return;
    const std::int64_t from = std::max<std::int64_t>(sx, region->x);
    const std::int64_t to = std::min<std::int64_t>(std::int64_t{sx} + n, std::int64_t{region->x} + region->mask.width);
    if (from >= to)
        return;
    const auto* mask = reinterpret_cast<const std::uint16_t*>(region->mask.GetData() +
                                                              static_cast<std::ptrdiff_t>(my) * region->mask.stride) -
                       region->x;
    std::copy(mask + from, mask + to, weight + (from - sx));
    auto i = static_cast<std::int32_t>(from - sx);
    auto j = static_cast<std::int32_t>(to - sx);
    while (i < j && weight[i] == 0)
        ++i;
    while (j > i && weight[j - 1] == 0)
        --j;
    if (i < j) {
        first = i;
        last = j;
    }
}

// The red and yellow masks before their blur, over the whole grown area: the amounts where the
// pixel is not much brighter than the reference (gate g), 0 elsewhere and outside the region.
bool MaskWorker(std::int32_t, TILE_JOB* tile, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                TileProgressCallback)
{
    const auto& job = *static_cast<const RED_YELLOW_JOB*>(userData);
    const CImageDataInfo& source = *job.source;
    const bool hasRedMask = job.redMask != nullptr, hasYellowMask = job.yellowMask != nullptr;
    const std::uint32_t h = job.referenceLuma >> 1;
    const std::uint32_t top = std::min<std::uint32_t>(2 * job.referenceLuma, 65535);
    const std::int32_t width = tile->strip.Width();
    ROW_AMOUNTS rows(static_cast<std::size_t>(width));
    for (std::int32_t y = tile->strip.top; y < tile->strip.bottom; ++y) {
        const std::int32_t sy = y + job.py, sx = tile->strip.left + job.px;
        std::int32_t first = 0, last = 0;
        RowWeights(job.region, sx, sy, width, rows, first, last);
        const std::uint16_t* s = At<const std::uint16_t>(source, sx, sy);
        const LAB_RUN run = job.analysed != nullptr ? AnalysedRun(job, sx + first, sy) : RowRun(rows, first);
        if (first < last)
            AnalyseAmounts(job, s + static_cast<std::ptrdiff_t>(first) * source.channels, source.channels,
                           last - first, rows, first, run);
        std::uint16_t* redRow = hasRedMask ? At<std::uint16_t>(*job.redMask, tile->strip.left, y) : nullptr;
        std::uint16_t* yellowRow = hasYellowMask ? At<std::uint16_t>(*job.yellowMask, tile->strip.left, y) : nullptr;
        // Outside the region's columns both masks are 0.
        for (std::uint16_t* mask : {redRow, yellowRow}) {
            if (mask == nullptr)
                continue;
            std::fill(mask, mask + first, std::uint16_t{0});
            std::fill(mask + last, mask + width, std::uint16_t{0});
        }
        if (first < last)
            SkinGateAmounts(h, top,
                            SKIN_GATE_ROW{s + static_cast<std::ptrdiff_t>(first) * source.channels, source.channels,
                                          run.red, run.yellow,
                                          hasRedMask ? redRow + first : nullptr,
                                          hasYellowMask ? yellowRow + first : nullptr, last - first});
    }
    return true;
}

// t k + x (1 - k) of two 16-bit values by an amount k of 0..65535, rounded.
inline std::uint32_t Mix(std::uint32_t x, std::uint32_t t, std::uint32_t k)
{
    return Div65535(t * k + x * (65535 - k) + 32767);
}

// Rows `strip` of the region's box (the destination's and the source's coordinates): a copy of
// the source outside the region, the reduced colour in it. Each output pixel reads only its own
// source pixel (besides the masks and the analysis), every sample of it before writing any, so
// the destination may be the source itself.
void ApplyRows(const RED_YELLOW_JOB& job, const IntRect& strip, CImageDataInfo& destination,
               const CImageDataInfo& source, ROW_AMOUNTS& rows, ROW_TARGETS& targets)
{
    const bool hasRedMask = job.redMask != nullptr, hasYellowMask = job.yellowMask != nullptr;
    const bool inPlace = destination.GetData() == source.GetData();
    const std::int32_t channels = destination.channels, channelsB = source.channels;
    const std::int32_t width = strip.Width();
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        const std::int32_t sy = y;
        auto* out = At<std::uint16_t>(destination, 0, y);
        const auto* row = At<const std::uint16_t>(source, 0, y);
        const std::int32_t sx0 = strip.left;
        std::int32_t first = 0, last = 0;
        RowWeights(job.region, sx0, sy, width, rows, first, last);
        // The source's samples where the run below writes none: outside the run, and a fourth
        // channel.
        const auto copy = [&](std::int32_t from, std::int32_t to) {
            std::copy(row + static_cast<std::ptrdiff_t>(sx0 + from) * channelsB,
                      row + static_cast<std::ptrdiff_t>(sx0 + to) * channelsB,
                      out + static_cast<std::ptrdiff_t>(strip.left + from) * channels);
        };
        if (!inPlace && channels == 3 && first < last) {
            copy(0, first);
            copy(last, width);
        } else if (!inPlace) {
            copy(0, width);
        }
        if (first >= last)
            continue;
        // The mask pass has analysed every pixel of the region's box already.
        LAB_RUN run;
        if (job.analysed != nullptr) {
            run = AnalysedRun(job, sx0 + first, sy);
        } else {
            run = RowRun(rows, first);
            AnalyseAmounts(job, row + static_cast<std::ptrdiff_t>(sx0 + first) * channelsB, channelsB, last - first,
                           rows, first, run);
        }
        const std::int32_t n = last - first;
        TargetsOf(job, run.L, run.a, run.b, n,
                  targets.lightness.data(), targets.a1.data(), targets.b1.data(), targets.a2.data(), targets.b2.data());
        EncodedLevels(job.lab, targets.lightness.data(), targets.a1.data(), targets.b1.data(), n,
                      targets.level[0][0].data(), targets.level[0][1].data(), targets.level[0][2].data());
        EncodedLevels(job.lab, targets.lightness.data(), targets.a2.data(), targets.b2.data(), n,
                      targets.level[1][0].data(), targets.level[1][1].data(), targets.level[1][2].data());
        // The mix amounts, then the colours through both target mixes, the red tone looked up
        // for all of them, and the result blended in by the region's value. A pixel whose
        // amounts are all 0 comes out as its source.
        const std::int32_t wy = sy - job.py, wx0 = sx0 + first - job.px;
        const std::uint16_t* redRow = hasRedMask ? At<const std::uint16_t>(*job.redMask, wx0, wy) : nullptr;
        const std::uint16_t* yellowRow = hasYellowMask ? At<const std::uint16_t>(*job.yellowMask, wx0, wy) : nullptr;
        const std::uint32_t* red = run.red;
        const std::uint32_t* yellow = run.yellow;
        // Amounts reach at most 65535, where a mix gives its target.
        const auto amount = [](std::uint64_t k, std::uint64_t v) {
            return static_cast<std::uint32_t>(std::min<std::uint64_t>(k * v / 65535, 65535));
        };
        for (std::int32_t j = 0; j < n; ++j) {
            targets.k1[j] = std::max(amount(job.kA, red[j]), amount(job.kY, yellow[j]));
            const std::uint32_t kr = hasRedMask ? amount(job.kB, redRow[j]) : 0;
            const std::uint32_t ky = hasYellowMask ? amount(job.kY, yellowRow[j]) : 0;
            targets.kr[j] = kr;
            targets.k2[j] = std::max(kr, ky);
        }
        // One channel at a time (blue, green, red; the targets are red, green, blue), as flat
        // loops over the run.
        const std::uint16_t* c0 = row + static_cast<std::ptrdiff_t>(sx0 + first) * channelsB;
        std::uint16_t* o = out + static_cast<std::ptrdiff_t>(strip.left + first) * channels;
        const std::uint32_t* __restrict weight = rows.weight.data() + first;
        const std::uint32_t* __restrict k1 = targets.k1.data();
        const std::uint32_t* __restrict k2 = targets.k2.data();
        const std::uint32_t* __restrict kr = targets.kr.data();
        std::uint32_t* __restrict x = targets.source.data();
        std::uint32_t* __restrict t1 = targets.target1.data();
        std::uint32_t* __restrict t2 = targets.target2.data();
        std::uint32_t* __restrict mixed = targets.mixed.data();
        std::uint32_t* __restrict toned = targets.toned.data();
        for (int c = 0; c < 3; ++c) {
            const std::int32_t* level1 = targets.level[0][2 - c].data();
            const std::int32_t* level2 = targets.level[1][2 - c].data();
            for (std::int32_t j = 0; j < n; ++j) {
                x[j] = c0[static_cast<std::ptrdiff_t>(j) * channelsB + c];
                t1[j] = job.encode[level1[j]];
                t2[j] = job.encode[level2[j]];
            }
            for (std::int32_t j = 0; j < n; ++j)
                mixed[j] = Mix(Mix(x[j], t1[j], k1[j]), t2[j], k2[j]);
            for (std::int32_t j = 0; j < n; ++j)
                toned[j] = job.redTone[mixed[j]];
            for (std::int32_t j = 0; j < n; ++j)
                mixed[j] = Mix(x[j], Mix(mixed[j], toned[j], kr[j]), weight[j]);
            for (std::int32_t j = 0; j < n; ++j)
                o[static_cast<std::ptrdiff_t>(j) * channels + c] = static_cast<std::uint16_t>(mixed[j]);
        }
    }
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
    // The masks, the spare of their blurs and the mask pass's analysis, kept for the next call.
    // The mask pass writes every sample of the masks and each blur every sample of the spare,
    // which then trades places with its mask; the apply pass reads the analysis only where the
    // mask pass wrote it.
    CKeptImages scratch(5);
    if (job.kB != 0) {
        if (!scratch.New(0, w, h, 1, 2))
            return false;
        job.redMask = &scratch[0];
    }
    if (job.kY != 0) {
        if (!scratch.New(1, w, h, 1, 2))
            return false;
        job.yellowMask = &scratch[1];
    }
    // The region's box alone takes the mask pass's strips (so that they share its rows evenly);
    // outside it both masks are 0. The masks start at the source's origin, as the area does. A
    // region without a mask holds no values: every mask sample is 0, every output pixel a copy.
    const IntRect regionBox = job.region->IsValid() ? job.region->GetRect() : IntRect{};
    if (masks) {
        IntRect box;
        IntersectIntRect(box, regionBox, IntRect{0, 0, w, h});
        for (CImageDataInfo* mask : {job.redMask, job.yellowMask})
            if (mask != nullptr && !ZeroOutsideBox(*mask, box))
                return false;
        if (!box.IsEmpty()) {
            // The pass keeps its Lab colours and amounts for the apply pass, which works inside
            // the same box (cut to the output). An analysis larger than the kept images may hold
            // would be fresh storage at every call: for such a box the apply pass analyses its
            // rows again, with the same arithmetic.
            const std::uint64_t analysisBytes =
                AlignedStride(4, 5 * static_cast<std::uint64_t>(box.Width())) * static_cast<std::uint64_t>(box.Height());
            if (analysisBytes <= KeptImagesBound()) {
                job.analysedBox = IntRect{box.left + job.px, box.top + job.py, box.right + job.px, box.bottom + job.py};
                if (!scratch.New(4, 5 * box.Width(), box.Height(), 1, 4))
                    return false;
                job.analysed = &scratch[4];
            }
            const CSharedTileRows pieces(CSharedTileRows::kPieceRows);
            if (!RunTiled(MaskWorker, true, job.kB != 0 ? *job.redMask : *job.yellowMask, &job, job.region, nullptr))
                return false;
        }
    }
    if (progress != nullptr)
        progress(1, 3);
    if (masks) {
        CImageDataInfo& spare = scratch[2];
        if (!scratch.New(2, w, h, 1, 2))
            return false;
        for (CImageDataInfo* mask : {job.redMask, job.yellowMask}) {
            if (mask == nullptr)
                continue;
            if (!FastGaussianBlurImage(*mask, spare, 0, 0, radius, nullptr))
                return false;
            mask->Swap(spare);
        }
    }
    if (progress != nullptr)
        progress(2, 3);
    // The apply pass writes the region's box straight into the destination, a piece of rows at
    // a time; outside the box the destination becomes a copy of the source. Nothing may fail once
    // the first row is written: a piece writes only after its work space is allocated, and a
    // piece that could not have its own is made afterwards in the space allocated here.
    IntRect box;
    IntersectIntRect(box, regionBox, area);
    if (!box.IsEmpty()) {
        const auto width = static_cast<std::size_t>(box.Width());
        std::unique_ptr<ROW_AMOUNTS> spareRows;
        std::unique_ptr<ROW_TARGETS> spareTargets;
        std::vector<unsigned char> done;
        const std::int32_t pieceRows = CSharedTileRows::kPieceRows;
        const std::int32_t pieces = (box.Height() + pieceRows - 1) / pieceRows;
        try {
            spareRows = std::make_unique<ROW_AMOUNTS>(width);
            spareTargets = std::make_unique<ROW_TARGETS>(width);
            done.assign(static_cast<std::size_t>(pieces), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const auto piece = [&](std::int32_t i, ROW_AMOUNTS& rows, ROW_TARGETS& targets) {
            const std::int32_t top = box.top + i * pieceRows;
            ApplyRows(job, IntRect{box.left, top, box.right, std::min(box.bottom, top + pieceRows)}, destination,
                      source, rows, targets);
            done[static_cast<std::size_t>(i)] = 1;
        };
        try {
            RunSideBySide(pieces, [&](std::int32_t i) {
                ROW_AMOUNTS rows(width);
                ROW_TARGETS targets(width);
                piece(i, rows, targets);
            });
        } catch (...) {
            // The pieces left undone are made below.
        }
        for (std::int32_t i = 0; i < pieces; ++i)
            if (done[static_cast<std::size_t>(i)] == 0)
                piece(i, *spareRows, *spareTargets);
    }
    if (progress != nullptr)
        progress(3, 3);
    if (destination.GetData() == source.GetData() || CopyOutsideBox(destination, source, box))
        return true;
    // The strip threads could not all start (or the destination is larger than the source):
    // the rows above and below the box and the columns beside it, over the part both cover, in
    // turn.
    const auto copy = [&](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        return left >= right || top >= bottom || source.CopyRect(destination, left, top, left, top, right - left, bottom - top);
    };
    if (box.IsEmpty())
        return copy(0, 0, area.right, area.bottom);
    return copy(0, 0, area.right, box.top) && copy(0, box.bottom, area.right, area.bottom) &&
           copy(0, box.top, box.left, box.bottom) && copy(box.right, box.top, area.right, box.bottom);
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
