#include "tools/ipdat/ipdat_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "imageprocess/precalc_tables.h"
#include "imageprocess/raw_tone_model.h"

namespace ipdat {

namespace {

using namespace ImageProcess;

// ---- Curve families -------------------------------------------------------------------------
// Every designed curve maps 0 to 0 and 1 to 1, so black and white stay put, and rises
// monotonically, so no control ever swaps two tones. Each family is linear in its strength
// parameter: the pixel kernels blend a curve with the identity (or two neighbouring curves)
// by an amount, and for these families that blend is the same family at the blended strength,
// so a slider moves smoothly through one family of shapes.

// Raises tones with the slope 1 + s at black, easing to 1 / (1 + s) at white; the inverse of
// `Lower` with the same s.
double Lift(double x, double s) { return (1.0 + s) * x / (1.0 + s * x); }
double Lower(double x, double s) { return x / (1.0 + s - s * x); }

// Raises the dark half most (peak at a third of the range), leaves highlights nearly alone.
// Monotonic for k below 3.
double ShadowLift(double x, double k) { return x + k * x * (1.0 - x) * (1.0 - x); }

// Lowers the bright half most (peak at two thirds), leaves shadows nearly alone. Monotonic
// for k below 3.
double HighlightLower(double x, double k) { return x - k * x * x * (1.0 - x); }

// S-shaped about mid-grey for k > 0 (slope 1 + k / 2 there, 1 - k at the ends), the reverse
// for k < 0. Monotonic for |k| <= 1.
double Contrast(double x, double k) { return x + k * x * (1.0 - x) * (2.0 * x - 1.0); }

double SmoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// ---- Little-endian element writers ------------------------------------------------------------

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutF32(std::vector<std::uint8_t>& out, double value)
{
    const float f = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Nearest integer, halves to even, limited to 0..top.
std::uint32_t Quantize(double value, std::uint32_t top)
{
    return static_cast<std::uint32_t>(std::clamp(std::nearbyint(value * top), 0.0, static_cast<double>(top)));
}

std::vector<std::uint8_t> Curve8(int k)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < 256; ++i)
        out.push_back(static_cast<std::uint8_t>(Quantize(CurveValue(k, i / 255.0), 255)));
    return out;
}

std::vector<std::uint8_t> Curve16(int k)
{
    std::vector<std::uint8_t> out;
    out.reserve(2 * 65536);
    for (int i = 0; i < 65536; ++i)
        PutU16(out, static_cast<std::uint16_t>(Quantize(CurveValue(k, i / 65535.0), 65535)));
    return out;
}

template <typename F>
std::vector<std::uint8_t> FloatCurve(F f)
{
    std::vector<std::uint8_t> out;
    out.reserve(4 * 65536);
    for (int i = 0; i < 65536; ++i)
        PutF32(out, f(i / 65535.0));
    return out;
}

// ---- Derived tables -------------------------------------------------------------------------

// 100: the CIE Lab companding function at i / 65535.
double LabF(double t)
{
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3.0 * delta * delta) + 4.0 / 29.0;
}

// 301 and 302: the scene level that RAW development with exposure e and white 1 turns into the
// encoded level v, so that a fake RAW developed with that state gives the photo back. This is
// the development's inverse table without its 16-bit rounding.
std::vector<std::uint8_t> FakeRawLevels(double exposure)
{
    const double s = std::pow(2.0, exposure);
    const double w = ClampFilmicWhite(s);
    const double c = FilmicWhiteCoefficient(w);
    return FloatCurve([&](double v) { return std::min(InverseFilmicCurve(SRGBDecode(v), c) / s, 1.0); });
}

// 103: linear luminance to a log2 scale of 16 stops below white, 4096 codes a stop; the
// darkest code (1 of 65535) lands at 0 and 0 stays 0. Tone mapping takes differences of this
// scale, so equal ratios of brightness give equal differences everywhere.
std::vector<std::uint8_t> LogLuminance()
{
    std::vector<std::uint8_t> out;
    out.reserve(2 * 65536);
    for (int i = 0; i < 65536; ++i) {
        const double v = i == 0 ? 0.0 : 1.0 + std::log2(i / 65535.0) / 16.0;
        PutU16(out, static_cast<std::uint16_t>(Quantize(v, 65535)));
    }
    return out;
}

