// The whole fit on a real portrait: detection, then the face model.
#include <cmath>

#include <gtest/gtest.h>

#include "face/face_detection.h"
#include "face/face_model.h"
#include "imageprocess/color_profile.h"
#include "tests/face/test_photos.h"
#include "tests/support/test_support.h"

namespace {

TEST(FitOnAPhoto, TheAstronautGetsAFittedFrontalFace)
{
    ImageProcess::ColorProfile::Initialize();
    FACE_DETECT_SCALE scale;
    ForgetNivraLibraryForTesting();
    LoadNivraLibrary(scale);
    ASSERT_NE(GetFaceDetectorFuncs().Detect, nullptr);
    CImageDataInfo photo;
    ASSERT_TRUE(facetest::LoadPhoto(testsupport::PhotoFixture("astronaut.png"), photo));
    std::vector<FACE_DETECT_RESULT> faces;
    ASSERT_EQ(DetectFaces(scale, photo, ImageProcess::ColorProfile::GetStandardProfile(0), faces), 1);
    ForgetNivraLibraryForTesting();
    const std::vector<LandmarkPoint>& points = faces[0].points;

    CFace face;
    ASSERT_EQ(face.InitFromLandmarks(points, photo), 1);
    EXPECT_EQ(face.fitted, 1);
    EXPECT_EQ(face.profile, 0);
    for (int k = 0; k < DETECTOR_POINT_COUNT; ++k) {
        if (FrontalSlotOfDetectorPoint(k) >= 0) {
            EXPECT_EQ(face.frontalPoints[FrontalSlotOfDetectorPoint(k)], points[k]) << k;
        }
    }

    const FACE_MEASURES& m = face.measures;
    EXPECT_EQ(m.faceSize, std::max(m.leftEyeWidth, m.rightEyeWidth));
    EXPECT_GT(m.faceSize, 10);
    const LandmarkPoint a = points[DETECTOR_LEFT_EYE], b = points[DETECTOR_RIGHT_EYE];
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    EXPECT_NEAR(m.rightAxis.x, (b.x - a.x) / d, 1e-12);
    EXPECT_NEAR(m.rightAxis.y, (b.y - a.y) / d, 1e-12);
    EXPECT_LT(m.upAxis.y, -0.9); // up the face: the face is upright

    // Iris edges at the ring radius from the pupils, up to rounding.
    const auto ring = [&](int i, int j) {
        return std::hypot(points[i].x - points[j].x, points[i].y - points[j].y);
    };
    const double radius = 0.5 * std::max({ring(48, 50), ring(53, 55), ring(49, 51), ring(54, 56)});
    for (const auto& [pupil, edge] : {std::pair{47, 48}, {47, 49}, {50, 51}, {50, 52}}) {
        const LandmarkPoint p = face.frontalPoints[pupil], e = face.frontalPoints[edge];
        EXPECT_NEAR(std::hypot(e.x - p.x, e.y - p.y), radius, 0.75) << edge;
    }

    const double S = d * std::max(face.frontalTemplate.scaleLeft, face.frontalTemplate.scaleRight);
    bool apart = false;
    for (int k = 0; k < 5; ++k)
        apart = apart || ring(DETECTOR_MOUTH + 7 + k, DETECTOR_MOUTH + 12 + k) > 0.1 * S;
    EXPECT_EQ(face.mouthOpen, apart ? 1 : 0);

    // The thumbnail shows the face: skin (more red than blue) in its middle.
    ASSERT_TRUE(face.thumbnail);
    CWICLockedBitmapData lock;
    ASSERT_FALSE(Failed(face.thumbnail.LockRect(lock)));
    const std::uint8_t* centre = lock.data + 72 * lock.stride + 4 * 72;
    EXPECT_GT(centre[2], centre[0] + 20);
    EXPECT_GT(centre[2], 80);
}

} // namespace
