// Feathering a large region in place: the same mask, byte for byte, as FastGaussianBlurRegion
// gives, but memory the blur writes anyway is not cleared first, the grown copy of the mask (or
// of a part of it) is made by the strip threads and blurred where it lies, and an ungrown mask
// is blurred into kept storage (the scratch images' store), leaving its old storage there for
// the next one.
#pragma once

#include "foundation/selected_region.h"

namespace ImageProcess {

// Blurs the region at the radius, its mask first grown by a zero border of ceil(radius) on
// every side when `grow`. False, region unchanged, when the blur cannot be made.
bool FeatherRegion(CSelectedRegion& region, double radius, bool grow);

// The part `box` (in mask pixels) of a mask whose first pixel lies at (x, y), feathered with
// growth into `out` (which may own the mask): what cutting that part out as a region and
// feathering it with growth gives. With `keptStorage` the grown mask takes the storage of a
// kept image of its size. False, `out` unchanged, when the box is not inside the mask or the
// blur cannot be made.
bool FeatherMaskBox(CSelectedRegion& out, const CImageDataInfo& mask, std::int32_t x, std::int32_t y, const IntRect& box,
                    double radius, bool keptStorage);

} // namespace ImageProcess
