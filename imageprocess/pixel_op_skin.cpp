// The skin operation of the pixel chain (type 9): evens out bright pores against a smoothed
// luma reference, softens and lifts wrinkle lines, lifts shadows, pulls shiny spots back
// toward the face's own skin colour in CIELAB, lightens dark circles, and relights face areas
// and the whole face through a luma curve. Everything that is the same for every pixel is
// worked out in preparation.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "imageprocess/enlarged_rows.h"
#include "imageprocess/lab_conversion.h"
#include "imageprocess/pixel_op_batch.h"
#include "imageprocess/pixel_op_rows.h"
#include "imageprocess/pixel_op_skin_batch.h"

namespace ImageProcess {

struct SKIN_REFERENCE_PLANS {
    ResampleRowPlan pores, colours;
};

using namespace pixel_ops;

namespace {

constexpr int kForehead = 4;

struct LAB {
    float l, a, b;
};

LAB ForwardLab(const LAB_CONVERSION_CONTEXT& lab, float r, float g, float b)
{
    float f[3];
    for (int i = 0; i < 3; ++i) {
        const float v = (r * lab.rgbToXyz[0][i] + g * lab.rgbToXyz[1][i] + b * lab.rgbToXyz[2][i]) *
                        lab.inverseWhiteScale[i];
        f[i] = lab.fTable[std::clamp(Nearest(v * 65535.0f), 0, 65535)];
    }
    return {std::clamp(116.0f * f[1] - 16.0f, 0.0f, 100.0f), std::clamp(500.0f * (f[0] - f[1]), -200.0f, 200.0f),
            std::clamp(200.0f * (f[1] - f[2]), -200.0f, 200.0f)};
}

float InverseF(float f)
{
    const float cube = f * f * f;
    return cube > 0.00885645f ? cube : 0.12841855f * f - 0.0177129f;
}

// Linear red, green, blue of a CIELAB colour.
void InverseLab(const LAB_CONVERSION_CONTEXT& lab, const LAB& c, float rgb[3])
{
    const float fy = (c.l + 16.0f) / 116.0f;
    const float fx = fy + c.a / 500.0f;
    const float fz = fy - c.b / 200.0f;
    const float xyz[3] = {InverseF(fx), c.l > 8.0f ? fy * fy * fy : c.l * 0.00110706f, InverseF(fz)};
    float scaled[3];
    for (int i = 0; i < 3; ++i)
        scaled[i] = std::clamp(xyz[i] * lab.whiteScale[i], 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        rgb[i] = scaled[0] * lab.xyzToRgb[0][i] + scaled[1] * lab.xyzToRgb[1][i] + scaled[2] * lab.xyzToRgb[2][i];
}

float Chroma(const LAB& c) { return std::sqrt(c.a * c.a + c.b * c.b); }

// A run's pixels that the entry's region reaches, packed densely, with what each step leaves
// for the next.
struct SKIN_RUN {
    std::int32_t index[kBatchRun]; // where each dense pixel sits in the run
    std::uint32_t r[kBatchRun], g[kBatchRun], b[kBatchRun];
    std::uint32_t refR[kBatchRun], refG[kBatchRun], refB[kBatchRun]; // 0 without a reference
    std::uint32_t refLuma[kBatchRun];
    std::int32_t pores[kBatchRun];    // the pores step's amount, 0 where it does not run ...
    std::uint32_t poreLevel[kBatchRun]; // ... and the smoothed luma it compares with
    std::uint32_t shade[kBatchRun];  // the shadow step's weight
    std::int32_t wrinkle[kBatchRun]; // whether the wrinkle step runs
    std::uint32_t lift[kBatchRun];   // the wrinkle step's lift
    std::int32_t lab[kBatchRun];     // whether the CIELAB step runs
    std::int32_t target[kBatchRun];  // dark-circle target 0, 1 or 2 ...
    std::uint32_t targetMask[kBatchRun]; // ... and its mask value
    std::uint32_t scratch[7][kBatchRun];
};

template <typename Sample>
struct Skin {
    const PIXEL_OP_SKIN_PARAM& p;
    MASK_READER region; // the entry's region: the row batches skip the pixels it leaves out
    const LAB_CONVERSION_CONTEXT* lab;
    IMAGE_READER poreImage;
    IMAGE_READER colourImage;
    // Reduced references: their rows enlarged as the pixels ask for them, made by the first.
    const SKIN_REFERENCE_PLANS* plans = p.referencePlans.get();
    mutable std::unique_ptr<CEnlargedRows> poreRows, colourRows;
    MASK_READER crowsFeet, wrinkles, shadow, darkCircle[2];
    MASK_READER areaShadow[kSkinAreaCount], areaHighlight[kSkinAreaCount];
    bool anyArea = false;
    bool local = false; // whether any of the steps before the lighting can change a pixel
    const std::uint16_t* boost = Curve16(PCD_CURVE_BOOST);
    const std::uint16_t* lift = Curve16(PCD_CURVE_LIFT);
    const std::uint16_t* brighten = Curve16(PCD_CURVE_BRIGHTEN);
    const std::uint16_t* darken = Curve16(PCD_CURVE_DARKEN);
    const Sample* shadowCurve = Curve<Sample>(PCD_CURVE_TONE_UP_50);
    const Sample* linearize = Curve<Sample>(PCD_CURVE_LINEARIZE);
    const Sample* encode = Curve<Sample>(PCD_CURVE_ENCODE);
    const Sample* whites;
    // Shine constants of the references.
    float sigmaL = 1, sigmaC = 0, brightMark = 0, chromaMark = 0;
    SKIN_LAB_STEP labStep;                 // the CIELAB step's constants for 16-bit batches
    mutable std::unique_ptr<SKIN_RUN> dense; // made by the first row batch

    Skin(const PIXEL_OP_SKIN_PARAM& param, const CSelectedRegion* entryRegion)
        : p(param), region(entryRegion), lab(param.labContext), poreImage(param.poreImage, param.imageX, param.imageY),
          colourImage(param.colourImage, param.imageX, param.imageY), crowsFeet(param.crowsFeetRegion),
          wrinkles(param.wrinkleRegion), shadow(param.shadowRegion),
          darkCircle{MASK_READER(param.darkCircleRegion[0]), MASK_READER(param.darkCircleRegion[1])}
    {
        if (plans != nullptr)
            for (IMAGE_READER* image : {&poreImage, &colourImage}) {
                image->width = param.referenceWidth;
                image->height = param.referenceHeight;
            }
        for (int i = 0; i < kSkinAreaCount; ++i) {
            if (param.areaShadow[i] != 0)
                areaShadow[i] = MASK_READER(param.areaRegions[i][0]);
            if (param.areaHighlight[i] != 0)
                areaHighlight[i] = MASK_READER(param.areaRegions[i][1]);
            anyArea = anyArea || areaShadow[i].Present() || areaHighlight[i].Present();
        }
        local = p.crowsFeet > 0 || p.pores > 0 || p.wrinkles > 0 || p.shadow > 0 || p.shine > 0 ||
                p.useDarkCircle[0] || p.useDarkCircle[1];
        if constexpr (sizeof(Sample) == 1)
            whites = param.whitesCurve8 ? param.whitesCurve8 : Curve<Sample>(PCD_CURVE_WHITES);
        else
            whites = param.whitesCurve16 ? param.whitesCurve16 : Curve<Sample>(PCD_CURVE_WHITES);
        const PIXEL_OP_FLOAT4* ref = param.skinLabF;
        sigmaL = std::max(1.1f * ref[2].v[0] - ref[0].v[0], 50.0f) / 3.0f;
        const float chroma1 = std::sqrt(ref[1].v[1] * ref[1].v[1] + ref[1].v[2] * ref[1].v[2]);
        sigmaC = 0.5f * chroma1;
        brightMark = 1.1f * ref[2].v[0];
        chromaMark = 0.25f * chroma1;
        if constexpr (sizeof(Sample) == 2) {
            labStep.lab = lab;
            labStep.linearize = linearize;
            labStep.encode = encode;
            labStep.shine = p.shine > 0;
            labStep.shineWeight = p.shineWeight.v[0];
            labStep.sigmaL = sigmaL;
            labStep.sigmaC = sigmaC;
            labStep.brightMark = brightMark;
            labStep.chromaMark = chromaMark;
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 2; ++j) {
                    labStep.skin[j][k] = ref[j + 1].v[k];
                    labStep.target[j][k] = p.darkCircleTarget[j].v[k];
                }
            labStep.darkCircles = p.darkCircles;
        }
    }

    static std::uint32_t Mix16(std::uint32_t weight, std::uint32_t target, std::uint32_t c)
    {
        return static_cast<std::uint32_t>((std::uint64_t{weight} * target + std::uint64_t{65535 - weight} * c + 32767) /
                                          65535);
    }

    float Linear(std::uint32_t c) const { return static_cast<float>(linearize[c]) / static_cast<float>(kFull<Sample>); }
    float Encoded(float l) const
    {
        constexpr std::int32_t full = kFull<Sample>;
        return static_cast<float>(encode[std::clamp(Nearest(l * static_cast<float>(full)), 0, full)]) /
               static_cast<float>(full);
    }

    // Shine weight of a reference colour: full when bright and colourless enough.
    float ShineWeight(const LAB& ref) const
    {
        const float el = std::max(brightMark - ref.l, 0.0f) / sigmaL;
        const float over = std::max(Chroma(ref) - chromaMark, 0.0f);
        // A colourless reference 1 gives no spread: the factor is 1 up to its mark and 0 above.
        const float ec = sigmaC > 0.0f ? std::exp(-(over / sigmaC) * (over / sigmaC)) : (over > 0.0f ? 0.0f : 1.0f);
        return std::exp(-el * el) * ec * p.shineWeight.v[0];
    }

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t x, std::int32_t y) const
    {
        if (local)
            Local(r, g, b, x, y);
        Light(r, g, b, LightWeight(x, y));
    }

