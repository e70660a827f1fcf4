// The cheek region: a feathered rounded hexagon on each cheek, limited to the skin region on
// a frontal face.
#include "face/face_cheek_region.h"

#include "face/face_drawing.h"
#include "face/face_lines.h"
#include "face/face_rounding.h"
#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/region_feather.h"

namespace cheek {

namespace {

LandmarkPoint Half(const LandmarkPoint& a, const LandmarkPoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

} // namespace

void Outline(const LandmarkPoint& q0, const LandmarkPoint& X, const LandmarkPoint& far,
             LandmarkPoint (&outline)[6])
{
    const LandmarkPoint middle = Half(X, far);
    outline[0] = q0;
    outline[1] = Half(q0, X);
    outline[2] = X;
    outline[3] = {(5 * middle.x - q0.x) / 4, (5 * middle.y - q0.y) / 4};
    outline[4] = far;
    outline[5] = Half(q0, far);
}

bool FrontalOutline(const CFace& face, bool left, LandmarkPoint (&outline)[6])
{
    const LandmarkPoint* P = face.frontalPoints;
    const LandmarkPoint& corner = P[left ? 35 : 41];
    const LandmarkPoint& eye = P[left ? 36 : 42];
    const LandmarkPoint& contour = P[left ? 2 : 16];
    const LandmarkPoint& mouth = P[left ? 61 : 62];
    const LandmarkPoint& m0 = P[61];
    const LandmarkPoint& m1 = P[62];
    // The mouth line in integer coefficients, exact for any pair of corners.
    FaceLine mouthLine;
    mouthLine.a = static_cast<double>(m1.y) - m0.y;
    mouthLine.b = static_cast<double>(m0.x) - m1.x;
    mouthLine.c = static_cast<double>(m0.y) * m1.x - static_cast<double>(m0.x) * m1.y;
    mouthLine.usable = mouthLine.a != 0 || mouthLine.b != 0;
    CVector below;
    if (!CrossLinesAt(FaceLine::Along(ToVector(corner), face.measures.upAxis), mouthLine, below))
        return false;
    const LandmarkPoint q0{(mouth.x + 2 * eye.x) / 3, (mouth.y + 2 * eye.y) / 3};
    Outline(q0, RoundToPoint(below), Half(contour, corner), outline);
    return true;
}

bool ProfileOutline(const CFace& face, LandmarkPoint (&outline)[6])
{
    const LandmarkPoint* Q = face.profilePoints;
    const FACE_MEASURES& m = face.measures;
    CVector u;
    if (!UnitVectorBetween(ToVector(Q[18]), ToVector(Q[15]), u))
        return false;
    CVector below;
    if (!CrossLinesAt(FaceLine::Along(ToVector(Q[15]), m.upAxis), FaceLine::Along(ToVector(Q[33]), m.rightAxis),
                      below))
        return false;
    const LandmarkPoint q0{(Q[33].x + 2 * Q[16].x) / 3, (Q[33].y + 2 * Q[16].y) / 3};
    const LandmarkPoint beyond{Q[15].x + RoundToInt32(2 * m.faceSize * u.x),
                               Q[15].y + RoundToInt32(2 * m.faceSize * u.y)};
    Outline(q0, RoundToPoint(below), beyond, outline);
    return true;
}

} // namespace cheek

namespace {

// The cheek through the outline, feathered by the face size; empty when it cannot be drawn.
CSelectedRegion DrawCheek(const LandmarkPoint (&outline)[6], double feather)
{
    CSelectedRegion cheek;
    if (CFace::GenerateRegionFromClosedCurve(cheek, outline, 6))
        ImageProcess::FeatherRegion(cheek, feather, true);
    return cheek;
}

} // namespace

void CFace::GenerateCheekRegion()
{
    CFunctionTimeCost timing("CFace::GenerateCheekRegion");
    CSelectedRegion& target = partRegions[PART_CHEEKS];
    target.Clear();
    const double feather = measures.faceSize;
    LandmarkPoint outline[6];
    if (profile) {
        if (cheek::ProfileOutline(*this, outline))
            target = DrawCheek(outline, feather);
        return;
    }
    CSelectedRegion sides[2];
    // The two sides are drawn and feathered apart, side by side.
    RunSideBySide(2, [&](std::int32_t k) {
        LandmarkPoint side[6];
        if (cheek::FrontalOutline(*this, k == 0, side))
            sides[k] = DrawCheek(side, feather);
    });
    // Cheek colour never reaches past the skin: no skin region, no cheeks.
    const CSelectedRegion& skin = partRegions[PART_FACE];
    if (!skin.IsValid()) {
        target.Clear();
        return;
    }
    facedraw::SumHalvesOnSkin(target, sides[0], sides[1], skin);
}
