// The per-pixel rows of skin retouch: the edge tests between neighbouring blurs, the smoothing
// blend and the tone changes, eight pixels at a time with AVX2 where the processor has it and
// pixel by pixel otherwise, with the same values either way.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ImageProcess {

// One row of the three edge masks, each from a pair of neighbouring blurs (B1 and B2, B2 and
// B3, B3 and B4): 65535 where the largest relative difference of the first three channels,
// round((max - min) / min) on the 16-bit scale with max held to 2 min, reaches the mask's
// threshold, or where a channel is 0; 0 elsewhere. The blurs hold `pixels` pixels of
// `channels` (3 or 4) samples, the masks one sample per pixel.
struct SKIN_EDGE_ROW {
    const std::uint16_t* blurs[4];
    std::uint16_t* masks[3];
    std::uint32_t thresholds[3];
    std::int32_t pixels;
    std::int32_t channels;
};
void SkinEdgeRows(const SKIN_EDGE_ROW& row);

// The band gains and the smoothing amount, as the smoothing blend uses them.
struct SKIN_SMOOTH_CONSTANTS {
    std::uint32_t smoothing;                 // 0..65535
    std::int32_t coarseLow, coarseHigh;      // percent up to 100 and above 100
    std::int32_t mediumLow, mediumHigh;
    std::int32_t fine;                       // percent, 0..200
};

// One row segment of the smoothing blend. Sample rows (`channels` samples a pixel): source,
// the four blurs, the result and the base layer. Pixel rows: the feathered edge masks and the
// smoothing region's value. How dark a pixel is comes from the rounded mean of the first three
// samples of B4; a fourth channel takes no amount and comes out as its source.
struct SKIN_SMOOTH_ROW {
    const std::uint16_t* source;
    const std::uint16_t* b1;
    const std::uint16_t* b2;
    const std::uint16_t* b3;
    const std::uint16_t* b4;
    const std::uint16_t* e1;
    const std::uint16_t* e2;
    const std::uint16_t* e3;
    const std::uint16_t* amount;
    std::uint16_t* out;
    std::uint16_t* base;
    std::int32_t pixels;
    std::int32_t channels; // 3 or 4
};
void SkinSmoothRow(const SKIN_SMOOTH_CONSTANTS& k, const SKIN_SMOOTH_ROW& row);

// Contrast, shadow and highlight with their slider factors, and the tone curves they take
// (0 turns a change off). The shadow and highlight weigh a pixel by the weight curve at
// lower - g + 40959 and at g - upper + 40960 (held to 0..65535), g the base layer's green.
struct SKIN_TONE_CONSTANTS {
    std::int32_t contrast, contrastFactor;
    std::int32_t shadow, shadowFactor;
    std::int32_t highlight, highlightFactor;
    const std::uint16_t* shadowCurve;    // 65537 samples: the vector forms read one past 65535
    const std::uint16_t* highlightCurve; // likewise
    const std::uint16_t* weightCurve;
    std::int32_t lower, upper;
};

// The shadow and the highlight weight of a pixel whose base layer has green g.
inline std::uint16_t SkinShadowWeight(const SKIN_TONE_CONSTANTS& k, std::int32_t green)
{
    return k.weightCurve[std::clamp(k.lower - green + 40959, 0, 65535)];
}
inline std::uint16_t SkinHighlightWeight(const SKIN_TONE_CONSTANTS& k, std::int32_t green)
{
    return k.weightCurve[std::clamp(green - k.upper + 40960, 0, 65535)];
}

// One row segment of the tone changes, in place on `samples`, blended in by the tone region's
// value (one a pixel); contrast works around the rounded mean of a pixel's first three samples.
// `base` (sample rows like `samples`) is read only for the shadow and highlight. A fourth
// channel stays as it is.
struct SKIN_TONE_ROW {
    std::uint16_t* samples;
    const std::uint16_t* tone;
    const std::uint16_t* base;
    std::int32_t pixels;
    std::int32_t channels; // 3 or 4
};
void SkinToneRow(const SKIN_TONE_CONSTANTS& k, const SKIN_TONE_ROW& row);

} // namespace ImageProcess
