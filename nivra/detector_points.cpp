#include "nivra/detector_points.h"

#include <cmath>
#include <numbers>

#include "nivra/iris_locator.h"

namespace nivra {

namespace {

LandmarkPoint Round(ShapePoint p)
{
    return {static_cast<std::int32_t>(std::lrint(p.x)), static_cast<std::int32_t>(std::lrint(p.y))};
}

// The brow's eight points from the model's five along it (given from the inner end outwards):
// the model marks the brow's upper part, so the lower edge lies a brow's thickness further down
// the face, thinning towards the outer end; the two ends sit half a thickness down.
void PlaceBrow(const ShapePoint (&alongInnerToOuter)[5], ShapePoint down, double eyeWidth, LandmarkPoint* out)
{
    auto thickness = [&](int i) {
        return eyeWidth * (BROW_THICKNESS_INNER + (BROW_THICKNESS_OUTER - BROW_THICKNESS_INNER) * i / 4.0);
    };
    out[BROW_INNER_END] = Round(alongInnerToOuter[0] + (0.5 * thickness(0)) * down);
    for (int i = 1; i <= 3; ++i) {
        out[BROW_UPPER_EDGE + i - 1] = Round(alongInnerToOuter[i]);
        // Lower edge runs from the outer end back to the inner end.
        out[BROW_LOWER_EDGE + 3 - i] = Round(alongInnerToOuter[i] + thickness(i) * down);
    }
    out[BROW_OUTER_END] = Round(alongInnerToOuter[4] + (0.5 * thickness(4)) * down);
}

void PlaceEye(const EyeOutline& eye, LandmarkPoint* out)
{
    out[EYE_OUTER_CORNER] = Round(eye.outer);
    out[EYE_INNER_CORNER] = Round(eye.inner);
    out[EYE_UPPER_OUTER] = Round(eye.upperOuter);
    out[EYE_UPPER_INNER] = Round(eye.upperInner);
    out[EYE_LOWER_OUTER] = Round(eye.lowerOuter);
    out[EYE_LOWER_INNER] = Round(eye.lowerInner);
}

// Pupil, then the ring: towards the inner corner, up the face, and the two opposite points.
void PlaceIris(const GreyImage* image, const EyeOutline& eye, ShapePoint up, LandmarkPoint* pupil, LandmarkPoint* ring)
{
    const IrisEstimate iris = LocateIris(image, eye);
    const ShapePoint axis = eye.inner - eye.outer;
    const double width = std::hypot(axis.x, axis.y);
    const ShapePoint towardsInner = width > 0 ? (1.0 / width) * axis : ShapePoint{};
    *pupil = Round(iris.centre);
    ring[0] = Round(iris.centre + iris.radius * towardsInner);
    ring[1] = Round(iris.centre + iris.radius * up);
    ring[2] = Round(iris.centre - iris.radius * towardsInner);
    ring[3] = Round(iris.centre - iris.radius * up);
}

} // namespace

double FaceAngleDegrees(const DetectorPoints& d)
{
    auto eyeCentre = [&](int eye) {
        return 0.5 * ShapePoint{static_cast<double>(d[eye + EYE_OUTER_CORNER].x + d[eye + EYE_INNER_CORNER].x),
                                static_cast<double>(d[eye + EYE_OUTER_CORNER].y + d[eye + EYE_INNER_CORNER].y)};
    };
    const ShapePoint across = eyeCentre(DETECTOR_RIGHT_EYE) - eyeCentre(DETECTOR_LEFT_EYE);
    if (across.x == 0 && across.y == 0)
        return 0;
    // Up is across turned a quarter against the image's clockwise sense: (1, 0) becomes (0, -1).
    const double upAngle = std::atan2(-across.x, across.y) * 180 / std::numbers::pi;
    double angle = 270 - (upAngle < 0 ? upAngle + 360 : upAngle);
    if (angle > 180)
        angle -= 360;
    else if (angle <= -180)
        angle += 360;
    return angle;
}

std::vector<ShapePoint> ResampleByArcLength(const ShapePoint* points, int pointCount, int count)
{
    std::vector<ShapePoint> result;
    if (pointCount <= 0 || count <= 0)
        return result;
    std::vector<double> along(pointCount, 0.0);
    for (int i = 1; i < pointCount; ++i)
        along[i] = along[i - 1] + Distance(points[i - 1], points[i]);
    const double total = along[pointCount - 1];
    result.reserve(count);
    int segment = 0;
    for (int k = 0; k < count; ++k) {
        if (k == count - 1 || total <= 0) {
            result.push_back(k == 0 ? points[0] : points[pointCount - 1]);
            continue;
        }
        const double target = total * k / (count - 1);
        while (segment < pointCount - 2 && along[segment + 1] < target)
            ++segment;
        const double length = along[segment + 1] - along[segment];
        const double t = length > 0 ? (target - along[segment]) / length : 0.0;
        result.push_back(points[segment] + t * (points[segment + 1] - points[segment]));
    }
    return result;
}

DetectorPoints DetectorPointsFromShape(const Shape68& s, const GreyImage* image)
{
    namespace m = shape68;
    DetectorPoints out{};

    const ShapePoint* l = &s[m::LEFT_EYE];
    const ShapePoint* r = &s[m::RIGHT_EYE];
    const EyeOutline leftEye{l[0], l[3], l[1], l[2], l[5], l[4]};
    const EyeOutline rightEye{r[3], r[0], r[2], r[1], r[4], r[5]};

    // The face's own directions: across from the left eye to the right one, and down towards
    // the chin at a right angle to it.
    const ShapePoint eyeAxis = Midpoint(rightEye.outer, rightEye.inner) - Midpoint(leftEye.outer, leftEye.inner);
    const double eyeDistance = std::hypot(eyeAxis.x, eyeAxis.y);
    const ShapePoint across = eyeDistance > 0 ? (1.0 / eyeDistance) * eyeAxis : ShapePoint{1, 0};
    const ShapePoint down{-across.y, across.x};
    const ShapePoint up{across.y, -across.x};

    // Contour: each half of the jaw line, ear to chin, becomes ten points, so that the chin is
    // point 9 of 19.
    const std::vector<ShapePoint> leftJaw = ResampleByArcLength(&s[m::JAW], m::JAW_CHIN - m::JAW + 1, 10);
    const std::vector<ShapePoint> rightJaw = ResampleByArcLength(&s[m::JAW_CHIN], m::JAW_CHIN - m::JAW + 1, 10);
    for (int i = 0; i < 10; ++i) {
        out[DETECTOR_CONTOUR + i] = Round(leftJaw[i]);
        out[DETECTOR_CHIN + i] = Round(rightJaw[i]);
    }

    const ShapePoint* lb = &s[m::LEFT_BROW];
    const ShapePoint* rb = &s[m::RIGHT_BROW];
    const ShapePoint leftBrow[5] = {lb[4], lb[3], lb[2], lb[1], lb[0]};
    const ShapePoint rightBrow[5] = {rb[0], rb[1], rb[2], rb[3], rb[4]};
    PlaceBrow(leftBrow, down, Distance(leftEye.outer, leftEye.inner), &out[DETECTOR_LEFT_BROW]);
    PlaceBrow(rightBrow, down, Distance(rightEye.outer, rightEye.inner), &out[DETECTOR_RIGHT_BROW]);

    PlaceEye(leftEye, &out[DETECTOR_LEFT_EYE]);
    PlaceEye(rightEye, &out[DETECTOR_RIGHT_EYE]);
    PlaceIris(image, leftEye, up, &out[DETECTOR_LEFT_PUPIL], &out[DETECTOR_LEFT_IRIS_RING]);
    PlaceIris(image, rightEye, up, &out[DETECTOR_RIGHT_PUPIL], &out[DETECTOR_RIGHT_IRIS_RING]);

    // Nose: the tip, and a ring round it. The model gives the tip, the bridge above it and five
    // points under it; the wings sit a little above the outer two of those, and the ring's upper
    // points beside the lower bridge, a half nose width apart.
    LandmarkPoint* nose = &out[DETECTOR_NOSE];
    const ShapePoint tip = s[m::NOSE_TIP];
    const ShapePoint belowTip = s[m::NOSE_BASE + 2];
    const ShapePoint lift = 0.3 * (tip - belowTip);
    nose[NOSE_TIP] = Round(tip);
    nose[NOSE_UPPER_LEFT] = Round(s[m::NOSE_BRIDGE + 2] + 0.55 * (s[m::NOSE_BASE + 0] - belowTip));
    nose[NOSE_LEFT_WING] = Round(s[m::NOSE_BASE + 0] + lift);
    nose[NOSE_LOWER_LEFT] = Round(s[m::NOSE_BASE + 1]);
    nose[NOSE_BELOW_TIP] = Round(belowTip);
    nose[NOSE_LOWER_RIGHT] = Round(s[m::NOSE_BASE + 3]);
    nose[NOSE_RIGHT_WING] = Round(s[m::NOSE_BASE + 4] + lift);
    nose[NOSE_UPPER_RIGHT] = Round(s[m::NOSE_BRIDGE + 2] + 0.55 * (s[m::NOSE_BASE + 4] - belowTip));

    // Mouth: the outer lip rows are the model's own five points each; the inner rows have three
    // between the inner corners, and the two outer ones of five halve the way to those corners.
    LandmarkPoint* mouth = &out[DETECTOR_MOUTH];
    mouth[MOUTH_LEFT_CORNER] = Round(s[m::OUTER_LIPS + 0]);
    mouth[MOUTH_RIGHT_CORNER] = Round(s[m::OUTER_LIPS + 6]);
    for (int i = 0; i < 5; ++i) {
        mouth[MOUTH_UPPER_OUTER + i] = Round(s[m::OUTER_LIPS + 1 + i]);
        mouth[MOUTH_LOWER_OUTER + i] = Round(s[m::OUTER_LIPS + 11 - i]);
    }
    const ShapePoint innerLeft = s[m::INNER_LIPS + 0];
    const ShapePoint innerRight = s[m::INNER_LIPS + 4];
    const ShapePoint upperInner[3] = {s[m::INNER_LIPS + 1], s[m::INNER_LIPS + 2], s[m::INNER_LIPS + 3]};
    const ShapePoint lowerInner[3] = {s[m::INNER_LIPS + 7], s[m::INNER_LIPS + 6], s[m::INNER_LIPS + 5]};
    mouth[MOUTH_UPPER_INNER + 0] = Round(Midpoint(innerLeft, upperInner[0]));
    mouth[MOUTH_LOWER_INNER + 0] = Round(Midpoint(innerLeft, lowerInner[0]));
    for (int i = 0; i < 3; ++i) {
        mouth[MOUTH_UPPER_INNER + 1 + i] = Round(upperInner[i]);
        mouth[MOUTH_LOWER_INNER + 1 + i] = Round(lowerInner[i]);
    }
    mouth[MOUTH_UPPER_INNER + 4] = Round(Midpoint(upperInner[2], innerRight));
    mouth[MOUTH_LOWER_INNER + 4] = Round(Midpoint(lowerInner[2], innerRight));
    return out;
}

} // namespace nivra