    // Over a run of pixels: the local steps on the pixels the region reaches, the lighting eight
    // at a time where the processor can.
    void Batch(std::uint32_t* r, std::uint32_t* g, std::uint32_t* b, std::uint32_t*, std::size_t n, std::int32_t x,
               std::int32_t y) const
    {
        if (local)
            LocalRun(r, g, b, n, x, y);
        std::int32_t weights[kBatchRun];
        LightWeights(x, y, n, weights);
        if (HasAVX2Batches()) {
            LightingAVX2(LIGHTING_STEP{brighten, darken, static_cast<float>(kFull<Sample>)}, weights, r, g, b, n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            Light(r[i], g[i], b[i], weights[i]);
    }

    // Steps 1 to 7, those that read the references and the local regions.
    void Local(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t x, std::int32_t y) const
    {
        const AMOUNTS amounts = Amounts(x, y);
        std::uint32_t targetMask = 0;
        const std::int32_t target = Target(x, y, targetMask);
        std::uint32_t ref[3] = {};
        std::uint32_t refLuma = 0;
        const bool hasRef = NeedsReference(amounts, target) && Reference(x, y, ref, refLuma);
        if (hasRef)
            Pores(r, g, b, x, y, amounts.pores, ref, refLuma);
        if (hasRef && amounts.wrinkle > 0) {
            std::uint16_t h, s, v, rh, rs, rv;
            ToHSV<Sample>(r, g, b, h, s, v);
            ToHSV<Sample>(ref[0], ref[1], ref[2], rh, rs, rv);
            const std::uint32_t d = WrinkleLift(x, y, amounts.wrinkle, refLuma);
            FromHSV<Sample>(h, WrinkleSaturation(d, s, rs), v, r, g, b);
            Toward(r, g, b, d, whites);
        }
        Toward(r, g, b, ShadowWeight(x, y, amounts.shade), shadowCurve);
        if (hasRef && (p.shine > 0 || target != 0))
            Lab(r, g, b, ref, target, targetMask);
    }

    // 1. Crow's feet raise pores, wrinkles and shadow under their region.
    struct AMOUNTS {
        std::int32_t pores, wrinkle, shade;
    };
    AMOUNTS Amounts(std::int32_t x, std::int32_t y) const
    {
        AMOUNTS a{p.pores, p.wrinkles, p.shadow};
        if (p.crowsFeet > 0) {
            const auto m = static_cast<std::int32_t>(crowsFeet.At(x, y));
            if (m != 0) {
                a.pores = std::min(a.pores + m * p.crowsFeetPores / 65535, 1000);
                a.wrinkle = std::min(a.wrinkle + m * p.crowsFeetWrinkles / 65535, 1000);
                a.shade = std::min(a.shade + m * p.crowsFeet / 65535, 1000);
            }
        }
        return a;
    }

    // 2. Dark-circle target: 0 for none, 1 or 2 for the first or second, with its mask value.
    std::int32_t Target(std::int32_t x, std::int32_t y, std::uint32_t& targetMask) const
    {
        targetMask = 0;
        if (p.useDarkCircle[0] && (targetMask = darkCircle[0].At(x, y)) >= 128)
            return 1;
        if (p.profile == 0 && p.useDarkCircle[1] && (targetMask = darkCircle[1].At(x, y)) >= 128)
            return 2;
        return 0;
    }

    // A reference's pixel at (x, y), or null where it has none.
    const unsigned char* At(const IMAGE_READER& image, std::unique_ptr<CEnlargedRows>& rows, std::int32_t x,
                            std::int32_t y) const
    {
        if (plans == nullptr)
            return image.At(x, y);
        const std::int32_t i = x - image.left, j = y - image.top;
        if (!image.pixels || i < 0 || j < 0 || i >= image.width || j >= image.height)
            return nullptr;
        const std::int32_t pixelBytes = image.channels * image.bytesPerChannel;
        if (!rows)
            rows = std::make_unique<CEnlargedRows>(&image == &poreImage ? plans->pores : plans->colours, image.width,
                                                   pixelBytes);
        return rows->Row(j, i, i + 1) + static_cast<std::ptrdiff_t>(i) * pixelBytes;
    }

    // 3. The colour reference; the steps that read it are skipped where it has no pixel.
    bool NeedsReference(const AMOUNTS& a, std::int32_t target) const
    {
        return a.pores > 0 || a.wrinkle > 0 || p.shine > 0 || target != 0;
    }
    bool Reference(std::int32_t x, std::int32_t y, std::uint32_t (&ref)[3], std::uint32_t& refLuma) const
    {
        const unsigned char* refAt = At(colourImage, colourRows, x, y);
        if (!refAt)
            return false;
        for (int c = 0; c < 3; ++c)
            ref[c] = sizeof(Sample) == 1 ? colourImage.Sample8(refAt, 2 - c) : colourImage.Sample16(refAt, 2 - c);
        refLuma = Luma(ref[0], ref[1], ref[2]);
        return true;
    }

    // 4. Pores: pixels brighter than the smoothed luma move toward the reference colour at
    // that luma.
    void Pores(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t x, std::int32_t y,
               std::int32_t pores, const std::uint32_t (&ref)[3], std::uint32_t refLuma) const
    {
        std::uint32_t m = 0;
        if (PoreLevel(x, y, pores, m))
            PoreMix(r, g, b, pores, m, ref, refLuma);
    }
    // The smoothed luma at the pixel; false where the step does not run.
    bool PoreLevel(std::int32_t x, std::int32_t y, std::int32_t pores, std::uint32_t& m) const
    {
        const unsigned char* poreAt = pores > 0 ? At(poreImage, poreRows, x, y) : nullptr;
        if (!poreAt)
            return false;
        m = sizeof(Sample) == 1 ? poreImage.Sample8(poreAt, 0) : poreImage.Sample16(poreAt, 0);
        return true;
    }
    void PoreMix(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t pores, std::uint32_t m,
                 const std::uint32_t (&ref)[3], std::uint32_t refLuma) const
    {
        constexpr std::uint32_t full = kFull<Sample>;
        const std::uint32_t l = Luma(r, g, b);
        if (l <= m)
            return;
        const std::uint32_t i = sizeof(Sample) == 1 ? std::min(6 * (l - m), 191u) * 257 : std::min(6 * (l - m), 49151u);
        const std::uint32_t t = (static_cast<std::uint32_t>(pores) * boost[i] + 500) / 1000;
        const auto one = [&](std::uint32_t c, std::uint32_t refC) {
            const std::uint32_t toward = refLuma == 0 ? 0 : refC * m / refLuma;
            // The reference's colour at the smoothed luma may leave the sample range.
            return std::min(Mix16(t, toward, c), full);
        };
        r = one(r, ref[0]);
        g = one(g, ref[1]);
        b = one(b, ref[2]);
    }

    // 5. Wrinkles: no more saturated than the reference, then toward the whites curve, both
    // by the lift at the pixel.
    std::uint32_t WrinkleLift(std::int32_t x, std::int32_t y, std::int32_t wrinkle, std::uint32_t refLuma) const
    {
        const std::uint32_t a = (static_cast<std::uint32_t>(wrinkle) * lift[wrinkles.At(x, y)] + 500) / 1000;
        return a * refLuma / kFull<Sample>;
    }
    static std::uint32_t WrinkleSaturation(std::uint32_t d, std::uint32_t s, std::uint32_t refS)
    {
        return d > 0 && s > refS ? Mix16(d, refS, s) : s;
    }

    // Steps 5 and 6 end alike: each channel c toward curve[c] by a weight of 0..65535 (0
    // leaves the pixel as it is).
    static void Toward(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::uint32_t w, const Sample* curve)
    {
        if (w == 0)
            return;
        const auto one = [&](std::uint32_t c) { return w >= 65535 ? std::uint32_t{curve[c]} : Mix16(w, curve[c], c); };
        r = one(r);
        g = one(g);
        b = one(b);
    }
    // The same over a dense run.
    static void Toward(SKIN_RUN& run, const std::uint32_t* weight, const Sample* curve, std::size_t length)
    {
        if constexpr (sizeof(Sample) == 2) {
            if (HasAVX2Batches()) {
                TowardCurveAVX2(curve, weight, run.r, run.g, run.b, length);
                return;
            }
        }
        for (std::size_t j = 0; j < length; ++j)
            Toward(run.r[j], run.g[j], run.b[j], weight[j], curve);
    }

    // 6. Shadow lift, by a weight of 0..65535 at the pixel.
    std::uint32_t ShadowWeight(std::int32_t x, std::int32_t y, std::int32_t shade) const
    {
        return shade > 0 ? (static_cast<std::uint32_t>(shade) * shadow.At(x, y) + 500) / 1000 : 0;
    }

    // 7. Shine and dark circles, in CIELAB against the reference.
    void Lab(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, const std::uint32_t (&ref)[3], std::int32_t which,
             std::uint32_t targetMask) const
    {
        constexpr std::uint32_t full = kFull<Sample>;
        constexpr float scale = 1.0f / static_cast<float>(full);
        float colour[3] = {static_cast<float>(r) * scale, static_cast<float>(g) * scale, static_cast<float>(b) * scale};
        const LAB refLab = ForwardLab(*lab, Linear(ref[0]), Linear(ref[1]), Linear(ref[2]));
        float detail[3];
        for (int c = 0; c < 3; ++c)
            detail[c] = (1.0f / (1.0f + std::exp(-32.0f * (colour[c] - static_cast<float>(ref[c]) * scale))) - 0.5f) *
                        0.125f;
        if (p.shine > 0) {
            const float w = ShineWeight(refLab);
            if (w > 0.0f) {
                const PIXEL_OP_FLOAT4* s = p.skinLabF;
                const float span = s[2].v[0] - s[1].v[0];
                const float rise = refLab.l - 10.0f - s[1].v[0];
                const float t = span != 0.0f ? std::clamp(rise / span, 0.0f, 1.0f) : (rise >= 0.0f ? 1.0f : 0.0f);
                const LAB mix{(1 - t) * s[1].v[0] + t * s[2].v[0], (1 - t) * s[1].v[1] + t * s[2].v[1],
                              (1 - t) * s[1].v[2] + t * s[2].v[2]};
                float linear[3];
                InverseLab(*lab, mix, linear);
                for (int c = 0; c < 3; ++c)
                    colour[c] = colour[c] * (1.0f - w) + (Encoded(linear[c]) + detail[c]) * w;
            }
        }
        if (which != 0) {
            const PIXEL_OP_FLOAT4& target = p.darkCircleTarget[which - 1];
            const float weight = static_cast<float>(targetMask) * p.darkCircles;
            for (int c = 0; c < 3; ++c)
                colour[c] = std::max(colour[c], colour[c] * (1.0f - weight) + (target.v[c] + detail[c]) * weight);
        }
        r = static_cast<std::uint32_t>(Nearest(std::clamp(colour[0], 0.0f, 1.0f) * static_cast<float>(full)));
        g = static_cast<std::uint32_t>(Nearest(std::clamp(colour[1], 0.0f, 1.0f) * static_cast<float>(full)));
        b = static_cast<std::uint32_t>(Nearest(std::clamp(colour[2], 0.0f, 1.0f) * static_cast<float>(full)));
    }

    // Steps 1 to 7 over a run of pixels from (x, y), step by step: only the pixels the entry's
    // region reaches (the others are not stored), gathered into a dense run so that the
    // colour conversions and the CIELAB step take eight at a time.
    void LocalRun(std::uint32_t* r, std::uint32_t* g, std::uint32_t* b, std::size_t n, std::int32_t x,
                  std::int32_t y) const
    {
        if (!dense)
            dense = std::make_unique<SKIN_RUN>();
        SKIN_RUN& run = *dense;
        std::size_t k = 0;
        if (region.Present()) {
            const std::uint16_t* row = region.Row(y);
            if (!row)
                return;
            const std::int32_t from = std::max(x, region.left);
            const std::int32_t to = std::min(x + static_cast<std::int32_t>(n), region.left + region.width);
            for (std::int32_t i = from; i < to; ++i)
                if (row[i - region.left] != 0)
                    run.index[k++] = i - x;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                run.index[k++] = static_cast<std::int32_t>(i);
        }
        if (k == 0)
            return;
        const std::size_t length = (k + kHSVBatch - 1) / kHSVBatch * kHSVBatch;
        bool anyWrinkle = false, anyLab = false;
        for (std::size_t j = 0; j < length; ++j) {
            std::uint32_t& rj = run.r[j];
            std::uint32_t& gj = run.g[j];
            std::uint32_t& bj = run.b[j];
            std::uint32_t ref[3] = {};
            std::uint32_t refLuma = 0;
            run.shade[j] = run.wrinkle[j] = run.lab[j] = run.target[j] = run.pores[j] = 0;
            run.lift[j] = run.targetMask[j] = run.poreLevel[j] = 0;
            if (j >= k) {
                rj = gj = bj = 0;
            } else {
                const std::int32_t i = run.index[j], xj = x + i;
                rj = r[i];
                gj = g[i];
                bj = b[i];
                const AMOUNTS amounts = Amounts(xj, y);
                run.shade[j] = ShadowWeight(xj, y, amounts.shade);
                run.target[j] = Target(xj, y, run.targetMask[j]);
                if (NeedsReference(amounts, run.target[j]) && Reference(xj, y, ref, refLuma)) {
                    if (PoreLevel(xj, y, amounts.pores, run.poreLevel[j]))
                        run.pores[j] = amounts.pores;
                    if (amounts.wrinkle > 0) {
                        run.wrinkle[j] = 1;
                        run.lift[j] = WrinkleLift(xj, y, amounts.wrinkle, refLuma);
                        anyWrinkle = true;
                    }
                    run.lab[j] = p.shine > 0 || run.target[j] != 0;
                    anyLab = anyLab || run.lab[j] != 0;
                }
            }
            run.refR[j] = ref[0];
            run.refG[j] = ref[1];
            run.refB[j] = ref[2];
            run.refLuma[j] = refLuma;
        }
        PoresRun(run, k, length);
        if (anyWrinkle)
            WrinkleRun(run, length);
        Toward(run, run.shade, shadowCurve, length);
        if (anyLab) {
            if constexpr (sizeof(Sample) == 2) {
                if (HasAVX2Batches()) {
                    SkinLabAVX2(labStep, run.lab, run.target, run.targetMask, run.refR, run.refG, run.refB, run.r,
                                run.g, run.b, length);
                    anyLab = false;
                }
            }
            for (std::size_t j = 0; anyLab && j < k; ++j)
                if (run.lab[j] != 0) {
                    const std::uint32_t ref[3] = {run.refR[j], run.refG[j], run.refB[j]};
                    Lab(run.r[j], run.g[j], run.b[j], ref, run.target[j], run.targetMask[j]);
                }
        }
        for (std::size_t j = 0; j < k; ++j) {
            const std::int32_t i = run.index[j];
            r[i] = run.r[j];
            g[i] = run.g[j];
            b[i] = run.b[j];
        }
    }

    // Step 4 over the dense run, eight at a time where the processor can.
    void PoresRun(SKIN_RUN& run, std::size_t k, std::size_t length) const
    {
        if constexpr (sizeof(Sample) == 2) {
            if (HasAVX2Batches()) {
                PoresAVX2(boost, run.pores, run.poreLevel, run.refR, run.refG, run.refB, run.refLuma, run.r, run.g,
                          run.b, length);
                return;
            }
        }
        for (std::size_t j = 0; j < k; ++j)
            if (run.pores[j] > 0) {
                const std::uint32_t ref[3] = {run.refR[j], run.refG[j], run.refB[j]};
                PoreMix(run.r[j], run.g[j], run.b[j], run.pores[j], run.poreLevel[j], ref, run.refLuma[j]);
            }
    }

    // Step 5 over the dense run: both colours to HSV eight at a time, the saturation limited
    // where the lift is above 0, back to RGB, then toward the whites curve.
    void WrinkleRun(SKIN_RUN& run, std::size_t length) const
    {
        std::uint32_t* const h = run.scratch[0];
        std::uint32_t* const s = run.scratch[1];
        std::uint32_t* const v = run.scratch[2];
        std::uint32_t* const refS = run.scratch[3];
        std::uint32_t* const cr = run.scratch[4];
        std::uint32_t* const cg = run.scratch[5];
        std::uint32_t* const cb = run.scratch[6];
        // The conversions widen 8-bit samples in place: they work on copies.
        std::copy_n(run.refR, length, cr);
        std::copy_n(run.refG, length, cg);
        std::copy_n(run.refB, length, cb);
        ToHSVBatch<Sample>(cr, cg, cb, h, refS, v, length);
        std::copy_n(run.r, length, cr);
        std::copy_n(run.g, length, cg);
        std::copy_n(run.b, length, cb);
        ToHSVBatch<Sample>(cr, cg, cb, h, s, v, length);
        if (sizeof(Sample) == 2 && HasAVX2Batches())
            LimitSaturationAVX2(run.lift, refS, s, length);
        else
            for (std::size_t j = 0; j < length; ++j)
                s[j] = WrinkleSaturation(run.lift[j], s[j], refS[j]);
        FromHSVBatch<Sample>(h, s, v, cr, cg, cb, length);
        for (std::size_t j = 0; j < length; ++j) {
            if (run.wrinkle[j] == 0)
                continue;
            run.r[j] = cr[j];
            run.g[j] = cg[j];
            run.b[j] = cb[j];
        }
        Toward(run, run.lift, whites, length);
    }

    // 8. Lighting of the areas and the whole face, on luma only: the weight at a pixel,
    // -32768..32768 (0: unchanged)...
    std::int32_t LightWeight(std::int32_t x, std::int32_t y) const
    {
        std::int64_t sum = 0;
        if (anyArea)
            for (int i = 0; i < kSkinAreaCount; ++i) {
                if (areaShadow[i].Present())
                    sum += std::int64_t{areaShadow[i].At(x, y)} * p.areaShadow[i];
                if (areaHighlight[i].Present())
                    sum += std::int64_t{areaHighlight[i].At(x, y)} * p.areaHighlight[i];
            }
        return static_cast<std::int32_t>(std::clamp<std::int64_t>((sum >> 16) + p.lighting, -32768, 32768));
    }

    // ... the same for a run of n pixels from (x, y), each area's mask row read once. The sums
    // run in double precision, where every term and sum is exact (all stay below 2^36), so
    // that the loops vectorise.
    void LightWeights(std::int32_t x, std::int32_t y, std::size_t n, std::int32_t* weights) const
    {
        double sums[kBatchRun] = {};
        const auto add = [&](const MASK_READER& mask, std::int32_t amount) {
            const std::uint16_t* row = mask.Row(y);
            if (!row)
                return;
            const std::int32_t from = std::max(x, mask.left);
            const std::int32_t to = std::min(x + static_cast<std::int32_t>(n), mask.left + mask.width);
            const std::uint16_t* values = row + (from - mask.left);
            double* out = sums + (from - x);
            const auto a = static_cast<double>(amount);
            for (std::int32_t i = 0; i < to - from; ++i)
                out[i] += static_cast<double>(values[i]) * a;
        };
        if (anyArea)
            for (int i = 0; i < kSkinAreaCount; ++i) {
                add(areaShadow[i], p.areaShadow[i]);
                add(areaHighlight[i], p.areaHighlight[i]);
            }
        if (HasAVX2Batches()) {
            LightWeightsAVX2(sums, p.lighting, weights, n);
            return;
        }
        const auto lighting = static_cast<double>(p.lighting);
        for (std::size_t i = 0; i < n; ++i)
            weights[i] = static_cast<std::int32_t>(
                std::clamp(std::floor(sums[i] * (1.0 / 65536.0)) + lighting, -32768.0, 32768.0));
    }

    // ... and the change it makes.
    void Light(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t w) const
    {
        if (w == 0)
            return;
        const YCBCR c = EncodeYCbCr<Sample>(r, g, b);
        const std::uint16_t* curve = w > 0 ? brighten : darken;
        const std::int32_t amount = std::abs(w);
        const std::int32_t y2 = std::clamp((c.y * (32768 - amount) + amount * curve[c.y] + 16384) / 32768, 0, 65535);
        DecodeYCbCr<Sample>(y2, c.cb, c.cr, r, g, b);
    }
};

template <typename Sample, typename Use>
bool VisitSkin(const PIXEL_OP& op, const Use& use)
{
    if (op.type != PIXEL_OP_SKIN)
        return use(Unchanged{});
    return use(Skin<Sample>(*static_cast<const PIXEL_OP_SKIN_PARAM*>(op.param), op.region));
}

bool HasPixels(const CSelectedRegion* region) { return region && region->IsValid(); }

} // namespace

namespace pixel_ops {
MORVANE_PIXEL_OP_FAMILY_ENTRIES(Skin, VisitSkin)
} // namespace pixel_ops

bool PrepareSkin(PIXEL_OP_SKIN_PARAM& p)
{
    p.pores = std::clamp(p.pores, 0, 1000);
    p.wrinkles = std::clamp(p.wrinkles, 0, 1000);
    p.shine = std::clamp(p.shine, 0, 1000);
    p.shadow = std::clamp(p.shadow, 0, 1000);
    p.crowsFeet = std::clamp(p.crowsFeet, 0, 1000);
    p.darkCircles = std::clamp(p.darkCircles, 0.0f, 1.0f);
    p.lighting = std::clamp(p.lighting, -1000, 1000);
    bool anyArea = false;
    for (int i = 0; i < kSkinAreaCount; ++i) {
        p.areaShadow[i] = std::clamp(p.areaShadow[i], -1000, 1000);
        p.areaHighlight[i] = std::clamp(p.areaHighlight[i], -1000, 1000);
        anyArea = anyArea || p.areaShadow[i] != 0 || p.areaHighlight[i] != 0;
    }

    if (!p.poreImage || !p.poreImage->IsValid(true) || !p.colourImage || !p.colourImage->IsValid(true) ||
        !HasPixels(p.shadowRegion) || !HasPixels(p.wrinkleRegion) || !HasPixels(p.spareRegion))
        return false;
    if (!HasPixels(p.crowsFeetRegion))
        p.crowsFeet = 0;
    p.referencePlans.reset();

    p.useDarkCircle[0] = 0;
    p.useDarkCircle[1] = 0;
    if (p.darkCircles > 0.0f) {
        p.useDarkCircle[0] = p.darkCircleRegion[0] != nullptr;
        p.useDarkCircle[1] = p.profile == 0 && p.darkCircleRegion[0] && p.darkCircleRegion[1];
        if (!p.darkCircleRegion[0])
            p.darkCircles = 0.0f;
    }
    // Shine and dark circles work in CIELAB: without the record's table they cannot run.
    if (!p.labContext || !p.labContext->fTable) {
        p.shine = 0;
        p.darkCircles = 0.0f;
        p.useDarkCircle[0] = 0;
        p.useDarkCircle[1] = 0;
    }
    p.darkCircles = p.darkCircles * 0.8f / 65535.0f;

    if (p.pores == 0 && p.wrinkles == 0 && p.shine == 0 && p.shadow == 0 && p.crowsFeet == 0 &&
        p.darkCircles == 0.0f && p.lighting == 0 && !anyArea)
        return false;

    p.lighting = p.lighting * 16384 / 1000;
    p.crowsFeetPores = static_cast<std::int32_t>(std::lrint(p.crowsFeet * 0.5));
    p.crowsFeetWrinkles = static_cast<std::int32_t>(std::lrint(p.crowsFeet * 0.8));
    // A shadow value darkens at full strength and lightens at half; a highlight the other way.
    for (int i = 0; i < kSkinAreaCount; ++i) {
        std::int32_t& s = p.areaShadow[i];
        std::int32_t& h = p.areaHighlight[i];
        s = s <= 0 ? s * 32768 / 1000 : s * 16384 / 1000;
        h = h < 0 ? h * 16384 / 1000 : h * 32768 / 1000;
    }
    p.areaShadow[kForehead] = (p.areaShadow[kForehead] * 7 + 5) / 10;
    p.areaHighlight[kForehead] = (p.areaHighlight[kForehead] * 7 + 5) / 10;

    for (float& lane : p.shineWeight.v)
        lane = static_cast<float>(p.shine) / 1000.0f;
    for (int k = 0; k < 3; ++k)
        p.skinLabF[k] = PIXEL_OP_FLOAT4{{static_cast<float>(p.skinLab[k][0]), static_cast<float>(p.skinLab[k][1]),
                                         static_cast<float>(p.skinLab[k][2]), 1.0f}};

    const std::uint16_t* encode = GetPrecalcData()->Curve16(PCD_CURVE_ENCODE);
    for (int j = 0; j < 2; ++j) {
        if (!p.useDarkCircle[j])
            continue;
        const LAB lab{std::min(static_cast<float>(p.darkCircleLab[j][0]) + 5.0f, 100.0f),
                      static_cast<float>(p.darkCircleLab[j][1]), static_cast<float>(p.darkCircleLab[j][2])};
        float linear[3];
        InverseLab(*p.labContext, lab, linear);
        for (int c = 0; c < 3; ++c)
            p.darkCircleTarget[j].v[c] =
                static_cast<float>(encode[std::clamp(Nearest(linear[c] * 65535.0f), 0, 65535)]) / 65535.0f;
    }

    if (p.referenceWidth > 0 || p.referenceHeight > 0) {
        auto plans = std::make_shared<SKIN_REFERENCE_PLANS>();
        if (!plans->pores.Prepare(*p.poreImage, p.referenceWidth, p.referenceHeight, RESAMPLE_AUTO_LANCZOS) ||
            !(plans->colours.PrepareLike(*p.colourImage, plans->pores) ||
              plans->colours.Prepare(*p.colourImage, p.referenceWidth, p.referenceHeight, RESAMPLE_AUTO_LANCZOS)))
            return false;
        p.referencePlans = std::move(plans);
    }
    return true;
}

} // namespace ImageProcess
