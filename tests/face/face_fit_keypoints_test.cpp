// A face from six key points: the template placement, and the face library's fit (the fixture
// library, which answers from a file) kept only when it agrees with the points.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "face/face_detection.h"
#include "face/face_model.h"
#include "imageprocess/color_profile.h"
#include "platform/shell/folders.h"
#include "platform/system/shared_library.h"
#include "tests/face/synthetic_face.h"
#include "tests/face/test_photos.h"
#include "tests/nivra_fixture/nivra_fixture.h"
#include "tests/support/test_support.h"

namespace {

CImageDataInfo GreyPhoto(int width, int height, unsigned char level = 0x80)
{
    CImageDataInfo photo;
    EXPECT_TRUE(photo.New(width, height, 3, 1));
    std::fill(photo.buffer.begin(), photo.buffer.end(), level);
    return photo;
}

LandmarkPoint Rounded(double x, double y)
{
    return {static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y))};
}

// Upright: the left eye frame and the nose frame run along +x and +y of the image.
struct Upright {
    LandmarkPoint keys[6] = {{100, 100}, {200, 100}, {150, 160}, {125, 210}, {175, 210}, {150, 260}};
};

double FaceScale(const CFace& face, double eyeDistance)
{
    return eyeDistance * std::max(face.frontalTemplate.scaleLeft, face.frontalTemplate.scaleRight);
}

// The nose ring as the template places it on an upright face; the refinement never moves it,
// so it tells the template placement from the library's fit.
bool NoseRingIsTemplate(const CFace& face, const LandmarkPoint& nose, double S)
{
    for (int k = 1; k <= 7; ++k) {
        const CVector& t = face.frontalTemplate.nose[k];
        if (face.frontalPoints[FRONTAL_NOSE + k] != Rounded(nose.x + S * t.x, nose.y + S * t.y))
            return false;
    }
    return true;
}

TEST(KeyPointFit, AnUprightFaceWithoutTheLibraryGetsTheTemplatePlacement)
{
    ForgetNivraLibraryForTesting();
    ImageProcess::ColorProfile::Initialize();
    const CImageDataInfo photo = GreyPhoto(300, 300);
    FACE_DETECT_SCALE scale;
    const Upright u;
    CFace face;
    face.InitFromKeyPoints(0, 0, u.keys, 6, photo, scale);

    EXPECT_EQ(face.fitted, 1);
    EXPECT_EQ(face.profile, 0);
    EXPECT_EQ(face.side, 0);
    EXPECT_EQ(face.frontalTemplate.keyTurn, 0);
    const int slots[6] = {35, 41, 53, 61, 62, 9};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(face.frontalPoints[slots[k]], u.keys[k]) << k;

    const double S = FaceScale(face, 100);
    const FACE_TEMPLATE& t = face.frontalTemplate;
    // The midline runs down x = 150 from the eye line (150, 100) to the chin; the first contour
    // point lies a third of the way from that top to the cheek line at y = 155.
    EXPECT_EQ(face.frontalPoints[0], Rounded(150 - S * t.contourWidth[0], (155 + 2 * 100) / 3.0));
    EXPECT_EQ(face.frontalPoints[18], Rounded(150 + S * t.contourWidth[18], (155 + 2 * 100) / 3.0));
    EXPECT_EQ(face.frontalPoints[4], Rounded(150 - S * t.contourWidth[4], 210));
    // The frames: left eye and eyebrow from the left eye, right ones mirrored, mouth between
    // its corners, the pupil's edge points from the unrounded pupil.
    EXPECT_EQ(face.frontalPoints[37], Rounded(100 + S * t.leftEye[2].x, 100 + S * t.leftEye[2].y));
    EXPECT_EQ(face.frontalPoints[43], Rounded(200 - S * t.rightEye[2].x, 100 + S * t.rightEye[2].y));
    EXPECT_EQ(face.frontalPoints[19], Rounded(100 + S * t.leftEyebrow[0].x, 100 + S * t.leftEyebrow[0].y));
    EXPECT_EQ(face.frontalPoints[47], Rounded(100 + S * t.leftIris[0].x, 100 + S * t.leftIris[0].y));
    EXPECT_EQ(face.frontalPoints[49], Rounded(100 + S * (t.leftIris[0].x + t.leftIris[2].x),
                                              100 + S * (t.leftIris[0].y + t.leftIris[2].y)));
    EXPECT_EQ(face.frontalPoints[63], Rounded(125 + 50 * t.closedMouth[2].x, 210 + S * t.closedMouth[2].y));
    EXPECT_TRUE(NoseRingIsTemplate(face, u.keys[2], S));
    EXPECT_GT(face.measures.faceSize, 0);
    EXPECT_TRUE(face.thumbnail);
}

