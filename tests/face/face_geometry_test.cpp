#include "face/face_geometry.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr double PI = std::numbers::pi;

TEST(CVector, AxisDirectionsHaveExactAngles)
{
    const struct {
        CVector v;
        double angle;
    } cases[] = {
        {{5, 0}, 0}, {{0, 5}, PI / 2}, {{-3, 0}, PI}, {{0, -1}, 3 * PI / 2}, {{0, 0}, 0},
        {{1, -1}, 7 * PI / 4}, {{-1, -1}, 5 * PI / 4}, {{1, 1}, PI / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y);
        EXPECT_DOUBLE_EQ(c.v.GetAngle(), c.angle);
        EXPECT_GE(c.v.GetAngle(), 0);
        EXPECT_LT(c.v.GetAngle(), 2 * PI);
    }
    EXPECT_EQ(CVector(0, 5).GetAngle(), PI / 2);
    EXPECT_EQ(CVector(-3, 0).GetAngle(), PI);
}

TEST(CVector, QuarterTurnsLandExactlyOnTheAxes)
{
    CVector v;
    v.SetPolar(2, PI / 2);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 2);
    v.SetPolar(3, PI);
    EXPECT_EQ(v.x, -3);
    EXPECT_EQ(v.y, 0);
    v.SetPolar(0, 1.0);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);

    // Turning by +pi/2 takes +x to +y: clockwise on the screen.
    CVector r(1, 0);
    r.Rotate(PI / 2);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 1);
    CVector s(3, 4);
    s.Rotate(PI / 3);
    EXPECT_NEAR(s.Length(), 5, 1e-12);
    EXPECT_NEAR(s.x, 3 * std::cos(PI / 3) - 4 * std::sin(PI / 3), 1e-12);
    EXPECT_NEAR(s.y, 3 * std::sin(PI / 3) + 4 * std::cos(PI / 3), 1e-12);
}

// Unit vectors of points that coincide fail instead of turning into NaN.
TEST(CVector, UnitVectorsOfCoincidentPointsFailCleanly)
{
    CVector unit(7, 7);
    EXPECT_FALSE(UnitVectorBetween(CVector(3, 4), CVector(3, 4), unit));
    EXPECT_FALSE(CVector(0, 0).GetUnit(unit));
    EXPECT_FALSE(CVector(std::numeric_limits<double>::infinity(), 0).GetUnit(unit));
    EXPECT_FALSE(CVector(std::nan(""), 1).GetUnit(unit));
    EXPECT_EQ(unit.x, 7);
    EXPECT_EQ(unit.y, 7);

    ASSERT_TRUE(UnitVectorBetween(CVector(1, 1), CVector(4, 5), unit));
    EXPECT_DOUBLE_EQ(unit.x, 0.6);
    EXPECT_DOUBLE_EQ(unit.y, 0.8);
    ASSERT_TRUE(UnitVectorBetween(CVector(0, 0), CVector(1e-300, 0), unit));
    EXPECT_EQ(unit.x, 1);
}

TEST(CalcLineEquation, NormalPointsToTheSameSideForEveryDirection)
{
    const struct {
        CVector direction;
        double a, b, c;
    } cases[] = {
        {{0, 1}, 1, 0, -3}, {{0, -1}, -1, 0, 3}, {{-2, 0}, 0, 1, -4}, {{2, 0}, 0, -1, 4}, {{1, 2}, 2, -1, -2},
        {{-1, -2}, -2, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.y);
        double a = 0, b = 0, k = 0;
        ASSERT_TRUE(CalcLineEquation(3, 4, c.direction, a, b, k));
        EXPECT_DOUBLE_EQ(a, c.a);
        EXPECT_DOUBLE_EQ(b, c.b);
        EXPECT_DOUBLE_EQ(k, c.c);
        EXPECT_DOUBLE_EQ(a * 3 + b * 4 + k, 0);
        // A point on the side (dy, -dx) of the directed line gives a positive value.
        const double px = 3 + c.direction.y, py = 4 - c.direction.x;
        EXPECT_GT(a * px + b * py + k, 0);
    }
    double a = 11, b = 12, k = 13;
    EXPECT_FALSE(CalcLineEquation(3, 4, CVector(0, 0), a, b, k));
    EXPECT_FALSE(CalcLineEquation(3, 4, CVector(std::nan(""), 1), a, b, k));
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(k, 13);
}

