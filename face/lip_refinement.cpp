// The lip rows of a template-placed face moved onto the photo: the outer rows slide along the
// face's midline until the colour under them turns from skin to lip; an open mouth's inner rows
// follow them.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "face/face_lines.h"
#include "face/face_refinement.h"
#include "face/face_rounding.h"

namespace {

constexpr int MOUTH_POINTS = 22;

struct LipColor {
    double h = 0, s = 0, v = 0;
    double Y = 0, U = 0, V = 0;
};

LipColor ToLipColor(const Vector3d& rgb)
{
    LipColor c;
    RGBToHSV(rgb.x, rgb.y, rgb.z, c.h, c.s, c.v);
    RGBToYUV(rgb.x, rgb.y, rgb.z, c.Y, c.U, c.V);
    return c;
}

// Whether `now` shows the lip's edge against the skin colour `ref`.
bool IsLipEdge(const LipColor& ref, const LipColor& now, bool upper)
{
    double dh = std::abs(ref.h - now.h);
    if (dh > 180)
        dh = 360 - dh;
    const double hueTerm = now.s < 0.1 ? 0.0 : std::min(0.1, now.s - 0.1) / 0.1 * dh;
    if (upper) {
        const double chroma = now.V > ref.V ? std::hypot(ref.U - now.U, ref.V - now.V) : 0.0;
        const double dark = now.Y < ref.Y ? 0.03 * std::min(1.0, std::abs(ref.Y - now.Y) / 0.2) : 0.0;
        return (dark + chroma >= 0.05 || hueTerm >= 8) && dh > 3;
    }
    const double redRef = std::min(ref.h, 360 - ref.h), redNow = std::min(now.h, 360 - now.h);
    return (now.V - ref.V > 0.08 || hueTerm >= 6) && redRef > redNow;
}

// Ceil of a distance as an offset, held to a range no face reaches.
std::int32_t CeilOffset(double distance)
{
    return static_cast<std::int32_t>(std::ceil(std::clamp(distance, -1e6, 1e6)));
}

// Moves the points by rint of the shift times each factor.
void ShiftRow(LandmarkPoint* points, const CVector& shift, std::initializer_list<std::pair<int, double>> moves)
{
    for (const auto& [index, factor] : moves)
        points[index] = {points[index].x + RoundToInt32(factor * shift.x),
                         points[index].y + RoundToInt32(factor * shift.y)};
}

} // namespace

bool MouthHeightPlausible(double height, double u, bool open)
{
    return open ? 2 * u <= height && height <= 7 * u : 1.5 * u <= height && height <= 4 * u;
}

std::int32_t FindLipEdge(LandmarkPoint row[5], bool upper, const CImageDataInfo& image, const CVector& dir,
                         std::int32_t start, std::int32_t end)
{
    if (end < start || !image.IsValid())
        return 0;
    const CVector p1 = ToVector(row[1]), p2 = ToVector(row[2]), p3 = ToVector(row[3]);
    const double L1 = (p2 - p1).Length(), L2 = (p3 - p2).Length();
    // A segment of no length adds no samples.
    const CVector e1 = L1 > 0 ? (p2 - p1) * (1 / L1) : CVector{};
    const CVector e2 = L2 > 0 ? (p3 - p2) * (1 / L2) : CVector{};
    const std::int32_t jFirst = -CeilOffset(L1), jLast = CeilOffset(L2);

    bool haveReference = false;
    LipColor reference;
    for (std::int64_t i = start; i <= end; ++i) {
        Vector3d sum;
        int inside = 0;
        for (std::int32_t j = jFirst; j <= jLast; ++j) {
            const LandmarkPoint at = RoundToPoint(p2 + dir * static_cast<double>(i) + (j <= 0 ? e1 : e2) * j);
            Vector3d color;
            if (at.x < 0 || at.y < 0 || at.x >= image.width || at.y >= image.height ||
                !image.GetPixelColor(color, at.x, at.y))
                continue;
            sum = {sum.x + color.x, sum.y + color.y, sum.z + color.z};
            ++inside;
        }
        if (inside == 0)
            continue;
        const LipColor now = ToLipColor({sum.x / inside, sum.y / inside, sum.z / inside});
        if (!haveReference) {
            // The first offset that shows the image gives the colour to leave.
            reference = now;
            haveReference = true;
            continue;
        }
        if (!IsLipEdge(reference, now, upper))
            continue;
        if (i == 0)
            return 0;
        const CVector shift = dir * static_cast<double>(i);
        ShiftRow(row, shift, {{1, 1.0}, {2, 1.0}, {3, 1.0}, {0, 0.6}, {4, 0.6}});
        return static_cast<std::int32_t>(i);
    }
    return 0;
}

