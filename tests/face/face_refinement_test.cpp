// The refinement of a template-placed face: the searches on small synthetic 16-bit images, the
// choices they feed, and a whole face whose eyes, eyebrows and lips are drawn off the
// template's points by known amounts.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "face/face_detection.h"
#include "face/face_refinement.h"
#include "tests/support/test_support.h"

namespace {

struct Rgb {
    double r, g, b;
};
constexpr Rgb kSkin{0.8, 0.6, 0.5};
constexpr Rgb kWhite{0.95, 0.95, 0.95};
constexpr Rgb kIris{0.06, 0.05, 0.04};
constexpr Rgb kLip{0.75, 0.35, 0.4};

// A 16-bit blue-green-red image.
class Canvas {
public:
    Canvas(int width, int height, Rgb ground)
    {
        EXPECT_TRUE(image.New(width, height, 3, 2));
        Paint([](double, double) { return true; }, ground);
    }
    void Set(int x, int y, Rgb c)
    {
        auto* p = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y));
        if (p == nullptr)
            return;
        p[0] = static_cast<std::uint16_t>(std::lround(c.b * 65535));
        p[1] = static_cast<std::uint16_t>(std::lround(c.g * 65535));
        p[2] = static_cast<std::uint16_t>(std::lround(c.r * 65535));
    }
    void Paint(const std::function<bool(double, double)>& inside, Rgb c)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (inside(x, y))
                    Set(x, y, c);
    }
    CImageDataInfo image;
};