// 101: white-balance gains over temperature (column x, +1 at column 0 down to -1 at column 255)
// and tint (row y, -1 at row 0 up to +1 at row 255). The kernel turns linear working RGB with
// the white-balance matrix into a cone-like space, multiplies by gains 0 to 2, turns back, and
// scales by (gain 3 - 1) × min(r, g, b) + 1. Design: warming raises the long-wave channel and
// lowers the short-wave one by up to 0.75 stop each, magenta tint lowers the middle channel by
// up to half a stop (a symmetric, multiplicative change, so equal steps look equal); the three
// gains are then scaled so that a grey keeps its luminance, and gain 3 pulls a white whose
// largest channel would pass 1 back to 1, so a balanced white never clips.
std::vector<std::uint8_t> WhiteBalanceGrid()
{
    // Colour matrices 10 and 11 (forward and inverse white-balance matrices), by rows.
    const float m10[3][3] = {{0.79069853f, 0.31065881f, -0.10509244f},
                             {-0.10485426f, 1.1183951f, 0.0069101001f},
                             {0.011298312f, -0.043505181f, 0.85077512f}};
    const float m11[3][3] = {{1.2184247f, -0.33248451f, 0.15320702f},
                             {0.11429632f, 0.86266673f, 0.0071118264f},
                             {-0.010336056f, 0.048528668f, 1.1737278f}};
    // Luminance of linear working RGB (ProPhoto primaries, D50).
    const double luminance[3] = {0.2880402, 0.7118741, 0.0000857};

    std::vector<std::uint8_t> out;
    out.reserve(kWhiteBalanceGridSide * kWhiteBalanceGridSide * 16);
    for (int y = 0; y < kWhiteBalanceGridSide; ++y) {
        const double tint = y / 127.5 - 1.0;
        for (int x = 0; x < kWhiteBalanceGridSide; ++x) {
            const double temperature = 1.0 - x / 127.5;
            double gain[3] = {std::exp2(0.75 * temperature), std::exp2(-0.5 * tint), std::exp2(-0.75 * temperature)};
            double white[3] = {};
            for (int i = 0; i < 3; ++i) {
                double q = 0.0;
                for (int j = 0; j < 3; ++j)
                    q += m10[i][j];
                for (int o = 0; o < 3; ++o)
                    white[o] += m11[o][i] * q * gain[i];
            }
            const double y0 = luminance[0] * white[0] + luminance[1] * white[1] + luminance[2] * white[2];
            double brightest = 0.0;
            for (int i = 0; i < 3; ++i) {
                gain[i] /= y0;
                brightest = std::max(brightest, white[i] / y0);
            }
            PutF32(out, gain[0]);
            PutF32(out, gain[1]);
            PutF32(out, gain[2]);
            PutF32(out, brightest > 1.0 ? 1.0 / brightest : 1.0);
        }
    }
    return out;
}

// 403: the skin-texture grain, 512 × 512 samples in rows of 1024 bytes. Gaussian white noise
// softened by a blur of 0.8 pixel (a grain of pore size rather than single-pixel speckle),
// blurred across the edges as if the tile repeated, so tiles laid side by side show no seam;
// scaled to a spread of 6000 codes round the mid value 32767 (the texture pass lays at most a
// quarter of it over mid-tones, a change of about one percent). A fixed seed makes every build
// produce the same tile.
std::vector<std::uint8_t> NoiseTile()
{
    constexpr int n = kSkinNoiseTileSide;
    std::uint64_t state = 0x6D6F7276616E65ull;
    auto next = [&state]() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    auto uniform = [&]() { return (static_cast<double>(next() >> 11) + 0.5) / 9007199254740992.0; };
    std::vector<double> field(static_cast<std::size_t>(n) * n);
    for (std::size_t i = 0; i < field.size(); i += 2) {
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        const double a = 2.0 * 3.14159265358979323846 * uniform();
        field[i] = r * std::cos(a);
        field[i + 1] = r * std::sin(a);
    }

    constexpr int radius = 3;
    constexpr double sigma = 0.8;
    double kernel[2 * radius + 1];
    double total = 0.0;
    for (int i = -radius; i <= radius; ++i)
        total += kernel[i + radius] = std::exp(-(i * i) / (2.0 * sigma * sigma));
    for (double& k : kernel)
        k /= total;
    std::vector<double> pass(field.size());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double sum = 0.0;
            for (int i = -radius; i <= radius; ++i)
                sum += kernel[i + radius] * field[static_cast<std::size_t>(y) * n + (x + i + n) % n];
            pass[static_cast<std::size_t>(y) * n + x] = sum;
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double sum = 0.0;
            for (int i = -radius; i <= radius; ++i)
                sum += kernel[i + radius] * pass[static_cast<std::size_t>((y + i + n) % n) * n + x];
            field[static_cast<std::size_t>(y) * n + x] = sum;
        }

    double mean = 0.0, square = 0.0;
    for (double v : field)
        mean += v;
    mean /= static_cast<double>(field.size());
    for (double v : field)
        square += (v - mean) * (v - mean);
    const double spread = std::sqrt(square / static_cast<double>(field.size()));

    std::vector<std::uint8_t> out;
    out.reserve(field.size() * 2);
    for (double v : field) {
        const double code = std::nearbyint(32767.0 + 6000.0 * (v - mean) / spread);
        PutU16(out, static_cast<std::uint16_t>(std::clamp(code, 0.0, 65534.0)));
    }
    return out;
}

} // namespace

