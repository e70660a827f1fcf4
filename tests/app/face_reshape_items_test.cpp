// The reshape item tables on hand-placed frontal and profile faces.
#include <cmath>

#include <gtest/gtest.h>

#include "app/face_reshape_items.h"

namespace {

// An upright frontal face: eyes level (H = (1, 0), U = (0, -1)), eye widths 60 and 50.
void MakeFrontal(CFace& face)
{
    LandmarkPoint* p = face.frontalPoints;
    const std::pair<int, LandmarkPoint> placed[] = {
        {0, {300, 400}},  {2, {310, 500}},  {4, {330, 600}},  {6, {370, 680}},  {9, {500, 760}},
        {12, {630, 680}}, {14, {670, 600}}, {16, {690, 500}}, {18, {700, 400}}, {35, {360, 420}},
        {36, {420, 420}}, {41, {640, 420}}, {42, {590, 420}}, {47, {390, 420}}, {50, {615, 421}},
        {53, {500, 560}}, {55, {470, 550}}, {56, {475, 575}}, {57, {500, 580}}, {58, {525, 575}},
        {59, {530, 550}}, {61, {440, 640}}, {62, {560, 640}}};
    for (const auto& [k, point] : placed)
        p[k] = point;
    face.profile = 0;
    face.CalcMeasures();
}

// A profile face looking left: reference distance |Q25 - Q4| = 250, so S = 50.
void MakeProfile(CFace& face, bool mouthOpen)
{
    LandmarkPoint* q = face.profilePoints;
    const std::pair<int, LandmarkPoint> placed[] = {{4, {400, 700}},  {5, {420, 650}}, {15, {380, 420}},
                                                    {16, {350, 420}}, {24, {300, 520}}, {25, {400, 450}},
                                                    {30, {330, 540}}, {31, {340, 545}}, {33, {330, 600}},
                                                    {38, {360, 600}}, {43, {360, 620}}};
    for (const auto& [k, point] : placed)
        q[k] = point;
    face.profile = 1;
    face.mouthOpen = mouthOpen ? 1 : 0;
    face.CalcMeasures();
}

FACE_RESHAPE_ITEMS Build(const CFace& face, void (*set)(RESHAPE_VALUES&))
{
    ADJUST_PARAM_RESHAPE record;
    set(record.values);
    FACE_RESHAPE_ITEMS items;
    MVQCalcFaceReshape(items, face, record);
    return items;
}

double Angle(const CVector& v)
{
    return std::atan2(v.y, v.x);
}

TEST(FrontalReshapeItems, AnAllZeroRecordBuildsNothing)
{
    CFace face;
    MakeFrontal(face);
    const FACE_RESHAPE_ITEMS items = Build(face, [](RESHAPE_VALUES&) {});
    EXPECT_EQ(items.circleSizeCount + items.circleMoveCount + items.rectCircleMoveCount, 0);
}

TEST(FrontalReshapeItems, EveryValueSetFillsTheTablesInOrder)
{
    CFace face;
    MakeFrontal(face);
    const FACE_RESHAPE_ITEMS items = Build(face, [](RESHAPE_VALUES& r) {
        r.enlarge_l = -40, r.enlarge_r = 70, r.corner_lift_l = 20, r.corner_lift_r = -20, r.slim_tip = 10;
        r.slim_nose = 10, r.smile = -30, r.slim_jaw = 50, r.slim_face = 60;
        r.enlarge = 90, r.corner_lift = 90; // the profile's own fields
    });
    ASSERT_EQ(items.circleSizeCount, 2);
    ASSERT_EQ(items.circleMoveCount, 10);
    ASSERT_EQ(items.rectCircleMoveCount, 2);

    // enlarge_l -40: the left iris centre, 1.5 × the larger pupil-to-corner distance, 0.8.
    const CIRCLE_SIZE_ITEM& l = items.circleSize[0];
    EXPECT_EQ(l.x, 390);
    EXPECT_EQ(l.y, 420);
    EXPECT_DOUBLE_EQ(l.radius, 45);
    EXPECT_EQ(l.scale, 0.8);
    EXPECT_EQ(l.amount, 40);
    EXPECT_EQ(items.circleSize[1].scale, 1.2);
    EXPECT_DOUBLE_EQ(items.circleSize[1].radius, 1.5 * std::hypot(25, 1));

    // corner lifts: up by 0.1 × wL, down by 0.05 × wR.
    const CIRCLE_MOVE_ITEM* m = items.circleMove;
    EXPECT_EQ(m[0].x, 360);
    EXPECT_NEAR(m[0].direction.y, -1, 1e-12);
    EXPECT_DOUBLE_EQ(m[0].radius, 60);
    EXPECT_DOUBLE_EQ(m[0].maxShift, 6);
    EXPECT_NEAR(m[1].direction.y, 1, 1e-12);
    EXPECT_DOUBLE_EQ(m[1].maxShift, 0.05 * 50);

    // slim_tip: centres at the truncated midpoints, shift a quarter of the radius.
    EXPECT_EQ(m[2].x, 485);
    EXPECT_EQ(m[2].y, 555);
    EXPECT_DOUBLE_EQ(m[2].radius, std::hypot(15, 5));
    EXPECT_DOUBLE_EQ(m[2].maxShift, 0.25 * m[2].radius);
    EXPECT_EQ(m[3].x, 515);
    // slim_nose: at the wings, towards the tip.
    EXPECT_EQ(m[4].x, 470);
    EXPECT_DOUBLE_EQ(Angle(m[4].direction), Angle(CVector(30, 10)));
    EXPECT_DOUBLE_EQ(m[4].maxShift, 0.1 * std::hypot(30, 30));

    // smile -30: both corner discs move down (-U), beside the corners along the mouth line.
    EXPECT_EQ(m[6].x, 440 - static_cast<int>(std::nearbyint(0.5 * std::hypot(35, 65))));
    EXPECT_EQ(m[6].y, 640);
    EXPECT_EQ(m[7].x, 560 + static_cast<int>(std::nearbyint(0.5 * std::hypot(35, 65))));
    for (int k : {6, 7}) {
        EXPECT_NEAR(m[k].direction.x, 0, 1e-12);
        EXPECT_NEAR(m[k].direction.y, 1, 1e-12);
        EXPECT_EQ(m[k].amount, 30);
    }

    // slim_jaw 50: beside the chin by an eye width, pointing towards each other.
    EXPECT_EQ(m[8].x, 440);
    EXPECT_EQ(m[9].x, 550);
    EXPECT_EQ(m[8].y, 760);
    EXPECT_GT(m[8].direction.x, 0.99);
    EXPECT_LT(m[9].direction.x, -0.99);
    EXPECT_DOUBLE_EQ(m[8].maxShift, 6);
    EXPECT_DOUBLE_EQ(m[9].maxShift, 5);

    // slim_face: from mid(P0, P2) to P2 + 1.5 (P6 - P2), both ends half the band outward.
    const RECT_CIRCLE_MOVE_ITEM& a = items.rectCircleMove[0];
    const double r = std::hypot(20, 100);
    const int half = static_cast<int>(std::nearbyint(0.5 * r));
    EXPECT_EQ(a.x0, 305 - half);
    EXPECT_EQ(a.y0, 450);
    EXPECT_EQ(a.x1, 310 + 90 - half);
    EXPECT_EQ(a.y1, 500 + 270);
    EXPECT_DOUBLE_EQ(a.radius, r);
    EXPECT_DOUBLE_EQ(Angle(a.direction), Angle(CVector(140, -50)));
    EXPECT_DOUBLE_EQ(a.maxShift, 0.075 * std::hypot(140, 50));
    EXPECT_EQ(items.rectCircleMove[1].x0, 695 + half);
    EXPECT_DOUBLE_EQ(Angle(items.rectCircleMove[1].direction), Angle(CVector(-140, -50)));
}

TEST(FrontalReshapeItems, APositiveSmileMovesTheCornersTowardsTheCheeks)
{
    CFace face;
    MakeFrontal(face);
    const FACE_RESHAPE_ITEMS items = Build(face, [](RESHAPE_VALUES& r) { r.smile = 30; });
    ASSERT_EQ(items.circleMoveCount, 2);
    const CIRCLE_MOVE_ITEM& c1 = items.circleMove[0];
    EXPECT_EQ(c1.direction.x, 310 - c1.x);
    EXPECT_EQ(c1.direction.y, 500 - c1.y);
}

TEST(FrontalReshapeItems, ItemsNeedingAnAxisAreLeftOutWhenTheEyesCoincide)
{
    CFace face;
    MakeFrontal(face);
    face.frontalPoints[41] = face.frontalPoints[35];
    face.CalcMeasures();
    const FACE_RESHAPE_ITEMS items = Build(face, [](RESHAPE_VALUES& r) {
        r.corner_lift_l = 50, r.slim_jaw = 50, r.slim_face = 50, r.smile = -20, r.slim_nose = 10;
    });
    EXPECT_EQ(items.circleMoveCount, 2); // the nose's own pair only
    EXPECT_EQ(items.rectCircleMoveCount, 0);
}

TEST(ProfileReshapeItems, UseOnlyTheProfileFields)
{
    for (const bool open : {false, true}) {
        CFace face;
        MakeProfile(face, open);
        const FACE_RESHAPE_ITEMS items = Build(face, [](RESHAPE_VALUES& r) {
            r.enlarge_l = 50, r.enlarge_r = 50, r.corner_lift_l = 50, r.corner_lift_r = 50, r.slim_face = 50;
        });
        EXPECT_EQ(items.circleSizeCount + items.circleMoveCount + items.rectCircleMoveCount, 0);

        const FACE_RESHAPE_ITEMS all = Build(face, [](RESHAPE_VALUES& r) {
            r.enlarge = 50, r.corner_lift = -50, r.slim_tip = 20, r.slim_nose = 20, r.smile = 40, r.slim_jaw = 60;
        });
        ASSERT_EQ(all.circleSizeCount, 2);
        ASSERT_EQ(all.circleMoveCount, 4);
        EXPECT_EQ(all.rectCircleMoveCount, 0);
        EXPECT_EQ(all.circleSize[0].x, 350);
        EXPECT_DOUBLE_EQ(all.circleSize[0].radius, 0.5 * 0.2 * std::hypot(0, 250));
        EXPECT_EQ(all.circleSize[0].scale, 1.3);
        EXPECT_EQ(all.circleSize[1].scale, 0.8); // slim_tip > 0 shrinks the tip
        EXPECT_DOUBLE_EQ(all.circleSize[1].radius, std::hypot(30, 20));
        EXPECT_DOUBLE_EQ(all.circleMove[0].maxShift, 0.05 * 25); // corner lift down
        EXPECT_NEAR(all.circleMove[0].direction.y, 1, 1e-12);
        // slim_nose from mid(Q24, Q25) towards Q30.
        EXPECT_EQ(all.circleMove[1].x, 350);
        EXPECT_EQ(all.circleMove[1].y, 485);
        // smile: beside Q33 away from the lip point(s), towards the eye corner.
        const CIRCLE_MOVE_ITEM& s = all.circleMove[2];
        const double radius = std::hypot(0, 60);
        const CVector k = open ? CVector(-30, -10) * (1 / std::hypot(30, 10)) : CVector(-1, 0);
        EXPECT_EQ(s.x, 330 + static_cast<int>(std::nearbyint(0.5 * radius * k.x)));
        EXPECT_EQ(s.y, 600 + static_cast<int>(std::nearbyint(0.5 * radius * k.y)));
        EXPECT_EQ(s.direction.x, 40);
        EXPECT_EQ(s.direction.y, -125);
        EXPECT_DOUBLE_EQ(all.circleMove[3].radius, std::hypot(90, 50));
        EXPECT_DOUBLE_EQ(all.circleMove[3].maxShift, 0.05 * std::hypot(90, 50));
    }
}

} // namespace
