#include "imageprocess/region_drawing.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/d2d_brush.h"
#include "imageprocess/d2d_factory.h"

namespace ImageProcess {

namespace {

using platform::gfx::PointF;

void Report(const char* source, HRESULT hr, const char* step)
{
    ReportError(source, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), step);
}

std::shared_ptr<platform::gfx::StrokeStyle> RoundStrokeStyle(platform::gfx::Factory* factory, HRESULT& hr)
{
    using platform::gfx::CapStyle;
    std::shared_ptr<platform::gfx::StrokeStyle> style;
    hr = factory ? factory->CreateStrokeStyle(
                       {CapStyle::Round, CapStyle::Round, CapStyle::Round, platform::gfx::LineJoin::Round, 10.0f}, style)
                 : E_FAIL;
    return style;
}

std::vector<PointF> PixelCentres(const POINT* points, std::int32_t count)
{
    std::vector<PointF> centres(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        centres[i] = {static_cast<float>(points[i].x) + 0.5f, static_cast<float>(points[i].y) + 0.5f};
    return centres;
}

// Opaque black canvas, the shape in opaque white with the transform given, read back at
// (x, y). Steps that fail are reported under `source`.
bool DrawCanvas(const char* source, std::int32_t x, std::int32_t y, double width, double height,
                const platform::gfx::Matrix3x2F& transform, CSelectedRegion& region, const CanvasPainter& draw)
{
    const bool fits = width >= 1.0 && height >= 1.0 && width <= std::numeric_limits<std::int32_t>::max() &&
                      height <= std::numeric_limits<std::int32_t>::max();
    CWICBitmap canvas;
    if (!PaintCanvas(source, fits ? static_cast<std::int32_t>(width) : 0, fits ? static_cast<std::int32_t>(height) : 0,
                     transform, false, draw, canvas))
        return false;
    return GetRegionFromBitmap(x, y, canvas, region);
}

// Canvas rows [top, bottom) into mask rows: the first byte of each pixel, 0..255 → 0..65535.
void ConvertRows(const unsigned char* canvas, std::int32_t canvasStride, std::int32_t bytesPerPixel,
                 unsigned char* mask, std::int32_t maskStride, std::int32_t width, std::int32_t top,
                 std::int32_t bottom)
{
    for (std::int32_t row = top; row < bottom; ++row) {
        const unsigned char* in = canvas + static_cast<std::ptrdiff_t>(row) * canvasStride;
        auto* out = reinterpret_cast<std::uint16_t*>(mask + static_cast<std::ptrdiff_t>(row) * maskStride);
        for (std::int32_t column = 0; column < width; ++column)
            out[column] = static_cast<std::uint16_t>(in[column * bytesPerPixel] * 257u);
    }
}

// One strip of a 32-bit canvas (image A) into the mask (image B).
bool ReadBackStrip(std::int32_t, TILE_JOB2* job, std::int32_t width, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, std::int32_t strideB, unsigned char* pixelsB, std::int32_t, std::int32_t, void*,
                   const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    ConvertRows(pixels, stride, job->bytesPerPixel, pixelsB, strideB, width, job->strip.top, job->strip.bottom);
    return true;
}

// Below this many pixels the read-back runs inline: starting threads would cost more.
constexpr std::uint64_t kParallelReadBackPixels = 1u << 18;

bool StrokeCurve(platform::gfx::RenderTarget* target, const platform::gfx::SolidColorBrush* brush, float strokeWidth,
                 const PointF* points, std::int32_t count, float tension, bool closed)
{
    if (!target || !brush || !points || count < 1)
        return false;
    platform::gfx::Factory* factory = D2D::CreateD2DFactory();
    std::shared_ptr<platform::gfx::PathGeometry> geometry;
    if (!factory || Failed(factory->CreatePathGeometry(geometry)))
        return false;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (Failed(geometry->Open(sink)))
        return false;
    CURVE_BUILDER builder;
    builder.sink = sink.get();
    sink->BeginFigure(points[0], platform::gfx::FigureBegin::Hollow);
    BuildSmoothCurveSegments(builder, points, count, closed, tension);
    sink->EndFigure(platform::gfx::FigureEnd::Open);
    if (Failed(sink->Close()))
        return false;
    HRESULT hr;
    const auto style = RoundStrokeStyle(factory, hr);
    target->DrawGeometry(*geometry, *brush, strokeWidth, Succeeded(hr) ? style.get() : nullptr);
    return true;
}

// Makes a path geometry, lets `build` fill its sink, and fills the shape into the region; the
// region is only replaced when all of that worked. `shape` names the steps in the reports
// ("create polygon", "open polygon", ...).
template <typename Build>
bool FillNewPath(const char* source, const char* shape, CSelectedRegion& region, Build build)
{
    platform::gfx::Factory* factory = D2D::CreateD2DFactory();
    std::shared_ptr<platform::gfx::PathGeometry> geometry;
    HRESULT hr = factory ? factory->CreatePathGeometry(geometry) : E_FAIL;
    if (Failed(hr)) {
        Report(source, hr, (std::string("create ") + shape).c_str());
        return false;
    }
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    hr = geometry->Open(sink);
    if (Failed(hr)) {
        Report(source, hr, (std::string("open ") + shape).c_str());
        return false;
    }
    build(*sink);
    sink->Close();
    CSelectedRegion drawn;
    if (!CreateRegionFromPath(drawn, *geometry))
        return false;
    region = std::move(drawn);
    return true;
}

} // namespace

bool PaintCanvas(const char* source, std::int32_t width, std::int32_t height,
                 const platform::gfx::Matrix3x2F& transform, bool aliased, const CanvasPainter& paint,
                 CWICBitmap& canvas)
{
    HRESULT hr = E_INVALIDARG;
    if (width >= 1 && height >= 1)
        hr = canvas.Create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                           GUID_WICPixelFormat32bppPBGRA);
    if (Failed(hr)) {
        Report(source, hr, "Create canvas bitmap");
        return false;
    }
    platform::gfx::Factory* factory = D2D::CreateD2DFactory();
    std::shared_ptr<platform::gfx::RenderTarget> target;
    hr = factory ? factory->CreateWicBitmapRenderTarget(canvas.object, target) : E_FAIL;
    if (Failed(hr)) {
        Report(source, hr, "CreateWicBitmapRenderTarget");
        return false;
    }
    target->BeginDraw();
    target->Clear({0.0f, 0.0f, 0.0f, 1.0f});
    target->SetTransform(transform);
    target->SetAntialiasMode(aliased ? platform::gfx::AntialiasMode::Aliased
                                     : platform::gfx::AntialiasMode::PerPrimitive);
    try {
        D2D::SolidColorBrush white(target.get(), {1.0f, 1.0f, 1.0f, 1.0f});
        paint(*target, *white.Get());
    } catch (HRESULT) {
        target->EndDraw();
        return false; // the brush has reported its failure
    }
    hr = target->EndDraw();
    if (Failed(hr)) {
        Report(source, hr, "EndDraw");
        return false;
    }
    return true;
}

