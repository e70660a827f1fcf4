// Finds the pupil centre and iris radius of one eye from its six outline points, on the grey
// image where the eye is open and large enough for that to be trustworthy.
#pragma once

#include "nivra/grey_image.h"
#include "nivra/shape_points.h"

namespace nivra {

// The six outline points of one eye in the program's eye order.
struct EyeOutline {
    ShapePoint outer;
    ShapePoint inner;
    ShapePoint upperOuter;
    ShapePoint upperInner;
    ShapePoint lowerOuter;
    ShapePoint lowerInner;
};

struct IrisEstimate {
    ShapePoint centre;
    double radius = 0;
    bool refined = false; // false: the centre is the middle of the eye opening
};

// An iris is about this wide a part of the eye opening, corner to corner.
constexpr double IRIS_RADIUS_PER_EYE_WIDTH = 0.22;

// Without an image, or when the eye is small, nearly closed, too near the image edge, or shows
// no dark disc against its whites, the centre is the middle of the opening.
IrisEstimate LocateIris(const GreyImage* image, const EyeOutline& eye);

} // namespace nivra
