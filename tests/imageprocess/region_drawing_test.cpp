#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "imageprocess/d2d_factory.h"
#include "imageprocess/region_drawing.h"
#include "tests/support/test_support.h"

namespace {

using platform::gfx::PointF;

std::uint16_t MaskAt(const CSelectedRegion& region, int x, int y)
{
    return *reinterpret_cast<const std::uint16_t*>(region.mask.GetPixelPtr(x, y));
}

// The region's covered area in pixels and its centre of mass in image coordinates.
struct Moments {
    double area = 0.0, cx = 0.0, cy = 0.0;
};

Moments Measure(const CSelectedRegion& region)
{
    Moments m;
    for (int y = 0; y < region.mask.height; ++y)
        for (int x = 0; x < region.mask.width; ++x) {
            const double v = MaskAt(region, x, y) / 65535.0;
            m.area += v;
            m.cx += v * (region.x + x + 0.5);
            m.cy += v * (region.y + y + 0.5);
        }
    m.cx /= m.area;
    m.cy /= m.area;
    return m;
}

// The area inside a closed chain of cubic Béziers, by the shoelace formula over a fine polyline.
double BezierArea(const std::vector<platform::gfx::OutlineSegment>& segments, PointF start)
{
    double area = 0.0;
    PointF from = start;
    for (const auto& s : segments) {
        double px = from.x, py = from.y;
        for (int i = 1; i <= 2000; ++i) {
            const double t = i / 2000.0, u = 1.0 - t;
            const double x = u * u * u * from.x + 3 * u * u * t * s.point1.x + 3 * u * t * t * s.point2.x + t * t * t * s.point3.x;
            const double y = u * u * u * from.y + 3 * u * u * t * s.point1.y + 3 * u * t * t * s.point2.y + t * t * t * s.point3.y;
            area += px * y - x * py;
            px = x;
            py = y;
        }
        from = s.point3;
    }
    return std::fabs(area) / 2.0;
}

// A filled closed smooth curve through the points, as a geometry.
std::shared_ptr<platform::gfx::PathGeometry> ClosedCurve(const std::vector<PointF>& points, float tension)
{
    std::shared_ptr<platform::gfx::PathGeometry> geometry;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    ImageProcess::D2D::CreateD2DFactory()->CreatePathGeometry(geometry);
    geometry->Open(sink);
    CURVE_BUILDER builder;
    builder.sink = sink.get();
    sink->BeginFigure(points[0], platform::gfx::FigureBegin::Filled);
    BuildSmoothCurveSegments(builder, points.data(), static_cast<std::int32_t>(points.size()), true, tension);
    sink->EndFigure(platform::gfx::FigureEnd::Open);
    EXPECT_EQ(sink->Close(), S_OK);
    return geometry;
}

TEST(RegionDrawing, PolygonBecomesItsPixelCentreShapeWithHalfCoveredRing)
{
    const POINT square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    CSelectedRegion region;
    ASSERT_TRUE(ImageProcess::GenerateRegionFromPolygon(region, square, 4));
    EXPECT_EQ(region.x, 10);
    EXPECT_EQ(region.y, 10);
    ASSERT_EQ(region.mask.width, 11);
    ASSERT_EQ(region.mask.height, 11);
    for (int y = 1; y < 10; ++y)
        for (int x = 1; x < 10; ++x)
            ASSERT_EQ(MaskAt(region, x, y), 65535);
    for (int i = 1; i < 10; ++i)
        for (auto [x, y] : {std::pair{0, i}, {10, i}, {i, 0}, {i, 10}})
            ASSERT_NEAR(MaskAt(region, x, y), 32768, 1300) << x << "," << y;
    EXPECT_NEAR(MaskAt(region, 0, 0), 16384, 1300);
    const Moments m = Measure(region);
    EXPECT_NEAR(m.area, 100.0, 0.3);
    EXPECT_NEAR(m.cx, 15.5, 0.01);
    EXPECT_NEAR(m.cy, 15.5, 0.01);
}

TEST(RegionDrawing, EllipseTouchesItsRectangleWithAOnePixelMargin)
{
    CSelectedRegion region;
    ASSERT_TRUE(ImageProcess::GenerateRegionFromEllipse(region, {10, 20, 5, 5}));
    EXPECT_EQ(region.x, 9);
    EXPECT_EQ(region.y, 19);
    ASSERT_EQ(region.mask.width, 7);
    ASSERT_EQ(region.mask.height, 7);
    for (int i = 0; i < 7; ++i)
        for (auto [x, y] : {std::pair{0, i}, {6, i}, {i, 0}, {i, 6}})
            ASSERT_EQ(MaskAt(region, x, y), 0) << x << "," << y;
    Moments m = Measure(region);
    EXPECT_NEAR(m.area, std::numbers::pi * 2.5 * 2.5, 0.1);
    EXPECT_NEAR(m.cx, 12.5, 0.01);
    EXPECT_NEAR(m.cy, 22.5, 0.01);

    // Large enough for the read-back to run in strips on several threads.
    ASSERT_TRUE(ImageProcess::GenerateRegionFromEllipse(region, {-100, 50, 900, 600}));
    m = Measure(region);
    EXPECT_NEAR(m.area, std::numbers::pi * 450.0 * 300.0, 20.0); // 1 / 20 pixel along a 2400-pixel rim
    EXPECT_NEAR(m.cx, 350.0, 0.01);
    EXPECT_NEAR(m.cy, 350.0, 0.01);
}

TEST(RegionDrawing, CanvasBytesBecomeMaskValuesTimes257)
{
    CWICBitmap canvas;
    ASSERT_EQ(canvas.Create(4, 1, GUID_WICPixelFormat32bppPBGRA), S_OK);
    {
        CWICLockedBitmapData lock;
        ASSERT_EQ(canvas.LockRect(lock), S_OK);
        const std::uint8_t bytes[] = {0, 1, 128, 255};
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c)
                lock.data[i * 4 + c] = c == 3 ? 255 : bytes[i];
    }
    CSelectedRegion region;
    ASSERT_TRUE(ImageProcess::GetRegionFromBitmap(-3, 7, canvas, region));
    EXPECT_EQ(region.x, -3);
    EXPECT_EQ(region.y, 7);
    EXPECT_EQ(MaskAt(region, 0, 0), 0);
    EXPECT_EQ(MaskAt(region, 1, 0), 257);
    EXPECT_EQ(MaskAt(region, 2, 0), 32896);
    EXPECT_EQ(MaskAt(region, 3, 0), 65535);