bool GetRegionFromBitmap(std::int32_t x, std::int32_t y, CWICBitmap& canvas, CSelectedRegion& region)
{
    constexpr const char* source = "ImageProcess::GetRegionFromBitmap";
    CWICLockedBitmapData lock;
    HRESULT hr;
    try {
        hr = canvas.LockRect(lock);
    } catch (HRESULT thrown) {
        hr = thrown;
    }
    if (Failed(hr)) {
        Report(source, hr, "LockRect");
        return false;
    }
    if (!region.Create(x, y, static_cast<std::int32_t>(lock.width), static_cast<std::int32_t>(lock.height), 0)) {
        Report(source, E_OUTOFMEMORY, "new selection");
        return false;
    }
    const auto width = static_cast<std::int32_t>(lock.width), height = static_cast<std::int32_t>(lock.height);
    const auto bytesPerPixel = static_cast<std::int32_t>(lock.bitsPerPixel / 8);
    if (bytesPerPixel == 4 && std::uint64_t{lock.width} * lock.height >= kParallelReadBackPixels)
        return RunTiledBuffers(ReadBackStrip, width, height, 1, static_cast<std::int32_t>(lock.stride), lock.data,
                               region.mask.width, region.mask.height, 1, 2, region.mask.stride,
                               region.mask.GetData(), 0, 0);
    ConvertRows(lock.data, static_cast<std::int32_t>(lock.stride), bytesPerPixel, region.mask.GetData(),
                region.mask.stride, width, 0, height);
    return true;
}

