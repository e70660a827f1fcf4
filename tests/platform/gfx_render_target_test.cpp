#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/factory.h"

namespace {

using namespace platform::gfx;

const ColorF kBlack{0.0f, 0.0f, 0.0f, 1.0f};
const ColorF kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// White shapes on an opaque black canvas, read back as coverage (the blue byte / 255).
struct Canvas {
    std::uint32_t width, height, stride;
    std::vector<std::uint8_t> pixels;
    std::shared_ptr<RenderTarget> target;
    SolidColorBrush white{kWhite};

    Canvas(std::uint32_t w, std::uint32_t h) : width(w), height(h), stride((w * 4 + 31) / 32 * 32), pixels(stride * h)
    {
        Factory factory;
        EXPECT_EQ(factory.CreateBitmapRenderTarget({pixels.data(), width, height, stride}, target), S_OK);
        target->BeginDraw();
        target->Clear(kBlack);
    }
    HRESULT End() { return target->EndDraw(); }
    std::uint8_t Byte(std::uint32_t x, std::uint32_t y, int channel = 0) const { return pixels[y * stride + x * 4 + channel]; }
    double Coverage(std::uint32_t x, std::uint32_t y) const { return Byte(x, y) / 255.0; }
    double Area() const
    {
        double sum = 0.0;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                sum += Coverage(x, y);
        return sum;
    }
    // Centre of mass of the coverage.
    void Centroid(double& cx, double& cy) const
    {
        double sum = 0.0, sx = 0.0, sy = 0.0;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const double c = Coverage(x, y);
                sum += c;
                sx += c * (x + 0.5);
                sy += c * (y + 0.5);
            }
        cx = sx / sum;
        cy = sy / sum;
    }
};

std::shared_ptr<PathGeometry> Polygon(const std::vector<PointF>& points, FillMode mode = FillMode::Alternate,
                                      FigureEnd end = FigureEnd::Closed, FigureBegin begin = FigureBegin::Filled)
{
    Factory factory;
    std::shared_ptr<PathGeometry> geometry;
    std::shared_ptr<GeometrySink> sink;
    factory.CreatePathGeometry(geometry);
    geometry->Open(sink);
    sink->SetFillMode(mode);
    sink->BeginFigure(points[0], begin);
    sink->AddLines(points.data() + 1, static_cast<std::uint32_t>(points.size() - 1));
    sink->EndFigure(end);
    EXPECT_EQ(sink->Close(), S_OK);
    return geometry;
}

TEST(GfxRenderTarget, HalfPixelSquareCoversItsPixelsAndHalfItsRing)
{
    Canvas canvas(11, 11);
    canvas.target->SetTransform(Matrix3x2F::Translation(-10.0f, -10.0f));
    canvas.target->FillGeometry(*Polygon({{10.5f, 10.5f}, {20.5f, 10.5f}, {20.5f, 20.5f}, {10.5f, 20.5f}}), canvas.white);
    ASSERT_EQ(canvas.End(), S_OK);
    for (std::uint32_t y = 1; y < 10; ++y)
        for (std::uint32_t x = 1; x < 10; ++x)
            ASSERT_EQ(canvas.Byte(x, y), 255) << x << "," << y;
    EXPECT_NEAR(canvas.Coverage(0, 5), 0.5, 0.02);
    EXPECT_NEAR(canvas.Coverage(10, 5), 0.5, 0.02);
    EXPECT_NEAR(canvas.Coverage(5, 0), 0.5, 0.02);
    EXPECT_NEAR(canvas.Coverage(0, 0), 0.25, 0.02);
    EXPECT_NEAR(canvas.Area(), 100.0, 0.5);
    // Premultiplied, grey, opaque: every colour byte equals the coverage, alpha stays 255.
    EXPECT_EQ(canvas.Byte(0, 5, 1), canvas.Byte(0, 5, 0));
    EXPECT_EQ(canvas.Byte(0, 5, 2), canvas.Byte(0, 5, 0));
    EXPECT_EQ(canvas.Byte(0, 5, 3), 255);
}

