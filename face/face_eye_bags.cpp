// Under each eye of a frontal face: the heal area (a hard patch the eye-bag reduction heals),
// the soft eye-bag region it is blended through, the crow's-feet region beside the eye, and
// the skin colour under the eye bag.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "face/face_model.h"
#include "face/face_region_steps.h"
#include "face/face_rounding.h"
#include "face/skin_lab.h"
#include "foundation/region_in_place.h"
#include "imageprocess/region_feather.h"
#include "imageprocess/precalc_data.h"
#include "imageprocess/region_drawing.h"
#include "imageprocess/resize.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Where the line through p along d meets the line through q along e; p itself when the lines
// are parallel.
CVector Meet(const CVector& p, const CVector& d, const CVector& q, const CVector& e)
{
    const double cross = d.x * e.y - d.y * e.x;
    if (std::fabs(cross) < 1e-12)
        return p;
    const double s = ((q.x - p.x) * e.y - (q.y - p.y) * e.x) / cross;
    return p + d * s;
}

CVector Unit(const CVector& v)
{
    CVector unit;
    v.GetUnit(unit);
    return unit;
}

// Half away from zero.
LandmarkPoint RoundAway(const CVector& v)
{
    return {RoundToInt32(std::round(v.x)), RoundToInt32(std::round(v.y))};
}

POINT ToPOINT(const LandmarkPoint& p) { return {p.x, p.y}; }

// The target combined with the other region. Two valid regions take the minimum or the
// difference inside the target's own mask (the same region, without building a new mask).
bool Combine(CSelectedRegion& target, const CSelectedRegion& other, std::int32_t mode)
{
    if (&target != &other && facesteps::HoldsPlaceableMask(target) && facesteps::HoldsPlaceableMask(other)) {
        if (mode == CSelectedRegion::COMBINE_MINIMUM)
            return MinimumInPlace(target, other);
        if (mode == CSelectedRegion::COMBINE_SUBTRACT) {
            const CSelectedRegion* cut[1] = {&other};
            return SubtractRegionsInPlace(target, cut, 1);
        }
    }
    const CSelectedRegion* both[2] = {&target, &other};
    return target.CombineRegions(both, 2, mode);
}

} // namespace

bool CFace::GenerateEyeBagAndCrowsFeet(CSelectedRegion& eyeBag, CSelectedRegion& healArea,
                                       CSelectedRegion& crowsFeet, bool side, LandmarkPoint (&points)[11]) const
{
    const LandmarkPoint* Ep = frontalPoints + (side ? 35 : 41);
    CVector E[6];
    for (int i = 0; i < 6; ++i)
        E[i] = ToVector(Ep[i]);
    const CVector N = ToVector(frontalPoints[side ? 54 : 60]);
    const CVector T = ToVector(frontalPoints[side ? 0 : 18]);
    const CVector& H = measures.rightAxis;
    const CVector& U = measures.upAxis;
    const double w = side ? measures.leftEyeWidth : measures.rightEyeWidth;
    const double a = measures.faceSize;
    const CVector O = side ? -H : H;
    const CVector D = -U;
    const CSelectedRegion& face = partRegions[PART_FACE];

    // Construction points on the line through the nose point along the face's width.
    const CVector X1 = Meet(E[1], D, N, H), X0 = Meet(E[0], D, N, H);
    const CVector X4 = Meet(E[4], D, N, H), X5 = Meet(E[5], D, N, H);

    LandmarkPoint A[6] = {RoundAway(E[1] + Unit(E[1] - E[3]) * (0.3 * w)), RoundAway(E[1] + D * (0.3 * a)),
                          RoundAway(E[5] + D * (0.3 * a)),                 RoundAway(E[4] + D * (0.3 * a)),
                          RoundAway(E[0] + D * (0.4 * a)),                 RoundAway(E[0] + Unit(E[0] - E[2]) * (0.5 * w))};
    LandmarkPoint B[6] = {A[5],
                          RoundToPoint((X0 * 3.0 + ToVector(A[4])) * 0.25),
                          RoundToPoint((X4 * 3.0 + ToVector(A[3])) * 0.25),
                          RoundToPoint((X5 * 3.0 + ToVector(A[2])) * 0.25),
                          RoundToPoint((ToVector(A[1]) + X1) * 0.5),
                          A[0]};
    for (int i = 0; i < 6; ++i)
        points[i] = A[i];
    for (int i = 1; i < 6; ++i)
        points[5 + i] = B[i];

    POINT upper[6], lower[6];
    for (int i = 0; i < 6; ++i) {
        upper[i] = ToPOINT(A[i]);
        lower[i] = ToPOINT(B[i]);
    }
    if (ImageProcess::GenerateRegionFromTwoConnectedCurves(healArea, upper, 6, lower, 6, 0.5f, 0.5f))
        ImageProcess::FeatherRegion(healArea, 0.2 * a, true);
    facesteps::FeatherInto(healArea, eyeBag, 0.5 * a);
    Combine(healArea, face, CSelectedRegion::COMBINE_MINIMUM);
    Combine(eyeBag, face, CSelectedRegion::COMBINE_MINIMUM);
    // The heal area is a hard mask; the eye bag keeps its soft edge.
    if (healArea.IsValid())
        for (std::int32_t y = 0; y < healArea.mask.height; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(healArea.mask.GetPixelPtr(0, y));
            for (std::int32_t x = 0; x < healArea.mask.width; ++x)
                row[x] = row[x] ? 65535 : 0;
        }

    // Crow's feet: a wedge from the eye towards the side of the face.
    const CVector offset = O * (-0.2 * w);
    const CVector Pc{E[1].x + RoundToInt32(offset.x), E[1].y + RoundToInt32(offset.y)};
    CVector R1 = O;
    R1.Rotate((side ? 20.0 : -20.0) * kDegree);
    CVector R2 = R1;
    R2.Rotate((side ? -50.0 : 50.0) * kDegree);
    const LandmarkPoint X20 = RoundToPoint(Meet(E[0], R1, T, U));
    const LandmarkPoint X50 = RoundToPoint(Meet(Pc, R2, T, U));
    const POINT wedge[4] = {ToPOINT(Ep[0]), ToPOINT(X20), ToPOINT(X50), ToPOINT(RoundToPoint(Pc))};
    if (ImageProcess::GenerateRegionFromPolygon(crowsFeet, wedge, 4))
        ImageProcess::FeatherRegion(crowsFeet, 0.5 * a, true);
    Combine(crowsFeet, eyeBag, CSelectedRegion::COMBINE_SUBTRACT);
    return Combine(crowsFeet, face, CSelectedRegion::COMBINE_MINIMUM);
}

