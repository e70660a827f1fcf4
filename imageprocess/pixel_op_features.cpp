// Eye, lip and teeth kernels of the pixel chain: luma detail from a detail image (type 7),
// lip brightness, contrast, saturation and colour (11), iris detail, saturation and colour
// (12), eye whites through a map image (13), and teeth whitening and brightening (14).
// Lip and iris colours are picked in sRGB and turned into the working space's hue once, in
// preparation.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/pixel_sampling.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/color_transforms.h"
#include "imageprocess/pixel_op_rows.h"

namespace ImageProcess {

using namespace pixel_ops;

namespace {

// A colour picked in sRGB, in the working space (as computed when there is no transform).
void ToWorkingSpace(std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue)
{
    const std::uint16_t bgr[3] = {blue, green, red};
    std::uint16_t out[3] = {blue, green, red};
    if (ColorProfile::Transforms::TransformRows(ColorProfile::SRGBToCameraRGB, ColorProfile::SLOT_BGR_16, bgr, out,
                                                1, 1, sizeof bgr)) {
        blue = out[0];
        green = out[1];
        red = out[2];
    }
}

// Hue in degrees (360 read as 0) on the 65536-unit circle.
std::uint16_t HueUnits(std::int32_t degrees)
{
    return static_cast<std::uint16_t>(((degrees == 360 ? 0 : degrees) * 65536 + 180) / 360);
}

// The detail sample at a pixel minus its zero, on the 16-bit scale; 0 without a detail pixel.
inline std::int32_t DetailOffset(const IMAGE_READER& detail, std::int32_t x, std::int32_t y, bool& present)
{
    const unsigned char* at = detail.At(x, y);
    present = at != nullptr;
    if (!at)
        return 0;
    if (detail.bytesPerChannel == 2)
        return static_cast<std::int32_t>(detail.Sample16(at, 2)) - 32768;
    return (static_cast<std::int32_t>(detail.Sample8(at, 2)) - 128) * 256;
}

// Type 7.
template <typename Sample>
struct Detail {
    IMAGE_READER detail;
    std::int32_t amount;
    std::int32_t rest;

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t x, std::int32_t y) const
    {
        if (amount <= 0)
            return;
        const YCBCR c = EncodeYCbCr<Sample>(r, g, b);
        bool present = false;
        const std::int32_t offset = DetailOffset(detail, x, y, present);
        const std::int32_t d = present ? std::clamp(c.y + offset, 0, 65535) : c.y;
        DecodeYCbCr<Sample>((c.y * rest + d * amount) / 1000, c.cb, c.cr, r, g, b);
    }
};

// Type 11.
template <typename Sample>
struct Lips {
    PIXEL_OP_LIPS_PARAM p;
    const std::uint16_t* brighten;
    const std::uint16_t* darken;
    const Sample* contrastCurve;

    explicit Lips(const PIXEL_OP_LIPS_PARAM& param)
        : p(param), brighten(Curve16(PCD_CURVE_BRIGHTEN)), darken(Curve16(PCD_CURVE_DARKEN)),
          contrastCurve(Curve<Sample>(param.contrast > 0 ? PCD_CURVE_CONTRAST_UP : PCD_CURVE_CONTRAST_DOWN))
    {
    }

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t, std::int32_t) const
    {
        if (p.brightness != 0 || p.saturation != 0 || p.hue != 0) {
            std::uint16_t h, s, v;
            ToHSV<Sample>(r, g, b, h, s, v);
            const std::int32_t vv = v, ss = s;
            const std::int32_t v2 = p.brightness > 0
                                        ? (vv * p.brightnessRest + p.brightness * brighten[v] + 500) / 1000
                                        : (vv * p.brightnessRest - p.brightness * darken[v] + 500) / 1000;
            std::int32_t s2;
            if (p.saturation > 0) {
                s2 = (ss * p.saturationRest + p.saturation * brighten[s] + 500) / 1000;
            } else {
                // The rest factor applies twice: -500 leaves a quarter of the saturation.
                const std::int32_t s1 = (ss * p.saturationRest + 500) / 1000;
                s2 = (s1 * p.saturationRest + 500) / 1000;
            }
            const std::uint32_t h2 = p.hue > 0 ? p.targetHue : h;
            FromHSV<Sample>(h2, static_cast<std::uint32_t>(s2), static_cast<std::uint32_t>(v2), r, g, b);
        }
        if (p.contrast != 0) {
            const auto amount = static_cast<std::uint32_t>(std::abs(p.contrast));
            const auto rest = static_cast<std::uint32_t>(p.contrastRest);
            r = (r * rest + amount * contrastCurve[r]) / 1000;
            g = (g * rest + amount * contrastCurve[g]) / 1000;
            b = (b * rest + amount * contrastCurve[b]) / 1000;
        }
    }
};

// Type 12.
template <typename Sample>
struct Iris {
    PIXEL_OP_IRIS_PARAM p;
    IMAGE_READER detail;
    const std::uint16_t* brighten;
    const std::uint16_t* boost;
    const Sample* darken;
    bool hslStep;
    bool tintStep;

