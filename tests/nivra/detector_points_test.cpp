#include "nivra/detector_points.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "nivra/iris_locator.h"

namespace {

using nivra::ShapePoint;
using nivra::Shape68;

// The model's points for the astronaut photo at detection size (shorter side 640).
const Shape68 kAstronaut = {{
    {224, 131}, {224, 145}, {225, 159}, {227, 174}, {231, 188}, {239, 200}, {250, 210}, {262, 219}, {275, 223},
    {290, 221}, {304, 214}, {316, 205}, {325, 193}, {331, 180}, {335, 165}, {338, 151}, {340, 136}, {233, 117},
    {241, 110}, {251, 109}, {261, 111}, {270, 116}, {295, 117}, {304, 114}, {314, 113}, {324, 115}, {331, 123},
    {282, 128}, {282, 138}, {282, 148}, {281, 159}, {268, 164}, {274, 165}, {280, 168}, {287, 166}, {293, 165},
    {244, 127}, {250, 122}, {259, 123}, {265, 130}, {257, 130}, {249, 130}, {297, 131}, {304, 125}, {312, 126},
    {319, 130}, {313, 133}, {305, 133}, {251, 174}, {261, 174}, {272, 174}, {279, 176}, {287, 175}, {297, 175},
    {307, 176}, {297, 189}, {286, 194}, {278, 195}, {270, 194}, {259, 187}, {254, 176}, {272, 179}, {279, 180},
    {287, 179}, {303, 178}, {286, 188}, {279, 188}, {271, 187},
}};

Shape68 Rotated(const Shape68& shape, double degrees)
{
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    Shape68 out;
    for (size_t i = 0; i < shape.size(); ++i) {
        const double x = shape[i].x - 280, y = shape[i].y - 160;
        out[i] = {280 + c * x - s * y, 160 + s * x + c * y};
    }
    return out;
}

LandmarkPoint At(const ShapePoint& p) { return {static_cast<int>(std::lrint(p.x)), static_cast<int>(std::lrint(p.y))}; }

// Position of a point in the face's own frame: across from the left eye to the right, and down.
struct FaceFrame {
    double ax, ay;
    explicit FaceFrame(const nivra::DetectorPoints& d)
    {
        const double dx = (d[DETECTOR_RIGHT_EYE].x + d[DETECTOR_RIGHT_EYE + 1].x) -
                          (d[DETECTOR_LEFT_EYE].x + d[DETECTOR_LEFT_EYE + 1].x);
        const double dy = (d[DETECTOR_RIGHT_EYE].y + d[DETECTOR_RIGHT_EYE + 1].y) -
                          (d[DETECTOR_LEFT_EYE].y + d[DETECTOR_LEFT_EYE + 1].y);
        const double length = std::hypot(dx, dy);
        ax = dx / length;
        ay = dy / length;
    }
    double Across(LandmarkPoint p) const { return p.x * ax + p.y * ay; }
    double Down(LandmarkPoint p) const { return -p.x * ay + p.y * ax; }
};

TEST(ResampleByArcLength, SpacesPointsEvenlyAndKeepsTheEnds)
{
    struct Case {
        std::vector<ShapePoint> line;
        int count;
        std::vector<ShapePoint> expected;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {9, 0}}, 5, {{0, 0}, {2.25, 0}, {4.5, 0}, {6.75, 0}, {9, 0}}},
        {{{0, 0}, {4, 0}, {4, 4}}, 3, {{0, 0}, {4, 0}, {4, 4}}},
        {{{3, 3}, {3, 3}}, 3, {{3, 3}, {3, 3}, {3, 3}}},
    };
    for (const Case& c : cases) {
        const auto out = nivra::ResampleByArcLength(c.line.data(), static_cast<int>(c.line.size()), c.count);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_DOUBLE_EQ(out[i].x, c.expected[i].x) << i;
            EXPECT_DOUBLE_EQ(out[i].y, c.expected[i].y) << i;
        }
    }
}