    testsupport::DebugCapture log;
    CWICBitmap empty;
    EXPECT_FALSE(ImageProcess::GetRegionFromBitmap(0, 0, empty, region));
    EXPECT_TRUE(log.contains("[ImageProcess::GetRegionFromBitmap] Error: 0x8000FFFF. Source: LockRect"));
}

TEST(SmoothCurves, HandlesFollowTheNeighboursChord)
{
    CURVE_HANDLE_ENTRY e;
    ComputeSmoothCurveHandles(e, {0, 0}, {10, 0}, {20, 0}, 0.3f); // collinear: all on the line
    EXPECT_FLOAT_EQ(e.inHandle.x, 7.0f);
    EXPECT_FLOAT_EQ(e.outHandle.x, 13.0f);
    EXPECT_FLOAT_EQ(e.inHandle.y, 0.0f);
    EXPECT_FLOAT_EQ(e.outHandle.y, 0.0f);

    ComputeSmoothCurveHandles(e, {0, 0}, {4, 3}, {8, 0}, 0.5f); // a peak: handles run level
    EXPECT_FLOAT_EQ(e.inHandle.x, 2.0f);
    EXPECT_FLOAT_EQ(e.inHandle.y, 3.0f);
    EXPECT_FLOAT_EQ(e.outHandle.x, 6.0f);
    EXPECT_FLOAT_EQ(e.outHandle.y, 3.0f);

    ComputeSmoothCurveHandles(e, {5, 5}, {9, 9}, {5, 5}, 0.5f); // no chord: no direction
    EXPECT_FLOAT_EQ(e.inHandle.x, 9.0f);
    EXPECT_FLOAT_EQ(e.outHandle.y, 9.0f);
}