TEST(BarycentricWeights, InsideOnAnEdgeOutsideAndDegenerate)
{
    const CVector A(0, 0), B(10, 0), C(0, 10);
    double wa = -1, wb = -1, wc = -1;
    ASSERT_TRUE(BarycentricWeights(A, B, C, CVector(2, 3), 1e-12, wa, wb, wc));
    EXPECT_DOUBLE_EQ(wa, 0.5);
    EXPECT_DOUBLE_EQ(wb, 0.2);
    EXPECT_DOUBLE_EQ(wc, 0.3);

    // On the edge BC the weight of A is 0.
    ASSERT_TRUE(BarycentricWeights(A, B, C, CVector(5, 5), 1e-12, wa, wb, wc));
    EXPECT_EQ(wa, 0);
    EXPECT_DOUBLE_EQ(wb + wc, 1);

    wa = wb = wc = -1;
    EXPECT_FALSE(BarycentricWeights(A, B, C, CVector(6, 6), 1e-12, wa, wb, wc));
    // A triangle without area has no weights (no division by zero).
    EXPECT_FALSE(BarycentricWeights(A, B, CVector(20, 0), CVector(5, 0), 1e-12, wa, wb, wc));
    EXPECT_FALSE(BarycentricWeights(A, A, A, A, 1e-12, wa, wb, wc));
    EXPECT_EQ(wa, -1);
    EXPECT_EQ(wb, -1);
    EXPECT_EQ(wc, -1);
}

TEST(CalcPointsBoundingRect, CountsPixelsInclusivelyAndGrowsByHalfTheMargin)
{
    const LandmarkPoint one[] = {{5, 7}};
    const POINTS_RECT single = CalcPointsBoundingRect(one, 1, 0);
    EXPECT_EQ(single.left, 5);
    EXPECT_EQ(single.top, 7);
    EXPECT_EQ(single.width, 1);
    EXPECT_EQ(single.height, 1);

    // More than a handful of points, with the extremes late in the list.
    const LandmarkPoint many[] = {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 2}, {-4, 10}, {2, -6}};
    const POINTS_RECT plain = CalcPointsBoundingRect(many, 9, -1);
    EXPECT_EQ(plain.left, -4);
    EXPECT_EQ(plain.top, -6);
    EXPECT_EQ(plain.width, 14);
    EXPECT_EQ(plain.height, 17);
    const POINTS_RECT grown = CalcPointsBoundingRect(many, 9, 3);
    EXPECT_EQ(grown.left, -6);   // floor(-4 - 1.5)
    EXPECT_EQ(grown.top, -8);    // floor(-6 - 1.5)
    EXPECT_EQ(grown.width, 18);  // ceil(9 + 1.5) - left + 1
    EXPECT_EQ(grown.height, 21); // ceil(10 + 1.5) - top + 1

    const POINTS_RECT none = CalcPointsBoundingRect(many, 0, 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

TEST(ColourConversions, HueSaturationValueAndLumaChroma)
{
    const struct {
        double r, g, b, hue, saturation, value;
    } hsv[] = {
        {0.2, 0.2, 0.2, 0, 0, 0.2}, {0, 0, 1, 240, 1, 1}, {1, 0, 0, 0, 1, 1}, {0, 1, 0, 120, 1, 1},
        {1, 0, 0.5, 330, 1, 1},     {0, 0, 0, 0, 0, 0},   {0.5, 0.25, 0, 30, 1, 0.5},
    };
    for (const auto& c : hsv) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        double h, s, v;
        RGBToHSV(c.r, c.g, c.b, h, s, v);
        EXPECT_DOUBLE_EQ(h, c.hue);
        EXPECT_DOUBLE_EQ(s, c.saturation);
        EXPECT_DOUBLE_EQ(v, c.value);
    }
    double Y, U, V;
    RGBToYUV(1, 1, 1, Y, U, V);
    EXPECT_DOUBLE_EQ(Y, 1);
    EXPECT_NEAR(U, 0, 1e-12);
    EXPECT_NEAR(V, 0, 1e-12);
    RGBToYUV(0, 0, 1, Y, U, V);
    EXPECT_DOUBLE_EQ(Y, 0.114);
    EXPECT_DOUBLE_EQ(U, 1);
    EXPECT_NEAR(V, -0.10001 / 0.615, 1e-12);
    RGBToYUV(1, 0, 0, Y, U, V);
    EXPECT_DOUBLE_EQ(V, 1);
    EXPECT_DOUBLE_EQ(U, -0.14714 / 0.436);
}