TEST(DetectorPointsFromShape, KeepsTheModelsOwnPointsWhereTheyNameTheSameFeature)
{
    const auto& s = kAstronaut;
    const auto d = nivra::DetectorPointsFromShape(s, nullptr);
    const std::pair<int, int> same[] = {
        {DETECTOR_CONTOUR, 0}, {DETECTOR_CHIN, 8}, {DETECTOR_CONTOUR + 18, 16},
        {DETECTOR_LEFT_BROW + 1, 20}, {DETECTOR_LEFT_BROW + 3, 18}, {DETECTOR_RIGHT_BROW + 1, 23}, {DETECTOR_RIGHT_BROW + 3, 25},
        {DETECTOR_LEFT_EYE + EYE_OUTER_CORNER, 36}, {DETECTOR_LEFT_EYE + EYE_INNER_CORNER, 39},
        {DETECTOR_LEFT_EYE + EYE_UPPER_OUTER, 37}, {DETECTOR_LEFT_EYE + EYE_UPPER_INNER, 38},
        {DETECTOR_LEFT_EYE + EYE_LOWER_OUTER, 41}, {DETECTOR_LEFT_EYE + EYE_LOWER_INNER, 40},
        {DETECTOR_RIGHT_EYE + EYE_OUTER_CORNER, 45}, {DETECTOR_RIGHT_EYE + EYE_INNER_CORNER, 42},
        {DETECTOR_RIGHT_EYE + EYE_UPPER_OUTER, 44}, {DETECTOR_RIGHT_EYE + EYE_UPPER_INNER, 43},
        {DETECTOR_RIGHT_EYE + EYE_LOWER_OUTER, 46}, {DETECTOR_RIGHT_EYE + EYE_LOWER_INNER, 47},
        {DETECTOR_NOSE + NOSE_TIP, 30}, {DETECTOR_NOSE + NOSE_BELOW_TIP, 33},
        {DETECTOR_NOSE + NOSE_LOWER_LEFT, 32}, {DETECTOR_NOSE + NOSE_LOWER_RIGHT, 34},
        {DETECTOR_MOUTH + MOUTH_LEFT_CORNER, 48}, {DETECTOR_MOUTH + MOUTH_RIGHT_CORNER, 54},
        {DETECTOR_MOUTH + MOUTH_UPPER_OUTER, 49}, {DETECTOR_MOUTH + MOUTH_UPPER_OUTER + 2, 51},
        {DETECTOR_MOUTH + MOUTH_UPPER_OUTER + 4, 53}, {DETECTOR_MOUTH + MOUTH_LOWER_OUTER, 59},
        {DETECTOR_MOUTH + MOUTH_LOWER_OUTER + 2, 57}, {DETECTOR_MOUTH + MOUTH_LOWER_OUTER + 4, 55},
        {DETECTOR_MOUTH + MOUTH_UPPER_INNER + 2, 62}, {DETECTOR_MOUTH + MOUTH_LOWER_INNER + 2, 66},
    };
    for (const auto& [detector, model] : same)
        EXPECT_EQ(d[detector], At(s[model])) << "detector point " << detector << ", model point " << model;
}

TEST(DetectorPointsFromShape, ContourRunsEvenlyFromSideToSideOverTheChin)
{
    const auto d = nivra::DetectorPointsFromShape(kAstronaut, nullptr);
    for (int half = 0; half < 2; ++half) {
        double shortest = 1e9, longest = 0;
        for (int i = half * 9; i < half * 9 + 9; ++i) {
            const double step = std::hypot(d[i + 1].x - d[i].x, d[i + 1].y - d[i].y);
            shortest = std::min(shortest, step);
            longest = std::max(longest, step);
        }
        EXPECT_GT(shortest, 0.75 * longest) << "half " << half;
    }
    EXPECT_LT(d[DETECTOR_CONTOUR].x, d[DETECTOR_CHIN].x);
    EXPECT_GT(d[DETECTOR_CONTOUR + 18].x, d[DETECTOR_CHIN].x);
}

