// Red and yellow reduction: evens out red and yellow casts in a face's skin. Every skin pixel
// is compared with the face's middle skin colour in CIE L*a*b*; pixels redder or yellower than
// it are turned to the reference hue (keeping their own chroma and lightness), pulled further
// toward the reference chroma through blurred masks that favour pixels not much brighter than
// the skin, and, for the red part, brightened by a tone curve.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"

namespace ImageProcess {

using SkinProgressCallback = void (*)(std::int32_t stage, std::int32_t total);

// Destination and source: 16-bit, 3 (or 4) channels, blue, green, red, the destination no
// larger than the source, both from their top-left corner. Amounts in percent: `redHue` turns
// the hue, `redMask` pulls through the mask (100 is half strength), `yellow` does both for
// yellow. `reference` is the skin's middle colour (L*, a*, b*). The destination is written
// only at the end: a failure leaves it as it was. All amounts 0: true, nothing written; an
// empty destination: false.
bool SkinReduceRedYellow(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t redHue,
                         std::int32_t redMask, std::int32_t yellow, const double reference[3], double faceSize,
                         const CSelectedRegion* region, SkinProgressCallback progress);

} // namespace ImageProcess