TEST(FindColorEdge, FindsTheFirstClearChangeOfTheAllowedKind)
{
    // White up to x = 19, dark from x = 20, along the row y = 10.
    Canvas canvas(40, 20, kWhite);
    canvas.Paint([](double x, double) { return x >= 20; }, {0.1, 0.1, 0.1});
    CImageDataInfo eightBit;
    ASSERT_TRUE(eightBit.New(40, 20, 3, 1));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                eightBit.GetPixelPtr(x, y)[c] = x >= 20 ? 26 : 242; // the same colours on the 8-bit scale

    const struct {
        const char* what;
        const CImageDataInfo* image;
        double startX, dirX;
        std::int32_t n, window, mode;
        bool found;
        double x;
        std::int32_t modeAfter;
    } cases[] = {
        {"darker after the boundary", &canvas.image, 5, 1, 30, 3, 3, true, 20, 1},
        {"read on the 16-bit scale from 8 bits", &eightBit, 5, 1, 30, 3, 1, true, 20, 1},
        {"lighter after it", &canvas.image, 35, -1, 30, 3, 3, true, 19, 2},
        {"only lighter edges wanted", &canvas.image, 5, 1, 30, 3, 2, false, 0, 2},
        {"too few samples for two windows", &canvas.image, 5, 1, 9, 6, 3, false, 0, 3},
        {"flat", &canvas.image, 22, 1, 15, 3, 3, false, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPoint<double> out{-7, -7};
        std::int32_t mode = c.mode;
        EXPECT_EQ(FindColorEdge(out, mode, *c.image, c.n, {c.startX, 10}, CVector(c.dirX, 0), c.window), c.found);
        EXPECT_EQ(mode, c.modeAfter);
        if (c.found) {
            EXPECT_EQ(out.x, c.x);
            EXPECT_EQ(out.y, 10);
        } else {
            EXPECT_EQ(out.x, -7);
        }
    }
}

std::vector<CFace::EYE_SAMPLE_POINT> Samples(std::initializer_list<double> curvatures, int good)
{
    std::vector<CFace::EYE_SAMPLE_POINT> s;
    int k = 0;
    for (const double f : curvatures) {
        CFace::EYE_SAMPLE_POINT p;
        p.index = ++k;
        p.f = f;
        p.group = k <= good ? 100 : 0;
        s.push_back(p);
    }
    return s;
}

TEST(SelectLidCurvature, TakesTheMedianOfTheGoodSamplesOrOfTheLargestCluster)
{
    const struct {
        const char* what;
        std::vector<CFace::EYE_SAMPLE_POINT> samples;
        int good;
        int expectedIndex; // 0: no curvature
    } cases[] = {
        {"three good", Samples({-0.95, -1.0, -1.0}, 3), 3, 2},
        // None good: 0.2 is skipped; clusters {1.9}, {1.5, 1.45, 1.42}, {0.5}.
        {"clusters", Samples({-0.5, -1.45, -1.9, -0.2, -1.42, -1.5}, 0), 0, 2},
        {"no cluster of three", Samples({-1.9, -1.5, -1.2, -0.9}, 0), 0, 0},
        {"two good fall back to clusters", Samples({-1.0, -1.0, -1.7}, 2), 2, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CFace::EYE_SAMPLE_POINT*> list;
        for (auto& s : c.samples)
            list.push_back(&s);
        testsupport::DebugCapture capture;
        const double f = SelectLidCurvature(list.data(), static_cast<int>(list.size()), c.good);
        if (c.expectedIndex == 0) {
            EXPECT_EQ(f, 0);
            continue;
        }
        EXPECT_EQ(f, c.samples[c.expectedIndex - 1].f);
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_GE(std::abs(list[i - 1]->f), std::abs(list[i]->f));
        EXPECT_TRUE(capture.contains("Eye Sample Point: x=0.0, y=0.0, xn=0.00, yn=0.00, f="));
    }
}

TEST(LidCurvature, IsHeldToWhatALidCanHave)
{
    EXPECT_EQ(ClampLidCurvature(-2.0, true), -1.2);
    EXPECT_EQ(ClampLidCurvature(-0.5, true), -0.8);
    EXPECT_EQ(ClampLidCurvature(-1.0, true), -1.0);
    EXPECT_EQ(ClampLidCurvature(1.5, false), 0.85);
    EXPECT_EQ(ClampLidCurvature(0.3, false), 0.3);
}

TEST(IrisInterval, FollowsTheEdgesFoundFromBothCorners)
{
    const struct {
        double c;
        bool cValid;
        double d;
        bool dValid;
        double start, end;
        bool cAfter, dAfter;
    } cases[] = {
        {0.2, true, 0.9, true, 0.2, 0.7, true, false},   // too far apart: d is farther off the middle
        {0.05, true, 0.9, true, 0.4, 0.9, false, true},  // ... or c is
        {0.3, true, 0.5, true, 0.3, 0.5, true, true},    // close: between them
        {0.2, true, 0.6, true, 0.3, 0.5, true, true},    // apart: the half-width around their middle
        {0, false, 0.8, true, 0.3, 0.8, false, true},
        {0.3, true, 0, false, 0.3, 0.8, true, false},
        {0, false, 0, false, 0, 0, false, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << " " << c.d);
        double start = -1, end = -1;
        SelectIrisInterval(c.c, c.cValid, c.d, c.dValid, 0.1, start, end);
        EXPECT_NEAR(start, c.start, 1e-12);
        EXPECT_NEAR(end, c.end, 1e-12);
        EXPECT_EQ(c.cValid, c.cAfter);
        EXPECT_EQ(c.dValid, c.dAfter);
    }
}

TEST(EyebrowOffsets, TheSideWithTheLargerRangeFollowsTheOther)
{
    const struct {
        std::int32_t left, right;
        double leftRange, rightRange;
        std::int32_t leftAfter, rightAfter;
    } cases[] = {
        {6, -1, 0.3, 0.2, -1, -1}, {6, -1, 0.2, 0.3, 6, 6}, {6, -1, 0.2, 0.2, -1, -1}, {6, 1, 0.3, 0.2, 6, 1},
    };
    for (auto c : cases) {
        ReconcileEyebrowOffsets(c.left, c.leftRange, c.right, c.rightRange, 10);
        EXPECT_EQ(c.left, c.leftAfter);
        EXPECT_EQ(c.right, c.rightAfter);
    }
}

TEST(MouthHeight, IsPlausibleWithinLimitsSetByTheFaceSize)
{
    const double u = 0.25 * 40;
    for (const auto& [h, open, plausible] : {std::tuple{14.0, false, false}, {15.0, false, true}, {40.0, false, true},
                                             {41.0, false, false}, {19.0, true, false}, {20.0, true, true},
                                             {70.0, true, true}, {71.0, true, false}}) {
        EXPECT_EQ(MouthHeightPlausible(h, u, open), plausible) << h << " " << open;
    }
}

TEST(FindLipEdge, SlidesTheRowOntoTheLip)
{
    const auto row = [] { return std::array<LandmarkPoint, 5>{{{20, 50}, {30, 50}, {40, 50}, {50, 50}, {60, 50}}}; };
    const struct {
        const char* what;
        int lipFrom; // first lip row (skin above it); 0: no lip
        bool upper;
        int start, end;
        std::int32_t result;
    } cases[] = {
        {"edge below the row", 53, true, -5, 10, 3},
        {"edge at the row itself", 50, true, -5, 10, 0},
        {"no edge in reach", 70, true, -5, 10, 0},
        {"end before start", 53, true, 5, -5, 0},
        {"start outside the image: the first row inside is the reference", 53, true, -60, 10, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(80, 100, kSkin);
        canvas.Paint([&](double, double y) { return y >= c.lipFrom; }, kLip);
        auto points = row();
        EXPECT_EQ(FindLipEdge(points.data(), c.upper, canvas.image, CVector(0, 1), c.start, c.end), c.result);
        const int shift = c.result, outer = static_cast<int>(std::nearbyint(0.6 * c.result));
        EXPECT_EQ(points[0], (LandmarkPoint{20, 50 + outer}));
        EXPECT_EQ(points[2], (LandmarkPoint{40, 50 + shift}));
        EXPECT_EQ(points[4], (LandmarkPoint{60, 50 + outer}));
    }

    // The lower lip is found from below, where the colour turns towards red; a row whose
    // points coincide samples only its one point.
    Canvas canvas(80, 100, kSkin);
    canvas.Paint([](double, double y) { return y <= 46; }, kLip);
    auto points = row();
    EXPECT_EQ(FindLipEdge(points.data(), false, canvas.image, CVector(0, -1), -5, 10), 4);
    EXPECT_EQ(points[2], (LandmarkPoint{40, 46}));
    std::array<LandmarkPoint, 5> single{{{40, 50}, {40, 50}, {40, 50}, {40, 50}, {40, 50}}};
    EXPECT_EQ(FindLipEdge(single.data(), false, canvas.image, CVector(0, -1), -5, 10), 4);
    EXPECT_EQ(single[1], (LandmarkPoint{40, 46}));
}

// ---- A whole face -------------------------------------------------------------------------

CVector At(const LandmarkPoint& p) { return {double(p.x), double(p.y)}; }
double Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y; }

// An upright face large enough for its features to span many pixels.
constexpr LandmarkPoint kKeys[6] = {{100, 200}, {400, 200}, {250, 320}, {200, 430}, {300, 430}, {250, 550}};
constexpr double kUpperLid = 1.1, kLowerLid = 0.6; // drawn curvatures
constexpr double kIrisAt = 0.55, kIrisRadius = 0.2; // along the eye, in eye widths
constexpr int kBrowShift = 6, kUpperLipShift = 4, kLowerLipShift = 3;

struct EyeFrame {
    CVector O, dir, up;
    double w;
};

EyeFrame FrameOf(const CFace& face, bool left)
{
    const LandmarkPoint* eye = face.frontalPoints + (left ? FRONTAL_LEFT_EYE : FRONTAL_RIGHT_EYE);
    EyeFrame f;
    f.O = At(eye[0]);
    const CVector I = At(eye[1]);
    f.w = (I - f.O).Length();
    f.dir = (I - f.O) * (1 / f.w);
    f.up = left ? CVector(f.dir.y, -f.dir.x) : CVector(-f.dir.y, f.dir.x);
    return f;
}

// Where the point lies along the eye (t, in eye widths) and above the corner line (s, pixels).
void InEye(const EyeFrame& f, const CVector& p, double& t, double& s)
{
    t = Dot(p - f.O, f.dir) / f.w;
    s = Dot(p - f.O, f.up);
}

// The piecewise-linear curve through the points, flat beyond its ends.
double CurveAt(std::vector<CVector> points, double x)
{
    std::sort(points.begin(), points.end(), [](const CVector& a, const CVector& b) { return a.x < b.x; });
    if (x <= points.front().x)
        return points.front().y;
    for (size_t k = 1; k < points.size(); ++k)
        if (x <= points[k].x)
            return points[k - 1].y + (points[k].y - points[k - 1].y) * (x - points[k - 1].x) /
                                         std::max(1e-9, points[k].x - points[k - 1].x);
    return points.back().y;
}

std::vector<CVector> BrowSamples(const LandmarkPoint* B)
{
    std::vector<CVector> s;
    for (const auto& [a, b] : {std::pair{1, 7}, {2, 6}, {3, 5}})
        s.push_back({std::nearbyint((B[a].x + B[b].x) / 2.0), std::nearbyint((B[a].y + B[b].y) / 2.0)});
    return s;
}

std::vector<CVector> Row(const LandmarkPoint* mouth, std::initializer_list<int> indices)
{
    std::vector<CVector> r;
    for (int k : indices)
        r.push_back(At(mouth[k]));
    return r;
}

// Eyes, eyebrows and lips drawn off the template's points by known amounts.
void DrawFace(Canvas& canvas, const CFace& placed)
{
    for (const bool left : {true, false}) {
        const EyeFrame f = FrameOf(placed, left);
        const CVector iris = f.O + f.dir * (kIrisAt * f.w);
        canvas.Paint(
            [&](double x, double y) {
                double t, s;
                InEye(f, {x, y}, t, s);
                return t > 0 && t < 1 && s <= (t - t * t) * kUpperLid * f.w && -s <= (t - t * t) * kLowerLid * f.w;
            },
            kWhite);
        canvas.Paint(
            [&](double x, double y) {
                double t, s;
                InEye(f, {x, y}, t, s);
                return t > 0 && t < 1 && s <= (t - t * t) * kUpperLid * f.w && -s <= (t - t * t) * kLowerLid * f.w &&
                       (CVector(x, y) - iris).Length() <= kIrisRadius * f.w;
            },
            kIris);
        // The brow: darkest along the template brow's middle moved up, lighter away from it.
        const LandmarkPoint* B = placed.frontalPoints + (left ? FRONTAL_LEFT_BROW : FRONTAL_RIGHT_BROW);
        const std::vector<CVector> middle = BrowSamples(B);
        double minX = 1e9, maxX = -1e9;
        for (int k = 0; k < 8; ++k) {
            minX = std::min(minX, double(B[k].x));
            maxX = std::max(maxX, double(B[k].x));
        }
        for (int y = 0; y < canvas.image.height; ++y)
            for (int x = int(minX); x <= int(maxX); ++x) {
                const double distance = std::abs(y - (CurveAt(middle, x) - kBrowShift));
                if (distance <= 8) {
                    const double g = 0.1 + 0.02 * distance;
                    canvas.Set(x, y, {1.3 * g, g, 0.8 * g});
                }
            }
    }
    const LandmarkPoint* m = placed.frontalPoints + FRONTAL_MOUTH;
    const std::vector<CVector> upper = Row(m, {0, 2, 3, 4, 5, 6, 1}), lower = Row(m, {0, 17, 18, 19, 20, 21, 1});
    canvas.Paint(
        [&](double x, double y) {
            return x >= m[0].x && x <= m[1].x && y >= CurveAt(upper, x) + kUpperLipShift - 0.5 &&
                   y <= CurveAt(lower, x) - kLowerLipShift + 0.5;
        },
        kLip);
}

TEST(Refinement, MovesEyesEyebrowsAndLipsOntoWhatTheImageShows)
{
    ForgetNivraLibraryForTesting();
    FACE_DETECT_SCALE scale;
    Canvas flat(500, 620, kSkin);
    CFace placed;
    placed.InitFromKeyPoints(0, 0, kKeys, 6, flat.image, scale);
    ASSERT_EQ(placed.fitted, 1);

    // On a flat image nothing moves.
    LandmarkPoint before[FRONTAL_SLOT_COUNT];
    std::copy(std::begin(placed.frontalPoints), std::end(placed.frontalPoints), before);
    placed.RefineEyes(flat.image);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), placed.frontalPoints));

    Canvas drawn(500, 620, kSkin);
    DrawFace(drawn, placed);
    CFace face;
    face.InitFromKeyPoints(0, 0, kKeys, 6, drawn.image, scale);
    ASSERT_EQ(face.fitted, 1);

    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        const EyeFrame f = FrameOf(placed, left);
        const int eye = left ? FRONTAL_LEFT_EYE : FRONTAL_RIGHT_EYE;
        // Lids on the drawn lid edges.
        for (int k = 2; k <= 5; ++k) {
            double t, s;
            InEye(f, At(face.frontalPoints[eye + k]), t, s);
            const double drawnLid = k <= 3 ? (t - t * t) * kUpperLid * f.w : -(t - t * t) * kLowerLid * f.w;
            EXPECT_NEAR(s, drawnLid, 1.5) << k;
        }
        double t0, s0, t1, s1;
        InEye(f, At(placed.frontalPoints[eye + 4]), t0, s0);
        InEye(f, At(face.frontalPoints[eye + 4]), t1, s1);
        EXPECT_GT(s1 - s0, 2); // the lower lid came up
        // The pupil on the drawn iris, its edge points carried along.
        const int iris = left ? FRONTAL_LEFT_IRIS : FRONTAL_RIGHT_IRIS;
        const CVector centre = f.O + f.dir * (kIrisAt * f.w);
        const CVector pupil = At(face.frontalPoints[iris]), templatePupil = At(placed.frontalPoints[iris]);
        EXPECT_GT(std::abs(Dot(templatePupil - centre, f.dir)), 4);
        EXPECT_LE(std::abs(Dot(pupil - centre, f.dir)), 1.5);
        EXPECT_LE(std::abs(Dot(pupil - centre, f.up)), 3);
        for (int k = 1; k <= 2; ++k) {
            const LandmarkPoint& was = placed.frontalPoints[iris + k];
            const LandmarkPoint& is = face.frontalPoints[iris + k];
            EXPECT_EQ(is.x - was.x, face.frontalPoints[iris].x - placed.frontalPoints[iris].x);
            EXPECT_EQ(is.y - was.y, face.frontalPoints[iris].y - placed.frontalPoints[iris].y);
        }
        // The eyebrow on the drawn band.
        const int brow = left ? FRONTAL_LEFT_BROW : FRONTAL_RIGHT_BROW;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(face.frontalPoints[brow + k], (LandmarkPoint{placed.frontalPoints[brow + k].x,
                                                                   placed.frontalPoints[brow + k].y - kBrowShift}))
                << k;
    }
    // Both inner corners level across the face.
    EXPECT_EQ(face.frontalPoints[36].y, face.frontalPoints[42].y);

    // The outer lip rows on the drawn lip edges; the inner rows of a closed mouth stay.
    const LandmarkPoint* was = placed.frontalPoints + FRONTAL_MOUTH;
    const LandmarkPoint* is = face.frontalPoints + FRONTAL_MOUTH;
    for (int k = 3; k <= 5; ++k) {
        EXPECT_EQ(is[k].x, was[k].x);
        EXPECT_NEAR(is[k].y - was[k].y, kUpperLipShift, 1) << k;
        EXPECT_EQ(is[k + 15].x, was[k + 15].x);
        EXPECT_NEAR(was[k + 15].y - is[k + 15].y, kLowerLipShift, 1) << k + 15;
    }
    for (int k = 7; k <= 16; ++k)
        EXPECT_EQ(is[k], was[k]) << k;

    // A profile face passes through unchanged.
    CFace profile;
    const LandmarkPoint profileKeys[6] = {{220, 200}, {250, 190}, {285, 240}, {240, 285}, {265, 285}, {250, 340}};
    profile.InitFromKeyPoints(1, 0, profileKeys, 6, flat.image, scale);
    LandmarkPoint profileBefore[PROFILE_SLOT_COUNT];
    std::copy(std::begin(profile.profilePoints), std::end(profile.profilePoints), profileBefore);
    profile.RefineEyes(drawn.image);
    EXPECT_TRUE(std::equal(std::begin(profileBefore), std::end(profileBefore), profile.profilePoints));
}

