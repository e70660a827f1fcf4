#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/factory.h"

namespace {

using namespace platform::gfx;

struct Path {
    std::shared_ptr<PathGeometry> geometry;
    std::shared_ptr<GeometrySink> sink;
    Path()
    {
        Factory factory;
        EXPECT_EQ(factory.CreatePathGeometry(geometry), S_OK);
        EXPECT_EQ(geometry->Open(sink), S_OK);
    }
};

void ExpectRect(const RectF& r, float left, float top, float right, float bottom, float tolerance = 1e-3f)
{
    EXPECT_NEAR(r.left, left, tolerance);
    EXPECT_NEAR(r.top, top, tolerance);
    EXPECT_NEAR(r.right, right, tolerance);
    EXPECT_NEAR(r.bottom, bottom, tolerance);
}

TEST(GfxGeometry, WidenedBoundsOfARoundStrokeGrowByHalfTheWidth)
{
    Path p;
    p.sink->BeginFigure({10.5f, 10.5f}, FigureBegin::Filled);
    const PointF rest[] = {{20.5f, 10.5f}, {20.5f, 20.5f}, {10.5f, 20.5f}};
    p.sink->AddLines(rest, 3);
    p.sink->EndFigure(FigureEnd::Closed);
    ASSERT_EQ(p.sink->Close(), S_OK);

    const StrokeStyle round({CapStyle::Round, CapStyle::Round, CapStyle::Round, LineJoin::Round, 10.0f});
    RectF bounds;
    ASSERT_EQ(p.geometry->GetWidenedBounds(1.0f, &round, nullptr, 0.25f, bounds), S_OK);
    ExpectRect(bounds, 10.0f, 10.0f, 21.0f, 21.0f, 0.0f);
    ASSERT_EQ(p.geometry->GetBounds(nullptr, bounds), S_OK);
    ExpectRect(bounds, 10.5f, 10.5f, 20.5f, 20.5f, 0.0f);

    const Matrix3x2F scale = Matrix3x2F::Scale(2.0f, 3.0f);
    ASSERT_EQ(p.geometry->GetWidenedBounds(1.0f, &round, &scale, 0.25f, bounds), S_OK);
    ExpectRect(bounds, 20.0f, 30.0f, 42.0f, 63.0f);
    EXPECT_EQ(p.geometry->GetWidenedBounds(-1.0f, &round, nullptr, 0.25f, bounds), E_INVALIDARG);
}

TEST(GfxGeometry, BezierBoundsReachTheCurvesExtremesNotItsHandles)
{
    Path p;
    p.sink->BeginFigure({0.0f, 0.0f}, FigureBegin::Hollow);
    p.sink->AddBezier({{0.0f, 40.0f}, {30.0f, 40.0f}, {30.0f, 0.0f}});
    p.sink->EndFigure(FigureEnd::Open);
    ASSERT_EQ(p.sink->Close(), S_OK);
    RectF bounds;
    ASSERT_EQ(p.geometry->GetBounds(nullptr, bounds), S_OK);
    ExpectRect(bounds, 0.0f, 0.0f, 30.0f, 30.0f); // the curve's lowest point is 3/4 of its handles
}

struct ArcCase {
    const char* name;
    SweepDirection sweep;
    ArcSize size;
    RectF expected; // bounds of the arc from (10, 0) to (0, 10) on circles of radius 10
};

class GfxArc : public testing::TestWithParam<ArcCase> {};

TEST_P(GfxArc, SweepAndSizePickTheArcBetweenTheEndPoints)
{
    Path p;
    p.sink->BeginFigure({10.0f, 0.0f}, FigureBegin::Hollow);
    p.sink->AddArc({{0.0f, 10.0f}, {10.0f, 10.0f}, 0.0f, GetParam().sweep, GetParam().size});
    p.sink->EndFigure(FigureEnd::Open);
    ASSERT_EQ(p.sink->Close(), S_OK);
    RectF bounds;
    ASSERT_EQ(p.geometry->GetBounds(nullptr, bounds), S_OK);
    const RectF& e = GetParam().expected;
    ExpectRect(bounds, e.left, e.top, e.right, e.bottom, 0.01f);
}

// The two circles through the end points are centred on (0, 0) and (10, 10); on screen (y down)
// a clockwise small arc from (10, 0) to (0, 10) runs round (0, 0) through (7.07, 7.07).
INSTANTIATE_TEST_SUITE_P(
    Cases, GfxArc,
    testing::Values(ArcCase{"ClockwiseSmall", SweepDirection::Clockwise, ArcSize::Small, {0.0f, 0.0f, 10.0f, 10.0f}},
                    ArcCase{"CounterClockwiseSmall", SweepDirection::CounterClockwise, ArcSize::Small,
                            {0.0f, 0.0f, 10.0f, 10.0f}},
                    ArcCase{"ClockwiseLarge", SweepDirection::Clockwise, ArcSize::Large, {0.0f, 0.0f, 20.0f, 20.0f}},
                    ArcCase{"CounterClockwiseLarge", SweepDirection::CounterClockwise, ArcSize::Large,
                            {-10.0f, -10.0f, 10.0f, 10.0f}}),
    [](const testing::TestParamInfo<ArcCase>& info) { return std::string(info.param.name); });

TEST(GfxGeometry, ArcWithTooSmallRadiiBecomesTheHalfCircleOverTheChord)
{
    Path p;
    p.sink->BeginFigure({0.0f, 0.0f}, FigureBegin::Filled);
    p.sink->AddArc({{20.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, SweepDirection::Clockwise, ArcSize::Small});
    p.sink->EndFigure(FigureEnd::Closed);
    ASSERT_EQ(p.sink->Close(), S_OK);
    RectF bounds;
    ASSERT_EQ(p.geometry->GetBounds(nullptr, bounds), S_OK);
    ExpectRect(bounds, 0.0f, -10.0f, 20.0f, 0.0f, 0.01f); // clockwise from the left end goes up
}

TEST(GfxGeometry, MisuseSpoilsTheGeometry)
{
    {
        Path p; // a segment outside any figure
        p.sink->AddLine({1.0f, 1.0f});
        EXPECT_EQ(p.sink->Close(), D2DERR_WRONG_STATE);
        const Outline* outline = nullptr;
        EXPECT_EQ(p.geometry->GetOutline(outline), D2DERR_WRONG_STATE);
    }
    {
        Path p; // a figure never ended
        p.sink->BeginFigure({0.0f, 0.0f}, FigureBegin::Filled);
        EXPECT_EQ(p.sink->Close(), D2DERR_WRONG_STATE);
    }
    {
        Path p;
        p.sink->BeginFigure({0.0f, 0.0f}, FigureBegin::Filled);
        p.sink->AddLine({std::numeric_limits<float>::quiet_NaN(), 1.0f});
        p.sink->EndFigure(FigureEnd::Closed);
        EXPECT_EQ(p.sink->Close(), D2DERR_BAD_NUMBER);
        RectF bounds;
        EXPECT_EQ(p.geometry->GetBounds(nullptr, bounds), D2DERR_WRONG_STATE);
    }
    Path p;
    RectF bounds;
    EXPECT_EQ(p.geometry->GetBounds(nullptr, bounds), D2DERR_WRONG_STATE); // still open
    std::shared_ptr<GeometrySink> second;
    EXPECT_EQ(p.geometry->Open(second), D2DERR_WRONG_STATE);
    EXPECT_EQ(p.sink->Close(), S_OK);
    EXPECT_EQ(p.sink->Close(), D2DERR_WRONG_STATE);
    ASSERT_EQ(p.geometry->GetBounds(nullptr, bounds), S_OK);
    EXPECT_GT(bounds.left, bounds.right); // no figures: an empty box
}

} // namespace
