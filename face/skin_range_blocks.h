// The skin-range test's blocks of sixteen pixels with AVX-512, for the runs that have a screen
// with its linear values and membership tables; the same steps as the eight-pixel blocks.
#pragma once

#include <cstdint>

#include "face/skin_color_stats_rows.h"

// weight(m) × t / 65535, rounded: a matching pixel's value.
inline std::uint16_t SkinRangeRated(const std::uint16_t* weight, std::uint32_t m, std::uint32_t t)
{
    return static_cast<std::uint16_t>((weight[m] * t + 32767u) / 65535u);
}

// Whether the blocks can take the run: the processor has AVX-512 and the run's screen its
// linear values and membership tables.
bool CanTestBlocks16(const SKIN_RANGE_ROW& row);

// Tests the run's first `blocks` blocks of sixteen pixels.
void TestBlocks16(const SKIN_COLOR_RANGE& r, const LAB_CONVERSION_CONTEXT& lab, const std::uint16_t* weight,
                  const SKIN_RANGE_ROW& row, std::int32_t blocks);
