// A face from the user's six key points: template placement, then (frontal) the face library's
// fit in a crop around the points, kept only when it agrees with them.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "face/face_detection.h"
#include "face/face_lines.h"
#include "face/face_model.h"
#include "face/face_rounding.h"
#include "imageprocess/color_profile.h"

namespace {

constexpr int KEY_POINT_COUNT = 6;
constexpr int FRONTAL_KEY_SLOTS[KEY_POINT_COUNT] = {35, 41, 53, 61, 62, 9};
constexpr int PROFILE_KEY_SLOTS[KEY_POINT_COUNT] = {15, 25, 24, 33, 36, 4};

// Which key point each fitted slot must stay near, in units of the face scale.
struct Tolerance {
    int keyPoint;
    int slot;
    double limit;
};
constexpr Tolerance FIT_TOLERANCES[] = {{0, 35, 0.2}, {1, 41, 0.2}, {3, 61, 0.2}, {4, 62, 0.2}, {5, 9, 0.3}};

CVector TurnedQuarter(const CVector& v)
{
    CVector turned;
    turned.SetPolar(v.Length(), v.GetAngle() + std::numbers::pi / 2);
    return turned;
}

// The frontal frame of the key points and the template placed in it.
struct FrontalFrame {
    CVector E0, E1, N, M1, M2, C;
    CVector e, n; // from the right eye towards the left one; up the face
    CVector M;    // midline top
    double S = 0;
};

void PlaceFrontalTemplate(CFace& face, const FrontalFrame& f)
{
    const FACE_TEMPLATE& t = face.frontalTemplate;
    LandmarkPoint* p = face.frontalPoints;
    const auto fromLeft = [&](const CVector& base, const CVector& v) { return base + f.S * (-f.e * v.x - f.n * v.y); };
    const auto fromRight = [&](const CVector& base, const CVector& v) { return base + f.S * (f.e * v.x - f.n * v.y); };

    for (int k = 1; k <= 5; ++k) {
        p[FRONTAL_LEFT_EYE + k] = RoundToPoint(fromLeft(f.E0, t.leftEye[k]));
        p[FRONTAL_RIGHT_EYE + k] = RoundToPoint(fromRight(f.E1, t.rightEye[k]));
    }
    const CVector leftPupil = fromLeft(f.E0, t.leftIris[0]);
    const CVector rightPupil = fromRight(f.E1, t.rightIris[0]);
    p[FRONTAL_LEFT_IRIS] = RoundToPoint(leftPupil);
    p[FRONTAL_RIGHT_IRIS] = RoundToPoint(rightPupil);
    for (int k = 1; k <= 2; ++k) {
        p[FRONTAL_LEFT_IRIS + k] = RoundToPoint(fromLeft(leftPupil, t.leftIris[k]));
        p[FRONTAL_RIGHT_IRIS + k] = RoundToPoint(fromRight(rightPupil, t.rightIris[k]));
    }
    for (int k = 0; k < 8; ++k) {
        p[FRONTAL_LEFT_BROW + k] = RoundToPoint(fromLeft(f.E0, t.leftEyebrow[k]));
        p[FRONTAL_RIGHT_BROW + k] = RoundToPoint(fromRight(f.E1, t.rightEyebrow[k]));
    }
    for (int k = 1; k <= 7; ++k)
        p[FRONTAL_NOSE + k] = RoundToPoint(fromLeft(f.N, t.nose[k]));
    const CVector* mouth = face.mouthOpen ? t.openMouth : t.closedMouth;
    for (int k = 2; k < 22; ++k)
        p[FRONTAL_MOUTH + k] = RoundToPoint(f.M1 + mouth[k].x * (f.M2 - f.M1) - f.S * mouth[k].y * f.n);

    // The contour hangs off the midline at the template's widths, its heights set by lines
    // across the face at the cheeks (halfway from eyes to mouth corners) and at the mouth.
    const FaceLine midline = FaceLine::Through(f.M, f.C);
    const CVector XA = CrossLines(midline, FaceLine::Along((f.E0 + f.M1) * 0.5, f.e));
    const CVector XB = CrossLines(midline, FaceLine::Along((f.E1 + f.M2) * 0.5, -f.e));
    const CVector XL = CrossLines(midline, FaceLine::Along(f.M1, f.e));
    const CVector XR = CrossLines(midline, FaceLine::Along(f.M2, -f.e));
    const CVector& M = f.M;
    const CVector& C = f.C;
    const CVector P[19] = {
        (XA + 2 * M) * (1.0 / 3),   (2 * XA + M) * (1.0 / 3),    XA,
        (XA + XL) * 0.5,            XL,                          (C + 3 * XL) * 0.25,
        (XL + C) * 0.5,             (7 * C + 3 * XL) * 0.1,      (XL + 9 * C) * 0.1,
        C,                          (XR + 9 * C) * 0.1,          (7 * C + 3 * XR) * 0.1,
        (C + XR) * 0.5,             (C + 3 * XR) * 0.25,         XR,
        (XR + XB) * 0.5,            XB,                          (2 * XB + M) * (1.0 / 3),
        (XB + 2 * M) * (1.0 / 3),
    };
    for (int k = 0; k < 19; ++k) {
        const CVector across = f.S * t.contourWidth[k] * f.e;
        p[FRONTAL_CONTOUR + k] = RoundToPoint(k <= 9 ? P[k] + across : P[k] - across);
    }
}

// The library's 87 points for the face in a crop around the key points, in photo coordinates;
// false when the library cannot fit there.
bool FitInCrop(const FrontalFrame& f, const CImageDataInfo& image, FACE_DETECT_SCALE& detectionScale,
               std::vector<LandmarkPoint>& points)
{
    const double h = FaceLine::Through(f.E0, f.E1).DistanceTo(f.C) / 2;
    const CVector Q0 = f.M + f.S * f.n + h * f.e;
    const CVector Q1 = Q0 - 2 * h * f.e;
    const CVector Q2 = Q1 - 2 * h * f.n;
    const CVector Q3 = Q2 + 2 * h * f.e;
    std::int32_t minX = INT32_MAX, minY = INT32_MAX, maxY = INT32_MIN;
    for (const CVector& q : {Q0, Q1, Q2, Q3}) {
        const LandmarkPoint r = RoundToPoint(q);
        minX = std::min(minX, r.x);
        minY = std::min(minY, r.y);
        maxY = std::max(maxY, r.y);
    }
    // Held well inside the int32 range: the crop below adds three box sides.
    constexpr std::int64_t kLimit = INT32_MAX / 8;
    const std::int64_t side = std::int64_t{maxY} - minY;
    if (std::abs(std::int64_t{minX}) > kLimit || std::abs(std::int64_t{minY}) > kLimit || side > kLimit)
        return false;

    FACE_DETECT_RESULT request;
    request.left = minX;
    request.top = minY;
    request.right = minX + static_cast<std::int32_t>(side);
    request.bottom = maxY;
    request.angle = 270 - f.e.GetAngle() * 180 / std::numbers::pi;
    request.size = h * std::numbers::sqrt2;
    request.flag = 0;

    const std::int32_t w = request.right - request.left, ht = request.bottom - request.top;
    const IntRect grown{request.left - w, request.top - ht, request.right + w, request.bottom + ht};
    IntRect crop;
    if (!IntersectIntRect(crop, grown, IntRect{0, 0, image.width, image.height}))
        return false;
    CImageDataInfo cropImage(crop.Width(), crop.Height(), image);
    if (!cropImage.IsValid() || !image.CopyRect(cropImage, 0, 0, crop.left, crop.top, crop.Width(), crop.Height()))
        return false;
    request.left -= crop.left;
    request.right -= crop.left;
    request.top -= crop.top;
    request.bottom -= crop.top;

    if (!FitFaceLandmarks(detectionScale, cropImage, ImageProcess::ColorProfile::CameraRGBProfile, request))
        return false;
    if (request.points.size() != static_cast<std::size_t>(DETECTOR_POINT_COUNT))
        return false;
    for (LandmarkPoint& p : request.points) {
        p.x += crop.left;
        p.y += crop.top;
    }
    points = std::move(request.points);
    return true;
}

bool FitAgrees(const std::vector<LandmarkPoint>& points, const LandmarkPoint* keyPoints, double S)
{
    LandmarkPoint slots[FRONTAL_SLOT_COUNT] = {};
    double irisRadius = 0;
    MapDetectorLandmarks(slots, irisRadius, points);
    for (const Tolerance& t : FIT_TOLERANCES) {
        const CVector key = ToVector(keyPoints[t.keyPoint]);
        if ((ToVector(slots[t.slot]) - key).Length() > t.limit * S)
            return false;
    }
    return true;
}

} // namespace