TEST(SlideColorRange, MovesTowardsTheSampleWithinTheChannelsWidth)
{
    const struct {
        double box[6], sample[6], expected[6];
    } cases[] = {
        // Below: the box follows it down and keeps at most 75 wide.
        {{40, 90, 0, 10, 0, 10}, {10, 20, 2, 5, 2, 5}, {10, 85, 0, 10, 0, 10}},
        // Inside: nothing changes.
        {{40, 90, 0, 10, 0, 10}, {50, 60, 2, 5, 2, 5}, {40, 90, 0, 10, 0, 10}},
        // Above, in the chroma channels (60 wide at most).
        {{40, 90, 0, 10, -20, 30}, {50, 60, 30, 80, 10, 50}, {40, 90, 20, 80, -10, 50}},
    };
    for (const auto& c : cases) {
        double box[6];
        std::copy(std::begin(c.box), std::end(c.box), box);
        SlideColorRange(box, c.sample);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(box[i], c.expected[i]) << i;
    }
}

TEST(FaceLandmarks, DetectorPointsLandInTheirFrontalSlots)
{
    int hits[FRONTAL_SLOT_COUNT] = {};
    for (int i = 0; i < DETECTOR_POINT_COUNT; ++i) {
        const int slot = FrontalSlotOfDetectorPoint(i);
        const bool ring = (i >= DETECTOR_LEFT_IRIS_RING && i < DETECTOR_RIGHT_PUPIL) ||
                          (i >= DETECTOR_RIGHT_IRIS_RING && i < DETECTOR_NOSE);
        if (ring) {
            EXPECT_EQ(slot, -1) << i;
            continue;
        }
        ASSERT_GE(slot, 0) << i;
        ASSERT_LT(slot, FRONTAL_SLOT_COUNT) << i;
        ++hits[slot];
    }
    EXPECT_EQ(FrontalSlotOfDetectorPoint(DETECTOR_CHIN), FRONTAL_CHIN);
    EXPECT_EQ(FrontalSlotOfDetectorPoint(DETECTOR_RIGHT_PUPIL), FRONTAL_RIGHT_IRIS);
    EXPECT_EQ(FrontalSlotOfDetectorPoint(DETECTOR_NOSE), FRONTAL_NOSE);
    EXPECT_EQ(FrontalSlotOfDetectorPoint(DETECTOR_MOUTH + 21), 82);
    EXPECT_EQ(FrontalSlotOfDetectorPoint(-1), -1);
    EXPECT_EQ(FrontalSlotOfDetectorPoint(DETECTOR_POINT_COUNT), -1);
    // Every slot but the four computed iris edge points is filled exactly once.
    for (int slot = 0; slot < FRONTAL_SLOT_COUNT; ++slot) {
        const bool computed = slot == 48 || slot == 49 || slot == 51 || slot == 52;
        EXPECT_EQ(hits[slot], computed ? 0 : 1) << slot;
    }
}

} // namespace
