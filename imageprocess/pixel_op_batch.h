// Eight-pixel AVX2 forms of the chain's heavier per-pixel steps, for the row batches of the
// kernels: the same values as the per-pixel formulas, lane by lane. Call them only when
// HasAVX2Batches() holds; runs are whole multiples of kHSVBatch long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "imageprocess/color_matrix.h"
#include "imageprocess/hsv_batch.h"

namespace ImageProcess::pixel_ops {

// The pairs of saturation tables a table step mixes (the first table, then the second).
enum TABLE_PAIR : std::int32_t {
    PAIR_WARM,
    PAIR_WARM_OTHER,
    PAIR_OTHER,
    PAIR_REDUCE,
    PAIR_0,
    PAIR_60_0,
    PAIR_120_60,
    PAIR_120,
    PAIR_240_120,
    PAIR_0_240,
    PAIR_COUNT,
};

// Each pair's 17 x 17 cells as 64-bit words, one lookup for both tables: the first table's
// cell in the low half, each cell's saturation in the low 16 bits of its half. Pair p's cell
// (row j, column i) is word p x 289 + j x 17 + i.
const std::uint64_t* SaturationPairWords();

// ApplyVibranceTable and ApplySaturationTable over runs of 16-bit HSV pixels.
void VibranceTableAVX2(const std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value,
                       std::int32_t amount, std::size_t count);
void SaturationTableAVX2(const std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value,
                         std::int32_t amount, std::size_t count);

// Saturations moved toward a curve by per mille amounts: (s rest + amount curve[s] + 500) /
// 1000 for s of 0..65535 (a null curve counts as all zeros).
void CurveBlendAVX2(const std::uint16_t* curve, std::uint32_t rest, std::uint32_t amount, std::uint32_t* saturation,
                    std::size_t count);

// Values through a table of 16-bit entries, in place.
void LookupAVX2(const std::uint16_t* table, std::uint32_t* values, std::size_t count);

// The white balance in linear light: samples 0..full through `linearize` (scaled by 1 / full)
// into the cone-like space, scaled by gains 0..2, lifted by the darkest channel through gain
// 3, back through `inverse` and out through `encode` (both curves of full + 1 entries).
struct WHITE_BALANCE_STEP {
    const std::uint16_t* linearize = nullptr;
    const std::uint16_t* encode = nullptr;
    float full = 65535.0f;
    COLOR_MATRIX forward;
    COLOR_MATRIX inverse;
    float gains[4] = {};
};
void WhiteBalanceAVX2(const WHITE_BALANCE_STEP& step, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                      std::size_t count);

// Exact quotients the sixteen-pixel forms use instead of integer division (the tests check
// them over their whole ranges). x / 100 for x of 0..kHundredthsUpTo, the widest numerator of
// a move toward a table target or of a desaturation (100 x 65535), is the float product
// x x kHundredth truncated.
constexpr float kHundredth = 0.01f;
constexpr std::uint32_t kHundredthsUpTo = 100u * 65535u;
inline std::uint32_t HundredthOf(std::uint32_t x)
{
    return static_cast<std::uint32_t>(static_cast<float>(x) * kHundredth);
}

// The global adjustment over a run of pixels, sixteen at a time with AVX-512 (any count; call
// only when HasAVX512Batches() holds): the white balance in linear light, one
// table that holds the curve out of linear light and the tone and contrast steps composed,
// the vibrance and saturation tables in HSV, and the desaturation. Samples are 0..full; for
// HSV they are widened by `widen` and the results shifted right by `narrow` (8-bit: 257, 8).
// Both tables have full + 1 entries.
struct ADJUST_STEP {
    bool whiteBalance = false;
    const std::uint16_t* linearize = nullptr;
    float full = 65535.0f;
    COLOR_MATRIX forward;
    COLOR_MATRIX inverse;
    float gains[4] = {};
    const std::uint16_t* curve = nullptr; // null: no curve step
    std::uint32_t widen = 1;
    std::uint32_t narrow = 0;
    std::int32_t vibrance = 0;   // -100..100
    std::int32_t saturation = 0; // -100..100: above 0 the tables, below 0 toward luma
};
void AdjustAVX512(const ADJUST_STEP& step, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                  std::size_t count);
// Rows of one width, one after another in memory: the first row's pixels (and its mask values,
// where there is a mask), and the bytes from each row to the next (negative for pictures
// stored bottom up).
struct ROW_RUN {
    std::uint16_t* pixels = nullptr;
    std::ptrdiff_t step = 0;
    const std::uint16_t* mask = nullptr;
    std::ptrdiff_t maskStep = 0;
    std::size_t rows = 0;

    std::uint16_t* Row(std::size_t y) const { return Stepped(pixels, step, y); }
    const std::uint16_t* MaskRow(std::size_t y) const { return Stepped(mask, maskStep, y); }

private:
    template <typename Word>
    static Word* Stepped(Word* first, std::ptrdiff_t bytes, std::size_t y)
    {
        using Byte = std::conditional_t<std::is_const_v<Word>, const unsigned char, unsigned char>;
        return reinterpret_cast<Word*>(reinterpret_cast<Byte*>(first) + static_cast<std::ptrdiff_t>(y) * bytes);
    }
};
// The same for 16-bit samples (widen 1, narrow 0) over rows of `count` interleaved pixels of
// three or four samples (blue, green, red, and a fourth kept as it is), in place, each result
// limited to 0..65535. With a mask (its values for these pixels), each pixel is blended with
// its old value as the row loop's Blend does, mask value 0 leaving it as it was.
void AdjustRowsAVX512(const ADJUST_STEP& step, const ROW_RUN& run, std::int32_t channels, std::size_t count);
// For the tests: how many of the integer quotients the sixteen-pixel adjustment takes from
// lowered float estimates come out other than truncated n / d, over every numerator and
// divisor they can meet (HSV saturations and hues of all spreads and maxima, and the sector
// mixes at every span the tables hold). Call only when HasAVX512Batches() holds.
std::uint64_t AdjustQuotientMissesAVX512();

// The skin operation's lighting weights from sums of area masks times their amounts (exact
// integers held as doubles): floor(sum / 65536) + lighting, limited to -32768..32768.
void LightWeightsAVX2(const double* sums, std::int32_t lighting, std::int32_t* weights, std::size_t count);

// The luma relighting of the skin operation: where weight is not 0, the pixel's full-range
// luma moves by |weight| / 32768 toward `brighten` (weight above 0) or `darken`, its chroma
// kept. Samples are 0..full.
struct LIGHTING_STEP {
    const std::uint16_t* brighten = nullptr;
    const std::uint16_t* darken = nullptr;
    float full = 65535.0f;
};
void LightingAVX2(const LIGHTING_STEP& step, const std::int32_t* weight, std::uint32_t* red, std::uint32_t* green,
                  std::uint32_t* blue, std::size_t count);

} // namespace ImageProcess::pixel_ops