bool CreateRegionFromPath(CSelectedRegion& region, const platform::gfx::Geometry& geometry)
{
    constexpr const char* source = "ImageProcess::CreateRegionFromPath";
    region.Clear();
    HRESULT hr;
    const auto style = RoundStrokeStyle(D2D::CreateD2DFactory(), hr);
    if (Failed(hr)) {
        Report(source, hr, "CreateStrokeStyle");
        return false;
    }
    // The half-pixel stroke is never drawn: it only leaves room for the anti-aliased edge.
    platform::gfx::RectF bounds;
    const platform::gfx::Matrix3x2F identity;
    hr = geometry.GetWidenedBounds(1.0f, style.get(), &identity, 0.25f, bounds);
    if (Failed(hr)) {
        Report(source, hr, "GetWidenedBounds");
        return false;
    }
    const double left = std::floor(static_cast<double>(bounds.left));
    const double top = std::floor(static_cast<double>(bounds.top));
    const double width = std::ceil(static_cast<double>(bounds.right)) - left;
    const double height = std::ceil(static_cast<double>(bounds.bottom)) - top;
    // A shape without area or out of the integer range has no canvas.
    const bool placeable = std::isfinite(left) && std::isfinite(top) &&
                           std::fabs(left) <= std::numeric_limits<std::int32_t>::max() &&
                           std::fabs(top) <= std::numeric_limits<std::int32_t>::max();
    return DrawCanvas(source, placeable ? static_cast<std::int32_t>(left) : 0,
                      placeable ? static_cast<std::int32_t>(top) : 0, placeable ? width : 0.0,
                      placeable ? height : 0.0,
                      platform::gfx::Matrix3x2F::Translation(static_cast<float>(-left), static_cast<float>(-top)),
                      region, [&](platform::gfx::RenderTarget& target, const platform::gfx::SolidColorBrush& white) {
                          target.FillGeometry(geometry, white);
                      });
}

bool GenerateRegionFromPolygon(CSelectedRegion& region, const POINT* points, std::int32_t count)
{
    if (!points || count < 1)
        return false;
    const std::vector<PointF> centres = PixelCentres(points, count);
    return FillNewPath("ImageProcess::GenerateRegionFromPolygon", "polygon", region,
                       [&](platform::gfx::GeometrySink& sink) {
                           sink.BeginFigure(centres[0], platform::gfx::FigureBegin::Filled);
                           sink.AddLines(centres.data() + 1, static_cast<std::uint32_t>(count - 1));
                           sink.EndFigure(platform::gfx::FigureEnd::Closed);
                       });
}

bool GenerateRegionFromTwoConnectedCurves(CSelectedRegion& region, const POINT* pointsA, std::int32_t countA,
                                          const POINT* pointsB, std::int32_t countB, float tensionA, float tensionB)
{
    if (!pointsA || !pointsB || countA < 1 || countB < 1)
        return false;
    const std::vector<PointF> a = PixelCentres(pointsA, countA);
    const std::vector<PointF> b = PixelCentres(pointsB, countB);
    return FillNewPath("ImageProcess::GenerateRegionFromTwoConnectedCurves", "curve", region,
                       [&](platform::gfx::GeometrySink& sink) {
                           CURVE_BUILDER builder;
                           builder.sink = &sink;
                           sink.BeginFigure(a[0], platform::gfx::FigureBegin::Filled);
                           BuildSmoothCurveSegments(builder, a.data(), countA, false, tensionA);
                           BuildSmoothCurveSegments(builder, b.data(), countB, false, tensionB);
                           sink.EndFigure(platform::gfx::FigureEnd::Open);
                       });
}

bool GenerateRegionFromEllipse(CSelectedRegion& region, const platform::PixelRect& r)
{
    constexpr const char* source = "ImageProcess::GenerateRegionFromEllipse";
    const double width = r.width < 0 ? 0.0 : r.width + 2.0;
    const double height = r.height < 0 ? 0.0 : r.height + 2.0;
    const std::int64_t left = std::int64_t{r.x} - 1, top = std::int64_t{r.y} - 1;
    if (left < std::numeric_limits<std::int32_t>::min() || top < std::numeric_limits<std::int32_t>::min()) {
        Report(source, E_INVALIDARG, "Create canvas bitmap");
        return false;
    }
    const platform::gfx::Ellipse ellipse{
        {static_cast<float>(r.x + (r.x + static_cast<double>(r.width))) / 2.0f,
         static_cast<float>(r.y + (r.y + static_cast<double>(r.height))) / 2.0f},
        static_cast<float>(r.width) / 2.0f, static_cast<float>(r.height) / 2.0f};
    CSelectedRegion drawn;
    const bool drawnOk = DrawCanvas(
        source, static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), width, height,
        platform::gfx::Matrix3x2F::Translation(static_cast<float>(-left), static_cast<float>(-top)), drawn,
        [&](platform::gfx::RenderTarget& target, const platform::gfx::SolidColorBrush& white) {
            target.FillEllipse(ellipse, white);
        });
    if (!drawnOk)
        return false;
    region = std::move(drawn);
    return true;
}

} // namespace ImageProcess

