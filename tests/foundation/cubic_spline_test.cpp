#include "foundation/cubic_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

double Value(const CubicSpline& s, int i, double t)
{
    const double u = t - s.pX[i];
    return s.pA[i] + s.pB[i] * u + s.pC[i] * u * u + s.pD[i] * u * u * u;
}
double Slope(const CubicSpline& s, int i, double t)
{
    const double u = t - s.pX[i];
    return s.pB[i] + 2 * s.pC[i] * u + 3 * s.pD[i] * u * u;
}
double Curvature(const CubicSpline& s, int i, double t) { return 2 * s.pC[i] + 6 * s.pD[i] * (t - s.pX[i]); }

TEST(CubicSpline, NaturalSplineThroughThreeKnots)
{
    const double x[] = {0.0, 0.5, 1.0};
    const double y[] = {0.0, 0.8, 1.0};
    CubicSpline spline;
    ASSERT_TRUE(spline.Create(x, y));
    EXPECT_EQ(spline.segmentCount, 2);
    EXPECT_NEAR(spline.pM[1], -3.6, 1e-12);
    EXPECT_NEAR(spline.pB[0], 1.9, 1e-12);

    EXPECT_NEAR(Value(spline, 0, 0.0), 0.0, 1e-12);
    EXPECT_NEAR(Value(spline, 0, 0.5), 0.8, 1e-12);
    EXPECT_NEAR(Value(spline, 1, 0.5), 0.8, 1e-12);
    EXPECT_NEAR(Value(spline, 1, 1.0), 1.0, 1e-12);
    EXPECT_NEAR(Slope(spline, 0, 0.5), Slope(spline, 1, 0.5), 1e-12) << "smooth at the inner knot";
    EXPECT_NEAR(Curvature(spline, 0, 0.5), Curvature(spline, 1, 0.5), 1e-12);
    EXPECT_NEAR(Curvature(spline, 0, 0.0), 0.0, 1e-12);
    EXPECT_NEAR(Curvature(spline, 1, 1.0), 0.0, 1e-12);
}

TEST(CubicSpline, KnotsMustIncreaseStrictly)
{
    const double y[] = {0.0, 1.0, 2.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double bad[][3] = {{0.0, 0.5, 0.5}, {1.0, 0.5, 2.0}, {0.0, nan, 1.0}};
    CubicSpline spline;
    for (const auto& x : bad)
        EXPECT_FALSE(spline.Create(x, y));
    EXPECT_FALSE(spline.Create(nullptr, y));
    EXPECT_FALSE(spline.Create(bad[0], nullptr));
    EXPECT_EQ(spline.segmentCount, 0);
    EXPECT_EQ(spline.pA, nullptr);
}

} // namespace
