// Region work on photo-sized masks: a zero region cleared by the strip threads, and arithmetic
// inside the first region's own mask (subtracting regions from it, taking the minimum with
// another, or adding one that lies within its box) without building a new mask. The results equal those of
// CSelectedRegion::CombineRegions in its subtract, minimum and sum modes, trim included, for large masks
// at a fraction of the memory and time. Large joins run in strips of rows; when the strips
// cannot run, the functions below return false with the target part joined.
#pragma once

#include <cstdint>

#include "foundation/selected_region.h"

// A width × height region of zeros at (x, y), its mask cleared row by row by the strip threads
// (a photo-sized mask clears several times faster so). As CSelectedRegion::Create with value 0.
bool CreateZeroRegion(CSelectedRegion& region, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height);

// `target` minus each valid region of the list where they meet (not below 0), then trimmed.
// False, target unchanged, when the target is not valid or is itself in the list.
bool SubtractRegionsInPlace(CSelectedRegion& target, const CSelectedRegion* const* others, std::int32_t count);

// The smaller of the two regions' values, over the intersection of their boxes, then trimmed;
// a target that does not meet `other` is cleared (true). An invalid `other` leaves the target
// trimmed. False, target unchanged, when the target is not valid.
bool MinimumInPlace(CSelectedRegion& target, const CSelectedRegion& other);

// `other` added into `target` (limited to 65535), then trimmed. False, target unchanged, unless
// both are valid and other's box lies inside the target's.
bool AddRegionInPlace(CSelectedRegion& target, const CSelectedRegion& other);
// The same sum without the trim, for a caller that trims later anyway.
bool AddInsideInPlace(CSelectedRegion& target, const CSelectedRegion& other);