// An open mouth laid out by hand: flat rows, the lip drawn between y = 424 and the lower edge.
TEST(Refinement, AnOpenMouthsInnerRowsFollowTheOuterOnesAndStayApart)
{
    ForgetNivraLibraryForTesting();
    FACE_DETECT_SCALE scale;
    Canvas flat(500, 620, kSkin);
    CFace face;
    face.InitFromKeyPoints(0, 1, kKeys, 6, flat.image, scale);
    ASSERT_EQ(face.mouthOpen, 1);
    const double u = 0.25 * face.measures.faceSize;
    const int lowerEdge = 424 + static_cast<int>(std::ceil(2.2 * u));
    LandmarkPoint mouth[22] = {{200, 440}, {300, 440}};
    const int rowY[4] = {420, 440, 445, lowerEdge + 3};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 5; ++k)
            mouth[2 + 5 * row + k] = {217 + 16 * k, rowY[row]};

    for (const bool lowerDrawn : {true, false}) {
        SCOPED_TRACE(lowerDrawn ? "lower lip found" : "lower lip not found");
        Canvas drawn(500, 620, kSkin);
        drawn.Paint(
            [&](double x, double y) { return x >= 200 && x <= 300 && y >= 424 && (!lowerDrawn || y <= lowerEdge); },
            kLip);
        std::copy(std::begin(mouth), std::end(mouth), face.frontalPoints + FRONTAL_MOUTH);
        face.RefineLips(drawn.image);
        const LandmarkPoint* m = face.frontalPoints + FRONTAL_MOUTH;
        EXPECT_EQ(m[4].y, 424);
        EXPECT_EQ(m[19].y, lowerDrawn ? lowerEdge : rowY[3]);
        // Inner rows: the upper one u below the upper lip, the lower one 1.5u above the lower
        // lip; closer than u/2, the lower goes u/2 further down and the upper u/5 up.
        double d9 = 424 + u - 440, d14 = lowerDrawn ? lowerEdge - 1.5 * u - 445 : 0;
        if (std::abs((440 + d9) - (445 + d14)) < 0.5 * u) {
            d14 += 0.5 * u;
            d9 -= 0.2 * u;
        }
        if (!lowerDrawn)
            d14 = 0;
        EXPECT_EQ(m[9].y, 440 + std::lround(d9));
        EXPECT_EQ(m[8].y, 440 + std::lround(0.875 * d9));
        EXPECT_EQ(m[7].y, 440 + std::lround(0.578 * d9));
        EXPECT_EQ(m[14].y, 445 + std::lround(d14));
        EXPECT_EQ(m[12].y, 445 + std::lround(0.578 * d14));
        for (int k = 7; k <= 16; ++k)
            EXPECT_EQ(m[k].x, mouth[k].x);
    }
}

TEST(Refinement, AnEyeWhoseCornersCoincideIsLeftAlone)
{
    ForgetNivraLibraryForTesting();
    FACE_DETECT_SCALE scale;
    Canvas flat(500, 620, kSkin);
    CFace face;
    face.InitFromKeyPoints(0, 0, kKeys, 6, flat.image, scale);
    Canvas drawn(500, 620, kSkin);
    DrawFace(drawn, face);
    face.frontalPoints[FRONTAL_LEFT_EYE + EYE_INNER_CORNER] = face.frontalPoints[FRONTAL_LEFT_EYE];
    LandmarkPoint before[FRONTAL_SLOT_COUNT];
    std::copy(std::begin(face.frontalPoints), std::end(face.frontalPoints), before);
    face.RefineEye(true, drawn.image);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), face.frontalPoints));
}

} // namespace
