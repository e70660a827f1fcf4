// The pose templates, the two pose values and the blends.
#include "face/face_templates.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr double kTight = 1e-9;

void ExpectVectorsNear(const CVector* a, const CVector* b, int n, double tolerance, const char* what)
{
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(a[k].x, b[k].x, tolerance) << what << " entry " << k;
        EXPECT_NEAR(a[k].y, b[k].y, tolerance) << what << " entry " << k;
    }
}

// Compares the blended fields (and the key) of two frontal templates.
void ExpectFrontalNear(const FACE_TEMPLATE& a, const FACE_TEMPLATE& b, double tolerance)
{
    EXPECT_NEAR(a.keyTurn, b.keyTurn, tolerance);
    EXPECT_NEAR(a.keyVertical, b.keyVertical, tolerance);
    EXPECT_NEAR(a.scaleLeft, b.scaleLeft, tolerance);
    EXPECT_NEAR(a.scaleRight, b.scaleRight, tolerance);
    EXPECT_NEAR(a.midline, b.midline, tolerance);
    for (int k = 0; k < 19; ++k)
        EXPECT_NEAR(a.contourWidth[k], b.contourWidth[k], tolerance) << "contour " << k;
    ExpectVectorsNear(a.leftEye, b.leftEye, 6, tolerance, "leftEye");
    ExpectVectorsNear(a.rightEye, b.rightEye, 6, tolerance, "rightEye");
    ExpectVectorsNear(a.leftIris, b.leftIris, 3, tolerance, "leftIris");
    ExpectVectorsNear(a.rightIris, b.rightIris, 3, tolerance, "rightIris");
    ExpectVectorsNear(a.leftEyebrow, b.leftEyebrow, 8, tolerance, "leftEyebrow");
    ExpectVectorsNear(a.rightEyebrow, b.rightEyebrow, 8, tolerance, "rightEyebrow");
    ExpectVectorsNear(a.nose, b.nose, 8, tolerance, "nose");
    ExpectVectorsNear(a.closedMouth + 2, b.closedMouth + 2, 20, tolerance, "closedMouth");
    ExpectVectorsNear(a.openMouth + 2, b.openMouth + 2, 20, tolerance, "openMouth");
}

TEST(FaceTemplates, HeaderValuesAreTheFixedOnes)
{
    const double headers[9][6] = {
        {0, 0, 0.343930636, 0.281368821, 0.281368821, 0.5},
        {-1, 0.033714086, 0.332335329, 0.224043716, 0.31147541, 0.393442623},
        {-1, 0.792316928, 0.071428571, 0.206730769, 0.3125, 0.331730769},
        {0, 1, 0, 0.281368821, 0.281368821, 0.5},
        {1, 0.792316928, 0.071428571, 0.3125, 0.206730769, 0.668269231},
        {1, 0.033714086, 0.332335329, 0.31147541, 0.224043716, 0.606557377},
        {0.497487437, -0.531302463, 0.504983389, 0.301507538, 0.236180905, 0.592964824},
        {0, -1, 0.647058824, 0.281368821, 0.281368821, 0.5},
        {-0.497487437, -0.531302463, 0.504983389, 0.236180905, 0.301507538, 0.407035176},
    };
    for (int i = 0; i < 9; ++i) {
        const FACE_TEMPLATE& t = FrontalTemplates[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(t.keyTurn, headers[i][0]);
        EXPECT_EQ(t.keyVertical, headers[i][1]);
        EXPECT_EQ(t.ratio, headers[i][2]);
        EXPECT_EQ(t.scaleLeft, headers[i][3]);
        EXPECT_EQ(t.scaleRight, headers[i][4]);
        EXPECT_EQ(t.midline, headers[i][5]);
        // Frame anchors every template shares.
        EXPECT_EQ(t.nose[0].x, 0);
        EXPECT_EQ(t.nose[0].y, 0);
        EXPECT_EQ(t.leftEye[0].x, 0);
        EXPECT_EQ(t.rightEye[0].x, 0);
        EXPECT_EQ(t.contourWidth[9], 0);
        EXPECT_EQ(t.closedMouth[1].x, 1);
        EXPECT_EQ(t.openMouth[1].x, 1);
    }
}

TEST(FaceTemplates, MirrorPairsAndSelfMirrors)
{
    const struct {
        int index, mirrorOf;
    } pairs[] = {{4, 2}, {5, 1}, {6, 8}, {0, 0}, {3, 3}, {7, 7}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << "T" << p.index << " from T" << p.mirrorOf);
        FACE_TEMPLATE mirrored;
        MirrorFrontalTemplate(FrontalTemplates[p.mirrorOf], mirrored);
        ExpectFrontalNear(mirrored, FrontalTemplates[p.index], kTight);
    }
}

TEST(FaceTemplates, TurnedTemplatesLookTowardsTheirSide)
{
    // Turned towards the left eye: its side of the face is narrower and the eye shorter.
    for (const int i : {1, 2, 8}) {
        const FACE_TEMPLATE& t = FrontalTemplates[i];
        SCOPED_TRACE(i);
        EXPECT_LT(t.contourWidth[2], t.contourWidth[16]);
        EXPECT_LT(t.leftEye[1].x, t.rightEye[1].x);
        EXPECT_LT(std::abs(t.nose[2].x), std::abs(t.nose[6].x)); // the far wing hides behind the tip
    }
    // Tilted templates keep the corner-to-corner eye shape but move the brows and mouth.
    EXPECT_NE(FrontalTemplates[3].leftEyebrow[2].y, FrontalTemplates[7].leftEyebrow[2].y);
}