double* CFace::SampleEyeBagColor(double colour[3], const CSelectedRegion& eyeBag, const CImageDataInfo& image,
                                 const LandmarkPoint* samples) const
{
    std::copy(skinToneStats + 6, skinToneStats + 9, colour);
    const ImageProcess::PrecalcData* tables = ImageProcess::GetPrecalcData();
    const LAB_CONVERSION_CONTEXT& lab = GetLabConversion();
    if (!eyeBag.IsValid() || !samples || !image.IsValid() || image.bytesPerChannel > 2 || !tables || !lab.fTable)
        return colour;
    // Only the part of the region's box inside the image is read.
    IntRect box;
    if (!IntersectIntRect(box, eyeBag.GetRect(), {0, 0, image.width, image.height}))
        return colour;
    CImageDataInfo crop(box.Width(), box.Height(), image);
    if (!crop.IsValid() || !image.CopyRect(crop, 0, 0, box.left, box.top, box.Width(), box.Height()))
        return colour;
    double gx = 1.0, gy = 1.0;
    const double S = measures.faceSize;
    if (S > 16.0) {
        const std::int32_t width = std::max(1, RoundToInt32(crop.width * 16.0 / S));
        const std::int32_t height = std::max(1, RoundToInt32(crop.height * 16.0 / S));
        CImageDataInfo scaled;
        if (!ImageProcess::ResizeImage(crop, scaled, width, height, ImageProcess::RESAMPLE_BOX, nullptr))
            return colour;
        gx = static_cast<double>(width) / crop.width;
        gy = static_cast<double>(height) / crop.height;
        crop = std::move(scaled);
    }
    const std::uint16_t* linearize = tables->Curve16(ImageProcess::PCD_CURVE_LINEARIZE);
    double found[3][3];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const std::int32_t x = RoundToInt32((samples[k].x - box.left) * gx);
        const std::int32_t y = RoundToInt32((samples[k].y - box.top) * gy);
        const unsigned char* p = crop.GetPixelPtr(x, y);
        if (!p)
            continue;
        std::uint32_t red, green, blue;
        skinlab::ReadPixel16(p, crop.channels, crop.bytesPerChannel, red, green, blue);
        float value[3];
        skinlab::EncodedToLab(red, green, blue, linearize, lab, value);
        for (int i = 0; i < 3; ++i)
            found[count][i] = value[i];
        ++count;
    }
    if (count == 0)
        return colour;
    int skip = -1;
    if (count == 3) {
        const double meanL = (found[0][0] + found[1][0] + found[2][0]) / 3.0;
        double farthest = -1.0;
        int which = 0;
        for (int k = 0; k < 3; ++k) {
            const double distance = std::fabs(found[k][0] - meanL);
            if (distance > farthest) {
                farthest = distance;
                which = k;
            }
        }
        if (farthest > 5.0)
            skip = which;
    }
    for (int i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (int k = 0; k < count; ++k)
            sum += k == skip ? 0.0 : found[k][i];
        colour[i] = sum / (skip >= 0 ? count - 1 : count);
    }
    return colour;
}