TEST(SmoothCurves, ClosedCurvesThroughASquareAndACircle)
{
    const std::vector<PointF> square{{10.5f, 10.5f}, {50.5f, 10.5f}, {50.5f, 50.5f}, {10.5f, 50.5f}};
    CSelectedRegion region;
    // Tension 1: every handle sits on its point, so the curve is the square itself.
    const auto sharp = ClosedCurve(square, 1.0f);
    const platform::gfx::Outline* outline = nullptr;
    ASSERT_EQ(sharp->GetOutline(outline), S_OK);
    for (const auto& s : outline->figures[0].segments) {
        const bool onCorner = (s.point1.x == 10.5f || s.point1.x == 50.5f) && (s.point1.y == 10.5f || s.point1.y == 50.5f);
        EXPECT_TRUE(onCorner);
    }
    ASSERT_TRUE(ImageProcess::CreateRegionFromPath(region, *sharp));
    EXPECT_NEAR(Measure(region).area, 1600.0, 0.5);

    // Tension 0.5: a rounded square through the corners, bulging out between them.
    const auto round = ClosedCurve(square, 0.5f);
    ASSERT_EQ(round->GetOutline(outline), S_OK);
    ASSERT_EQ(outline->figures[0].segments.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(outline->figures[0].segments[i].point3.x, square[(i + 1) % 4].x);
        EXPECT_FLOAT_EQ(outline->figures[0].segments[i].point3.y, square[(i + 1) % 4].y);
    }
    const double expected = BezierArea(outline->figures[0].segments, square[0]);
    EXPECT_GT(expected, 1600.0);
    ASSERT_TRUE(ImageProcess::CreateRegionFromPath(region, *round));
    const Moments m = Measure(region);
    EXPECT_NEAR(m.area, expected, 0.5);
    EXPECT_NEAR(m.cx, 30.5, 0.01);
    EXPECT_NEAR(m.cy, 30.5, 0.01);

    // Eight points on a circle of radius 40: a round shape a little fuller than the circle (the
    // handles are longer than a circle's).
    std::vector<PointF> circle;
    for (int i = 0; i < 8; ++i)
        circle.push_back({static_cast<float>(60 + 40 * std::cos(i * std::numbers::pi / 4)),
                          static_cast<float>(60 + 40 * std::sin(i * std::numbers::pi / 4))});
    const auto roundish = ClosedCurve(circle, 0.5f);
    ASSERT_EQ(roundish->GetOutline(outline), S_OK);
    const double full = BezierArea(outline->figures[0].segments, circle[0]);
    EXPECT_GT(full, std::numbers::pi * 1600.0);
    EXPECT_LT(full, std::numbers::pi * 1600.0 * 1.03);
    ASSERT_TRUE(ImageProcess::CreateRegionFromPath(region, *roundish));
    EXPECT_NEAR(Measure(region).area, full, 0.05 * 2 * std::numbers::pi * 40.0);
    EXPECT_NEAR(Measure(region).cx, 60.0, 0.02);
}

TEST(SmoothCurves, TwoConnectedCurvesCloseWithAStraightEdge)
{
    // Two straight runs (collinear points) and the closing edge: a right triangle. The
    // rasteriser samples a pixel in 15 rows, so a slanted edge comes within about 1/20 pixel:
    // a few square pixels over the 57-pixel slant.
    const POINT a[] = {{10, 10}, {30, 10}, {50, 10}};
    const POINT b[] = {{50, 10}, {50, 30}, {50, 50}};
    CSelectedRegion region;
    ASSERT_TRUE(ImageProcess::GenerateRegionFromTwoConnectedCurves(region, a, 3, b, 3, 0.7f, 0.7f));
    EXPECT_EQ(region.x, 10);
    EXPECT_EQ(region.y, 10);
    Moments m = Measure(region);
    EXPECT_NEAR(m.area, 800.0, 3.0);
    EXPECT_NEAR(m.cx, 10.5 + 2.0 * 40.0 / 3.0, 0.05);
    EXPECT_NEAR(m.cy, 10.5 + 40.0 / 3.0, 0.05);

    // An arch over a straight base: it covers more than the polygon through the same points.
    const POINT arch[] = {{10, 60}, {20, 30}, {40, 20}, {60, 30}, {70, 60}};
    const POINT base[] = {{70, 60}, {40, 60}, {10, 60}};
    ASSERT_TRUE(ImageProcess::GenerateRegionFromTwoConnectedCurves(region, arch, 5, base, 3, 0.7f, 0.7f));
    const double curved = Measure(region).area;
    const POINT polygon[] = {{10, 60}, {20, 30}, {40, 20}, {60, 30}, {70, 60}};
    ASSERT_TRUE(ImageProcess::GenerateRegionFromPolygon(region, polygon, 5));
    EXPECT_GT(curved, Measure(region).area + 20.0);
    m = Measure(region);
    EXPECT_NEAR(m.cx, 40.5, 0.01); // symmetric about x = 40.5
}