TEST(PoseValues, TurnValue)
{
    const CVector A(100, 200), B(200, 200);
    const struct {
        CVector P;
        double turn;
    } cases[] = {
        {{150, 300}, 0}, {{100, 50}, -1}, {{250, 210}, 1}, {{125, 260}, -0.5}, {{50, 260}, 0}, // beyond A counts unsigned
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CalcTurnValue(c.P, A, B), c.turn) << c.P.x << ", " << c.P.y;
    EXPECT_EQ(CalcTurnValue({5, 5}, A, A), 0);
}

TEST(PoseValues, VerticalValue)
{
    const CVector A(0, 0), B(100, 0), C(50, 1000);
    const struct {
        double noseY;
        double vertical;
    } cases[] = {{0, 1}, {343.930636, 0}, {900, -1}, {647.058824, -1}, {171.965318, 0.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(CalcVerticalValue({50, c.noseY}, C, A, B), c.vertical, 1e-9) << c.noseY;
    // A chin on the eye line has no ratio to give.
    EXPECT_EQ(CalcVerticalValue({50, 10}, {20, 0}, A, B), -1);
    EXPECT_EQ(CalcVerticalValue({50, 0}, {20, 0}, A, B), 1);
}

TEST(FrontalBlend, AtEveryKeyGivesThatTemplate)
{
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        FACE_TEMPLATE blended;
        BlendFrontalTemplate(blended, FrontalTemplates[i].keyTurn, FrontalTemplates[i].keyVertical);
        ExpectFrontalNear(blended, FrontalTemplates[i], 1e-9);
    }
    FACE_TEMPLATE centre;
    BlendFrontalTemplate(centre, 0, 0);
    EXPECT_EQ(centre.keyTurn, 0);
    EXPECT_EQ(centre.keyVertical, 0);
    EXPECT_EQ(centre.leftEye[1].x, FrontalTemplates[0].leftEye[1].x);
    EXPECT_EQ(centre.contourWidth[0], FrontalTemplates[0].contourWidth[0]);
}

TEST(FrontalBlend, OutsideTheRingMovesOntoItsEdge)
{
    FACE_TEMPLATE blended;
    blended.ratio = 7;
    blended.closedMouth[0] = CVector(3, 4);
    BlendFrontalTemplate(blended, 1, -1);
    EXPECT_NEAR(blended.keyTurn, 0.5134, 1e-4);
    EXPECT_NEAR(blended.keyVertical, -0.5134, 1e-4);
    const FACE_TEMPLATE& T5 = FrontalTemplates[5];
    const FACE_TEMPLATE& T6 = FrontalTemplates[6];
    const double w6 = (blended.midline - T5.midline) / (T6.midline - T5.midline);
    EXPECT_NEAR(w6, 0.9683, 1e-4);
    EXPECT_NEAR(blended.scaleLeft, (1 - w6) * T5.scaleLeft + w6 * T6.scaleLeft, kTight);
    EXPECT_NEAR(blended.nose[3].x, (1 - w6) * T5.nose[3].x + w6 * T6.nose[3].x, kTight);
    // What is not blended stays as it was.
    EXPECT_EQ(blended.ratio, 7);
    EXPECT_EQ(blended.closedMouth[0].x, 3);
    EXPECT_EQ(blended.closedMouth[0].y, 4);
}

TEST(FrontalBlend, InsideATriangleWeighsItsThreeCorners)
{
    // Half way from T0 to the middle of the edge T1-T2.
    const FACE_TEMPLATE& T0 = FrontalTemplates[0];
    const FACE_TEMPLATE& T1 = FrontalTemplates[1];
    const FACE_TEMPLATE& T2 = FrontalTemplates[2];
    const double t = (T1.keyTurn + T2.keyTurn) / 4, v = (T1.keyVertical + T2.keyVertical) / 4;
    FACE_TEMPLATE blended;
    BlendFrontalTemplate(blended, t, v);
    EXPECT_DOUBLE_EQ(blended.keyTurn, t);
    EXPECT_DOUBLE_EQ(blended.keyVertical, v);
    EXPECT_NEAR(blended.midline, 0.5 * T0.midline + 0.25 * T1.midline + 0.25 * T2.midline, kTight);
    EXPECT_NEAR(blended.leftEyebrow[4].y,
                0.5 * T0.leftEyebrow[4].y + 0.25 * T1.leftEyebrow[4].y + 0.25 * T2.leftEyebrow[4].y, kTight);
}

TEST(ProfileBlend, ClampsToTheTwoKeys)
{
    const struct {
        double value;
        int expected;
    } cases[] = {{0.3, 0}, {0.6, 1}, {0.487467124, 0}, {0.562361371, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        PROFILE_TEMPLATE blended;
        blended.nose[0] = CVector(9, 9);
        BlendProfileTemplate(blended, c.value);
        const PROFILE_TEMPLATE& W = ProfileTemplates[c.expected];
        EXPECT_EQ(blended.key, W.key);
        ExpectVectorsNear(blended.contour, W.contour, 7, 0, "contour");
        ExpectVectorsNear(blended.openMouth, W.openMouth, 15, 0, "openMouth");
        ExpectVectorsNear(blended.nose + 2, W.nose + 2, 7, 0, "nose");
        EXPECT_EQ(blended.nose[0].x, 9); // not blended
    }
    PROFILE_TEMPLATE middle;
    BlendProfileTemplate(middle, (0.487467124 + 0.562361371) / 2);
    EXPECT_NEAR(middle.eye[1].x, (ProfileTemplates[0].eye[1].x + ProfileTemplates[1].eye[1].x) / 2, kTight);
}

} // namespace
