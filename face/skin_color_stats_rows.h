// The skin-range test over a run of pixels: eight pixels at a time with AVX2 where the
// processor has it and pixel by pixel otherwise, with the same values either way.
#pragma once

#include <cstdint>
#include <vector>

#include "face/skin_color_stats.h"

// The f(t) table indices of Y/Yn whose lightness can rate above 0 on the range: all of them lie
// in [low, high] (a run without a screen computes every block's lightness). A pixel whose
// brightest channel lies below channelLow, or whose darkest lies above channelHigh (16-bit
// scale), has its index outside, so its channels need not even be linearised.
struct SKIN_RANGE_SCREEN {
    std::int32_t low = 0, high = 65535;
    std::int32_t channelLow = 0, channelHigh = 65535;
    std::vector<float> linear; // with the channel bounds: each level's linearised value / 65535
    // Per axis (L*, u, v): the membership of each scaled value from the least of the axis's
    // ramp and plateau ends (rampLow) to the greatest; empty when a domain is too wide to
    // tabulate.
    std::vector<std::uint32_t> ramps[3];
    std::int32_t rampLow[3] = {};

    // Whether the membership tables were made.
    bool Tabled() const { return !ramps[0].empty() && !ramps[1].empty() && !ramps[2].empty(); }
};

// The screen of a range; false (no screen) when the table does not rise steadily. The channel
// bounds and the table come from `linearize` (the 65536-entry linearising curve, the one the
// runs are given) when it rises steadily and the lightness row of the matrix has no negative
// weight; otherwise the bounds pass every pixel and the table stays empty.
bool MakeSkinRangeScreen(const SKIN_COLOR_RANGE& range, const LAB_CONVERSION_CONTEXT& lab,
                         const std::uint16_t* linearize, SKIN_RANGE_SCREEN& screen);

// One run of the test. Pixels are blue, green, red (one channel stands for all three) of 8 or
// 16 bits; `limit`, when given, holds a value per pixel and the test skips the pixels where it
// is 0. A matching pixel gets weight(min membership) × mask value; others keep their value.
struct SKIN_RANGE_ROW {
    const unsigned char* pixels = nullptr;
    std::int32_t channels = 0;
    std::int32_t bytesPerChannel = 0;
    const std::uint16_t* limit = nullptr;
    std::uint16_t* out = nullptr;
    std::int32_t n = 0;
    const SKIN_RANGE_SCREEN* screen = nullptr; // optional
};

// `linearize` and `weight` are the 65536-entry linearising and range-weight curves.
void SkinRangeRow(const SKIN_COLOR_RANGE& range, const LAB_CONVERSION_CONTEXT& lab, const std::uint16_t* linearize,
                  const std::uint16_t* weight, const SKIN_RANGE_ROW& row);
