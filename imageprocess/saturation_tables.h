// The seven 17 × 17 saturation and vibrance tables of the global colour adjustment: for an HSV
// pixel on the grid (saturation column i, value row j, both at i × 65535 / 16), the saturation
// and value it moves to at full strength. Constant data of the program, built at compile time
// from a few measured cells; read by any thread without locks.
#pragma once

#include <array>
#include <cstdint>

namespace ImageProcess {

struct SATURATION_CELL {
    std::uint16_t saturation;
    std::uint16_t value;
};

constexpr int kSaturationGridSize = 17;

// Indexed [value row][saturation column].
using SaturationTable = std::array<std::array<SATURATION_CELL, kSaturationGridSize>, kSaturationGridSize>;

enum SATURATION_TABLE_ID : int {
    SATURATION_TABLE_VIBRANCE_WARM = 0,    // vibrance > 0, hues up to 50 degrees and from 300
    SATURATION_TABLE_VIBRANCE_OTHER = 1,   // vibrance > 0, 30 to 300 degrees
    SATURATION_TABLE_VIBRANCE_REDUCE = 2,  // vibrance < 0, all hues
    SATURATION_TABLE_HUE_0 = 3,            // saturation > 0, 0 degrees and 300 to 360
    SATURATION_TABLE_HUE_60 = 4,           // saturation > 0, anchor at 60 degrees
    SATURATION_TABLE_HUE_120_180 = 5,      // saturation > 0, 120 to 180 degrees
    SATURATION_TABLE_HUE_240 = 6,          // saturation > 0, anchor at 240 degrees
    SATURATION_TABLE_COUNT = 7,
};

const SaturationTable& GetSaturationTable(SATURATION_TABLE_ID id);

} // namespace ImageProcess
