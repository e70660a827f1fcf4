// Skin colour boxes sampled from the cheeks and the nose bridge, and the skin-restrict area
// inside the jaw line raised over the forehead.
#include <algorithm>
#include <cmath>
#include <memory>

#include "face/face_drawing.h"
#include "face/face_model.h"
#include "face/face_rounding.h"
#include "face/skin_lab.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/precalc_data.h"
#include "imageprocess/region_drawing.h"
#include "imageprocess/resize.h"

namespace {

constexpr double kEmptyBox[6] = {100, 0, 200, -200, 200, -200};
constexpr std::int32_t kSampleRows = 128;

CVector Mix(const LandmarkPoint& p, double wp, const CVector& q, double wq, double scale)
{
    return {(p.x * wp + q.x * wq) * scale, (p.y * wp + q.y * wq) * scale};
}

// The sampling polygon of the cheeks and nose bridge, in image coordinates.
std::vector<CVector> SamplePolygon(const CFace& face)
{
    if (!face.profile) {
        const LandmarkPoint* P = face.frontalPoints;
        const CVector A = Mix(P[55], 1, ToVector(P[3]), 2, 1.0 / 3.0);
        const CVector D = Mix(P[59], 1, ToVector(P[15]), 2, 1.0 / 3.0);
        return {A, Mix(P[39], 4, A, 1, 0.2), Mix(P[45], 4, D, 1, 0.2), D, ToVector(P[53])};
    }
    const LandmarkPoint* Q = face.profilePoints;
    const CVector b = Mix(Q[15], 9, ToVector(Q[6]), 1, 0.1);
    return {b,
            Mix(Q[33], 3, b, 2, 0.2),
            ToVector(Q[29]),
            Mix(Q[24], 3, ToVector(Q[28]), 1, 0.25),
            Mix(Q[26], 1, ToVector(Q[16]), 1, 0.5),
            Mix(Q[20], 3, ToVector(Q[28]), 1, 0.25)};
}

// The polygon filled aliased, even-odd, white on black over a width × height canvas; the
// canvas is locked into `lock`.
bool PaintPolygon(const std::vector<platform::gfx::PointF>& polygon, std::int32_t width, std::int32_t height,
                  CWICBitmap& canvas, CWICLockedBitmapData& lock)
{
    platform::gfx::Factory* factory = ImageProcess::D2D::CreateD2DFactory();
    std::shared_ptr<platform::gfx::PathGeometry> geometry;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (!factory || Failed(factory->CreatePathGeometry(geometry)) || Failed(geometry->Open(sink)))
        return false;
    sink->SetFillMode(platform::gfx::FillMode::Alternate);
    sink->BeginFigure(polygon[0], platform::gfx::FigureBegin::Filled);
    sink->AddLines(polygon.data() + 1, static_cast<std::uint32_t>(polygon.size() - 1));
    sink->EndFigure(platform::gfx::FigureEnd::Closed);
    if (Failed(sink->Close()))
        return false;
    if (!facedraw::PaintCanvas(
            "CFace::CalcSkinColorBoxes", width, height, platform::gfx::Matrix3x2F::Identity(), true,
            [&](platform::gfx::RenderTarget& target, const platform::gfx::SolidColorBrush& white) {
                target.FillGeometry(*geometry, white);
            },
            canvas))
        return false;
    try {
        return !Failed(canvas.LockRect(lock));
    } catch (HRESULT) {
        return false;
    }
}

void Widen(double box[6], const double small[6], bool& first)
{
    if (first) {
        std::copy(small, small + 6, box);
        first = false;
    } else {
        SlideColorRange(box, small);
    }
}

} // namespace

