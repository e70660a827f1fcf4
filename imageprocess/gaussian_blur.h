// The entry points of the Gaussian blur: a rectangle of an image, a region's mask into
// another region, and the feathering of a region in place (CSelectedRegion::FastGaussianBlur,
// declared with the region). The radius is the blur's reach: sigma is a quarter of it, and
// the recursive filter behind all three (recursive_gaussian.h) costs the same at any radius.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"
#include "foundation/tile_runner.h"

namespace ImageProcess {

// Blurs the rectangle of `source` at (x, y) with the destination's size into the whole
// destination, which has the source's channels and bytes per channel. False, destination
// untouched, for a source of other than 1, 3 or 4 channels (an empty one included), a
// rectangle that does not lie inside the source, or a failed pass.
bool FastGaussianBlurImage(const CImageDataInfo& source, CImageDataInfo& destination, std::int32_t x, std::int32_t y,
                           double radius, TileProgressCallback progress);

// Writes a blurred copy of `source` into `output` (which may be the same region). With
// `grow` the mask first gains a zero border of ceil(radius) on every side, so the edge fades
// inside the grown mask; without it the mask keeps its place and size and its edge values
// continue outwards. False, output unchanged, when the blur cannot be made.
bool FastGaussianBlurRegion(const CSelectedRegion& source, CSelectedRegion& output, double radius, bool grow);

} // namespace ImageProcess
