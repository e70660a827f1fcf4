// Feathering a large region in place: the same mask, byte for byte, as FastGaussianBlurRegion
// gives, but memory the blur writes anyway is not cleared first, the grown copy of the mask is
// made by the strip threads and blurred where it lies, and an ungrown mask is blurred into
// kept storage (the scratch images' store), leaving its old storage there for the next one.
#pragma once

#include "foundation/selected_region.h"

namespace ImageProcess {

// Blurs the region at the radius, its mask first grown by a zero border of ceil(radius) on
// every side when `grow`. False, region unchanged, when the blur cannot be made.
bool FeatherRegion(CSelectedRegion& region, double radius, bool grow);

} // namespace ImageProcess
