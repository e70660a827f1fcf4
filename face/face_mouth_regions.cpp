// The lips mask, and for an open mouth the teeth mask with the teeth's brightness level.
#include <algorithm>
#include <cstdint>

#include "face/face_lines.h"
#include "face/face_model.h"
#include "face/face_region_steps.h"
#include "face/face_rounding.h"
#include "face/face_statistics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/region_drawing.h"

namespace {

using facesteps::PickPoints;

constexpr float kLipTension = 0.7f;

// Each row runs from the left mouth corner to the right one, or back.
constexpr int kUpperOuter[7] = {61, 63, 64, 65, 66, 67, 62};
constexpr int kLowerOuterBack[7] = {62, 82, 81, 80, 79, 78, 61};
constexpr int kInnerI[7] = {61, 68, 69, 70, 71, 72, 62};
constexpr int kInnerJ[7] = {61, 73, 74, 75, 76, 77, 62};

bool TwoCurves(CSelectedRegion& region, const POINT (&a)[7], const POINT (&b)[7])
{
    return ImageProcess::GenerateRegionFromTwoConnectedCurves(region, a, 7, b, 7, kLipTension, kLipTension);
}

void Reverse(POINT (&row)[7]) { std::reverse(std::begin(row), std::end(row)); }

// How far above the chin the five inner points of a row lie, summed along the face's up axis.
double HeightAboveChin(const LandmarkPoint* P, const CVector& up, const int (&row)[7])
{
    const CVector chin = ToVector(P[9]);
    const FaceLine line = FaceLine::Along(chin, up);
    double sum = 0.0;
    for (int k = 1; k <= 5; ++k) {
        const CVector foot = line.Foot(ToVector(P[row[k]]));
        sum += (foot - chin).Length();
    }
    return sum;
}

} // namespace

void CFace::GenerateMouthRegions(const CImageDataInfo& image)
{
    CSelectedRegion& lips = partRegions[PART_LIPS];
    CSelectedRegion& teeth = partRegions[PART_TEETH];
    lips.Clear();
    teeth.Clear();
    CSelectedRegion upperLip, lowerLip;
    if (!profile) {
        const LandmarkPoint* P = frontalPoints;
        POINT upperOuter[7], lowerOuterBack[7], upperInner[7], lowerInner[7];
        PickPoints(upperOuter, P, kUpperOuter);
        PickPoints(lowerOuterBack, P, kLowerOuterBack);
        // Inner rows dragged past each other swap roles, so the teeth stay between them.
        const CVector& up = measures.upAxis;
        const bool crossed = HeightAboveChin(P, up, kInnerJ) > HeightAboveChin(P, up, kInnerI);
        PickPoints(upperInner, P, crossed ? kInnerJ : kInnerI);
        PickPoints(lowerInner, P, crossed ? kInnerI : kInnerJ);
        if (!mouthOpen) {
            TwoCurves(lips, upperOuter, lowerOuterBack);
        } else {
            POINT upperInnerBack[7];
            std::copy(std::begin(upperInner), std::end(upperInner), upperInnerBack);
            Reverse(upperInnerBack);
            TwoCurves(upperLip, upperOuter, upperInnerBack);
            TwoCurves(lowerLip, lowerInner, lowerOuterBack);
            TwoCurves(teeth, upperInnerBack, lowerInner);
        }
    } else {
        const LandmarkPoint* Q = profilePoints;
        if (!mouthOpen) {
            POINT upper[6], lower[6];
            PickPoints(upper, Q, {33, 34, 35, 36, 37, 38});
            PickPoints(lower, Q, {38, 42, 41, 40, 39, 33});
            ImageProcess::GenerateRegionFromTwoConnectedCurves(lips, upper, 6, lower, 6, kLipTension, kLipTension);
        } else {
            // Each outline starts and ends at the mouth corner.
            LandmarkPoint upper[9], lower[9], opening[8];
            PickPoints(upper, Q, {33, 34, 35, 36, 37, 38, 39, 40, 33});
            PickPoints(lower, Q, {33, 41, 42, 43, 44, 45, 46, 47, 33});
            PickPoints(opening, Q, {33, 40, 39, 38, 43, 42, 41, 33});
            GenerateRegionFromCurve(upperLip, upper, 9);
            GenerateRegionFromCurve(lowerLip, lower, 9);
            GenerateRegionFromCurve(teeth, opening, 8);
        }
    }
    const double S = measures.faceSize;
    const double lipRadius = std::max(1.0, 0.1 * S);
    const auto finishLips = [&] {
        if (mouthOpen)
            facesteps::Combine(lips, upperLip, lowerLip, CSelectedRegion::COMBINE_SUM);
        facesteps::Feather(lips, lipRadius);
        facesteps::ClipToImage(lips, image);
    };
    if (!mouthOpen) {
        finishLips();
        return;
    }
    const auto finishTeeth = [&] {
        facesteps::Feather(teeth, lipRadius);
        std::uint32_t level = 65535;
        CalcTeethLevel(teeth, image, level);
        teethLevel = static_cast<std::int32_t>(level);
        facesteps::Feather(teeth, std::max(1.0, 0.04 * S));
        facesteps::ClipToImage(teeth, image);
    };
    // The lips and the teeth are finished apart, side by side.
    RunSideBySide(2, [&](std::int32_t k) { k == 0 ? finishLips() : finishTeeth(); });
}