TEST(SmoothCurves, IntegerCurveIsTheFloatCurveThroughPixelCentres)
{
    auto draw = [](const std::vector<POINT>& points, const std::vector<PointF>& centres, bool integer) {
        std::vector<std::uint8_t> pixels(256 * 4 * 200);
        std::shared_ptr<platform::gfx::RenderTarget> target;
        ImageProcess::D2D::CreateD2DFactory()->CreateBitmapRenderTarget({pixels.data(), 256, 200, 1024}, target);
        const platform::gfx::SolidColorBrush white({1, 1, 1, 1});
        const auto count = static_cast<std::int32_t>(points.size());
        target->BeginDraw();
        if (integer)
            DrawSmoothCurve(target.get(), &white, 3.0f, points.data(), count);
        else
            DrawSmoothCurveF(target.get(), &white, 3.0f, centres.data(), count, 0.7f);
        EXPECT_EQ(target->EndDraw(), S_OK);
        return pixels;
    };
    // 19 points as for a face contour, and more than the longest outline any caller draws.
    for (const int count : {19, 42}) {
        std::vector<POINT> points;
        std::vector<PointF> centres;
        for (int i = 0; i < count; ++i) {
            const POINT p{20 + i * 5, 100 + static_cast<int>(60 * std::sin(i * 0.35))};
            points.push_back(p);
            centres.push_back({p.x + 0.5f, p.y + 0.5f});
        }
        const auto integer = draw(points, centres, true);
        EXPECT_EQ(integer, draw(points, centres, false)) << count;
        std::size_t ink = 0;
        for (std::size_t i = 0; i < integer.size(); i += 4)
            ink += integer[i] != 0;
        EXPECT_GT(ink, static_cast<std::size_t>(count) * 5u * 3u) << count; // 5 pixels a point, 3 wide
    }
}

TEST(RegionDrawing, FailuresLeaveTheTargetRegionAsItWas)
{
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(3, 4, 5, 6, 1234));
    testsupport::DebugCapture log;
    // Shapes whose canvas would need more than 4 GiB.
    const POINT huge[] = {{0, 0}, {60000, 0}, {60000, 60000}};
    EXPECT_FALSE(ImageProcess::GenerateRegionFromPolygon(region, huge, 3));
    EXPECT_FALSE(ImageProcess::GenerateRegionFromTwoConnectedCurves(region, huge, 3, huge, 3, 0.7f, 0.7f));
    EXPECT_FALSE(ImageProcess::GenerateRegionFromEllipse(region, {0, 0, 60000, 60000}));
    EXPECT_EQ(region.x, 3);
    EXPECT_EQ(region.y, 4);
    EXPECT_EQ(region.mask.width, 5);
    EXPECT_EQ(MaskAt(region, 2, 2), 1234);
    EXPECT_TRUE(log.contains("[ImageProcess::CreateRegionFromPath] Error: 0x8007000E. Source: Create canvas bitmap"));
    EXPECT_TRUE(log.contains("[ImageProcess::GenerateRegionFromEllipse] Error: 0x8007000E. Source: Create canvas bitmap"));

    // Filling a path empties its target first; a path without area has no canvas.
    std::shared_ptr<platform::gfx::PathGeometry> nothing;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    ImageProcess::D2D::CreateD2DFactory()->CreatePathGeometry(nothing);
    nothing->Open(sink);
    sink->Close();
    EXPECT_FALSE(ImageProcess::CreateRegionFromPath(region, *nothing));
    EXPECT_FALSE(region.IsValid());
}

// Every call has its own geometry, canvas and curve scratch: shapes drawn on several threads at
// once come out exactly as drawn alone.
TEST(RegionDrawing, ThreadsDrawTheSameShapesAtOnce)
{
    auto draw = [](int seed) {
        std::vector<std::uint16_t> values;
        std::vector<std::uint8_t> pixels(128 * 4 * 128);
        std::shared_ptr<platform::gfx::RenderTarget> target;
        ImageProcess::D2D::CreateD2DFactory()->CreateBitmapRenderTarget({pixels.data(), 128, 128, 512}, target);
        const platform::gfx::SolidColorBrush white({1, 1, 1, 1});
        target->BeginDraw();
        for (int i = 0; i < 20; ++i) {
            const int s = seed + i;
            const POINT outline[] = {{s, 2 * s}, {s + 30, 2 * s + 5}, {s + 40, 2 * s + 40}, {s + 10, 2 * s + 35}};
            CSelectedRegion region;
            if (!ImageProcess::GenerateRegionFromTwoConnectedCurves(region, outline, 4, outline + 2, 2, 0.7f, 0.5f))
                return std::vector<std::uint16_t>{};
            for (int y = 0; y < region.mask.height; ++y)
                for (int x = 0; x < region.mask.width; ++x)
                    values.push_back(MaskAt(region, x, y));
            DrawSmoothCurve(target.get(), &white, 1.5f, outline, 4);
        }
        EXPECT_EQ(target->EndDraw(), S_OK);
        values.insert(values.end(), pixels.begin(), pixels.end());
        return values;
    };
    std::vector<std::vector<std::uint16_t>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { results[t] = draw(t * 7); });
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < 4; ++t) {
        ASSERT_FALSE(results[t].empty());
        EXPECT_EQ(results[t], draw(t * 7)) << t;
    }
}

} // namespace