void CFace::CalcSkinColorBoxes(double skinBox[6], double warmBox[6], const CImageDataInfo& image)
{
    std::copy(kEmptyBox, kEmptyBox + 6, skinBox);
    std::copy(kEmptyBox, kEmptyBox + 6, warmBox);
    skinBoxCounts[0] = 65535;
    skinBoxCounts[1] = 0;
    const ImageProcess::PrecalcData* tables = ImageProcess::GetPrecalcData();
    const LAB_CONVERSION_CONTEXT& lab = GetLabConversion();
    if (!image.IsValid() || image.bytesPerChannel > 2 || !tables || !lab.fTable)
        return;
    const std::uint16_t* linearize = tables->Curve16(ImageProcess::PCD_CURVE_LINEARIZE);
    if (!linearize)
        return;

    // Only the part of the face's box that lies inside the image is read.
    const POINTS_RECT box = CalcPointsBoundingRect(PointsInUse(), PointsInUseCount(), 0.0f);
    IntRect work;
    if (!IntersectIntRect(work, {box.left, box.top, box.left + box.width, box.top + box.height},
                          {0, 0, image.width, image.height}))
        return;
    std::vector<CVector> polygon = SamplePolygon(*this);
    CImageDataInfo crop(work.Width(), work.Height(), image);
    if (!crop.IsValid() || !image.CopyRect(crop, 0, 0, work.left, work.top, work.Width(), work.Height()))
        return;
    double sx = 1.0, sy = 1.0;
    if (crop.height > kSampleRows) {
        const std::int32_t width = std::max(1, RoundToInt32(crop.width * double{kSampleRows} / crop.height));
        CImageDataInfo resized;
        if (!ImageProcess::ResizeImage(crop, resized, width, kSampleRows, ImageProcess::RESAMPLE_AUTO, nullptr))
            return;
        sx = static_cast<double>(resized.width) / crop.width;
        sy = static_cast<double>(resized.height) / crop.height;
        crop = std::move(resized);
    }
    std::vector<platform::gfx::PointF> corners;
    for (const CVector& p : polygon)
        corners.push_back({static_cast<float>((p.x - work.left) * sx), static_cast<float>((p.y - work.top) * sy)});
    CWICBitmap canvas;
    CWICLockedBitmapData lock;
    if (!PaintPolygon(corners, crop.width, crop.height, canvas, lock))
        return;

    bool firstSkin = true, firstWarm = true;
    std::uint32_t lowLuma = 65535, highLuma = 0;
    for (std::int32_t y = 0; y < crop.height; ++y) {
        const std::uint8_t* inside = lock.data + static_cast<std::size_t>(y) * lock.stride;
        for (std::int32_t x = 0; x < crop.width; ++x) {
            if (inside[4 * x] == 0)
                continue;
            const unsigned char* p = crop.GetPixelPtr(x, y);
            std::uint32_t blue, green, red;
            if (crop.bytesPerChannel == 2) {
                skinlab::ReadPixel16(p, crop.channels, 2, red, green, blue);
            } else {
                blue = p[0];
                green = crop.channels >= 3 ? p[1] : p[0];
                red = crop.channels >= 3 ? p[2] : p[0];
            }
            const std::uint32_t luma = (3735 * blue + 19235 * green + 9798 * red + 16384) >> 15;
            lowLuma = std::min(lowLuma, luma);
            highLuma = std::max(highLuma, luma);
            if (crop.bytesPerChannel != 2)
                red *= 257, green *= 257, blue *= 257;
            float L[3];
            skinlab::EncodedToLab(red, green, blue, linearize, lab, L);
            if (L[0] < 25.0f)
                continue;
            float u, v;
            skinlab::RotateChroma(L[1], L[2], u, v);
            const double small[6] = {L[0] - 4.0, L[0] + 4.0, u - 1.0, u + 1.0, v - 1.0, v + 1.0};
            Widen(skinBox, small, firstSkin);
            if (v >= 10.0f)
                Widen(warmBox, small, firstWarm);
        }
    }
    skinBoxCounts[0] = static_cast<std::int32_t>(lowLuma);
    skinBoxCounts[1] = static_cast<std::int32_t>(highLuma);
}

bool CFace::GenerateSkinRestrictRegion(CSelectedRegion& region, const CImageDataInfo& image) const
{
    if (profile)
        return false;
    const double S = measures.faceSize;
    const CVector up = measures.upAxis * (3.0 * S);
    const std::vector<platform::gfx::PointF> jaw = facedraw::PixelCentres(frontalPoints, 19);
    const platform::gfx::PointF rightTop{static_cast<float>(jaw[18].x + up.x), static_cast<float>(jaw[18].y + up.y)};
    const platform::gfx::PointF leftTop{static_cast<float>(jaw[0].x + up.x), static_cast<float>(jaw[0].y + up.y)};
    const float radius =
        static_cast<float>(0.5 * std::hypot(double{rightTop.x} - leftTop.x, double{rightTop.y} - leftTop.y));
    CSelectedRegion area;
    const bool filled =
        facedraw::FillPathIntoRegion("CFace::GenerateSkinRestrictRegion", area, [&](platform::gfx::GeometrySink& sink) {
            CURVE_BUILDER builder;
            builder.sink = &sink;
            sink.BeginFigure(jaw[0], platform::gfx::FigureBegin::Filled);
            BuildSmoothCurveSegments(builder, jaw.data(), 19, false, 0.7f);
            sink.AddLine(rightTop);
            sink.AddArc({leftTop, {radius, radius}, 0.0f, platform::gfx::SweepDirection::CounterClockwise,
                         platform::gfx::ArcSize::Small});
            sink.EndFigure(platform::gfx::FigureEnd::Closed);
        });
    if (!filled || !area.ClipTo(image.width, image.height))
        return false;
    region = std::move(area);
    return true;
}