void CFace::InitFromKeyPoints(std::int32_t profileFace, std::int32_t mouthIsOpen, const LandmarkPoint* keyPoints,
                              std::int32_t count, const CImageDataInfo& image, FACE_DETECT_SCALE& detectionScale)
{
    if (!image.IsValid() || keyPoints == nullptr || count != KEY_POINT_COUNT)
        return;
    CVector K[KEY_POINT_COUNT];
    for (int k = 0; k < KEY_POINT_COUNT; ++k)
        K[k] = ToVector(keyPoints[k]);
    // Points that give the face no axis leave it as it was.
    if (profileFace == 0 ? keyPoints[0] == keyPoints[1] : keyPoints[1] == keyPoints[5])
        return;

    Reset();
    mouthOpen = mouthIsOpen;

    if (profileFace != 0) {
        profile = 1;
        LandmarkPoint* p = profilePoints;
        for (int k = 0; k < KEY_POINT_COUNT; ++k)
            p[PROFILE_KEY_SLOTS[k]] = keyPoints[k];
        const CVector &K0 = K[0], &K1 = K[1], &K2 = K[2], &K3 = K[3], &K4 = K[4], &K5 = K[5];
        side = K2.x * (K5.y - K1.y) + K2.y * (K1.x - K5.x) + (K1.y * K5.x - K1.x * K5.y) < 0 ? 1 : 0;
        const double length = (K5 - K1).Length();
        const CVector u = (K5 - K1) * (1 / length);
        const CVector v = TurnedQuarter(u);
        const CVector X = side == 1 ? v : -v;
        const double U = length / 5;
        BlendProfileTemplate(profileTemplate, (K0 - (K1 + K5) * 0.5).Length() / length);
        const PROFILE_TEMPLATE& t = profileTemplate;
        const auto place = [&](const CVector& base, const CVector& v2) { return base + U * (X * v2.x + u * v2.y); };

        p[PROFILE_CONTOUR + 0] = RoundToPoint(place(K1, t.contour[0]));
        p[PROFILE_CONTOUR + 1] = RoundToPoint(place(K1, t.contour[1]));
        for (int k : {3, 5, 6})
            p[PROFILE_CONTOUR + k] = RoundToPoint(place(K5, t.contour[k]));
        const CVector& fraction = t.nose[2];
        p[PROFILE_NOSE + 2] = RoundToPoint({K1.x + fraction.x * (K2.x - K1.x), K1.y + fraction.y * (K2.y - K1.y)});
        for (int k = 3; k <= 8; ++k)
            p[PROFILE_NOSE + k] = RoundToPoint(place(K2, t.nose[k]));
        for (int k = 1; k <= 5; ++k)
            p[PROFILE_EYE + k] = RoundToPoint(place(K0, t.eye[k]));
        const CVector pupil = place(K0, t.iris[0]);
        p[PROFILE_IRIS] = RoundToPoint(pupil);
        for (int k = 1; k <= 2; ++k)
            p[PROFILE_IRIS + k] = RoundToPoint(place(pupil, t.iris[k]));
        for (int k = 0; k < 8; ++k)
            p[PROFILE_BROW + k] = RoundToPoint(place(K0, t.eyebrow[k]));
        const CVector W = K4 - K3;
        const CVector* mouth = mouthOpen ? t.openMouth : t.closedMouth;
        const int last = mouthOpen ? 14 : 9;
        for (int k = 1; k <= last; ++k)
            p[PROFILE_MOUTH + k] = RoundToPoint(K3 + mouth[k].x * W + U * mouth[k].y * u);
        const CVector reference = ToVector(p[mouthOpen ? 45 : 41]);
        p[PROFILE_CONTOUR + 2] = RoundToPoint(reference + U * (0.3 * u - 0.1 * X));

        fitted = 1;
        CalcMeasures();
        GenerateThumbnail(image);
        RefineEyes(image);
        return;
    }

    profile = 0;
    for (int k = 0; k < KEY_POINT_COUNT; ++k)
        frontalPoints[FRONTAL_KEY_SLOTS[k]] = keyPoints[k];
    FrontalFrame f;
    f.E0 = K[0], f.E1 = K[1], f.N = K[2], f.M1 = K[3], f.M2 = K[4], f.C = K[5];
    const double d = (f.E0 - f.E1).Length();
    f.e = (f.E0 - f.E1) * (1 / d);
    f.n = TurnedQuarter(f.e);
    const double turn = CalcTurnValue(f.N, f.E0, f.E1);
    const double vertical = CalcVerticalValue(f.N, f.C, f.E0, f.E1);
    side = turn < 0 ? 1 : 0;
    BlendFrontalTemplate(frontalTemplate, turn, vertical);
    f.S = d * std::max(frontalTemplate.scaleLeft, frontalTemplate.scaleRight);
    const double c = frontalTemplate.midline;
    f.M = side == 1 ? f.E1 + c * (f.E0 - f.E1) : f.E0 + c * (f.E1 - f.E0);
    PlaceFrontalTemplate(*this, f);

    std::vector<LandmarkPoint> fit;
    if (FitInCrop(f, image, detectionScale, fit) && FitAgrees(fit, keyPoints, f.S) && InitFromLandmarks(fit, image)) {
        // The user's points and answer win over the library's.
        mouthOpen = mouthIsOpen;
        for (int k = 0; k < KEY_POINT_COUNT; ++k)
            frontalPoints[FRONTAL_KEY_SLOTS[k]] = keyPoints[k];
        CalcMeasures();
        return;
    }

    fitted = 1;
    CalcMeasures();
    GenerateThumbnail(image);
    RefineEyes(image);
}