    explicit Iris(const PIXEL_OP_IRIS_PARAM& param)
        : p(param), detail(param.image, param.x, param.y), brighten(Curve16(PCD_CURVE_BRIGHTEN)),
          boost(Curve16(PCD_CURVE_BOOST)), darken(Curve<Sample>(PCD_CURVE_DARKEN)),
          hslStep(param.eyeSaturation != 0 || (param.hue > 0 && param.colorize)),
          tintStep(param.hue > 0 && !param.colorize &&
                   (param.shiftRed != 0 || param.shiftGreen != 0 || param.shiftBlue != 0))
    {
    }

    static std::uint32_t Tint(std::uint32_t c, std::int32_t shift)
    {
        constexpr std::int64_t full = kFull<Sample>;
        const auto s = static_cast<std::int64_t>(c);
        const std::int64_t f = s <= full / 2 ? full - 2 * s : 2 * s - full;
        const std::int64_t t = s + (full - f * f / full) * shift / 65535;
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(t, 0, full));
    }

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t x, std::int32_t y) const
    {
        if (p.iris > 0) {
            const YCBCR c = EncodeYCbCr<Sample>(r, g, b);
            bool present = false;
            const std::int32_t offset = DetailOffset(detail, x, y, present);
            const std::int32_t d = present ? std::clamp(c.y + offset, 0, 65535) : c.y;
            DecodeYCbCr<Sample>((p.iris * brighten[d] + c.y * p.irisRest) / 1000, c.cb, c.cr, r, g, b);
        } else if (p.iris < 0) {
            const auto amount = static_cast<std::uint32_t>(-p.iris);
            const auto rest = static_cast<std::uint32_t>(p.irisRest);
            r = (r * rest + amount * darken[r]) / 1000;
            g = (g * rest + amount * darken[g]) / 1000;
            b = (b * rest + amount * darken[b]) / 1000;
        }
        if (hslStep) {
            std::uint16_t h, s, l;
            ToHSL<Sample>(r, g, b, h, s, l);
            const std::int32_t ss = s;
            std::uint32_t h2 = h;
            std::int32_t s2 = p.eyeSaturation <= 0
                                  ? (ss * p.eyeSaturationRest + 500) / 1000
                                  : (p.eyeSaturation * brighten[boost[s]] + ss * p.eyeSaturationRest + 500) / 1000;
            if (p.hue > 0 && p.colorize) {
                h2 = p.targetHue;
                s2 = p.targetSaturation;
            }
            FromHSL<Sample>(h2, static_cast<std::uint32_t>(s2), l, r, g, b);
        }
        if (tintStep) {
            r = Tint(r, p.shiftRed);
            g = Tint(g, p.shiftGreen);
            b = Tint(b, p.shiftBlue);
        }
    }
};

// Type 13: the map's second channel, twice through curve 7, blends between the squared pixel
// (at 0), the pixel itself (at mid-range) and the whites curve (at full).
template <typename Sample>
struct EyeWhites {
    IMAGE_READER map;
    std::uint32_t amount;
    std::uint32_t rest;
    const Sample* whites;
    const Sample* curve7;

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t x, std::int32_t y) const
    {
        const unsigned char* at = map.At(x, y);
        if (!at)
            return;
        const std::uint32_t m = sizeof(Sample) == 1 ? map.Sample8(at, 1) : map.Sample16(at, 1);
        const std::uint64_t d = curve7[curve7[m]];
        constexpr std::uint64_t full = kFull<Sample>;
        constexpr std::uint64_t half = full / 2; // 32767 or 127
        const auto one = [&](std::uint32_t c32) {
            const std::uint64_t c = c32;
            std::uint64_t t = d > half ? (2 * d - full) * whites[c] / full + (full - d) * c / half
                                       : ((c * c / full) * (full - 2 * d)) / full + c * d / half;
            t = std::min(t, full);
            return static_cast<std::uint32_t>((c * rest + t * amount + 500) / 1000);
        };
        r = one(r);
        g = one(g);
        b = one(b);
    }
};

// Type 14.
template <typename Sample>
struct Teeth {
    PIXEL_OP_TEETH_PARAM p;
    std::uint32_t level;
    const std::uint16_t* lift;

    explicit Teeth(const PIXEL_OP_TEETH_PARAM& param)
        : p(param), level(param.level == 0 ? kFull<Sample> : param.level), lift(Curve16(PCD_CURVE_LIFT))
    {
    }

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t, std::int32_t) const
    {
        if (p.whiten != 0) {
            // A grey between the teeth's level and the pixel's own luma.
            const std::uint64_t grey = (4 * (std::uint64_t{level} + 2) + level + 11 * std::uint64_t{Luma(r, g, b)}) >> 4;
            const std::uint64_t add = static_cast<std::uint64_t>(p.whiten) * grey + 500;
            const auto rest = static_cast<std::uint64_t>(p.whitenRest);
            r = static_cast<std::uint32_t>((r * rest + add) / 1000);
            g = static_cast<std::uint32_t>((g * rest + add) / 1000);
            b = static_cast<std::uint32_t>((b * rest + add) / 1000);
        }
        if (p.brighten > 0) {
            const YCBCR c = EncodeYCbCr<Sample>(r, g, b);
            DecodeYCbCr<Sample>((c.y * p.brightenRest + p.brighten * lift[c.y] + 500) / 1000, c.cb, c.cr, r, g, b);
        }
    }
};