TEST(GfxRenderTarget, FillModesDifferOnlyWhereFiguresOverlap)
{
    // Two squares wound the same way, the small one inside the large one.
    auto twoSquares = [](FillMode mode) {
        Factory factory;
        std::shared_ptr<PathGeometry> geometry;
        std::shared_ptr<GeometrySink> sink;
        factory.CreatePathGeometry(geometry);
        geometry->Open(sink);
        sink->SetFillMode(mode);
        for (float r : {20.0f, 10.0f}) {
            sink->BeginFigure({32 - r, 32 - r}, FigureBegin::Filled);
            const PointF rest[] = {{32 + r, 32 - r}, {32 + r, 32 + r}, {32 - r, 32 + r}};
            sink->AddLines(rest, 3);
            sink->EndFigure(FigureEnd::Closed);
        }
        EXPECT_EQ(sink->Close(), S_OK);
        return geometry;
    };
    Canvas alternate(64, 64), winding(64, 64);
    alternate.target->FillGeometry(*twoSquares(FillMode::Alternate), alternate.white);
    winding.target->FillGeometry(*twoSquares(FillMode::Winding), winding.white);
    ASSERT_EQ(alternate.End(), S_OK);
    ASSERT_EQ(winding.End(), S_OK);
    EXPECT_NEAR(alternate.Area(), 1600.0 - 400.0, 0.5);
    EXPECT_NEAR(winding.Area(), 1600.0, 0.5);
    EXPECT_EQ(alternate.Byte(32, 32), 0);
    EXPECT_EQ(winding.Byte(32, 32), 255);
}

TEST(GfxRenderTarget, OpenFiguresFillAsClosedAndHollowFiguresNotAtAll)
{
    const std::vector<PointF> triangle{{4.0f, 4.0f}, {44.0f, 4.0f}, {4.0f, 44.0f}};
    Canvas open(48, 48), hollow(48, 48);
    open.target->FillGeometry(*Polygon(triangle, FillMode::Alternate, FigureEnd::Open), open.white);
    hollow.target->FillGeometry(*Polygon(triangle, FillMode::Alternate, FigureEnd::Closed, FigureBegin::Hollow),
                                hollow.white);
    ASSERT_EQ(open.End(), S_OK);
    ASSERT_EQ(hollow.End(), S_OK);
    EXPECT_NEAR(open.Area(), 800.0, 0.5);
    EXPECT_EQ(hollow.Area(), 0.0);
}

TEST(GfxRenderTarget, EllipsesAndArcsHaveTheirAnalyticAreaAndCentre)
{
    Canvas ellipse(80, 60);
    ellipse.target->FillEllipse({{40.0f, 30.0f}, 30.0f, 20.0f}, ellipse.white);
    ASSERT_EQ(ellipse.End(), S_OK);
    EXPECT_NEAR(ellipse.Area(), std::numbers::pi * 30.0 * 20.0, 1.0);
    double cx, cy;
    ellipse.Centroid(cx, cy);
    EXPECT_NEAR(cx, 40.0, 0.01);
    EXPECT_NEAR(cy, 30.0, 0.01);

    // A half disc of radius 20: a chord closed by a counter-clockwise arc bulging upward.
    Factory factory;
    std::shared_ptr<PathGeometry> geometry;
    std::shared_ptr<GeometrySink> sink;
    factory.CreatePathGeometry(geometry);
    geometry->Open(sink);
    sink->BeginFigure({10.0f, 30.0f}, FigureBegin::Filled);
    sink->AddLine({50.0f, 30.0f});
    sink->AddArc({{10.0f, 30.0f}, {20.0f, 20.0f}, 0.0f, SweepDirection::CounterClockwise, ArcSize::Small});
    sink->EndFigure(FigureEnd::Closed);
    ASSERT_EQ(sink->Close(), S_OK);
    Canvas half(60, 40);
    half.target->FillGeometry(*geometry, half.white);
    ASSERT_EQ(half.End(), S_OK);
    EXPECT_NEAR(half.Area(), std::numbers::pi * 200.0, 1.0);
    half.Centroid(cx, cy);
    EXPECT_NEAR(cx, 30.0, 0.01);
    EXPECT_NEAR(cy, 30.0 - 4.0 * 20.0 / (3.0 * std::numbers::pi), 0.05);
}

