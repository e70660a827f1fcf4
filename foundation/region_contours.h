// Outlines of a region's non-zero area: for each separate area one outer outline and the
// outlines of the holes inside it, as points in image coordinates. An outline runs through the
// background pixels that touch the area, each point nudged a quarter pixel toward the area, so
// it encloses the area with a quarter-pixel margin. The healing of blemishes triangulates them.
#pragma once

#include <list>
#include <vector>

#include "foundation/selected_region.h"

struct ContourPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const ContourPoint&) const = default;
};

struct REGION_CONTOUR {
    std::vector<ContourPoint> outline;
    std::vector<std::vector<ContourPoint>> holes;
};

// Appends nothing to a non-empty list but resizes it to the areas found (pass an empty list);
// the n-th area found, scanning rows top to bottom, is the n-th element. An area lying in a
// hole of another area is not an area of its own: the background around it is one more hole
// of the enclosing area. False for an invalid region or when memory runs out (the list then
// holds what was finished). A mask with 32766 or more separate areas gives the first 32766.
bool GetContours(const CSelectedRegion& region, std::list<REGION_CONTOUR>& contours);
