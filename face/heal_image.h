// The healing pass: fills the area of prepared healing data (healing_mesh.h) with a membrane
// interpolated from the area's border, blended into the destination by the area's mask.
#pragma once

#include <cstdint>

#include "face/healing_mesh.h"
#include "foundation/image_data_info.h"

namespace ImageProcess {

// Every outline vertex samples the source (a vertex off the source, or off the patch, takes
// a value interpolated from its valid neighbours along the outline); every inserted vertex
// takes the mean-value average of the outline samples, each weighted further by where its
// luma lies in the outline's luma range (curve 207 of the data pack); every pixel of the
// area interpolates its triangle's three samples. Without a patch the result is that
// membrane; with one, the samples are source-to-patch ratios and the result is the patch
// scaled to meet the source along the border, the patch pixel for (x, y) being the one at
// (x + patchX, y + patchY); a pixel whose patch pixel is missing is left alone.
//
// Destination, source and patch have 8 or 16 bits per channel, all the same; the source and
// the destination share coordinates with the data's region. The data's samples and luma
// ranges are rewritten. False, with nothing written, for invalid images, differing depths,
// no data or no item, or before the image library has loaded its tables.
bool HealImage(CImageDataInfo& destination, const CImageDataInfo& source, const CImageDataInfo* patch,
               std::int32_t patchX, std::int32_t patchY, HEALING_DATA* data);

} // namespace ImageProcess
