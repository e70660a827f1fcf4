// The eyebrow, eye, iris and eye-white masks of a face: one per side and the union of both
// for a frontal face, the one visible side for a profile face.
#include <cmath>

#include "face/face_model.h"
#include "face/face_region_steps.h"
#include "foundation/tile_runner.h"
#include "imageprocess/region_drawing.h"

namespace {

using facesteps::Combine;
using facesteps::Feather;

constexpr float kLidTension = 0.7f;

double Distance(const LandmarkPoint& a, const LandmarkPoint& b)
{
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// The iris as the closed curve through its two edge points and their reflections through
// the pupil, cut to the eye: an edge point placed outside the lids cannot carry the iris
// beyond them.
void BuildIris(CSelectedRegion& iris, const CSelectedRegion& eye, const LandmarkPoint& pupil,
               const LandmarkPoint& edge1, const LandmarkPoint& edge2, double feather)
{
    const LandmarkPoint ring[4] = {edge1, edge2, {2 * pupil.x - edge1.x, 2 * pupil.y - edge1.y},
                                   {2 * pupil.x - edge2.x, 2 * pupil.y - edge2.y}};
    CSelectedRegion drawn;
    if (!CFace::GenerateRegionFromClosedCurve(drawn, ring, 4))
        return;
    facesteps::Limit(iris, drawn, eye);
    Feather(iris, feather);
}

// One frontal eye from its six points (outer and inner corner, upper lid, lower lid), its
// iris from the pupil and two iris edge points, and the white between them.
void BuildFrontalEye(const LandmarkPoint* E, const LandmarkPoint* I, double eyeWidth, const CImageDataInfo& image,
                     CSelectedRegion& eye, CSelectedRegion& iris, CSelectedRegion& white)
{
    // Upper lid from the outer to the inner corner, then the lower lid back.
    const POINT upper[4] = {facesteps::ToPOINT(E[0]), facesteps::ToPOINT(E[2]), facesteps::ToPOINT(E[3]),
                            facesteps::ToPOINT(E[1])};
    const POINT lower[4] = {facesteps::ToPOINT(E[1]), facesteps::ToPOINT(E[5]), facesteps::ToPOINT(E[4]),
                            facesteps::ToPOINT(E[0])};
    if (ImageProcess::GenerateRegionFromTwoConnectedCurves(eye, upper, 4, lower, 4, kLidTension, kLidTension)) {
        Feather(eye, 0.1 * eyeWidth);
        facesteps::ClipToImage(eye, image);
    }
    BuildIris(iris, eye, I[0], I[1], I[2], 0.08 * eyeWidth);
    Combine(white, eye, iris, CSelectedRegion::COMBINE_SUBTRACT);
}

} // namespace

void CFace::GenerateEyebrowRegions(const CImageDataInfo& image)
{
    CSelectedRegion& both = partRegions[PART_EYEBROWS];
    if (profile) {
        both.Clear();
        const LandmarkPoint* Q = profilePoints;
        if (GenerateRegionFromClosedCurve(both, Q + PROFILE_BROW, 8)) {
            Feather(both, 0.5 * Distance(Q[8], Q[14]));
            facesteps::ClipToImage(both, image);
        }
        return;
    }
    CSelectedRegion& left = partRegions[PART_LEFT_EYEBROW];
    CSelectedRegion& right = partRegions[PART_RIGHT_EYEBROW];
    left.Clear();
    right.Clear();
    both.Clear();
    const double radius = 0.3 * measures.faceSize;
    const auto build = [&](CSelectedRegion& brow, int first, std::uint16_t visibleBit) {
        if ((visibleParts & visibleBit) && GenerateRegionFromClosedCurve(brow, frontalPoints + first, 8)) {
            Feather(brow, radius);
            facesteps::ClipToImage(brow, image);
        }
    };
    // The brows are drawn and feathered apart, side by side.
    RunSideBySide(2, [&](std::int32_t k) {
        if (k == 0)
            build(left, FRONTAL_LEFT_BROW, VISIBLE_LEFT_EYEBROW);
        else
            build(right, FRONTAL_RIGHT_BROW, VISIBLE_RIGHT_EYEBROW);
    });
    if (left.IsValid() && right.IsValid())
        Combine(both, left, right, CSelectedRegion::COMBINE_SUM);
    else
        both.CopyFrom(left.IsValid() ? left : right);
}

void CFace::GenerateEyeRegions(const CImageDataInfo& image)
{
    CSelectedRegion& eyes = partRegions[PART_EYES];
    CSelectedRegion& irises = partRegions[PART_IRISES];
    CSelectedRegion& whites = partRegions[PART_EYE_WHITES];
    eyes.Clear();
    irises.Clear();
    whites.Clear();
    if (profile) {
        const LandmarkPoint* Q = profilePoints;
        const double S = measures.faceSize;
        // Round the eye from its key corner and back to it.
        const LandmarkPoint outline[7] = {Q[15], Q[17], Q[18], Q[16], Q[20], Q[19], Q[15]};
        if (GenerateRegionFromClosedCurve(eyes, outline, 7)) {
            Feather(eyes, 0.1 * S);
            facesteps::ClipToImage(eyes, image);
        }
        BuildIris(irises, eyes, Q[21], Q[22], Q[23], 0.02 * S);
        Combine(whites, eyes, irises, CSelectedRegion::COMBINE_SUBTRACT);
        return;
    }
    for (int slot : {PART_LEFT_EYE, PART_RIGHT_EYE, PART_LEFT_IRIS, PART_RIGHT_IRIS, PART_LEFT_EYE_WHITE,
                     PART_RIGHT_EYE_WHITE})
        partRegions[slot].Clear();
    // Each eye writes only its own three slots: the two are made side by side.
    RunSideBySide(2, [&](std::int32_t k) {
        if (k == 0)
            BuildFrontalEye(frontalPoints + FRONTAL_LEFT_EYE, frontalPoints + FRONTAL_LEFT_IRIS, measures.leftEyeWidth,
                            image, partRegions[PART_LEFT_EYE], partRegions[PART_LEFT_IRIS],
                            partRegions[PART_LEFT_EYE_WHITE]);
        else
            BuildFrontalEye(frontalPoints + FRONTAL_RIGHT_EYE, frontalPoints + FRONTAL_RIGHT_IRIS,
                            measures.rightEyeWidth, image, partRegions[PART_RIGHT_EYE], partRegions[PART_RIGHT_IRIS],
                            partRegions[PART_RIGHT_EYE_WHITE]);
    });
    Combine(eyes, partRegions[PART_LEFT_EYE], partRegions[PART_RIGHT_EYE], CSelectedRegion::COMBINE_SUM);
    Combine(irises, partRegions[PART_LEFT_IRIS], partRegions[PART_RIGHT_IRIS], CSelectedRegion::COMBINE_SUM);
    Combine(whites, partRegions[PART_LEFT_EYE_WHITE], partRegions[PART_RIGHT_EYE_WHITE],
            CSelectedRegion::COMBINE_SUM);
}
