// Table-driven colour adjustments of the pixel chain: the white balance in linear light with
// gains from the white-balance grid (type 4), and the global adjustment (type 0) that chains
// it with the tone ladder, contrast, the 17 x 17 saturation and vibrance tables and a
// desaturation. Also the two lookups behind them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "imageprocess/color_matrix.h"
#include "imageprocess/pixel_op_batch.h"
#include "imageprocess/pixel_op_rows.h"
#include "imageprocess/saturation_tables.h"

namespace ImageProcess {

using namespace pixel_ops;

namespace {

std::int32_t Mirror(std::int32_t i, std::int32_t n)
{
    if (i >= 0 && i < n) [[likely]]
        return i;
    while (i < 0 || i >= n)
        i = i < 0 ? -i - 1 : 2 * n - i - 1;
    return i;
}

// The four cells around a position of a grid and their 16.16 weights.
struct GRID_POINT {
    std::int32_t x0, x1, y0, y1;
    std::uint32_t w00, w10, w01, w11;
};

GRID_POINT GridPoint(float x, float y, std::int32_t width, std::int32_t height)
{
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const float fx = x - fx0, fy = y - fy0;
    GRID_POINT p;
    p.w00 = static_cast<std::uint32_t>((1.0f - fx) * (1.0f - fy) * 65536.0f);
    p.w10 = static_cast<std::uint32_t>(fx * (1.0f - fy) * 65536.0f);
    p.w01 = static_cast<std::uint32_t>((1.0f - fx) * fy * 65536.0f);
    p.w11 = static_cast<std::uint32_t>(fx * fy * 65536.0f);
    const auto x0 = static_cast<std::int32_t>(fx0), y0 = static_cast<std::int32_t>(fy0);
    p.x0 = Mirror(x0, width);
    p.x1 = Mirror(x0 + 1, width);
    p.y0 = Mirror(y0, height);
    p.y1 = Mirror(y0 + 1, height);
    return p;
}

struct TABLE_TARGET {
    std::uint32_t saturation;
    std::uint32_t value;
};

TABLE_TARGET Target(const SaturationTable& table, const GRID_POINT& p)
{
    const SATURATION_CELL& c00 = table[p.y0][p.x0];
    const SATURATION_CELL& c10 = table[p.y0][p.x1];
    const SATURATION_CELL& c01 = table[p.y1][p.x0];
    const SATURATION_CELL& c11 = table[p.y1][p.x1];
    // The truncated weights sum to at most 65536, so the sum stays below 2^32.
    const auto sum = [&](std::uint16_t SATURATION_CELL::*field) {
        const std::uint32_t s = p.w00 * (c00.*field) + p.w10 * (c10.*field) + p.w01 * (c01.*field) +
                                p.w11 * (c11.*field);
        return (s + 32768) >> 16;
    };
    return {sum(&SATURATION_CELL::saturation), sum(&SATURATION_CELL::value)};
}

// (a x (span - u) + b x u) / span for both components.
TABLE_TARGET Mix(const TABLE_TARGET& a, const TABLE_TARGET& b, std::uint32_t u, std::uint32_t span)
{
    return {(a.saturation * (span - u) + b.saturation * u) / span, (a.value * (span - u) + b.value * u) / span};
}

void MoveToward(const TABLE_TARGET& target, std::uint32_t& saturation, std::uint32_t& value, std::int32_t amount)
{
    const auto b = static_cast<std::uint32_t>(amount);
    saturation = (b * target.saturation + (100 - b) * saturation) / 100;
    value = (b * target.value + (100 - b) * value) / 100;
}

constexpr float kGridStep = 65535.0f / 16.0f;

GRID_POINT SaturationGridPoint(std::uint32_t saturation, std::uint32_t value)
{
    return GridPoint(static_cast<float>(saturation) / kGridStep, static_cast<float>(value) / kGridStep,
                     kSaturationGridSize, kSaturationGridSize);
}

const SaturationTable& Table(SATURATION_TABLE_ID id) { return GetSaturationTable(id); }

// Gains of the white-balance grid at a temperature and tint of -1..1.
void SampleGains(float temperature, float tint, float* gains)
{
    SampleTableBilinear(kWhiteBalanceGridSide, kWhiteBalanceGridSide, 4, kWhiteBalanceGridSide * 16,
                        GetPrecalcData()->WhiteBalanceGrid(), (1.0 - static_cast<double>(temperature)) * 127.5,
                        (1.0 + static_cast<double>(tint)) * 127.5, gains);
}

// What the curve out of linear light of the fused adjustment depends on: the settings and
// the precalculated curves it is made of.
struct FUSED_CURVE_KEY {
    std::size_t sampleBytes = 0;
    const void* curves[5] = {}; // into and out of linear light, the two tone curves, contrast
    bool whiteBalance = false;
    std::int32_t tone = 0;
    std::uint32_t toneWeight = 0, toneRest = 0;
    std::int32_t contrast = 0;
    std::uint32_t contrastRest = 0;
    bool operator==(const FUSED_CURVE_KEY&) const = default;
};

using FUSED_CURVE = std::shared_ptr<const std::vector<std::uint16_t>>;

// The curves of the last few settings, shared by every worker of a call and by later calls
// with the same settings (a preview redrawn while other sliders move, say): building one costs
// about as much as adjusting a few dozen rows of a large photo, once per worker and call. A
// miss builds outside the lock; when two workers miss at once, the first curve stored wins.
template <typename Build>
FUSED_CURVE FusedCurve(const FUSED_CURVE_KEY& key, const Build& build)
{
    static std::mutex lock;
    static std::array<std::pair<FUSED_CURVE_KEY, FUSED_CURVE>, 4> recent; // most recent first
    const auto find = [&]() -> FUSED_CURVE {
        for (std::size_t i = 0; i < recent.size(); ++i)
            if (recent[i].second && recent[i].first == key) {
                std::rotate(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(i),
                            recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return recent[0].second;
            }
        return nullptr;
    };
    {
        std::lock_guard<std::mutex> guard(lock);
        if (FUSED_CURVE found = find())
            return found;
    }
    auto made = std::make_shared<std::vector<std::uint16_t>>();
    build(*made);
    std::lock_guard<std::mutex> guard(lock);
    if (FUSED_CURVE found = find())
        return found;
    std::rotate(recent.begin(), recent.end() - 1, recent.end());
    recent[0] = {key, std::move(made)};
    return recent[0].second;
}

// White balance in linear light: into the cone-like space, scale, back, and lift by the
// darkest channel through the fourth gain.
template <typename Sample>
struct WhiteBalance {
    const Sample* linearize;
    const Sample* encode;
    COLOR_MATRIX forward;
    COLOR_MATRIX inverse;
    float gains[4];

    explicit WhiteBalance(const float* g)
        : linearize(Curve<Sample>(PCD_CURVE_LINEARIZE)), encode(Curve<Sample>(PCD_CURVE_ENCODE))
    {
        GetColorMatrix(forward, CM_PROPHOTO_TO_BRADFORD);
        GetColorMatrix(inverse, CM_BRADFORD_TO_PROPHOTO);
        std::copy(g, g + 4, gains);
    }

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t, std::int32_t) const
    {
        constexpr float full = static_cast<float>(kFull<Sample>);
        constexpr float scale = 1.0f / full;
        const float lr = static_cast<float>(linearize[r]) * scale;
        const float lg = static_cast<float>(linearize[g]) * scale;
        const float lb = static_cast<float>(linearize[b]) * scale;
        const float q0 = forward.Apply(0, lr, lg, lb) * gains[0];
        const float q1 = forward.Apply(1, lr, lg, lb) * gains[1];
        const float q2 = forward.Apply(2, lr, lg, lb) * gains[2];
        const float k = (gains[3] - 1.0f) * std::min(lr, std::min(lg, lb)) + 1.0f;
        const auto out = [&](int i) {
            const float o = std::clamp(inverse.Apply(i, q0, q1, q2) * k, 0.0f, 1.0f);
            return static_cast<std::uint32_t>(encode[Nearest(o * full)]);
        };
        r = out(0);
        g = out(1);
        b = out(2);
    }

    // Over rows with AVX2: the same steps eight pixels at a time (8-bit curves widened).
    bool vectors = false;
    WHITE_BALANCE_STEP step;
    std::vector<std::uint16_t> wideCurves;

    void PrepareRows()
    {
        if (!HasAVX2Batches())
            return;
        if constexpr (sizeof(Sample) == 2) {
            step.linearize = linearize;
            step.encode = encode;
        } else {
            wideCurves.assign(linearize, linearize + 256);
            wideCurves.insert(wideCurves.end(), encode, encode + 256);
            step.linearize = wideCurves.data();
            step.encode = wideCurves.data() + 256;
        }
        step.full = static_cast<float>(kFull<Sample>);
        step.forward = forward;
        step.inverse = inverse;
        std::copy(gains, gains + 4, step.gains);
        vectors = true;
    }

    void Batch(std::uint32_t* r, std::uint32_t* g, std::uint32_t* b, std::uint32_t*, std::size_t n, std::int32_t x,
               std::int32_t y) const
    {
        if (vectors) {
            WhiteBalanceAVX2(step, r, g, b, n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            (*this)(r[i], g[i], b[i], x + static_cast<std::int32_t>(i), y);
    }
};

// The global adjustment, steps in order; each step only when its control is set.
template <typename Sample>
struct Adjust {
    bool whiteBalance;
    WhiteBalance<Sample> balance;
    std::int32_t tone;
    const Sample* toneLower; // null: the identity
    const Sample* toneUpper;
    std::uint32_t toneWeight, toneRest, toneSpan;
    std::int32_t contrast;
    const Sample* contrastCurve;
    std::uint32_t contrastAmount, contrastRest;
    std::int32_t saturation;
    std::int32_t vibrance;
    CHANNEL_TABLE<Sample> toneContrast; // tone and contrast as one table, over rows
    // Over rows with AVX-512: all steps together, sixteen pixels to a register (its tables below).
    bool fused = false;
    ADJUST_STEP fusedStep;
    FUSED_CURVE fusedTables; // the curve out of linear light, then (8-bit) the curve into it

    explicit Adjust(const PIXEL_OP_ADJUST_PARAM& p)
        : whiteBalance(p.temperature != 0 || p.tint != 0), balance(p.gains), tone(p.tone), toneLower(nullptr),
          toneUpper(nullptr), toneWeight(static_cast<std::uint32_t>(p.toneWeight)),
          toneRest(static_cast<std::uint32_t>(p.toneRest)), toneSpan(20), contrast(p.contrast),
          contrastCurve(Curve<Sample>(p.contrast > 0 ? PCD_CURVE_CONTRAST_UP : PCD_CURVE_CONTRAST_DOWN)),
          contrastAmount(static_cast<std::uint32_t>(std::abs(p.contrast))),
          contrastRest(static_cast<std::uint32_t>(p.contrastRest)), saturation(p.saturation), vibrance(p.vibrance)
    {
        const auto curve = [](int k) { return Curve<Sample>(k); };
        if (tone > 0) {
            toneSpan = 50;
            toneLower = tone < 50 ? nullptr : curve(PCD_CURVE_TONE_UP_50);
            toneUpper = tone < 50 ? curve(PCD_CURVE_TONE_UP_50) : curve(PCD_CURVE_TONE_UP_100);
        } else if (tone < 0) {
            const std::int32_t d = -tone;
            if (d < 20) {
                toneUpper = curve(PCD_CURVE_TONE_DOWN_20);
            } else if (d < 40) {
                toneLower = curve(PCD_CURVE_TONE_DOWN_20);
                toneUpper = curve(PCD_CURVE_TONE_DOWN_40);
            } else if (d < 60) {
                toneLower = curve(PCD_CURVE_TONE_DOWN_40);
                toneUpper = curve(PCD_CURVE_TONE_DOWN_60);
            } else {
                toneSpan = 40;
                toneLower = curve(PCD_CURVE_TONE_DOWN_60);
                toneUpper = curve(PCD_CURVE_TONE_DOWN_100);
            }
        }
    }

    std::uint32_t Tone(std::uint32_t c) const
    {
        const std::uint32_t lower = toneLower ? toneLower[c] : c;
        return (lower * toneRest + toneUpper[c] * toneWeight) / toneSpan;
    }

    std::uint32_t Contrast(std::uint32_t c) const { return (c * contrastRest + contrastAmount * contrastCurve[c]) / 100; }

    // Tone then contrast, channel by channel.
    std::uint32_t ToneContrast(std::uint32_t c) const
    {
        if (tone != 0)
            c = Tone(c);
        return contrast != 0 ? Contrast(c) : c;
    }

    void PrepareRows()
    {
        if (HasAVX512Batches()) {
            PrepareFused();
            return;
        }
        if (tone != 0 || contrast != 0)
            toneContrast.Build(1, [this](std::uint32_t c, int) { return ToneContrast(c); });
        if (whiteBalance)
            balance.PrepareRows();
    }

    // The curve out of linear light and the tone and contrast steps compose into one table,
    // after the curve into linear light (16-bit samples read the precalculated curve in place).
    void PrepareFused()
    {
        constexpr std::size_t size = kFull<Sample> + 1;
        ADJUST_STEP& step = fusedStep;
        step.whiteBalance = whiteBalance;
        if (whiteBalance) {
            step.forward = balance.forward;
            step.inverse = balance.inverse;
            std::copy(balance.gains, balance.gains + 4, step.gains);
        }
        const bool toned = tone != 0 || contrast != 0;
        if (whiteBalance || toned) {
            const FUSED_CURVE_KEY key{sizeof(Sample),
                                      {balance.linearize, balance.encode, toneLower, toneUpper, contrastCurve},
                                      whiteBalance, tone, toneWeight, toneRest, contrast, contrastRest};
            fusedTables = FusedCurve(key, [&](std::vector<std::uint16_t>& tables) {
                tables.resize(sizeof(Sample) == 2 ? size : 2 * size);
                for (std::uint32_t i = 0; i < size; ++i) {
                    const std::uint32_t c = whiteBalance ? balance.encode[i] : i;
                    tables[i] = static_cast<std::uint16_t>(toned ? Limit<Sample>(ToneContrast(c)) : c);
                }
                if constexpr (sizeof(Sample) == 1)
                    std::copy(balance.linearize, balance.linearize + size, tables.begin() + size);
            });
            step.curve = fusedTables->data();
        }
        if constexpr (sizeof(Sample) == 2)
            step.linearize = balance.linearize;
        else if (fusedTables)
            step.linearize = fusedTables->data() + size;
        step.full = static_cast<float>(kFull<Sample>);
        step.widen = kWiden<Sample>;
        step.narrow = static_cast<std::uint32_t>(kNarrow<Sample>);
        step.vibrance = vibrance;
        step.saturation = saturation;
        fused = true;
    }

    // Rows of 16-bit pixels of three or four samples go through the fused step where they lie.
    bool DirectRows(std::int32_t channels) const
    {
        return fused && sizeof(Sample) == 2 && (channels == 3 || channels == 4);
    }

    void DirectRun(const ROW_RUN& run, std::int32_t channels, std::size_t count) const
    {
        AdjustRowsAVX512(fusedStep, run, channels, count);
    }

    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t x, std::int32_t y) const
    {
        if (whiteBalance)
            balance(r, g, b, x, y);
        if (toneContrast.Ready()) {
            r = toneContrast.At(r, 0);
            g = toneContrast.At(g, 0);
            b = toneContrast.At(b, 0);
        } else if (tone != 0 || contrast != 0) {
            r = ToneContrast(r);
            g = ToneContrast(g);
            b = ToneContrast(b);
        }
        if (saturation > 0 || vibrance != 0) {
            std::uint16_t h, s, v;
            ToHSV<Sample>(r, g, b, h, s, v);
            std::uint32_t s2 = s, v2 = v;
            if (vibrance != 0)
                ApplyVibranceTable(h, s2, v2, vibrance);
            if (saturation > 0)
                ApplySaturationTable(h, s2, v2, saturation);
            FromHSV<Sample>(h, s2, v2, r, g, b);
        }
        if (saturation < 0)
            Desaturate(r, g, b);
    }

    void Desaturate(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b) const
    {
        const auto l = static_cast<std::int32_t>(Luma(r, g, b));
        const auto toward = [&](std::uint32_t c) {
            const auto s = static_cast<std::int32_t>(c);
            return static_cast<std::uint32_t>(s - (l - s) * saturation / 100);
        };
        r = toward(r);
        g = toward(g);
        b = toward(b);
    }

    // The same steps over a run of pixels, the tables through their AVX2 forms where the
    // processor has them.
    void Batch(std::uint32_t* r, std::uint32_t* g, std::uint32_t* b, std::uint32_t* scratch, std::size_t n,
               std::int32_t x, std::int32_t y) const
    {
        if (fused) {
            AdjustAVX512(fusedStep, r, g, b, n);
            return;
        }
        if (whiteBalance)
            balance.Batch(r, g, b, scratch, n, x, y);
        bool toned = false;
        if constexpr (sizeof(Sample) == 2) {
            if (toneContrast.Ready() && HasAVX2Batches()) {
                for (std::uint32_t* c : {r, g, b})
                    LookupAVX2(toneContrast.values.data(), c, n);
                toned = true;
            }
        }
        if (!toned && (tone != 0 || contrast != 0)) {
            for (std::size_t i = 0; i < n; ++i) {
                r[i] = toneContrast.Ready() ? toneContrast.At(r[i], 0) : ToneContrast(r[i]);
                g[i] = toneContrast.Ready() ? toneContrast.At(g[i], 0) : ToneContrast(g[i]);
                b[i] = toneContrast.Ready() ? toneContrast.At(b[i], 0) : ToneContrast(b[i]);
            }
        }
        if (saturation > 0 || vibrance != 0) {
            std::uint32_t *h = scratch, *s = scratch + n, *v = scratch + 2 * n;
            ToHSVBatch<Sample>(r, g, b, h, s, v, n);
            if (HasAVX2Batches()) {
                VibranceTableAVX2(h, s, v, vibrance, n);
                if (saturation > 0)
                    SaturationTableAVX2(h, s, v, saturation, n);
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    if (vibrance != 0)
                        ApplyVibranceTable(h[i], s[i], v[i], vibrance);
                    if (saturation > 0)
                        ApplySaturationTable(h[i], s[i], v[i], saturation);
                }
            }
            FromHSVBatch<Sample>(h, s, v, r, g, b, n);
        }
        if (saturation < 0)
            for (std::size_t i = 0; i < n; ++i)
                Desaturate(r[i], g[i], b[i]);
    }
};

template <typename Sample, typename Use>
bool VisitAdjust(const PIXEL_OP& op, const Use& use)
{
    switch (op.type) {
    case PIXEL_OP_WHITE_BALANCE:
        return use(WhiteBalance<Sample>(static_cast<const PIXEL_OP_WB_PARAM*>(op.param)->gains));
    case PIXEL_OP_ADJUST: return use(Adjust<Sample>(*static_cast<const PIXEL_OP_ADJUST_PARAM*>(op.param)));
    default: return use(Unchanged{});
    }
}

} // namespace

namespace pixel_ops {
MORVANE_PIXEL_OP_FAMILY_ENTRIES(Adjust, VisitAdjust)
} // namespace pixel_ops

void SampleTableBilinear(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                         const float* table, double x, double y, float* out)
{
    const GRID_POINT p = GridPoint(static_cast<float>(x), static_cast<float>(y), width, height);
    const auto* bytes = reinterpret_cast<const unsigned char*>(table);
    const auto cell = [&](std::int32_t i, std::int32_t j) {
        const std::ptrdiff_t row = stride >= 0 ? static_cast<std::ptrdiff_t>(j) * stride
                                               : static_cast<std::ptrdiff_t>(height - 1 - j) * -static_cast<std::ptrdiff_t>(stride);
        return reinterpret_cast<const float*>(bytes + row) + static_cast<std::ptrdiff_t>(i) * channels;
    };
    const float *c00 = cell(p.x0, p.y0), *c10 = cell(p.x1, p.y0), *c01 = cell(p.x0, p.y1), *c11 = cell(p.x1, p.y1);
    const auto w00 = static_cast<float>(p.w00), w10 = static_cast<float>(p.w10), w01 = static_cast<float>(p.w01),
               w11 = static_cast<float>(p.w11);
    for (std::int32_t c = 0; c < channels; ++c)
        out[c] = (w00 * c00[c] + w10 * c10[c] + w01 * c01[c] + w11 * c11[c]) / 65536.0f;
}

void ApplyVibranceTable(std::uint32_t hue, std::uint32_t& saturation, std::uint32_t& value, std::int32_t amount)
{
    if (saturation == 0 || value == 0 || amount == 0)
        return;
    const GRID_POINT p = SaturationGridPoint(saturation, value);
    if (amount < 0) {
        MoveToward(Target(Table(SATURATION_TABLE_VIBRANCE_REDUCE), p), saturation, value, -amount);
        return;
    }
    TABLE_TARGET target;
    if (hue <= 5461) {
        target = Target(Table(SATURATION_TABLE_VIBRANCE_WARM), p);
    } else if (hue >= 9103 && hue <= 54613) {
        target = Target(Table(SATURATION_TABLE_VIBRANCE_OTHER), p);
    } else {
        const TABLE_TARGET warm = Target(Table(SATURATION_TABLE_VIBRANCE_WARM), p);
        const TABLE_TARGET other = Target(Table(SATURATION_TABLE_VIBRANCE_OTHER), p);
        target = hue <= 9102 ? Mix(warm, other, hue - 5462, 3640) : Mix(warm, other, 65536 - hue, 10922);
    }
    MoveToward(target, saturation, value, amount);
}

void ApplySaturationTable(std::uint32_t hue, std::uint32_t& saturation, std::uint32_t& value, std::int32_t amount)
{
    if (saturation == 0 || value == 0)
        return;
    const GRID_POINT p = SaturationGridPoint(saturation, value);
    const auto target = [&](SATURATION_TABLE_ID id) { return Target(Table(id), p); };
    TABLE_TARGET result;
    if (hue >= 21846 && hue <= 32768) {
        result = target(SATURATION_TABLE_HUE_120_180);
    } else if (hue == 0 || hue >= 54614) {
        result = target(SATURATION_TABLE_HUE_0);
    } else if (hue <= 10922) { // 0 to 60 degrees
        result = Mix(target(SATURATION_TABLE_HUE_60), target(SATURATION_TABLE_HUE_0), 10922 - hue, 10922);
    } else if (hue <= 21845) { // 60 to 120 degrees
        result = Mix(target(SATURATION_TABLE_HUE_120_180), target(SATURATION_TABLE_HUE_60), 21845 - hue, 10922);
    } else if (hue <= 43690) { // 180 to 240 degrees
        result = Mix(target(SATURATION_TABLE_HUE_240), target(SATURATION_TABLE_HUE_120_180), 43690 - hue, 10922);
    } else { // 240 to 300 degrees: from the 240-degree table at 43690 to the 0-degree table at 54613
        result = Mix(target(SATURATION_TABLE_HUE_0), target(SATURATION_TABLE_HUE_240), 54613 - hue, 10923);
    }
    MoveToward(result, saturation, value, amount);
}

bool PrepareWhiteBalance(PIXEL_OP_WB_PARAM& p)
{
    p.temperature = std::clamp(p.temperature, -1.0f, 1.0f);
    p.tint = std::clamp(p.tint, -1.0f, 1.0f);
    if (p.temperature == 0.0f && p.tint == 0.0f)
        return false;
    SampleGains(p.temperature, p.tint, p.gains);
    return true;
}

bool PrepareAdjust(PIXEL_OP_ADJUST_PARAM& p)
{
    for (std::int32_t* control : {&p.temperature, &p.tint, &p.tone, &p.contrast, &p.saturation, &p.vibrance})
        *control = std::clamp(*control, -100, 100);
    if (p.temperature == 0 && p.tint == 0 && p.tone == 0 && p.contrast == 0 && p.saturation == 0 && p.vibrance == 0)
        return false;
    if (p.temperature != 0 || p.tint != 0)
        SampleGains(static_cast<float>(p.temperature) * 0.01f, static_cast<float>(p.tint) * 0.01f, p.gains);

    if (p.tone != 0) {
        std::int32_t span = 20;
        if (p.tone > 0) {
            span = 50;
            p.toneWeight = p.tone < 50 ? p.tone : p.tone - 50;
        } else {
            const std::int32_t d = -p.tone;
            if (d < 60) {
                p.toneWeight = d % 20;
            } else {
                span = 40;
                p.toneWeight = d - 60;
            }
        }
        p.toneRest = span - p.toneWeight;
    }
    p.contrastRest = 100 - std::abs(p.contrast);
    return true;
}

} // namespace ImageProcess
