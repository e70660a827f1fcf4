// The eye-bag masks (the areas to heal, the soft eye bags they blend through, the crow's-feet
// rings beside the eyes, and the colour under each bag) and the nose sides that skin
// smoothing leaves alone.
#include <cmath>
#include <numbers>

#include "face/face_lines.h"
#include "face/face_model.h"
#include "face/face_region_steps.h"
#include "face/face_rounding.h"
#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/region_drawing.h"

namespace {

using facesteps::Combine;
using facesteps::Feather;
using facesteps::FeatherInto;
using facesteps::Limit;
using facesteps::ToPOINT;

constexpr double kDegree = std::numbers::pi / 180.0;

// Half away from zero.
LandmarkPoint RoundAway(const CVector& v)
{
    return {RoundToInt32(std::round(v.x)), RoundToInt32(std::round(v.y))};
}

double Distance(const LandmarkPoint& a, const LandmarkPoint& b)
{
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

} // namespace

void CFace::GenerateEyeBagRegions(const CImageDataInfo& image)
{
    const CSelectedRegion& skin = partRegions[PART_FACE];
    CSelectedRegion& rings = partRegions[PART_EYE_BAG_RINGS];
    CSelectedRegion& bags = partRegions[PART_EYE_BAGS];
    rings.Clear();
    bags.Clear();
    healAreas[0].Clear();
    if (!profile) {
        healAreas[1].Clear();
        struct Eye {
            int bag, ring;
            int heal; // the heal area and the eyeBagStats entry
            bool left;
        };
        const Eye eyes[2] = {{PART_LEFT_EYE_BAG, PART_LEFT_EYE_BAG_RING, 0, true},
                             {PART_RIGHT_EYE_BAG, PART_RIGHT_EYE_BAG_RING, 1, false}};
        // Each eye writes only its own slots, heal area and colour: the two are made side by side.
        RunSideBySide(2, [&](std::int32_t i) {
            const Eye& eye = eyes[i];
            CSelectedRegion& bag = partRegions[eye.bag];
            CSelectedRegion& heal = healAreas[eye.heal];
            bag.Clear();
            partRegions[eye.ring].Clear();
            LandmarkPoint outline[11] = {};
            // Every shape is limited to the skin: without a skin region there is nothing to heal.
            if (skin.IsValid()) {
                GenerateEyeBagAndCrowsFeet(bag, heal, partRegions[eye.ring], eye.left, outline);
                // The eye bag is the heal area feathered; without a heal area it has nothing in it.
                if (!heal.IsValid())
                    bag.Clear();
            }
            SampleEyeBagColor(eyeBagStats[eye.heal], bag, image, outline + 7);
        });
        Combine(bags, partRegions[PART_LEFT_EYE_BAG], partRegions[PART_RIGHT_EYE_BAG], CSelectedRegion::COMBINE_SUM);
        Combine(rings, partRegions[PART_LEFT_EYE_BAG_RING], partRegions[PART_RIGHT_EYE_BAG_RING],
                CSelectedRegion::COMBINE_SUM);
        return;
    }

    const LandmarkPoint* Q = profilePoints;
    const double s = measures.faceSize;
    const CVector& up = measures.upAxis;
    const CVector w = side == 0 ? -measures.rightAxis : measures.rightAxis; // away from the nose
    const CVector d = -up;
    CSelectedRegion& heal = healAreas[0];

    // A closed loop under the eye, its lower edge pulled towards the nose bridge's height.
    const FaceLine across = FaceLine::Along(ToVector(Q[28]), measures.rightAxis);
    const CVector X1 = CrossLines(FaceLine::Along(ToVector(Q[19]), d), across);
    const CVector X2 = CrossLines(FaceLine::Along(ToVector(Q[20]), d), across);
    CVector u;
    (ToVector(Q[15]) - ToVector(Q[17])).GetUnit(u);
    const LandmarkPoint a0 = RoundToPoint((ToVector(Q[26]) + 3.0 * ToVector(Q[20])) * 0.25);
    const LandmarkPoint a1 = RoundAway(ToVector(Q[20]) + (0.2 * s) * d);
    const LandmarkPoint a2 = RoundAway(ToVector(Q[19]) + (0.2 * s) * d);
    const LandmarkPoint a3 = RoundAway(ToVector(Q[15]) + (0.5 * s) * u);
    const LandmarkPoint b1 = RoundToPoint((3.0 * X1 + ToVector(a2)) * 0.25);
    const LandmarkPoint b2 = RoundToPoint((3.0 * X2 + ToVector(a1)) * 0.25);
    const POINT upper[4] = {ToPOINT(a0), ToPOINT(a1), ToPOINT(a2), ToPOINT(a3)};
    const POINT lower[4] = {ToPOINT(a3), ToPOINT(b1), ToPOINT(b2), ToPOINT(a0)};
    if (ImageProcess::GenerateRegionFromTwoConnectedCurves(heal, upper, 4, lower, 4, 0.7f, 0.7f)) {
        Feather(heal, 0.2 * s);
        FeatherInto(heal, bags, 0.5 * s);
    }
    Limit(heal, heal, skin);
    Limit(bags, bags, skin);
    const LandmarkPoint samples[3] = {b1, b2, a0};
    SampleEyeBagColor(eyeBagStats[0], bags, image, samples);

    // The crow's feet: a wedge from the eye corner out towards the temple, turned down by 20°
    // and 30° from the face's across direction (the turns mirror with the facing side).
    const double turn = side == 0 ? 1.0 : -1.0;
    const CVector M = ToVector(Q[15]) + CVector(RoundToInt32(s * w.x), RoundToInt32(s * w.y));
    CVector w20 = w;
    w20.Rotate(turn * 20.0 * kDegree);
    CVector w30 = w20;
    w30.Rotate(-turn * 50.0 * kDegree);
    const FaceLine L4 = FaceLine::Along(M, up);
    const FaceLine L5 = FaceLine::Along(ToVector(Q[15]), w20);
    const FaceLine L6 = FaceLine::Along(ToVector(a0), w30);
    const FaceLine L7 = FaceLine::Along(ToVector(Q[15]), up);
    const POINT wedge[4] = {ToPOINT(Q[15]), ToPOINT(RoundToPoint(CrossLines(L5, L4))),
                            ToPOINT(RoundToPoint(CrossLines(L6, L4))), ToPOINT(RoundToPoint(CrossLines(L6, L7)))};
    if (ImageProcess::GenerateRegionFromPolygon(rings, wedge, 4)) {
        Feather(rings, 0.5 * s);
        Combine(rings, rings, bags, CSelectedRegion::COMBINE_SUBTRACT);
    }
    Limit(rings, rings, skin);
}

void CFace::GenerateNoseRegion(const CImageDataInfo& image)
{
    CSelectedRegion& sides = partRegions[PART_NOSE_SIDES];
    sides.Clear();
    CSelectedRegion first, second;
    double feather;
    if (profile) {
        const LandmarkPoint* Q = profilePoints;
        const double t = 0.5 * Distance(Q[30], Q[31]);
        // The nostril outline as a band, and a wedge between nostril and cheek.
        GenerateCurveRegion(first, Q + 28, t);
        const LandmarkPoint wedge[3] = {Q[30], {(Q[29].x + Q[24].x) / 2, (Q[29].y + Q[24].y) / 2}, Q[32]};
        GenerateRegionFromClosedCurve(second, wedge, 3);
        feather = 2.0 * t;
    } else {
        const LandmarkPoint* P = frontalPoints;
        // Beside the lower nose; the left wedge reaches a third of the way to the tip, the
        // right one half way.
        const POINT left[3] = {ToPOINT(P[56]), {(P[53].x + 2 * P[56].x) / 3, (P[53].y + 2 * P[56].y) / 3},
                               ToPOINT(P[57])};
        const POINT right[3] = {ToPOINT(P[58]), {(P[58].x + P[53].x) / 2, (P[58].y + P[53].y) / 2},
                                ToPOINT(P[57])};
        ImageProcess::GenerateRegionFromPolygon(first, left, 3);
        ImageProcess::GenerateRegionFromPolygon(second, right, 3);
        feather = 0.5 * measures.faceSize;
    }
    Combine(sides, first, second, CSelectedRegion::COMBINE_SUM);
    Feather(sides, feather);
    facesteps::ClipToImage(sides, image);
}
