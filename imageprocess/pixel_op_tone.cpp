// Tone and colour kernels of the pixel chain: brightness, darkening, contrast and shadow
// curves per channel, saturation, red-eye darkening, cheek colour, fill colour and colour
// balance, each as 16-bit and 8-bit twins.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imageprocess/pixel_op_batch.h"
#include "imageprocess/pixel_op_rows.h"

namespace ImageProcess {

using namespace pixel_ops;

namespace {

// Types 1, 3 and 2 with a positive amount: the curve of the amount's sign, blended per channel.
template <typename Sample>
struct CurveBlend : PerChannelKernel<Sample, CurveBlend<Sample>, true> {
    std::uint32_t amount; // |a|
    std::uint32_t rest;
    const Sample* curve;

    CurveBlend(std::uint32_t a, std::uint32_t r, const Sample* k) : amount(a), rest(r), curve(k) {}
    std::uint32_t One(std::uint32_t c, int) const { return (c * rest + amount * curve[c]) / 1000; }
};

// Type 2 with a negative amount: darken through curve 21, then pull the channels toward the
// new luma by how much the luma fell, so strongly darkened pixels lose their colour.
template <typename Sample>
struct Deepen {
    std::uint32_t amount;
    std::uint32_t rest;
    const Sample* curve;

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t, std::int32_t) const
    {
        constexpr std::uint32_t span = sizeof(Sample) == 1 ? 63 : 16383;
        const std::uint32_t luma = Luma(r, g, b);
        const std::uint32_t r1 = (r * rest + amount * curve[r]) / 1000;
        const std::uint32_t g1 = (g * rest + amount * curve[g]) / 1000;
        const std::uint32_t b1 = (b * rest + amount * curve[b]) / 1000;
        const std::uint32_t luma1 = Luma(r1, g1, b1);
        const std::uint32_t w = (luma - luma1) * amount / span;
        r = (luma1 * w + r1 * (1000 - w) + 500) / 1000;
        g = (luma1 * w + g1 * (1000 - w) + 500) / 1000;
        b = (luma1 * w + b1 * (1000 - w) + 500) / 1000;
    }
};

// Type 15. A negative amount may go below 0, which is stored as 0.
template <typename Sample>
struct Shadows : PerChannelKernel<Sample, Shadows<Sample>, true> {
    std::int32_t amount;
    std::int32_t rest;
    const Sample* curve;

    Shadows(std::int32_t a, std::int32_t r, const Sample* k) : amount(a), rest(r), curve(k) {}
    std::uint32_t One(std::uint32_t c, int) const
    {
        return static_cast<std::uint32_t>((static_cast<std::int32_t>(c) * rest + amount * curve[c] + 500) / 1000);
    }
};

// Type 5 toward grey.
struct Desaturate {
    std::uint32_t amount;
    std::uint32_t rest;

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t, std::int32_t) const
    {
        const std::uint32_t l = amount * Luma(r, g, b) + 500;
        r = (r * rest + l) / 1000;
        g = (g * rest + l) / 1000;
        b = (b * rest + l) / 1000;
    }
};

// Type 5 with a positive amount: saturation toward curve 20 (16-bit form for both sizes).
template <typename Sample>
struct Saturate {
    std::uint32_t amount;
    std::uint32_t rest;
    const std::uint16_t* curve;

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t, std::int32_t) const
    {
        std::uint16_t h, s, v;
        ToHSV<Sample>(r, g, b, h, s, v);
        const std::uint32_t s2 = (s * rest + amount * curve[s] + 500) / 1000;
        FromHSV<Sample>(h, s2, v, r, g, b);
    }
    void Batch(std::uint32_t* r, std::uint32_t* g, std::uint32_t* b, std::uint32_t* scratch, std::size_t n, std::int32_t,
               std::int32_t) const
    {
        std::uint32_t *h = scratch, *s = scratch + n, *v = scratch + 2 * n;
        ToHSVBatch<Sample>(r, g, b, h, s, v, n);
        if (HasAVX2Batches()) {
            CurveBlendAVX2(curve, rest, amount, s, n);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                s[i] = (s[i] * rest + amount * curve[s[i]] + 500) / 1000;
        }
        FromHSVBatch<Sample>(h, s, v, r, g, b, n);
    }
};

// Type 8: a red pixel turns grey between its darker non-red channel and its mean.
template <typename Sample>
struct RedEye {
    std::uint32_t amount;
    std::uint32_t rest;

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t, std::int32_t) const
    {
        if (Nearest(CrOf<Sample>(r, g, b) * 32767.0f + 32767.0f) < 32768)
            return;
        const std::uint32_t grey = (std::min(g, b) * amount + ((r + g + b + 1) / 3) * rest + 50) / 100;
        r = g = b = grey;
    }
};

