// The real face library through the binding, on the fixture photos.
#include "face/face_detection.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/image_data_info.h"
#include "imageprocess/color_profile.h"
#include "platform/process/process.h"
#include "tests/face/test_photos.h"
#include "tests/support/test_support.h"

namespace {

using ImageProcess::ColorProfile::GetStandardProfile;

// Features of the astronaut photo, measured on the photo by eye.
const struct {
    int point;
    double x, y;
} kAstronautFeatures[] = {
    {DETECTOR_LEFT_EYE + EYE_OUTER_CORNER, 193, 101},    {DETECTOR_LEFT_EYE + EYE_INNER_CORNER, 210.5, 103},
    {DETECTOR_RIGHT_EYE + EYE_INNER_CORNER, 235.5, 103.5}, {DETECTOR_RIGHT_EYE + EYE_OUTER_CORNER, 258.5, 103.5},
    {DETECTOR_LEFT_PUPIL, 203.5, 101.5},                 {DETECTOR_RIGHT_PUPIL, 246.5, 102.5},
    {DETECTOR_MOUTH + MOUTH_LEFT_CORNER, 203, 140},      {DETECTOR_MOUTH + MOUTH_RIGHT_CORNER, 244.5, 141},
    {DETECTOR_CHIN, 224, 178},
};
constexpr double kFewPixels = 5;

void ExpectOnTheFeatures(const std::vector<LandmarkPoint>& points)
{
    ASSERT_EQ(points.size(), static_cast<size_t>(DETECTOR_POINT_COUNT));
    for (const auto& f : kAstronautFeatures) {
        const LandmarkPoint p = points[f.point];
        EXPECT_LT(std::hypot(p.x - f.x, p.y - f.y), kFewPixels)
            << "detector point " << f.point << " at " << p.x << ", " << p.y;
    }
}

class RealLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        ForgetNivraLibraryForTesting();
        LoadNivraLibrary(scale);
        ASSERT_NE(GetFaceDetectorFuncs().Detect, nullptr) << "the face library beside the tests did not load";
    }
    void TearDown() override { ForgetNivraLibraryForTesting(); }
    FACE_DETECT_SCALE scale;
};

