// The two skin tone curves (raising and lowering) as the skin tone rows read them: 65,537
// samples, the last one repeated, since a row gathers a pair of samples at each index. Made
// once for a set of tables and kept: the retouch runs again at every change of a slider.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imageprocess/precalc_data.h"

namespace ImageProcess {

struct SKIN_TONE_CURVES {
    std::vector<std::uint16_t> raising;  // from PCD_CURVE_SKIN_TONE_A
    std::vector<std::uint16_t> lowering; // from PCD_CURVE_SKIN_TONE_B
};

// The curves of `tables`, the kept ones while the tables' curves still hold the same samples.
// Callers share them and only read them.
std::shared_ptr<const SKIN_TONE_CURVES> GetSkinToneCurves(const PrecalcData& tables);

} // namespace ImageProcess
