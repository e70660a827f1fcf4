// A fitted face from the points of one detection.
#include <algorithm>
#include <numbers>

#include "face/face_model.h"
#include "face/face_rounding.h"

namespace {

// Open when any pair of inner lip points lies farther apart than a tenth of the face scale.
bool InnerLipsApart(const LandmarkPoint* points, double faceScale)
{
    for (int k = 0; k < 5; ++k) {
        const CVector upper = ToVector(points[FRONTAL_MOUTH + MOUTH_UPPER_INNER + k]);
        const CVector lower = ToVector(points[FRONTAL_MOUTH + MOUTH_LOWER_INNER + k]);
        if ((upper - lower).Length() > 0.1 * faceScale)
            return true;
    }
    return false;
}

// An iris edge point: the pupil moved by the radius along the template offset's direction.
LandmarkPoint IrisEdge(const LandmarkPoint& pupil, double radius, const CVector& direction)
{
    CVector unit;
    if (!direction.GetUnit(unit))
        return pupil;
    return RoundToPoint(ToVector(pupil) + radius * unit);
}

} // namespace

void MapDetectorLandmarks(LandmarkPoint (&slots)[FRONTAL_SLOT_COUNT], double& radius,
                          const std::vector<LandmarkPoint>& points)
{
    for (int k = 0; k < DETECTOR_POINT_COUNT; ++k) {
        const int slot = FrontalSlotOfDetectorPoint(k);
        if (slot >= 0)
            slots[slot] = points[k];
    }
    const auto diameter = [&](int a, int b) { return (ToVector(points[a]) - ToVector(points[b])).Length(); };
    constexpr int L = DETECTOR_LEFT_IRIS_RING, R = DETECTOR_RIGHT_IRIS_RING;
    double largest = 0;
    for (const double d : {diameter(L, L + 2), diameter(R, R + 2), diameter(L + 1, L + 3), diameter(R + 1, R + 3)})
        largest = std::max(largest, d);
    radius = 0.5 * largest;
}

int CFace::InitFromLandmarks(const std::vector<LandmarkPoint>& points, const CImageDataInfo& image)
{
    if (!image.IsValid())
        return 0;
    // A profile detection's three points name no profile slot: the face cannot be placed from
    // them, and the caller asks the user for key points instead.
    if (points.size() != static_cast<std::size_t>(DETECTOR_POINT_COUNT))
        return 0;
    // Coinciding outer eye corners give the face no axis and no scale.
    if (points[DETECTOR_LEFT_EYE + EYE_OUTER_CORNER] == points[DETECTOR_RIGHT_EYE + EYE_OUTER_CORNER])
        return 0;

    profile = 0;
    double irisRadius = 0;
    MapDetectorLandmarks(frontalPoints, irisRadius, points);

    const CVector A = ToVector(frontalPoints[FRONTAL_LEFT_EYE + EYE_OUTER_CORNER]);
    const CVector B = ToVector(frontalPoints[FRONTAL_RIGHT_EYE + EYE_OUTER_CORNER]);
    const CVector N = ToVector(frontalPoints[FRONTAL_NOSE + NOSE_TIP]);
    const CVector C = ToVector(frontalPoints[FRONTAL_CHIN]);
    const double turn = CalcTurnValue(N, A, B);
    const double vertical = CalcVerticalValue(N, C, A, B);
    side = turn < 0 ? 1 : 0;

    const double d = (A - B).Length();
    const CVector e = (A - B) * (1 / d); // from the right eye towards the left one
    CVector n;                           // up the face
    n.SetPolar(e.Length(), e.GetAngle() + std::numbers::pi / 2);

    BlendFrontalTemplate(frontalTemplate, turn, vertical);
    const double faceScale = d * std::max(frontalTemplate.scaleLeft, frontalTemplate.scaleRight);

    LandmarkPoint* p = frontalPoints;
    const LandmarkPoint leftPupil = p[FRONTAL_LEFT_IRIS], rightPupil = p[FRONTAL_RIGHT_IRIS];
    for (int k = 1; k <= 2; ++k) {
        const CVector& t = frontalTemplate.leftIris[k];
        p[FRONTAL_LEFT_IRIS + k] = IrisEdge(leftPupil, irisRadius, -e * t.x - n * t.y);
        const CVector& u = frontalTemplate.rightIris[k];
        p[FRONTAL_RIGHT_IRIS + k] = IrisEdge(rightPupil, irisRadius, e * u.x - n * u.y);
    }

    mouthOpen = InnerLipsApart(p, faceScale) ? 1 : 0;
    fitted = 1;
    CalcMeasures();
    GenerateThumbnail(image);
    return 1;
}
