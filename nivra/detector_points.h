// Turns the 68 points of dlib's landmark model into the program's 87 detector points. The
// mapping group by group is documented in nivra/nivra.h.
#pragma once

#include <array>
#include <vector>

#include "face/face_landmarks.h"
#include "nivra/grey_image.h"
#include "nivra/shape_points.h"

namespace nivra {

using DetectorPoints = std::array<LandmarkPoint, DETECTOR_POINT_COUNT>;

// The image, when given, places the pupils on the irises it shows; without it they sit in the
// middle of each eye opening.
DetectorPoints DetectorPointsFromShape(const Shape68& shape, const GreyImage* image);

// The face's roll in degrees, 0 for an upright face: 270 minus the direction angle of the
// face's up axis (the line through the eye centres turned towards the brows), in (-180, 180].
double FaceAngleDegrees(const DetectorPoints& points);

// count points spaced evenly by arc length along the polyline, the first and last on its ends.
std::vector<ShapePoint> ResampleByArcLength(const ShapePoint* points, int pointCount, int count);

// How thick a brow is, against the eye width below it, at its inner and at its outer end.
constexpr double BROW_THICKNESS_INNER = 0.26;
constexpr double BROW_THICKNESS_OUTER = 0.16;

} // namespace nivra
