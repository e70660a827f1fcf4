#include "face/face_curve_regions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "face/face_drawing.h"
#include "face/face_model.h"
#include "face/face_rounding.h"
#include "imageprocess/region_feather.h"
#include "imageprocess/region_drawing.h"

namespace {

constexpr float kOpenTension = 0.7f;
constexpr float kClosedTension = 0.5f;

bool FillCurve(const char* source, CSelectedRegion& region, const LandmarkPoint* points, int count, bool closed)
{
    if (!points || count < 1)
        return false;
    const std::vector<platform::gfx::PointF> centres = facedraw::PixelCentres(points, count);
    return facedraw::FillPathIntoRegion(source, region, [&](platform::gfx::GeometrySink& sink) {
        CURVE_BUILDER builder;
        builder.sink = &sink;
        sink.BeginFigure(centres[0], platform::gfx::FigureBegin::Filled);
        BuildSmoothCurveSegments(builder, centres.data(), count, closed, closed ? kClosedTension : kOpenTension);
        sink.EndFigure(platform::gfx::FigureEnd::Closed);
    });
}

LandmarkPoint Offset(const LandmarkPoint& p, const CVector& v, double sign = 1.0)
{
    return {p.x + static_cast<std::int32_t>(sign) * RoundToInt32(v.x),
            p.y + static_cast<std::int32_t>(sign) * RoundToInt32(v.y)};
}

} // namespace

bool CFace::GenerateCurveRegion(CSelectedRegion& region, const LandmarkPoint* points, double width)
{
    constexpr const char* source = "CFace::GenerateCurveRegion";
    constexpr int count = 5;
    if (!points)
        return false;
    const POINTS_RECT box = CalcPointsBoundingRect(points, count, static_cast<float>(width));
    const std::vector<POINT> curve = facedraw::ToPoints(points, count);
    CWICBitmap canvas;
    const bool painted = facedraw::PaintCanvas(
        source, box.width, box.height,
        platform::gfx::Matrix3x2F::Translation(-static_cast<float>(box.left), -static_cast<float>(box.top)), false,
        [&](platform::gfx::RenderTarget& target, const platform::gfx::SolidColorBrush& white) {
            DrawSmoothCurve(&target, &white, static_cast<float>(width), curve.data(), count);
        },
        canvas);
    if (!painted)
        return false;
    CSelectedRegion drawn;
    if (!ImageProcess::GetRegionFromBitmap(box.left, box.top, canvas, drawn))
        return false;
    region = std::move(drawn);
    return true;
}

bool CFace::GenerateRegionFromCurve(CSelectedRegion& region, const LandmarkPoint* points, int count)
{
    return FillCurve("CFace::GenerateRegionFromCurve", region, points, count, false);
}

bool CFace::GenerateRegionFromClosedCurve(CSelectedRegion& region, const LandmarkPoint* points, int count)
{
    return FillCurve("CFace::GenerateRegionFromClosedCurve", region, points, count, true);
}

void CFace::GenerateMouthMaskRegion(CSelectedRegion& region) const
{
    const double S = measures.faceSize;
    const double feather = std::max(1.0, 0.2 * S);
    CSelectedRegion mouth;
    if (mouthOpen) {
        if (profile) {
            static constexpr int kMouth[] = {33, 34, 35, 36, 37, 38, 43, 44, 45, 46, 47, 33};
            LandmarkPoint outline[std::size(kMouth)];
            for (std::size_t i = 0; i < std::size(kMouth); ++i)
                outline[i] = profilePoints[kMouth[i]];
            GenerateRegionFromCurve(mouth, outline, static_cast<int>(std::size(kMouth)));
        } else {
            static constexpr int kUpper[] = {61, 63, 64, 65, 66, 67, 62};
            static constexpr int kLower[] = {62, 82, 81, 80, 79, 78, 61};
            POINT upper[7], lower[7];
            for (int i = 0; i < 7; ++i) {
                upper[i] = {frontalPoints[kUpper[i]].x, frontalPoints[kUpper[i]].y};
                lower[i] = {frontalPoints[kLower[i]].x, frontalPoints[kLower[i]].y};
            }
            ImageProcess::GenerateRegionFromTwoConnectedCurves(mouth, upper, 7, lower, 7, kOpenTension, kOpenTension);
        }
        if (mouth.IsValid())
            ImageProcess::FeatherRegion(mouth, feather, true);
    } else {
        const CSelectedRegion& lips = partRegions[PART_LIPS];
        if (lips.IsValid())
            mouth.CopyFrom(lips);
    }
    if (!profile) {
        // A round spot on each mouth corner.
        const std::int32_t c = RoundToInt32(0.08 * S);
        CSelectedRegion spots[2];
        const CSelectedRegion* parts[3];
        int count = 0;
        if (mouth.IsValid())
            parts[count++] = &mouth;
        for (int k = 0; k < 2; ++k) {
            const LandmarkPoint corner = frontalPoints[61 + k];
            if (ImageProcess::GenerateRegionFromEllipse(spots[k], {corner.x - c, corner.y - c, 2 * c + 1, 2 * c + 1}) &&
                ImageProcess::FeatherRegion(spots[k], feather, true))
                parts[count++] = &spots[k];
        }
        if (count > 0) {
            CSelectedRegion sum;
            if (sum.CombineRegions(parts, count, CSelectedRegion::COMBINE_SUM))
                mouth = std::move(sum);
        }
    }
    region = std::move(mouth);
}

void GenerateEyeSurroundRegion(CSelectedRegion& region, const LandmarkPoint* eye, bool side, double eyeWidth)
{
    if (!eye)
        return;
    const double g = eyeWidth / 6.0;
    const double feather = std::max(1.0, 2.0 * g);
    CVector v;
    (ToVector(eye[0]) - ToVector(eye[1])).GetUnit(v);
    v = v * g;
    CVector n = v * 0.125;
    n.Rotate(side ? std::numbers::pi / 2 : -std::numbers::pi / 2);
    const CVector m = n * -4.0;
    const LandmarkPoint outline[6] = {Offset(eye[0], v),    Offset(eye[2], n), Offset(eye[3], n),
                                      Offset(eye[1], v, -1), Offset(eye[5], m), Offset(eye[4], m)};
    CSelectedRegion drawn;
    if (!CFace::GenerateRegionFromClosedCurve(drawn, outline, 6))
        return;
    ImageProcess::FeatherRegion(drawn, feather, true);
    region = std::move(drawn);
}