TEST_F(RealLibrary, FindsTheAstronautsFaceAndNoFaceInTheOtherPhotos)
{
    const struct {
        const char* photo;
        std::int32_t faces;
    } cases[] = {{"astronaut.png", 1}, {"chelsea.png", 0}, {"coffee.png", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        CImageDataInfo photo;
        ASSERT_TRUE(facetest::LoadPhoto(testsupport::PhotoFixture(c.photo), photo));
        std::vector<FACE_DETECT_RESULT> faces;
        ASSERT_EQ(DetectFaces(scale, photo, GetStandardProfile(0), faces), c.faces);
        ASSERT_EQ(faces.size(), static_cast<size_t>(c.faces));
        if (c.faces == 0)
            continue;
        const FACE_DETECT_RESULT& face = faces[0];
        ExpectOnTheFeatures(face.points);
        const LandmarkPoint tip = face.points[DETECTOR_NOSE + NOSE_TIP];
        EXPECT_TRUE(tip.x > face.left && tip.x < face.right && tip.y > face.top && tip.y < face.bottom);
        EXPECT_NEAR(face.size, face.right - face.left, 1.0);
        EXPECT_LT(std::abs(face.angle), 10);
    }
}

// The key-point path: a box built from the eyes and the chin the way the face model builds it,
// inside a crop of the photo.
TEST_F(RealLibrary, FitsTheAstronautsLandmarksInsideABoxAroundTheKeyPoints)
{
    CImageDataInfo photo;
    ASSERT_TRUE(facetest::LoadPhoto(testsupport::PhotoFixture("astronaut.png"), photo));
    // Eye line to chin 75 pixels: a square of that side from an eye width above the eyes.
    const IntRect box{187, 85, 262, 160};
    const IntRect cropRect{112, 10, 337, 235};
    CImageDataInfo crop;
    ASSERT_TRUE(crop.New(cropRect.Width(), cropRect.Height(), 3, 1));
    ASSERT_TRUE(photo.CopyRect(crop, 0, 0, cropRect.left, cropRect.top, cropRect.Width(), cropRect.Height()));

    FACE_DETECT_RESULT request;
    request.left = box.left - cropRect.left;
    request.top = box.top - cropRect.top;
    request.right = box.right - cropRect.left;
    request.bottom = box.bottom - cropRect.top;
    request.angle = 0;
    request.size = 75 / std::sqrt(2.0);
    ASSERT_TRUE(FitFaceLandmarks(scale, crop, GetStandardProfile(0), request));
    for (LandmarkPoint& p : request.points)
        p = {p.x + cropRect.left, p.y + cropRect.top};
    ExpectOnTheFeatures(request.points);
}

// The library reads its model once per process, so a broken model is tried in a process of its
// own: this test program again, running only the test below with the model path set.
constexpr const char* kChildVariable = "MORVANE_TEST_BROKEN_MODEL_CHILD";

TEST(BrokenModel, LeavesTheLibraryFindingNoFacesWithoutHarmToTheProgram)
{
    if (std::getenv(kChildVariable) != nullptr)
        GTEST_SKIP() << "runs as the child of the test below";
    testsupport::TempDir dir;
    {
        std::ifstream real("/usr/share/dlib/shape_predictor_68_face_landmarks.dat", std::ios::binary);
        std::vector<char> head(1 << 20);
        real.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(dir / "truncated.dat", std::ios::binary).write(head.data(), real.gcount());
        // The build's flat copy of the model, cut short the same way.
        std::ifstream flat(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "nivra_landmarks.bin",
                           std::ios::binary);
        flat.read(head.data(), static_cast<std::streamsize>(head.size()));
        ASSERT_EQ(flat.gcount(), static_cast<std::streamsize>(head.size()));
        std::ofstream(dir / "truncated.bin", std::ios::binary).write(head.data(), flat.gcount());
    }
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    for (const char* model : {"missing.dat", "truncated.dat", "truncated.bin"}) {
        SCOPED_TRACE(model);
        setenv("NIVRA_LANDMARK_MODEL", (dir / model).c_str(), 1);
        setenv(kChildVariable, "1", 1);
        platform::Process child;
        ASSERT_TRUE(
            child.Start(self, {"--gtest_filter=BrokenModel.ChildDetectsNothing"}, platform::ProcessOutput::Discard));
        ASSERT_EQ(child.Wait(120000), platform::WaitResult::Signaled);
        unsetenv(kChildVariable);
        unsetenv("NIVRA_LANDMARK_MODEL");
        EXPECT_EQ(child.ExitCode(), 0);
    }
}

TEST(BrokenModel, ChildDetectsNothing)
{
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "runs only as the child of the test above";
    FACE_DETECT_SCALE scale;
    ForgetNivraLibraryForTesting();
    LoadNivraLibrary(scale);
    ASSERT_NE(GetFaceDetectorFuncs().Detect, nullptr);
    CImageDataInfo photo;
    ASSERT_TRUE(facetest::LoadPhoto(testsupport::PhotoFixture("astronaut.png"), photo));
    std::vector<FACE_DETECT_RESULT> faces(1);
    EXPECT_EQ(DetectFaces(scale, photo, GetStandardProfile(0), faces), 0);
    EXPECT_TRUE(faces.empty());
    FACE_DETECT_RESULT request;
    request.left = 170;
    request.top = 75;
    request.right = 270;
    request.bottom = 175;
    EXPECT_FALSE(FitFaceLandmarks(scale, photo, GetStandardProfile(0), request));
    EXPECT_TRUE(request.points.empty());
}

} // namespace
