// The contour-shading regions: where their shapes lie, how the halves of a pair are summed,
// the jaw highlight's sides, the cut to the skin region, and profile faces.
#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "face/face_contour_layout.h"
#include "face/face_drawing.h"
#include "foundation/region_in_place.h"
#include "tests/face/region_checks.h"

namespace {

using facetest::MaskAt;

class ContourRegions : public facetest::FaceBuilderTest {
protected:
    // The synthetic face, upright with exact axes and the given face size.
    void FitUpright(CFace& face, double faceSize)
    {
        Fit(face);
        face.measures.upAxis = {0, -1};
        face.measures.rightAxis = {1, 0};
        face.measures.faceSize = faceSize;
    }
};

TEST_F(ContourRegions, PairsKeepWhicheverHalvesHoldAMask)
{
    struct Case {
        bool left, right;
        std::uint16_t atLeft, atRight; // the sum at a pixel of each half
    };
    const Case cases[] = {{true, true, 1000, 2000}, {false, true, 0, 2000}, {true, false, 1000, 0},
                          {false, false, 0, 0}};
    for (const Case& c : cases) {
        CSelectedRegion halves[2], target;
        ASSERT_TRUE(target.Create(0, 0, 5, 5, 777)); // whatever the target held goes
        if (c.left) {
            ASSERT_TRUE(halves[0].Create(10, 10, 4, 4, 1000));
        }
        if (c.right) {
            ASSERT_TRUE(halves[1].Create(20, 10, 4, 4, 2000));
        }
        facedraw::SumHalves(target, halves[0], halves[1]);
        EXPECT_EQ(target.IsValid(), c.left || c.right);
        EXPECT_EQ(MaskAt(target, 11, 11), c.atLeft) << c.left << c.right;
        EXPECT_EQ(MaskAt(target, 21, 11), c.atRight) << c.left << c.right;
        EXPECT_EQ(MaskAt(target, 1, 1), 0);
        EXPECT_FALSE(halves[0].IsValid() || halves[1].IsValid());
    }
}

// Summing the halves on the skin in one pass gives what summing them and then taking the
// minimum with the skin gives: overlapping halves whose sum passes full scale, one half, a
// skin that misses them or is zero under them, no skin, and halves large enough for the strip
// threads.
TEST_F(ContourRegions, SummingOnTheSkinGivesTheSumThenTheMinimum)
{
    struct Box {
        std::int32_t x, y, width, height;
    };
    struct Case {
        Box left, right, skin; // a width of 0: no region
        std::int32_t skinValue; // -1: noise
    };
    const Case cases[] = {
        {{10, 12, 40, 30}, {30, 20, 35, 25}, {0, 0, 60, 40}, -1},
        {{10, 12, 40, 30}, {0, 0, 0, 0}, {20, 15, 60, 60}, -1},
        {{0, 0, 0, 0}, {30, 20, 35, 25}, {40, 0, 10, 100}, 50000},
        {{10, 12, 40, 30}, {30, 20, 35, 25}, {200, 200, 10, 10}, -1},
        {{10, 12, 40, 30}, {30, 20, 35, 25}, {0, 0, 100, 100}, 0},
        {{10, 12, 40, 30}, {30, 20, 35, 25}, {5, 5, 100, 100}, 65535},
        {{10, 12, 40, 30}, {30, 20, 35, 25}, {0, 0, 0, 0}, -1},
        {{-5, 0, 1500, 1400}, {700, 100, 1500, 1500}, {0, 50, 2100, 1500}, -1},
    };
    std::mt19937 random(11);
    const auto make = [&](CSelectedRegion& region, const Box& box, std::int32_t value) {
        if (box.width == 0)
            return;
        ASSERT_TRUE(region.Create(box.x, box.y, box.width, box.height, 0));
        for (std::int32_t y = 0; y < box.height; ++y)
            for (std::int32_t x = 0; x < box.width; ++x)
                // Noise with zero rows and columns at the edges, so both results are trimmed.
                if (y > 2 && x > 1 && y < box.height - 1)
                    reinterpret_cast<std::uint16_t*>(region.mask.GetPixelPtr(x, y))[0] =
                        static_cast<std::uint16_t>(value >= 0 ? value : random() % 40000);
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        CSelectedRegion halves[2], fusedHalves[2], skin, expected, fused;
        make(halves[0], c.left, -1);
        make(halves[1], c.right, -1);
        make(skin, c.skin, c.skinValue);
        for (int i = 0; i < 2; ++i)
            if (halves[i].IsValid()) {
                ASSERT_TRUE(fusedHalves[i].Create(halves[i].x, halves[i].y, 1, 1, 0));
                fusedHalves[i].mask = halves[i].mask;
            }
        facedraw::SumHalves(expected, halves[0], halves[1]);
        MinimumInPlace(expected, skin);
        facedraw::SumHalvesOnSkin(fused, fusedHalves[0], fusedHalves[1], skin);
        ASSERT_EQ(fused.IsValid(), expected.IsValid()) << k;
        EXPECT_FALSE(fusedHalves[0].IsValid() || fusedHalves[1].IsValid());
        if (!expected.IsValid())
            continue;
        ASSERT_EQ(fused.GetRect(), expected.GetRect()) << k;
        for (std::int32_t y = 0; y < expected.mask.height; ++y)
            ASSERT_EQ(std::memcmp(fused.mask.GetData() + static_cast<std::ptrdiff_t>(y) * fused.mask.stride,
                                  expected.mask.GetData() + static_cast<std::ptrdiff_t>(y) * expected.mask.stride,
                                  static_cast<std::size_t>(expected.mask.width) * 2),
                      0)
                << k << " row " << y;
    }
}

TEST_F(ContourRegions, ChinForeheadAndLipShapesSitWhereTheFaceSizeAndAxesPutThem)
{
    CFace face;
    FitUpright(face, 20);
    LandmarkPoint* P = face.frontalPoints;
    P[5] = {100, 300};
    P[9] = {500, 900};
    P[80] = {500, 740}; // 160 above the chin
    P[65] = {500, 708}; // 192 above the chin
    face.measures.leftEyeWidth = face.measures.rightEyeWidth = 30;
    CONTOUR_LAYOUT layout;
    CalcContourLayout(face, layout);

    // The chin band's far edge lies s down the face from the contour.
    EXPECT_EQ(layout.chinShadow[0], P[5]);
    EXPECT_EQ(layout.chinShadow[17], (LandmarkPoint{100, 320}));
    EXPECT_EQ(layout.chinShadow[9], (LandmarkPoint{P[13].x, P[13].y + 20}));

    // The forehead dome's ends lie 1.5 eye widths either side of its middle.
    const LandmarkPoint& T1 = layout.forehead[1];
    const LandmarkPoint& G = layout.forehead[3];
    EXPECT_EQ(G, (LandmarkPoint{(P[19].x + P[27].x) / 2, (P[19].y + P[27].y) / 2}));
    EXPECT_EQ(T1.x, G.x);
    EXPECT_LT(T1.y, G.y);
    const LandmarkPoint Mf{static_cast<std::int32_t>(std::nearbyint((G.x + T1.x) / 2.0)),
                           static_cast<std::int32_t>(std::nearbyint((G.y + T1.y) / 2.0))};
    EXPECT_EQ(layout.forehead[0], (LandmarkPoint{Mf.x + 45, Mf.y}));
    EXPECT_EQ(layout.forehead[2], (LandmarkPoint{Mf.x - 45, Mf.y}));
    EXPECT_EQ(layout.forehead[4], layout.forehead[0]);

    // The lip shadow reaches an eighth of the lip-to-chin distance below P80; the highlight is a
    // sixteenth of the upper lip's height above the chin thick.
    EXPECT_EQ(layout.lipShadow[5], (LandmarkPoint{500, 760}));
    EXPECT_EQ(layout.lipShadow[6], layout.lipShadow[0]);
    for (int i = 0; i < 3; ++i) {
        const LandmarkPoint& lip = P[66 - i];
        EXPECT_EQ(layout.lipHighlight[5 + i], (LandmarkPoint{lip.x, lip.y - 12})) << i;
    }
}

TEST_F(ContourRegions, JawPointsInsideTheChordGiveWayToThePointBefore)
{
    // A rounded left jaw C3 ... C8 (P3 ... P8); the right one is its mirror (P15 ... P10).
    const LandmarkPoint jaw[6] = {{400, 560}, {405, 640}, {420, 720}, {440, 790}, {465, 840}, {485, 870}};
    const LandmarkPoint inside5{460, 720}, inside6{470, 790};
    struct Case {
        bool pullIn5, pullIn6;
        int expected[6]; // index into the jaw points as laid out
    };
    const Case cases[] = {
        {false, false, {0, 1, 2, 3, 4, 5}},
        {true, false, {0, 1, 1, 3, 4, 5}},
        {true, true, {0, 1, 1, 1, 4, 5}},
    };
    for (const Case& c : cases)
        for (bool left : {true, false}) {
            CFace face;
            FitUpright(face, 40);
            LandmarkPoint laid[6];
            for (int i = 0; i < 6; ++i)
                laid[i] = jaw[i];
            if (c.pullIn5)
                laid[2] = inside5;
            if (c.pullIn6)
                laid[3] = inside6;
            for (int i = 0; i < 6; ++i)
                face.frontalPoints[left ? 3 + i : 15 - i] =
                    left ? laid[i] : LandmarkPoint{1000 - laid[i].x, laid[i].y};
            CONTOUR_LAYOUT layout;
            CalcContourLayout(face, layout);
            for (int i = 0; i < 6; ++i) {
                const LandmarkPoint& want = laid[c.expected[i]];
                EXPECT_EQ(layout.sides[left ? 0 : 1].jawShadow[i],
                          left ? want : (LandmarkPoint{1000 - want.x, want.y}))
                    << c.pullIn5 << c.pullIn6 << left << " point " << i;
            }
        }
}

TEST_F(ContourRegions, EyeShadowTopsRiseToTheirLimitOrStopAtTheBrow)
{
    // Left eye: outer corner (400, 400), inner corner (440, 400); its eyebrow's lower edge level
    // at `browY`. s = 40: the tops rise at most 20 (inner), 30 (middle) and 32 along 20° above
    // the outward horizontal (outer).
    struct Case {
        int browY;
        LandmarkPoint S1, S2, S3;
    };
    const Case cases[] = {
        {300, {440, 380}, {420, 370}, {370, 389}},
        {390, {440, 390}, {420, 390}, {373, 390}},
    };
    for (const Case& c : cases) {
        CFace face;
        FitUpright(face, 40);
        LandmarkPoint* P = face.frontalPoints;
        P[35] = {400, 400};
        P[36] = {440, 400};
        for (int k = 4; k <= 7; ++k)
            P[19 + k] = {380 + 20 * (k - 4), c.browY};
        CONTOUR_LAYOUT layout;
        CalcContourLayout(face, layout);
        const LandmarkPoint* S = layout.sides[0].eyeShadow;
        EXPECT_EQ(S[1], c.S1) << c.browY;
        EXPECT_EQ(S[2], c.S2) << c.browY;
        EXPECT_EQ(S[3], c.S3) << c.browY;
        EXPECT_EQ(S[4], P[35]);
        EXPECT_EQ(S[7], P[36]);
    }
}

TEST_F(ContourRegions, EveryRegionLiesInsideTheSkinRegion)
{
    CFace face;
    Fit(face);
    face.partRegions[PART_FACE] = facetest::SoftEllipse(330, 250, 340, 700, 10);
    face.GenerateFaceContourRegions();
    for (int j = 0; j < FACE_CONTOUR_REGION_COUNT; ++j) {
        // This face's lower cheeks lie outside its straight jaw: no jaw highlight.
        EXPECT_EQ(face.contourRegions[j].IsValid(), j != 5) << j;
        EXPECT_TRUE(facetest::WithinRegion(face.contourRegions[j], face.partRegions[PART_FACE])) << j;
    }
    // Shadows and highlights where they belong.
    const LandmarkPoint* P = face.frontalPoints;
    EXPECT_GT(MaskAt(face.contourRegions[13], P[65].x, P[65].y - 2), 10000); // upper lip
    EXPECT_GT(MaskAt(face.contourRegions[1], P[53].x, (P[53].y + P[36].y) / 2), 10000); // nose bridge
    EXPECT_EQ(MaskAt(face.contourRegions[9], P[9].x, P[9].y), 0); // no forehead on the chin
}

TEST_F(ContourRegions, TheJawHighlightKeepsAnyValidSideAndEmptiesWithoutOne)
{
    CFace face;
    Fit(face);
    ASSERT_TRUE(face.contourRegions[5].Create(0, 0, 10, 10, 65535));
    CONTOUR_LAYOUT layout;
    CalcContourLayout(face, layout);
    ASSERT_FALSE(layout.sides[0].jawHighlight || layout.sides[1].jawHighlight);
    face.GenerateFaceContourRegions();
    EXPECT_FALSE(face.contourRegions[5].IsValid());

    // A wider right jaw takes the right lower cheek inside its chord.
    for (int k = 10; k <= 15; ++k)
        face.frontalPoints[k].x += 150;
    CalcContourLayout(face, layout);
    ASSERT_FALSE(layout.sides[0].jawHighlight);
    ASSERT_TRUE(layout.sides[1].jawHighlight);
    face.GenerateFaceContourRegions(); // no skin region: the shapes stay as drawn
    CSelectedRegion right;
    ASSERT_TRUE(CFace::GenerateRegionFromClosedCurve(right, layout.sides[1].jawHighlightCurve, 4));
    ASSERT_TRUE(right.FastGaussianBlur(2 * face.measures.faceSize, true));
    const CSelectedRegion& jaw = face.contourRegions[5];
    ASSERT_TRUE(jaw.IsValid());
    EXPECT_EQ(jaw.GetRect(), right.GetRect());
    for (std::int32_t j = 0; j < right.mask.height; ++j)
        ASSERT_EQ(std::memcmp(jaw.mask.GetPixelPtr(0, j), right.mask.GetPixelPtr(0, j), 2u * right.mask.width), 0)
            << "row " << j;
}

TEST_F(ContourRegions, AProfileFaceGetsNone)
{
    CFace face;
    face.fitted = 1;
    face.profile = 1;
    for (int k = 0; k < 43; ++k)
        face.profilePoints[k] = {300 + 5 * k, 200 + 3 * k};
    face.CalcMeasures();
    ASSERT_TRUE(face.partRegions[PART_FACE].Create(0, 0, 1000, 1000, 65535));
    face.GenerateFaceContourRegions();
    for (const CSelectedRegion& region : face.contourRegions)
        EXPECT_FALSE(region.IsValid());
}

} // namespace