TEST(GfxRenderTarget, StrokesCoverTheirLengthTimesWidth)
{
    Canvas canvas(64, 32);
    Factory factory;
    std::shared_ptr<StrokeStyle> round;
    ASSERT_EQ(factory.CreateStrokeStyle({CapStyle::Round, CapStyle::Round, CapStyle::Round, LineJoin::Round, 10.0f},
                                        round),
              S_OK);
    const auto line = Polygon({{10.0f, 16.0f}, {50.0f, 16.0f}}, FillMode::Alternate, FigureEnd::Open,
                              FigureBegin::Hollow);
    canvas.target->DrawGeometry(*line, canvas.white, 4.0f, round.get());
    ASSERT_EQ(canvas.End(), S_OK);
    // 40 long, 4 wide, and two half discs of radius 2 for the round caps.
    EXPECT_NEAR(canvas.Area(), 160.0 + std::numbers::pi * 4.0, 1.0);
}

TEST(GfxRenderTarget, AliasedDrawingLeavesNoPartialPixels)
{
    Canvas canvas(40, 40);
    canvas.target->SetAntialiasMode(AntialiasMode::Aliased);
    canvas.target->FillEllipse({{20.0f, 20.0f}, 13.3f, 9.7f}, canvas.white);
    ASSERT_EQ(canvas.End(), S_OK);
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < 40; ++x)
            ASSERT_TRUE(canvas.Byte(x, y) == 0 || canvas.Byte(x, y) == 255);
}

TEST(GfxRenderTarget, TranslucentColourIsStoredPremultiplied)
{
    Canvas canvas(4, 4);
    canvas.target->Clear({0.0f, 0.0f, 0.0f, 0.0f});
    canvas.target->FillRectangle({0.0f, 0.0f, 4.0f, 4.0f}, SolidColorBrush({1.0f, 0.0f, 0.0f, 0.5f}));
    ASSERT_EQ(canvas.End(), S_OK);
    EXPECT_EQ(canvas.Byte(1, 1, 0), 0);           // blue
    EXPECT_NEAR(canvas.Byte(1, 1, 2), 128, 1);    // red, times alpha
    EXPECT_NEAR(canvas.Byte(1, 1, 3), 128, 1);    // alpha
}

TEST(GfxRenderTarget, PassErrorsAreReportedByEndDraw)
{
    Canvas canvas(8, 8);
    ASSERT_EQ(canvas.End(), S_OK);
    EXPECT_EQ(canvas.target->EndDraw(), D2DERR_WRONG_STATE); // no pass

    canvas.target->FillRectangle({0, 0, 4, 4}, canvas.white); // outside a pass
    canvas.target->BeginDraw();
    EXPECT_EQ(canvas.target->EndDraw(), D2DERR_WRONG_STATE);

    Factory factory;
    std::shared_ptr<PathGeometry> unfinished;
    factory.CreatePathGeometry(unfinished);
    canvas.target->BeginDraw();
    canvas.target->FillGeometry(*unfinished, canvas.white);
    EXPECT_EQ(canvas.target->EndDraw(), D2DERR_WRONG_STATE);

    canvas.target->BeginDraw();
    canvas.target->SetTransform(Matrix3x2F::Translation(std::numeric_limits<float>::infinity(), 0.0f));
    EXPECT_EQ(canvas.target->EndDraw(), D2DERR_BAD_NUMBER);

    canvas.target->BeginDraw(); // a failed pass does not spoil the next
    canvas.target->FillRectangle({0, 0, 8, 8}, canvas.white);
    EXPECT_EQ(canvas.target->EndDraw(), S_OK);
    EXPECT_EQ(canvas.Byte(7, 7), 255);
}

TEST(GfxFactory, RefusesBlocksItCannotDrawInto)
{
    Factory factory;
    std::vector<std::uint8_t> block(64 * 64 * 4);
    std::shared_ptr<RenderTarget> target;
    const PixelBuffer bad[] = {{nullptr, 8, 8, 32}, {block.data(), 0, 8, 32}, {block.data(), 8, 8, 30},
                               {block.data(), 16, 8, 32}, {block.data(), 40000, 1, 160000}};
    for (const PixelBuffer& buffer : bad) {
        EXPECT_EQ(factory.CreateBitmapRenderTarget(buffer, target), E_INVALIDARG);
        EXPECT_FALSE(target);
    }
    EXPECT_EQ(factory.CreateBitmapRenderTarget({block.data(), 8, 8, 32}, target), S_OK);

    std::unique_ptr<Factory> made;
    FailFactoryCreationsForTesting(1);
    EXPECT_EQ(CreateFactory(made), E_FAIL);
    EXPECT_FALSE(made);
    EXPECT_EQ(CreateFactory(made), S_OK);
    EXPECT_TRUE(made);
}

} // namespace
