// The last steps of a large region made from parts: trimmed (when asked), clipped to the
// image, the cut-outs taken away and trimmed again, with one scan of the mask and one copy
// into kept storage instead of a scan and a copy per step.
#pragma once

#include <cstdint>

#include "foundation/selected_region.h"

namespace ImageProcess {

// The same region, byte for byte, as `if (trimFirst) region.Trim(); region.ClipTo(width,
// height); SubtractRegionsInPlace(region, cuts, count);` gives, a clip that fails included.
// The old mask's storage goes to the kept images. False, region unchanged, when the region
// is not valid, is itself a cut-out, or memory runs out.
bool ClipAndCutOut(CSelectedRegion& region, bool trimFirst, std::int32_t width, std::int32_t height,
                   const CSelectedRegion* const* cuts, std::int32_t count);

} // namespace ImageProcess
