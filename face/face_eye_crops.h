// The eye's luma pack, which the make-over's eye operations read, and the eye edge mask: where,
// around an eye, bright and dark detail meet (the iris against the eye white).
#pragma once

#include "foundation/image_data_info.h"

// The crop becomes, for the rectangle of `source` (clipped in place to the source; its corner
// is the crop's origin), three channels at the source's depth: the luma, the luma of the
// source blurred at `radius`, and their difference around mid scale (128 or 32768). False on
// an invalid source or an empty rectangle.
bool MakeSharpenedCrop(CImageDataInfo& crop, const CImageDataInfo& source, IntRect& rect, double radius);

// The mask (the clipped rectangle's size, one 8-bit channel) is 255 where a lighter-than-
// surroundings and a darker-than-surroundings area, each blurred at 0.3 r, overlap; the two
// are found by comparing the green channel blurred at 2 r and at 6 r. False on an invalid
// source, an empty rectangle or a failed blur.
bool BuildEyeEdgeMask(CImageDataInfo& mask, const CImageDataInfo& source, IntRect rect, double r);