double CurveValue(int k, double x)
{
    switch (k) {
    // The working space's tone curve (the sRGB curve): exact, not designed.
    case PCD_CURVE_ENCODE: return SRGBEncode(x);
    case PCD_CURVE_LINEARIZE: return SRGBDecode(x);
    // Teeth: the index runs from "middle channel at 62.5 % of the largest" (0) to "grey" (1),
    // so whiteness only counts past 0.375 and is full from 0.875. Skin retouch reads the same
    // curve centred on its tone bound (index 0.625), which then gets half weight and a soft
    // quarter of the range either side.
    case PCD_CURVE_WHITENESS: return SmoothStep(0.375, 0.875, x);
    // Membership in the skin range and a sample's luma weight in healing: a smooth rise with
    // flat ends. It never reaches 0, because healing divides by the sum of these weights.
    case PCD_CURVE_RANGE_WEIGHT: return std::max(SmoothStep(0.0, 1.0, x), 1.0 / 65535.0);
    // Warp falloff, indexed by the squared relative distance t: (1 - t)² is full at the centre
    // and flat there and at the rim (in the distance r it is (1 - r²)²), so a warp neither
    // creases its middle nor leaves a visible ring.
    case PCD_CURVE_WARP_FALLOFF: return (1.0 - x) * (1.0 - x);
    // Skin retouch tone curves: a moderate raise and its exact inverse, because a positive
    // shadow goes half-way to curve A and a negative one all the way to curve B.
    case PCD_CURVE_SKIN_TONE_A: return Lift(x, 0.6);
    case PCD_CURVE_SKIN_TONE_B: return Lower(x, 0.6);
    // The tone ladder: up through the shadows, down through the highlights. The strength grows
    // by 0.03 per step of the control up to the ladder's last stops (k = 2.7 at +100 and -100,
    // below the monotonic limit 3), so the kernel's blends between neighbouring curves walk
    // evenly along one family.
    case PCD_CURVE_TONE_UP_50: return ShadowLift(x, 1.5);
    case PCD_CURVE_TONE_UP_100: return ShadowLift(x, 2.7);
    case PCD_CURVE_TONE_DOWN_20: return HighlightLower(x, 0.6);
    case PCD_CURVE_TONE_DOWN_40: return HighlightLower(x, 1.2);
    case PCD_CURVE_TONE_DOWN_60: return HighlightLower(x, 1.8);
    case PCD_CURVE_TONE_DOWN_100: return HighlightLower(x, 2.7);
    // Contrast about mid-grey, both ways, keeping black and white.
    case PCD_CURVE_CONTRAST_UP: return Contrast(x, 0.9);
    case PCD_CURVE_CONTRAST_DOWN: return Contrast(x, -0.9);
    // Brightness up and down as exact inverses, so lighting up then down returns the tones.
    // Curve 16 also raises saturation toward its target, where a concave shape strengthens weak
    // colours most.
    case PCD_CURVE_BRIGHTEN: return Lift(x, 1.0);
    case PCD_CURVE_DARKEN: return Lower(x, 1.0);
    // A strong raise: teeth brightening, and the wrinkle weight, which should act fully well
    // before the wrinkle mask does.
    case PCD_CURVE_LIFT: return Lift(x, 2.0);
    // Saturation boost, brightening and the pore weight: stronger than curve 16, weaker than 18.
    case PCD_CURVE_BOOST: return Lift(x, 1.5);
    // Darkening that never raises a channel and lowers it by at most 0.245 of the range (16056
    // of 65535, 63 of 255): the darkening operation assumes a quarter at most.
    case PCD_CURVE_DEEPEN: return x - 0.98 * x * (1.0 - x);
    // Eye whites and wrinkle lines: a gentle raise that keeps white at white.
    case PCD_CURVE_WHITES: return Lift(x, 0.5);
    default: return x; // curves without a reader; not shipped
    }
}

Tables BuildTables()
{
    Tables tables;
    tables[kLabFunctionTableId] = FloatCurve(LabF);
    tables[kWhiteBalanceTableId] = WhiteBalanceGrid();
    tables[kLogLuminanceTableId] = LogLuminance();
    for (const PRECALC_TABLE_SPEC& spec : kPrecalcTablesRead) {
        if (spec.id >= PcdCurveId8(0) && spec.id <= PcdCurveId16(PCD_CURVE_COUNT - 1)) {
            const int k = static_cast<int>(spec.id - PcdCurveId8(0)) / 2;
            tables[spec.id] = spec.id == PcdCurveId8(k) ? Curve8(k) : Curve16(k);
        }
    }
    tables[PcdCurve32Id(PCD_CURVE32_DECODE)] = FloatCurve(SRGBDecode);
    tables[PcdCurve32Id(PCD_CURVE32_FAKE_RAW)] = FakeRawLevels(1.0);
    tables[PcdCurve32Id(PCD_CURVE32_FAKE_RAW_WIDE)] = FakeRawLevels(static_cast<float>(std::log2(7.2416573)));
    tables[kSkinNoiseTileId] = NoiseTile();
    return tables;
}

} // namespace ipdat