// Type 10: saturation scaled down or blended toward curve 16, hue turned.
template <typename Sample>
struct Cheek {
    std::int32_t amount;
    std::int32_t rest;
    std::int32_t hueShift;
    const std::uint16_t* curve;

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t, std::int32_t) const
    {
        std::uint16_t h, s, v;
        ToHSV<Sample>(r, g, b, h, s, v);
        const std::int32_t s2 = (s * rest + 500 + (amount > 0 ? amount * curve[s] : 0)) / 1000;
        const std::uint32_t h2 = static_cast<std::uint32_t>(h + hueShift) & 0xFFFFu;
        FromHSV<Sample>(h2, static_cast<std::uint32_t>(s2), v, r, g, b);
    }
    void Batch(std::uint32_t* r, std::uint32_t* g, std::uint32_t* b, std::uint32_t* scratch, std::size_t n, std::int32_t,
               std::int32_t) const
    {
        std::uint32_t *h = scratch, *s = scratch + n, *v = scratch + 2 * n;
        ToHSVBatch<Sample>(r, g, b, h, s, v, n);
        if (HasAVX2Batches()) {
            // Saturations and rests are never negative here.
            CurveBlendAVX2(amount > 0 ? curve : nullptr, static_cast<std::uint32_t>(rest),
                           static_cast<std::uint32_t>(std::max(amount, 0)), s, n);
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const auto saturation = static_cast<std::int32_t>(s[i]);
                s[i] = static_cast<std::uint32_t>(
                    (saturation * rest + 500 + (amount > 0 ? amount * curve[s[i]] : 0)) / 1000);
            }
        }
        for (std::size_t i = 0; i < n; ++i)
            h[i] = static_cast<std::uint32_t>(static_cast<std::int32_t>(h[i]) + hueShift) & 0xFFFFu;
        FromHSVBatch<Sample>(h, s, v, r, g, b, n);
    }
};

template <typename Sample>
struct Fill : PerChannelKernel<Sample, Fill<Sample>, false> {
    std::uint32_t alpha;
    std::uint32_t colour[3]; // red, green, blue

    Fill(std::uint32_t a, std::uint32_t red, std::uint32_t green, std::uint32_t blue) : alpha(a), colour{red, green, blue}
    {
    }
    std::uint32_t One(std::uint32_t c, int k) const
    {
        if (alpha == 65535)
            return colour[k];
        return (c * (65535 - alpha) + colour[k] * alpha + 32767) / 65535;
    }
};

// Type 17: a shift per channel, full at mid-grey and fading to nothing at black and white.
template <typename Sample>
struct ColorBalance : PerChannelKernel<Sample, ColorBalance<Sample>, false> {
    std::int32_t shift[3]; // red, green, blue

    ColorBalance(std::int32_t red, std::int32_t green, std::int32_t blue) : shift{red, green, blue} {}
    bool None() const { return shift[0] == 0 && shift[1] == 0 && shift[2] == 0; }
    std::uint32_t One(std::uint32_t c, int k) const
    {
        constexpr std::int32_t full = kFull<Sample>;
        constexpr std::int32_t half = full / 2; // 32767 or 127
        const auto s = static_cast<std::int32_t>(c);
        const std::int32_t d = shift[k];
        const std::int32_t delta = s > half ? d * (full - s) / (half + 1) : d * s / half;
        return static_cast<std::uint32_t>(std::clamp(s + delta, 0, full));
    }
};

