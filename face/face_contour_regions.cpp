// The contour-shading regions of a frontal face: for nose, cheek, jaw, chin, forehead, eye and
// lip one shadow and one highlight, each drawn through its laid-out points, feathered by a
// multiple of the face size and limited to the skin region.
#include <functional>
#include <iterator>
#include <vector>

#include "face/face_contour_layout.h"
#include "face/face_drawing.h"
#include "face/face_lines.h"
#include "face/face_rounding.h"
#include "foundation/region_in_place.h"
#include "foundation/tile_runner.h"
#include "imageprocess/region_drawing.h"
#include "imageprocess/region_feather.h"

namespace {

using platform::gfx::PointF;

constexpr const char* kSource = "CFace::GenerateFaceContourRegions";
constexpr const char* kCreatePath = "create path";
constexpr const char* kOpenPath = "open path";

enum ContourRegion : int {
    NOSE_SHADOW, NOSE_HIGHLIGHT, CHEEK_SHADOW, CHEEK_HIGHLIGHT, JAW_SHADOW, JAW_HIGHLIGHT, CHIN_SHADOW,
    CHIN_HIGHLIGHT, FOREHEAD_SHADOW, FOREHEAD_HIGHLIGHT, EYE_SHADOW, EYE_HIGHLIGHT, LIP_SHADOW, LIP_HIGHLIGHT,
};

void Feather(CSelectedRegion& region, bool drawn, double radius)
{
    if (drawn)
        ImageProcess::FeatherRegion(region, radius, true);
}

void Polygon(CSelectedRegion& region, const LandmarkPoint* points, int count, double radius)
{
    const std::vector<POINT> corners = facedraw::ToPoints(points, count);
    Feather(region, ImageProcess::GenerateRegionFromPolygon(region, corners.data(), count), radius);
}

void TwoCurves(CSelectedRegion& region, const LandmarkPoint* first, int firstCount, const LandmarkPoint* second,
               int secondCount, float secondTension, double radius)
{
    const std::vector<POINT> a = facedraw::ToPoints(first, firstCount);
    const std::vector<POINT> b = facedraw::ToPoints(second, secondCount);
    Feather(region,
            ImageProcess::GenerateRegionFromTwoConnectedCurves(region, a.data(), firstCount, b.data(), secondCount,
                                                               0.5f, secondTension),
            radius);
}

void Path(CSelectedRegion& region, const facedraw::PathBuilder& build, double radius)
{
    Feather(region, facedraw::FillPathIntoRegion(kSource, region, build, kCreatePath, kOpenPath), radius);
}

PointF Centre(const LandmarkPoint& p) { return {static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f}; }
PointF ToPointF(const CVector& v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }

// Between the upper lid and the eyebrow: the top edge S1, S2, S3, then the lid from the outer
// corner back to the inner one.
void EyeShadowPath(platform::gfx::GeometrySink& sink, const LandmarkPoint (&S)[8])
{
    const PointF top[3] = {Centre(S[1]), Centre(S[2]), Centre(S[3])};
    const PointF lid[4] = {Centre(S[4]), Centre(S[5]), Centre(S[6]), Centre(S[7])};
    CURVE_BUILDER curves;
    curves.sink = &sink;
    sink.BeginFigure(top[0], platform::gfx::FigureBegin::Filled);
    BuildSmoothCurveSegments(curves, top, 3, false, 0.7f);
    sink.AddLine(lid[0]);
    BuildSmoothCurveSegments(curves, lid, 4, false, 0.7f);
    sink.EndFigure(platform::gfx::FigureEnd::Closed);
}

// A dome from the right end over the top to the left end, closed through the point between
// the eyebrows.
void ForeheadHighlightPath(platform::gfx::GeometrySink& sink, const CONTOUR_LAYOUT& layout)
{
    const LandmarkPoint* T = layout.forehead;
    const platform::gfx::BezierSegment arch[2] = {
        {Centre(T[0]), Centre(layout.foreheadControls[0]), Centre(T[1])},
        {Centre(layout.foreheadControls[1]), Centre(T[2]), Centre(T[2])},
    };
    sink.BeginFigure(Centre(T[0]), platform::gfx::FigureBegin::Filled);
    sink.AddBeziers(arch, 2);
    sink.AddLine(Centre(T[3]));
    sink.EndFigure(platform::gfx::FigureEnd::Closed);
}

// The band between the lower arch Q0, Q1, Q2 and the upper arch Q3, Q4, Q5, its controls the
// feet of the end points on the level of each arch's top.
void ForeheadShadowPath(platform::gfx::GeometrySink& sink, const CONTOUR_LAYOUT& layout, const CVector& rightAxis)
{
    CVector Q[6];
    for (int i = 0; i < 6; ++i)
        Q[i] = ToVector(layout.foreheadShadow[i]) + CVector{0.5, 0.5};
    const FaceLine lower = FaceLine::Along(Q[1], rightAxis);
    const FaceLine upper = FaceLine::Along(Q[4], rightAxis);
    const PointF F0 = ToPointF(lower.Foot(Q[0])), F2 = ToPointF(lower.Foot(Q[2]));
    const PointF F3 = ToPointF(upper.Foot(Q[3])), F5 = ToPointF(upper.Foot(Q[5]));
    const platform::gfx::BezierSegment lowerArch[2] = {{ToPointF(Q[0]), F0, ToPointF(Q[1])},
                                                       {F2, ToPointF(Q[2]), ToPointF(Q[2])}};
    const platform::gfx::BezierSegment upperArch[2] = {{F3, F3, ToPointF(Q[4])}, {F5, F5, ToPointF(Q[5])}};
    sink.BeginFigure(ToPointF(Q[0]), platform::gfx::FigureBegin::Filled);
    sink.AddBeziers(lowerArch, 2);
    sink.AddLine(ToPointF(Q[3]));
    sink.AddBeziers(upperArch, 2);
    sink.EndFigure(platform::gfx::FigureEnd::Closed);
}

} // namespace