void CFace::RefineLips(const CImageDataInfo& image)
{
    if (profile || !image.IsValid())
        return;
    const LandmarkPoint* P = frontalPoints;
    LandmarkPoint m[MOUTH_POINTS];
    std::copy(P + FRONTAL_MOUTH, P + FRONTAL_MOUTH + MOUTH_POINTS, m);

    const CVector down = measures.midlineDir, up = -down;
    CVector across;
    across.SetPolar(1, down.GetAngle() - std::numbers::pi / 2);
    const double u = 0.25 * measures.faceSize;
    const bool open = mouthOpen != 0;

    // The upper lip lies between the nose and a line well below it.
    const CVector P57 = ToVector(P[57]);
    const FaceLine LN = FaceLine::Along(P57, across);
    double d = 0.8 * measures.faceSize;
    if (!open)
        d = std::max(d, FaceLine::Through(ToVector(P[61]), ToVector(P[62])).DistanceTo(P57));
    const FaceLine LB = FaceLine::Along(P57 + down * d, across);
    double gapN = 0, gapB = 0;
    bool allBelow = true;
    for (int k = 64; k <= 66; ++k) {
        const CVector q = ToVector(P[k]);
        allBelow = allBelow && LN.ValueAt(q) < 0;
        gapN = k == 64 ? LN.DistanceTo(q) : std::min(gapN, LN.DistanceTo(q));
        gapB = k == 64 ? LB.DistanceTo(q) : std::min(gapB, LB.DistanceTo(q));
    }
    if (!allBelow)
        gapN = 0;
    if (FindLipEdge(m + 2, true, image, down, -CeilOffset(0.6 * gapN), CeilOffset(gapB)) == 0)
        return;

    // The lower lip, searched upwards from the chin.
    const CVector P80 = ToVector(P[80]);
    const FaceLine LC = FaceLine::Along((ToVector(P[9]) * 3 + P80 * 2) * 0.2, across);
    const FaceLine LU = FaceLine::Along(ToVector(m[4]) + down * ((open ? 2 : 1) * u), across);
    const bool lowerFound =
        FindLipEdge(m + 17, false, image, up, -CeilOffset(LC.DistanceTo(P80)), CeilOffset(LU.DistanceTo(P80))) != 0;

    if (!MouthHeightPlausible((ToVector(m[4]) - ToVector(m[19])).Length(), u, open))
        return;

    if (open) {
        // The inner rows behind the outer ones, kept apart.
        const CVector m9 = ToVector(m[9]), m14 = ToVector(m[14]);
        CVector d9 = FaceLine::Along(ToVector(m[4]) + down * u, across).Foot(m9) - m9;
        CVector d14;
        if (lowerFound)
            d14 = FaceLine::Along(ToVector(m[19]) + up * (1.5 * u), across).Foot(m14) - m14;
        if (((m9 + d9) - (m14 + d14)).Length() < 0.5 * u) {
            d14 = d14 + down * (0.5 * u);
            d9 = d9 + up * (0.2 * u);
        }
        ShiftRow(m, d9, {{9, 1.0}, {8, 0.875}, {10, 0.875}, {7, 0.578}, {11, 0.578}});
        if (lowerFound)
            ShiftRow(m, d14, {{14, 1.0}, {13, 0.875}, {15, 0.875}, {12, 0.578}, {16, 0.578}});
    }
    std::copy(m, m + MOUTH_POINTS, frontalPoints + FRONTAL_MOUTH);
}