template <typename Sample, typename Use>
bool VisitTone(const PIXEL_OP& op, const Use& use)
{
    switch (op.type) {
    case PIXEL_OP_BRIGHTNESS:
    case PIXEL_OP_CONTRAST:
    case PIXEL_OP_DARKEN: {
        const auto& p = *static_cast<const PIXEL_OP_AMOUNT_PARAM*>(op.param);
        const auto amount = static_cast<std::uint32_t>(std::abs(p.amount));
        const auto rest = static_cast<std::uint32_t>(p.rest);
        if (op.type == PIXEL_OP_DARKEN && p.amount < 0)
            return use(Deepen<Sample>{amount, rest, Curve<Sample>(PCD_CURVE_DEEPEN)});
        int k = p.amount > 0 ? PCD_CURVE_BRIGHTEN : PCD_CURVE_DARKEN;
        if (op.type == PIXEL_OP_CONTRAST)
            k = p.amount > 0 ? PCD_CURVE_CONTRAST_UP : PCD_CURVE_CONTRAST_DOWN;
        else if (op.type == PIXEL_OP_DARKEN)
            k = PCD_CURVE_BOOST;
        return use(CurveBlend<Sample>(amount, rest, Curve<Sample>(k)));
    }
    case PIXEL_OP_SHADOWS: {
        const auto& p = *static_cast<const PIXEL_OP_AMOUNT_PARAM*>(op.param);
        return use(Shadows<Sample>(p.amount, p.rest, Curve<Sample>(PCD_CURVE_TONE_UP_50)));
    }
    case PIXEL_OP_SATURATION: {
        const auto& p = *static_cast<const PIXEL_OP_AMOUNT_PARAM*>(op.param);
        const auto amount = static_cast<std::uint32_t>(std::abs(p.amount));
        const auto rest = static_cast<std::uint32_t>(p.rest);
        if (p.amount <= 0)
            return use(Desaturate{amount, rest});
        return use(Saturate<Sample>{amount, rest, Curve16(PCD_CURVE_BOOST)});
    }
    case PIXEL_OP_REDEYE: {
        const auto& p = *static_cast<const PIXEL_OP_REDEYE_PARAM*>(op.param);
        return use(RedEye<Sample>{static_cast<std::uint32_t>(p.amount), static_cast<std::uint32_t>(p.rest)});
    }
    case PIXEL_OP_CHEEK: {
        const auto& p = *static_cast<const PIXEL_OP_CHEEK_PARAM*>(op.param);
        if (p.saturation == 0 && p.hueShift == 0)
            return use(Unchanged{});
        return use(Cheek<Sample>{p.saturation, p.rest, p.hueShift, Curve16(PCD_CURVE_BRIGHTEN)});
    }
    case PIXEL_OP_FILL: {
        const auto& p = *static_cast<const PIXEL_OP_FILL_PARAM*>(op.param);
        if constexpr (sizeof(Sample) == 1)
            return use(Fill<Sample>(p.opacity16, p.red8, p.green8, p.blue8));
        else
            return use(Fill<Sample>(p.opacity16, p.red16, p.green16, p.blue16));
    }
    case PIXEL_OP_COLOR_BALANCE: {
        const auto& p = *static_cast<const PIXEL_OP_BALANCE_PARAM*>(op.param);
        const bool eight = sizeof(Sample) == 1;
        const ColorBalance<Sample> kernel(eight ? p.shiftRed8 : p.shiftRed16, eight ? p.shiftGreen8 : p.shiftGreen16,
                                          eight ? p.shiftBlue8 : p.shiftBlue16);
        if (kernel.None())
            return use(Unchanged{});
        return use(kernel);
    }
    default: return use(Unchanged{});
    }
}

} // namespace

namespace pixel_ops {
MORVANE_PIXEL_OP_FAMILY_ENTRIES(Tone, VisitTone)
} // namespace pixel_ops

bool PrepareColorBalance(PIXEL_OP_BALANCE_PARAM& p)
{
    p.hue = std::clamp(p.hue, 0.0, 360.0);
    if (p.hue == 360.0)
        p.hue = 0.0;
    p.amount = std::clamp(p.amount, -1.0, 1.0);
    p.strength = std::clamp(p.strength, 0.0, 1.0);
    if (!(p.strength > 0.0))
        return false;

    // The fully bright colour of that hue at saturation `strength`.
    const double sector = p.hue / 60.0;
    const double c = p.strength;
    const double x = c * (1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0));
    const double m = 1.0 - c;
    double rgb[3];
    switch (static_cast<int>(std::floor(sector))) {
    case 0: rgb[0] = c; rgb[1] = x; rgb[2] = 0; break;
    case 1: rgb[0] = x; rgb[1] = c; rgb[2] = 0; break;
    case 2: rgb[0] = 0; rgb[1] = c; rgb[2] = x; break;
    case 3: rgb[0] = 0; rgb[1] = x; rgb[2] = c; break;
    case 4: rgb[0] = x; rgb[1] = 0; rgb[2] = c; break;
    default: rgb[0] = c; rgb[1] = 0; rgb[2] = x; break;
    }
    const double mean = (rgb[0] + rgb[1] + rgb[2] + 3.0 * m) / 3.0;
    const double offset = p.strength * p.amount * 0.8;
    const auto shift = [&](int i, double full) {
        return static_cast<std::int32_t>(std::lrint((rgb[i] + m - mean + offset) * full));
    };
    p.shiftRed8 = shift(0, 255.0);
    p.shiftGreen8 = shift(1, 255.0);
    p.shiftBlue8 = shift(2, 255.0);
    p.shiftRed16 = shift(0, 65535.0);
    p.shiftGreen16 = shift(1, 65535.0);
    p.shiftBlue16 = shift(2, 65535.0);
    return true;
}

} // namespace ImageProcess