void CFace::GenerateFaceContourRegions()
{
    if (profile)
        return;
    for (CSelectedRegion& region : contourRegions)
        region.Clear();
    CONTOUR_LAYOUT layout;
    CalcContourLayout(*this, layout);
    const double s = measures.faceSize;
    // Shading stays on the skin; without a skin region the shapes are kept as drawn.
    const CSelectedRegion& skin = partRegions[PART_FACE];
    // The shapes drawn in two halves, one per side of the face, are summed on the skin.
    constexpr int kPairs[] = {NOSE_SHADOW, CHEEK_HIGHLIGHT, CHEEK_SHADOW, JAW_SHADOW,
                              JAW_HIGHLIGHT, EYE_SHADOW,      EYE_HIGHLIGHT};
    constexpr int kWholes[] = {NOSE_HIGHLIGHT, FOREHEAD_HIGHLIGHT, FOREHEAD_SHADOW, CHIN_HIGHLIGHT,
                               CHIN_SHADOW,    LIP_SHADOW,         LIP_HIGHLIGHT};
    CSelectedRegion halves[FACE_CONTOUR_REGION_COUNT][2];

    // Every shape is drawn and feathered apart from the others, so they are made side by side,
    // the widest feathers first.
    std::vector<std::function<void()>> shapes;
    shapes.emplace_back([&] { Polygon(contourRegions[CHIN_SHADOW], layout.chinShadow, 18, 4 * s); });
    shapes.emplace_back([&] {
        Path(contourRegions[FOREHEAD_HIGHLIGHT],
             [&](platform::gfx::GeometrySink& sink) { ForeheadHighlightPath(sink, layout); }, 2 * s);
    });
    shapes.emplace_back([&] {
        Path(contourRegions[FOREHEAD_SHADOW],
             [&](platform::gfx::GeometrySink& sink) { ForeheadShadowPath(sink, layout, measures.rightAxis); }, 2 * s);
    });
    shapes.emplace_back([&] {
        Feather(contourRegions[CHIN_HIGHLIGHT],
                GenerateRegionFromClosedCurve(contourRegions[CHIN_HIGHLIGHT], layout.chinHighlight, 4), 2 * s);
    });
    for (int k = 0; k < 2; ++k) {
        const CONTOUR_SIDE_LAYOUT& side = layout.sides[k];
        shapes.emplace_back([&, k] {
            const LandmarkPoint* o = side.cheekHighlight;
            const LandmarkPoint back[3] = {o[2], o[3], o[0]};
            TwoCurves(halves[CHEEK_HIGHLIGHT][k], o, 3, back, 3, 0.5f, 2 * s);
        });
        shapes.emplace_back([&, k] { Polygon(halves[CHEEK_SHADOW][k], side.cheekShadow, 7, 2 * s); });
        shapes.emplace_back([&, k] {
            Feather(halves[JAW_SHADOW][k], GenerateRegionFromCurve(halves[JAW_SHADOW][k], side.jawShadow, 6), 2 * s);
        });
        if (side.jawHighlight)
            shapes.emplace_back([&, k] {
                Feather(halves[JAW_HIGHLIGHT][k],
                        GenerateRegionFromClosedCurve(halves[JAW_HIGHLIGHT][k], side.jawHighlightCurve, 4), 2 * s);
            });
    }
    for (int k = 0; k < 2; ++k) {
        const CONTOUR_SIDE_LAYOUT& side = layout.sides[k];
        shapes.emplace_back([&, k] { Polygon(halves[NOSE_SHADOW][k], side.noseShadow, 4, s); });
        shapes.emplace_back([&, k] {
            Path(halves[EYE_SHADOW][k],
                 [&](platform::gfx::GeometrySink& sink) { EyeShadowPath(sink, side.eyeShadow); }, s);
        });
        shapes.emplace_back([&, k] {
            const LandmarkPoint* S = side.eyeShadow;
            const LandmarkPoint down[3] = {S[3], side.eyeHighlightTail[0], side.eyeHighlightTail[1]};
            TwoCurves(halves[EYE_HIGHLIGHT][k], S + 1, 3, down, 3, 0.7f, s);
        });
    }
    shapes.emplace_back([&] { Polygon(contourRegions[NOSE_HIGHLIGHT], layout.noseHighlight, 4, 0.5 * s); });
    shapes.emplace_back([&] {
        TwoCurves(contourRegions[LIP_SHADOW], layout.lipShadow, 5, layout.lipShadow + 4, 3, 0.5f, 0.4 * s);
    });
    shapes.emplace_back([&] { Polygon(contourRegions[LIP_HIGHLIGHT], layout.lipHighlight, 8, 0.4 * s); });
    RunSideBySide(static_cast<std::int32_t>(shapes.size()), [&](std::int32_t i) { shapes[i](); });

    // The halves are summed on the skin, the whole shapes limited to it, each region apart.
    RunSideBySide(static_cast<std::int32_t>(std::size(kPairs) + std::size(kWholes)), [&](std::int32_t i) {
        if (i < static_cast<std::int32_t>(std::size(kPairs))) {
            const int j = kPairs[i];
            facedraw::SumHalvesOnSkin(contourRegions[j], halves[j][0], halves[j][1], skin);
        } else {
            MinimumInPlace(contourRegions[kWholes[i - std::size(kPairs)]], skin);
        }
    });
}