// The outline of each brow, the nose ring and the mouth rows keep their order and sides however
// the face is turned in the picture.
TEST(DetectorPointsFromShape, OutlinesKeepTheirOrderOnATurnedFace)
{
    for (double degrees : {0.0, 35.0, -60.0}) {
        SCOPED_TRACE(degrees);
        const auto d = nivra::DetectorPointsFromShape(Rotated(kAstronaut, degrees), nullptr);
        const FaceFrame f(d);
        for (int brow : {DETECTOR_LEFT_BROW, DETECTOR_RIGHT_BROW}) {
            const LandmarkPoint* b = &d[brow];
            const double towardsOuter = brow == DETECTOR_LEFT_BROW ? -1 : 1;
            for (int i = 0; i < 3; ++i) {
                // Lower edge point 7 - i lies under upper edge point 1 + i.
                EXPECT_GT(f.Down(b[BROW_LOWER_EDGE + 2 - i]), f.Down(b[BROW_UPPER_EDGE + i]) + 1.5);
                EXPECT_GT(towardsOuter * f.Across(b[BROW_UPPER_EDGE + i]), towardsOuter * f.Across(b[BROW_INNER_END]));
                EXPECT_LT(towardsOuter * f.Across(b[BROW_UPPER_EDGE + i]), towardsOuter * f.Across(b[BROW_OUTER_END]));
            }
        }

        const LandmarkPoint* n = &d[DETECTOR_NOSE];
        double previous = 1e9;
        for (int i = NOSE_UPPER_LEFT; i <= NOSE_UPPER_RIGHT; ++i) {
            double angle = std::atan2(f.Down(n[i]) - f.Down(n[NOSE_TIP]), f.Across(n[i]) - f.Across(n[NOSE_TIP]));
            if (angle < -std::numbers::pi / 2)
                angle += 2 * std::numbers::pi; // the upper left point starts the ring
            EXPECT_LT(angle, previous) << "nose point " << i;
            previous = angle;
        }

        const LandmarkPoint* m = &d[DETECTOR_MOUTH];
        for (int row : {MOUTH_UPPER_OUTER, MOUTH_UPPER_INNER, MOUTH_LOWER_INNER, MOUTH_LOWER_OUTER})
            for (int i = 0; i < 4; ++i)
                EXPECT_LT(f.Across(m[row + i]), f.Across(m[row + i + 1])) << "row " << row;
        for (int i = 0; i < 5; ++i) {
            EXPECT_LT(f.Down(m[MOUTH_UPPER_OUTER + i]), f.Down(m[MOUTH_UPPER_INNER + i]) + 1);
            EXPECT_LT(f.Down(m[MOUTH_UPPER_INNER + i]), f.Down(m[MOUTH_LOWER_INNER + i]) + 1);
            EXPECT_LT(f.Down(m[MOUTH_LOWER_INNER + i]), f.Down(m[MOUTH_LOWER_OUTER + i]) + 1);
        }
    }
}

TEST(DetectorPointsFromShape, IrisRingsAreIrisWideAndPointInwardsAndUp)
{
    const auto d = nivra::DetectorPointsFromShape(Rotated(kAstronaut, 20), nullptr);
    const FaceFrame f(d);
    for (int eye : {0, 1}) {
        SCOPED_TRACE(eye);
        const int corners = eye == 0 ? DETECTOR_LEFT_EYE : DETECTOR_RIGHT_EYE;
        const LandmarkPoint pupil = d[eye == 0 ? DETECTOR_LEFT_PUPIL : DETECTOR_RIGHT_PUPIL];
        const LandmarkPoint* ring = &d[eye == 0 ? DETECTOR_LEFT_IRIS_RING : DETECTOR_RIGHT_IRIS_RING];
        const LandmarkPoint outer = d[corners + EYE_OUTER_CORNER], inner = d[corners + EYE_INNER_CORNER];
        const double width = std::hypot(inner.x - outer.x, inner.y - outer.y);
        const double diameter = 2 * nivra::IRIS_RADIUS_PER_EYE_WIDTH * width;
        EXPECT_NEAR(std::hypot(ring[0].x - ring[2].x, ring[0].y - ring[2].y), diameter, 1.5);
        EXPECT_NEAR(std::hypot(ring[1].x - ring[3].x, ring[1].y - ring[3].y), diameter, 1.5);
        // Without an image the pupil sits in the middle of the opening.
        double midAcross = 0, midDown = 0;
        for (int lid = EYE_UPPER_OUTER; lid <= EYE_LOWER_INNER; ++lid) {
            midAcross += f.Across(d[corners + lid]) / 4;
            midDown += f.Down(d[corners + lid]) / 4;
        }
        EXPECT_NEAR(f.Across(pupil), midAcross, 1.0);
        EXPECT_NEAR(f.Down(pupil), midDown, 1.0);
        const double towardsInner = f.Across(inner) > f.Across(outer) ? 1 : -1;
        EXPECT_GT(towardsInner * (f.Across(ring[0]) - f.Across(pupil)), 0.4 * diameter);
        EXPECT_LT(f.Down(ring[1]) - f.Down(pupil), -0.4 * diameter);
    }
}

} // namespace