void ComputeSmoothCurveHandles(CURVE_HANDLE_ENTRY& entry, platform::gfx::PointF p, platform::gfx::PointF c,
                               platform::gfx::PointF q, float factor)
{
    entry.point = c;
    const double chordX = static_cast<double>(q.x) - p.x, chordY = static_cast<double>(q.y) - p.y;
    const double length = std::hypot(chordX, chordY);
    if (length == 0.0) {
        entry.inHandle = entry.outHandle = c;
        return;
    }
    const double ux = chordX / length, uy = chordY / length;
    const double before = std::fabs((static_cast<double>(c.x) - p.x) * ux + (static_cast<double>(c.y) - p.y) * uy);
    const double after = std::fabs((static_cast<double>(q.x) - c.x) * ux + (static_cast<double>(q.y) - c.y) * uy);
    entry.inHandle = {static_cast<float>(c.x - factor * before * ux), static_cast<float>(c.y - factor * before * uy)};
    entry.outHandle = {static_cast<float>(c.x + factor * after * ux), static_cast<float>(c.y + factor * after * uy)};
}

void BuildSmoothCurveSegments(CURVE_BUILDER& builder, const platform::gfx::PointF* P, std::int32_t n, bool closed,
                              float tension)
{
    platform::gfx::GeometrySink* sink = builder.sink;
    if (!sink || !P || n < 2)
        return;
    if (n == 2) {
        sink->AddLine(P[1]);
        if (closed)
            sink->AddLine(P[0]);
        return;
    }
    auto& e = builder.entries;
    if (e.size() < static_cast<std::size_t>(n))
        e.resize(static_cast<std::size_t>(n), CURVE_HANDLE_ENTRY{});
    const float f = 1.0f - tension;
    for (std::int32_t i = 1; i < n - 1; ++i)
        ComputeSmoothCurveHandles(e[i], P[i - 1], P[i], P[i + 1], f);
    if (closed) {
        ComputeSmoothCurveHandles(e[0], P[n - 1], P[0], P[1], f);
        ComputeSmoothCurveHandles(e[n - 1], P[n - 2], P[n - 1], P[0], f);
    } else {
        e[0] = {P[0], P[0], e[1].inHandle};
        e[n - 1] = {P[n - 1], e[n - 2].outHandle, P[n - 1]};
    }
    for (std::int32_t i = 0; i < n - 1; ++i)
        sink->AddBezier({e[i].outHandle, e[i + 1].inHandle, e[i + 1].point});
    if (closed)
        sink->AddBezier({e[n - 1].outHandle, e[0].inHandle, e[0].point});
}

void DrawSmoothCurveF(platform::gfx::RenderTarget* target, const platform::gfx::SolidColorBrush* brush,
                      float strokeWidth, const platform::gfx::PointF* points, std::int32_t count, float tension)
{
    ImageProcess::StrokeCurve(target, brush, strokeWidth, points, count, tension, false);
}

void DrawSmoothCurveGeometry(platform::gfx::RenderTarget* target, const platform::gfx::SolidColorBrush* brush,
                             float strokeWidth, const platform::gfx::PointF* points, std::int32_t count, float tension)
{
    ImageProcess::StrokeCurve(target, brush, strokeWidth, points, count, tension, true);
}

void DrawSmoothCurve(platform::gfx::RenderTarget* target, const platform::gfx::SolidColorBrush* brush,
                     float strokeWidth, const POINT* points, std::int32_t count)
{
    if (!points || count < 1)
        return;
    // Scratch of this call only: two threads drawing curves never share it.
    const std::vector<platform::gfx::PointF> centres = ImageProcess::PixelCentres(points, count);
    DrawSmoothCurveF(target, brush, strokeWidth, centres.data(), count, 0.7f);
}