TEST(KeyPointFit, RefusedInputLeavesTheFaceAsItWas)
{
    ForgetNivraLibraryForTesting();
    const CImageDataInfo photo = GreyPhoto(300, 300);
    FACE_DETECT_SCALE scale;
    const Upright u;
    CFace face;
    face.InitFromKeyPoints(0, 1, u.keys, 6, photo, scale);
    LandmarkPoint before[FRONTAL_SLOT_COUNT];
    std::copy(std::begin(face.frontalPoints), std::end(face.frontalPoints), before);

    const LandmarkPoint seven[7] = {u.keys[0], u.keys[1], u.keys[2], u.keys[3], u.keys[4], u.keys[5], {1, 1}};
    LandmarkPoint sameEyes[6] = {u.keys[0], u.keys[0], u.keys[2], u.keys[3], u.keys[4], u.keys[5]};
    LandmarkPoint bridgeOnChin[6] = {{100, 100}, {150, 260}, {170, 170}, {160, 220}, {175, 215}, {150, 260}};
    const CImageDataInfo invalid;
    const struct {
        const char* what;
        std::int32_t profile, count;
        const LandmarkPoint* keys;
        const CImageDataInfo& image;
    } cases[] = {
        {"five points", 0, 5, seven, photo},
        {"seven points", 0, 7, seven, photo},
        {"no points", 0, 6, nullptr, photo},
        {"no image", 0, 6, u.keys, invalid},
        {"eye points coincide", 0, 6, sameEyes, photo},
        {"nose bridge on the chin", 1, 6, bridgeOnChin, photo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        face.InitFromKeyPoints(c.profile, 0, c.keys, c.count, c.image, scale);
        EXPECT_EQ(face.profile, 0);
        EXPECT_EQ(face.mouthOpen, 1);
        EXPECT_EQ(face.fitted, 1);
        EXPECT_TRUE(std::equal(std::begin(before), std::end(before), face.frontalPoints));
    }
}

TEST(KeyPointFit, AProfileIsPlacedFromTheProfileTemplates)
{
    ForgetNivraLibraryForTesting();
    const CImageDataInfo photo = GreyPhoto(300, 300);
    FACE_DETECT_SCALE scale;
    // Facing right: eye, nose bridge, nose tip, mouth corner, lip front, chin.
    const LandmarkPoint keys[6] = {{120, 100}, {150, 90}, {185, 140}, {140, 185}, {165, 185}, {150, 240}};
    for (const int open : {0, 1}) {
        SCOPED_TRACE(open);
        CFace face;
        face.InitFromKeyPoints(1, open, keys, 6, photo, scale);
        EXPECT_EQ(face.fitted, 1);
        EXPECT_EQ(face.profile, 1);
        EXPECT_EQ(face.mouthOpen, open);
        EXPECT_EQ(face.side, 0); // the nose tip lies on the positive side of bridge -> chin
        const int slots[6] = {15, 25, 24, 33, 36, 4};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(face.profilePoints[slots[k]], keys[k]) << k;
        // Forward is +x: the template's eye lies forward-and-down from the eye key point
        // along the face's own axis (U = 30, down = (0, 1), forward = (1, 0)).
        const PROFILE_TEMPLATE& t = face.profileTemplate;
        const double U = std::hypot(0, 150) / 5;
        const CVector down{0, 1}, forward{1, 0};
        const CVector eye = CVector(120, 100) + U * (forward * t.eye[1].x + down * t.eye[1].y);
        EXPECT_EQ(face.profilePoints[16], Rounded(eye.x, eye.y));
        for (int k = PROFILE_POINTS_MOUTH_CLOSED; k < PROFILE_SLOT_COUNT; ++k) {
            if (open)
                EXPECT_NE(face.profilePoints[k], (LandmarkPoint{0, 0})) << k;
            else
                EXPECT_EQ(face.profilePoints[k], (LandmarkPoint{0, 0})) << k;
        }
    }
}

// The fixture library answers the fit; each test writes the points it should return, in the
// photo's coordinates, and the library's grey image maps them as the real one would.
class FixtureFit : public testing::Test {
protected:
    void SetUp() override
    {
        ImageProcess::ColorProfile::Initialize();
        ForgetNivraLibraryForTesting();
        setenv("NIVRA_FIXTURE_FACES", (dir / "faces.txt").c_str(), 1);
        unsetenv("NIVRA_FIXTURE_FIT");
        WriteFaces("");
        LoadNivraLibraryFromForTesting(scale, platform::ProgramFolder() / "nivra-fixture" / "plain");
        ASSERT_NE(GetFaceDetectorFuncs().FitLandmarks, nullptr);
    }
    void TearDown() override { ForgetNivraLibraryForTesting(); }

    void WriteFaces(const std::string& lines) { std::ofstream(dir / "faces.txt") << lines; }
    NIVRA_FIXTURE_CALLS Calls()
    {
        platform::SharedLibrary library;
        NIVRA_FIXTURE_CALLS calls{};
        if (library.Load(BoundNivraLibraryForTesting()))
            reinterpret_cast<NivraFixtureCallsFunction>(library.Export(NIVRA_FIXTURE_CALLS_EXPORT))(&calls);
        return calls;
    }

    // Makes the library answer `points` (photo coordinates) for the request it receives on a
    // photo that the crop covers whole: a first call records the request's box.
    void Answer(const CImageDataInfo& photo, const LandmarkPoint (&keys)[6], const std::vector<LandmarkPoint>& points)
    {
        WriteFaces("");
        CFace probe;
        probe.InitFromKeyPoints(0, 0, keys, 6, photo, scale);
        const NIVRA_FIXTURE_CALLS c = Calls();
        ASSERT_EQ(c.width, static_cast<int>(std::lround(photo.width * scale.lastScale)));
        std::ostringstream line;
        line << "face " << c.left << ' ' << c.top << ' ' << c.right << ' ' << c.bottom << " 0 1";
        for (const LandmarkPoint& p : points)
            line << ' ' << std::lround(p.x * scale.lastScale) << ' ' << std::lround(p.y * scale.lastScale);
        WriteFaces(line.str() + "\n");
    }

    testsupport::TempDir dir;
    FACE_DETECT_SCALE scale;
};

TEST_F(FixtureFit, TheFitIsKeptOnlyWhenItAgreesWithTheKeyPoints)
{
    const CImageDataInfo photo = GreyPhoto(300, 300);
    const Upright u;
    facetest::DetectionLayout layout;
    layout.leftOuter = u.keys[0];
    layout.rightOuter = u.keys[1];
    layout.nose = u.keys[2];
    layout.chin = u.keys[5];
    layout.lipGap = 20; // the library's lips are apart
    CFace reference;
    FACE_DETECT_SCALE none;
    ForgetNivraLibraryForTesting();
    reference.InitFromKeyPoints(0, 0, u.keys, 6, photo, none);
    const double S = FaceScale(reference, 100);
    LoadNivraLibraryFromForTesting(scale, platform::ProgramFolder() / "nivra-fixture" / "plain");

    const int quarter = static_cast<int>(std::ceil(0.25 * S));
    const struct {
        const char* what;
        int detectorPoint; // moved by a quarter of the face scale; -1 none
        int count;
        bool fails;
        bool accepted;
    } cases[] = {
        {"agrees", -1, DETECTOR_POINT_COUNT, false, true},
        {"chin a quarter off", DETECTOR_CHIN, DETECTOR_POINT_COUNT, false, true},
        {"mouth corner a quarter off", DETECTOR_MOUTH + MOUTH_LEFT_CORNER, DETECTOR_POINT_COUNT, false, false},
        {"eye corner a quarter off", DETECTOR_RIGHT_EYE, DETECTOR_POINT_COUNT, false, false},
        {"too few points", -1, DETECTOR_POINT_COUNT - 1, false, false},
        {"the library refuses", -1, DETECTOR_POINT_COUNT, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LandmarkPoint> fit = facetest::MakeDetection(layout);
        fit[DETECTOR_MOUTH + MOUTH_LEFT_CORNER] = u.keys[3];
        fit[DETECTOR_MOUTH + MOUTH_RIGHT_CORNER] = u.keys[4];
        if (c.detectorPoint >= 0)
            fit[c.detectorPoint].y += quarter;
        fit.resize(c.count);
        Answer(photo, u.keys, fit);
        if (c.fails)
            setenv("NIVRA_FIXTURE_FIT", "fail", 1);

        CFace face;
        face.InitFromKeyPoints(0, 0, u.keys, 6, photo, scale);
        unsetenv("NIVRA_FIXTURE_FIT");
        EXPECT_EQ(face.fitted, 1);
        EXPECT_EQ(face.mouthOpen, 0); // the user's answer, even over the library's open lips
        const int slots[6] = {35, 41, 53, 61, 62, 9};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(face.frontalPoints[slots[k]], u.keys[k]) << k;
        EXPECT_EQ(NoseRingIsTemplate(face, u.keys[2], S), !c.accepted);
        if (c.accepted) {
            for (int k = 1; k <= 7; ++k)
                EXPECT_EQ(face.frontalPoints[FRONTAL_NOSE + k], fit[DETECTOR_NOSE + k]) << k;
            EXPECT_EQ(face.frontalPoints[FRONTAL_LEFT_IRIS], fit[DETECTOR_LEFT_PUPIL]);
        }
        // The measures belong to the points the face ends with.
        const CVector midline = face.measures.midlineDir;
        face.CalcMeasures();
        EXPECT_EQ(face.measures.midlineDir.x, midline.x);
        EXPECT_EQ(face.measures.midlineDir.y, midline.y);
    }
}

TEST_F(FixtureFit, TheLibraryIsHandedACropAroundTheKeyPoints)
{
    // A dark photo whose only bright part is where the crop should start.
    CImageDataInfo photo = GreyPhoto(1200, 1000, 0x10);
    const LandmarkPoint keys[6] = {{500, 400}, {600, 400}, {550, 460}, {525, 510}, {575, 510}, {550, 560}};
    CFace face;
    face.InitFromKeyPoints(0, 0, keys, 6, photo, scale);
    const double S = FaceScale(face, 100);
    const double midX = 500 + 100 * face.frontalTemplate.midline;
    // h = 80: a square of side 160 from S above the eye line, grown by its side all round.
    const int left = static_cast<int>(std::nearbyint(midX - 80)), top = static_cast<int>(std::nearbyint(400 - S));
    const IntRect crop{left - 160, top - 160, left + 320, top + 320};
    for (int y = crop.top; y < crop.top + 4; ++y)
        for (int x = crop.left; x < crop.left + 4; ++x)
            std::fill_n(photo.GetPixelPtr(x, y), 3, 0xF0);

    FACE_DETECT_SCALE fresh = scale;
    face.InitFromKeyPoints(0, 0, keys, 6, photo, fresh);
    const NIVRA_FIXTURE_CALLS c = Calls();
    const double factor = fresh.lastScale;
    EXPECT_NEAR(factor, 640.0 / 480, 1e-12);
    EXPECT_EQ(c.width, 640);
    EXPECT_EQ(c.height, 640);
    EXPECT_GT(c.firstPixel, 0xC0);
    EXPECT_EQ(c.left, std::lround(160 * factor));
    EXPECT_EQ(c.top, std::lround(160 * factor));
    EXPECT_EQ(c.right - c.left, std::lround(160 * factor));
    EXPECT_NEAR(c.angle, 90, 1e-9);
    EXPECT_NEAR(c.size, 80 * std::sqrt(2.0) * factor, 1e-9);
    EXPECT_EQ(c.flag, 0);
}

TEST(KeyPointFitOnAPhoto, TheLibrarysFitOfTheAstronautIsKeptUnlessAKeyPointStraysTooFar)
{
    ImageProcess::ColorProfile::Initialize();
    FACE_DETECT_SCALE scale;
    ForgetNivraLibraryForTesting();
    LoadNivraLibrary(scale);
    ASSERT_NE(GetFaceDetectorFuncs().FitLandmarks, nullptr);
    CImageDataInfo photo;
    ASSERT_TRUE(facetest::LoadPhoto(testsupport::PhotoFixture("astronaut.png"), photo));
    std::vector<FACE_DETECT_RESULT> faces;
    ASSERT_EQ(DetectFaces(scale, photo, ImageProcess::ColorProfile::GetStandardProfile(0), faces), 1);
    const std::vector<LandmarkPoint>& detected = faces[0].points;
    LandmarkPoint keys[6] = {detected[DETECTOR_LEFT_EYE],  detected[DETECTOR_RIGHT_EYE],
                             detected[DETECTOR_NOSE],      detected[DETECTOR_MOUTH + MOUTH_LEFT_CORNER],
                             detected[DETECTOR_MOUTH + MOUTH_RIGHT_CORNER], detected[DETECTOR_CHIN]};

    CFace face;
    face.InitFromKeyPoints(0, 0, keys, 6, photo, scale);
    ASSERT_EQ(face.fitted, 1);
    EXPECT_EQ(face.frontalPoints[FRONTAL_CHIN], keys[5]);
    // The library's points, near where detection put them, not the template's.
    const LandmarkPoint pupil = face.frontalPoints[FRONTAL_LEFT_IRIS];
    const LandmarkPoint seen = detected[DETECTOR_LEFT_PUPIL];
    EXPECT_LT(std::hypot(pupil.x - seen.x, pupil.y - seen.y), 6);
    const double d = std::hypot(keys[1].x - keys[0].x, keys[1].y - keys[0].y);
    const double S = FaceScale(face, d);
    EXPECT_NE(face.frontalPoints[FRONTAL_NOSE + NOSE_LEFT_WING], face.frontalPoints[FRONTAL_NOSE]);

    // The right mouth corner well beyond its tolerance: the template placement stays.
    CFace strayed;
    keys[4].y += static_cast<int>(std::ceil(0.5 * S));
    strayed.InitFromKeyPoints(0, 0, keys, 6, photo, scale);
    ASSERT_EQ(strayed.fitted, 1);
    ForgetNivraLibraryForTesting();
    CFace templated;
    templated.InitFromKeyPoints(0, 0, keys, 6, photo, scale);
    for (int k = 0; k < FRONTAL_SLOT_COUNT; ++k)
        EXPECT_EQ(strayed.frontalPoints[k], templated.frontalPoints[k]) << k;
}

} // namespace
