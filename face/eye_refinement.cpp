// The eyes of a template-placed face moved onto the photo: the iris found along the corner
// line, the lids fitted as parabolas through the corners, the pupil on the darkest pixels, and
// the inner corners levelled; then the eyebrows and the lips.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "face/face_lines.h"
#include "face/face_refinement.h"
#include "face/face_rounding.h"

namespace {

constexpr int LID_SAMPLES = 20;

TPoint<double> ToPoint(const CVector& v) { return {v.x, v.y}; }
CVector FromPoint(const TPoint<double>& p) { return {p.x, p.y}; }

// One lid's samples for the length of one eye's refinement.
struct LidSamples {
    CFace::EYE_SAMPLE_POINT records[LID_SAMPLES];
    CFace::EYE_SAMPLE_POINT* list[LID_SAMPLES] = {};
    std::int32_t count = 0;
    std::int32_t good = 0;

    CFace::EYE_SAMPLE_POINT& Add(int index, const CVector& edge, double xn, double yn)
    {
        CFace::EYE_SAMPLE_POINT& r = records[index - 1];
        r = {index, 0, edge.x, edge.y, xn, yn, yn / (xn * xn - xn)};
        list[count++] = &r;
        return r;
    }
};

// Puts the two lid points on the parabola of curvature f through the corners.
void PlaceLid(LandmarkPoint* eye, int first, const CVector& O, const CVector& dir, const CVector& up, double w,
              double f)
{
    const FaceLine cornerLine = FaceLine::Along(O, dir);
    for (int k = first; k < first + 2; ++k) {
        const CVector foot = cornerLine.Foot(ToVector(eye[k]));
        const double t = (foot - O).Length() / w;
        eye[k] = RoundToPoint(foot + up * ((t * t - t) * f * w));
    }
}

} // namespace

void SelectIrisInterval(double& c, bool& cValid, double& d, bool& dValid, double halfWidth, double& irisStart,
                        double& irisEnd)
{
    if (d - c >= 0.55) {
        if (std::abs(c - 0.5) > std::abs(d - 0.5)) {
            cValid = false;
            irisStart = d - 0.5;
            irisEnd = d;
            return;
        }
        dValid = false;
        d = 0;
    }
    if (cValid && dValid) {
        if (d - c >= 0.3) {
            irisStart = (c + d) / 2 - halfWidth;
            irisEnd = (c + d) / 2 + halfWidth;
        } else {
            irisStart = c;
            irisEnd = d;
        }
    } else if (cValid) {
        irisStart = c;
        irisEnd = c + 0.5;
    } else if (dValid) {
        irisStart = d - 0.5;
        irisEnd = d;
    } else {
        irisStart = irisEnd = 0;
    }
}

double ClampLidCurvature(double f, bool upper) { return upper ? std::clamp(f, -1.2, -0.8) : std::min(f, 0.85); }

void CFace::RefineEyes(const CImageDataInfo& image)
{
    if (profile)
        return;
    RefineEye(true, image);
    RefineEye(false, image);

    // Both inner corners at the same signed distance from the line of the outer corners.
    LandmarkPoint* p = frontalPoints;
    const FaceLine outer = FaceLine::Along(ToVector(p[35]), measures.rightAxis);
    if (outer.usable) {
        const CVector P36 = ToVector(p[36]), P42 = ToVector(p[42]);
        const CVector F36 = outer.Foot(P36), F42 = outer.Foot(P42);
        const CVector a = ((P36 - F36) + (P42 - F42)) * 0.5;
        p[36] = RoundToPoint(F36 + a);
        p[42] = RoundToPoint(F42 + a);
    }

    RefineEyebrows(image);
    RefineLips(image);
}

