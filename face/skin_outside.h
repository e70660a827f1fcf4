// The part of an image outside a box, for skin stages whose strips take only the box around
// their region (so that the strips share the region's rows evenly): there the result is a copy
// of the source, or 0 in a mask.
#pragma once

#include "foundation/image_data_info.h"

namespace ImageProcess {

// Copies `source` into `destination` (same format, no larger, both from their top-left
// corner) outside `box`; an empty box copies everything. An image copied onto itself is left
// as it is.
bool CopyOutsideBox(CImageDataInfo& destination, const CImageDataInfo& source, const IntRect& box);

// Writes `source` into `destination` (same format, both from their top-left corner, over the
// part both cover) outside `box`, and `inside` (the box's size and the same format) within it;
// the box lies inside both images, and the destination may be the source itself. The strip
// threads share the rows; should they fail to start, the whole copy is made again in turn, so
// the destination never stays half written.
bool CopyAroundBox(CImageDataInfo& destination, const CImageDataInfo& source, const CImageDataInfo& inside,
                   const IntRect& box);

// Sets every sample of `image` outside `box` to 0.
bool ZeroOutsideBox(CImageDataInfo& image, const IntRect& box);

} // namespace ImageProcess