template <typename Sample, typename Use>
bool VisitFeature(const PIXEL_OP& op, const Use& use)
{
    switch (op.type) {
    case PIXEL_OP_DETAIL: {
        const auto& p = *static_cast<const PIXEL_OP_DETAIL_PARAM*>(op.param);
        if (p.amount <= 0)
            return use(Unchanged{});
        return use(Detail<Sample>{IMAGE_READER(p.image, p.x, p.y), p.amount, p.rest});
    }
    case PIXEL_OP_LIPS: return use(Lips<Sample>(*static_cast<const PIXEL_OP_LIPS_PARAM*>(op.param)));
    case PIXEL_OP_IRIS: return use(Iris<Sample>(*static_cast<const PIXEL_OP_IRIS_PARAM*>(op.param)));
    case PIXEL_OP_EYE_WHITES: {
        const auto& p = *static_cast<const PIXEL_OP_WHITES_PARAM*>(op.param);
        const Sample* whites;
        if constexpr (sizeof(Sample) == 1)
            whites = p.whitesCurve8;
        else
            whites = p.whitesCurve16;
        return use(EyeWhites<Sample>{IMAGE_READER(p.image, p.x, p.y), static_cast<std::uint32_t>(p.amount),
                                     static_cast<std::uint32_t>(p.rest), whites,
                                     Curve<Sample>(PCD_CURVE_TONE_UP_50)});
    }
    case PIXEL_OP_TEETH: return use(Teeth<Sample>(*static_cast<const PIXEL_OP_TEETH_PARAM*>(op.param)));
    default: return use(Unchanged{});
    }
}

} // namespace

namespace pixel_ops {
MORVANE_PIXEL_OP_FAMILY_ENTRIES(Feature, VisitFeature)
} // namespace pixel_ops

bool PrepareLips(PIXEL_OP_LIPS_PARAM& p)
{
    p.brightness = std::clamp(p.brightness, -1000, 1000);
    p.contrast = std::clamp(p.contrast, -1000, 1000);
    p.saturation = std::clamp(p.saturation, -1000, 1000);
    p.hue = std::clamp(p.hue, 0, 360);
    if (p.brightness == 0 && p.contrast == 0 && p.saturation == 0 && p.hue == 0)
        return false;
    p.brightnessRest = 1000 - std::abs(p.brightness);
    p.contrastRest = 1000 - std::abs(p.contrast);
    p.saturationRest = 1000 - std::abs(p.saturation);
    if (p.hue >= 1) {
        std::uint16_t r, g, b;
        HSVToRGB16(HueUnits(p.hue), 65535, 32768, r, g, b);
        ToWorkingSpace(r, g, b);
        const std::uint32_t maximum = std::max({r, g, b}), minimum = std::min({r, g, b});
        p.targetHue = maximum == minimum ? 0 : RGBToHue16(r, g, b, maximum, maximum - minimum);
    }
    return true;
}

bool PrepareIris(PIXEL_OP_IRIS_PARAM& p)
{
    if (p.image && !p.image->IsValid(true)) {
        p.image = nullptr;
        p.x = 0;
        p.y = 0;
    }
    p.iris = std::clamp(p.iris, -1000, 1000);
    p.eyeSaturation = std::clamp(p.eyeSaturation, -1000, 1000);
    p.hue = std::clamp(p.hue, 0, 360);
    p.colourSaturation = std::clamp(p.colourSaturation, 0, 1000);
    // Hue 360 is red like hue 0, yet it still counts as a colour.
    if (p.iris == 0 && p.eyeSaturation == 0 && p.hue == 0)
        return false;
    p.irisRest = 1000 - std::abs(p.iris);
    p.eyeSaturationRest = 1000 - std::abs(p.eyeSaturation);
    if (p.hue >= 1) {
        p.targetHue = HueUnits(p.hue);
        p.targetSaturation = static_cast<std::uint16_t>(p.colourSaturation * 65535 / 1000);
        std::uint16_t r, g, b;
        if (p.colorize) {
            HSLToRGB16(p.targetHue, p.targetSaturation, 32768, r, g, b);
            ToWorkingSpace(r, g, b);
            std::uint16_t lightness;
            RGBToHSL16(r, g, b, p.targetHue, p.targetSaturation, lightness);
        } else {
            HSVToRGB16(p.targetHue, p.targetSaturation, 65535, r, g, b);
            ToWorkingSpace(r, g, b);
            const double mean = (static_cast<double>(r) + g + b) / 3.0;
            p.shiftRed = static_cast<std::int32_t>(std::lrint(r - mean));
            p.shiftGreen = static_cast<std::int32_t>(std::lrint(g - mean));
            p.shiftBlue = static_cast<std::int32_t>(std::lrint(b - mean));
        }
    }
    return true;
}

} // namespace ImageProcess