void CFace::RefineEye(bool left, const CImageDataInfo& image)
{
    if (profile || !image.IsValid())
        return;
    LandmarkPoint* eye = frontalPoints + (left ? FRONTAL_LEFT_EYE : FRONTAL_RIGHT_EYE);
    LandmarkPoint* iris = frontalPoints + (left ? FRONTAL_LEFT_IRIS : FRONTAL_RIGHT_IRIS);
    const CVector O = ToVector(eye[EYE_OUTER_CORNER]);
    const CVector I = ToVector(eye[EYE_INNER_CORNER]);
    const double w = (I - O).Length();
    if (!(w > 0))
        return; // corners that coincide give the eye no direction
    const CVector dir = (I - O) * (1 / w);
    CVector up;
    up.SetPolar(1, dir.GetAngle() + (left ? -1 : 1) * std::numbers::pi / 2);
    const CVector down = -up;
    const CVector Ce = (ToVector(eye[2]) + ToVector(eye[3]) + ToVector(eye[4]) + ToVector(eye[5])) * 0.25;
    const std::int32_t W = RoundToInt32(std::ceil(0.05 * w));
    const FaceLine L0 = FaceLine::Along(Ce, up);
    const FaceLine LO = FaceLine::Through(O, Ce);
    const FaceLine LI = FaceLine::Through(I, Ce);
    const double tc = L0.DistanceTo(O) / w;

    // The iris: the first darkening from each corner along the corner line.
    const std::int32_t n = RoundToInt32(w);
    TPoint<double> found;
    std::int32_t mode = 1;
    double c = 0, d = 0;
    bool cValid = false, dValid = false;
    if (FindColorEdge(found, mode, image, n, ToPoint(O), dir, W)) {
        c = (FromPoint(found) - O).Length() / w;
        cValid = c < 0.55;
        if (!cValid)
            c = 0;
    }
    mode = 1;
    if (FindColorEdge(found, mode, image, n, ToPoint(I), -dir, W)) {
        d = (FromPoint(found) - O).Length() / w;
        dValid = d > 0.45;
        if (!dValid)
            d = 0;
    }
    double irisStart = 0, irisEnd = 0;
    SelectIrisInterval(c, cValid, d, dValid, 0.25 * measures.faceSize / w, irisStart, irisEnd);

    // Lid edges above and below the corner line, away from the iris.
    LidSamples upper, lower;
    const std::int32_t N = RoundToInt32(std::ceil(0.75 * w));
    for (int k = 1; k <= LID_SAMPLES; ++k) {
        const double xn = k / 21.0;
        if (irisStart <= xn && xn <= irisEnd)
            continue;
        const CVector p = O + dir * (k * (w / 21));
        const CVector q = CrossLines(FaceLine::Along(p, up), xn <= tc ? LO : LI);
        mode = 3;
        if (FindColorEdge(found, mode, image, N, ToPoint(q), up, W)) {
            const CVector e = FromPoint(found);
            CFace::EYE_SAMPLE_POINT& r = upper.Add(k, e, xn, (p - e).Length() / w);
            if (mode == 1 && r.f > -2 && r.f < -0.3) {
                r.group = 100;
                ++upper.good;
            }
        }
        mode = 3;
        if (FindColorEdge(found, mode, image, N, ToPoint(q), down, W)) {
            const CVector e = FromPoint(found);
            CFace::EYE_SAMPLE_POINT& r = lower.Add(k, e, xn, -(p - e).Length() / w);
            if (mode == 1 && r.f < 2) {
                r.group = 100;
                ++lower.good;
            }
        }
    }
    const double fU = SelectLidCurvature(upper.list, upper.count, upper.good);
    if (fU != 0)
        PlaceLid(eye, EYE_UPPER_OUTER, O, dir, up, w, ClampLidCurvature(fU, true));
    const double fL = SelectLidCurvature(lower.list, lower.count, lower.good);
    if (fL != 0)
        PlaceLid(eye, EYE_LOWER_OUTER, O, dir, up, w, ClampLidCurvature(fL, false));

    // The pupil: the centre of the darkest pixels between the lids across the iris's middle.
    if (!(cValid || dValid) || irisEnd - irisStart < 0.3)
        return;
    const double m = (irisStart + irisEnd) / 2;
    const FaceLine sides[2] = {FaceLine::Along(O + dir * ((m - 0.1) * w), up),
                               FaceLine::Along(O + dir * ((m + 0.1) * w), up)};
    const FaceLine lids[2] = {FaceLine::Through(ToVector(eye[2]), ToVector(eye[3])),
                              FaceLine::Through(ToVector(eye[4]), ToVector(eye[5]))};
    std::int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const FaceLine& s : sides)
        for (const FaceLine& l : lids) {
            const double det = s.a * l.b - l.a * s.b;
            if (!s.usable || !l.usable || det == 0)
                return; // the lids run along the search lines: no closed area to look in
            const LandmarkPoint corner = RoundToPoint(CrossLines(s, l));
            minX = std::min(minX, corner.x);
            minY = std::min(minY, corner.y);
            maxX = std::max(maxX, corner.x);
            maxY = std::max(maxY, corner.y);
        }
    // Lid lines nearly along the search lines would reach far off; the pupil lies within an eye
    // width of the eye.
    std::int64_t eyeMinX = INT32_MAX, eyeMinY = INT32_MAX, eyeMaxX = INT32_MIN, eyeMaxY = INT32_MIN;
    for (int k = 0; k < 6; ++k) {
        eyeMinX = std::min<std::int64_t>(eyeMinX, eye[k].x);
        eyeMinY = std::min<std::int64_t>(eyeMinY, eye[k].y);
        eyeMaxX = std::max<std::int64_t>(eyeMaxX, eye[k].x);
        eyeMaxY = std::max<std::int64_t>(eyeMaxY, eye[k].y);
    }
    const std::int64_t reach = static_cast<std::int64_t>(std::ceil(w));
    minX = static_cast<std::int32_t>(std::max<std::int64_t>(minX, eyeMinX - reach));
    minY = static_cast<std::int32_t>(std::max<std::int64_t>(minY, eyeMinY - reach));
    maxX = static_cast<std::int32_t>(std::min<std::int64_t>(maxX, eyeMaxX + reach));
    maxY = static_cast<std::int32_t>(std::min<std::int64_t>(maxY, eyeMaxY + reach));
    double sum = 0, sumX = 0, sumY = 0;
    for (std::int32_t y = minY; y <= maxY; ++y)
        for (std::int32_t x = minX; x <= maxX; ++x) {
            const CVector at{static_cast<double>(x), static_cast<double>(y)};
            if (sides[0].ValueAt(at) * sides[1].ValueAt(at) >= 0 || lids[0].ValueAt(at) * lids[1].ValueAt(at) >= 0)
                continue;
            Vector3d color; // black where the image has no pixel
            image.GetPixelColor(color, x, y);
            const double mx = std::max({color.x, color.y, color.z});
            if (mx < 0.15) {
                const double weight = 0.15 - mx;
                sum += weight;
                sumX += weight * x;
                sumY += weight * y;
            }
        }
    if (sum <= 0)
        return;
    const LandmarkPoint pupil{RoundToInt32(sumX / sum), RoundToInt32(sumY / sum)};
    const std::int32_t dx = pupil.x - iris[0].x, dy = pupil.y - iris[0].y;
    iris[0] = pupil;
    for (int k = 1; k <= 2; ++k)
        iris[k] = {iris[k].x + dx, iris[k].y + dy};
}
