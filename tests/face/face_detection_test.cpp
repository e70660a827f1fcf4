// The binding against the fixture library (tests/nivra_fixture), which answers from a file and
// reports what it was handed.
#include "face/face_detection.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/image_data_info.h"
#include "imageprocess/color_profile.h"
#include "platform/shell/folders.h"
#include "platform/system/processor.h"
#include "platform/system/shared_library.h"
#include "tests/nivra_fixture/nivra_fixture.h"
#include "tests/support/test_support.h"

namespace {

using ImageProcess::ColorProfile::GetStandardProfile;
using ImageProcess::ColorProfile::Profile;

const std::uint32_t kWithAvx = platform::kFeatureSSE41 | platform::kFeatureAVX;
const std::uint32_t kWithoutAvx = platform::kFeatureSSE41;

std::filesystem::path FixtureFolder(const char* variant) { return platform::ProgramFolder() / "nivra-fixture" / variant; }

// Each test binds afresh, with the processor features it chooses, and writes its own faces.
class Binding : public testing::Test {
protected:
    void SetUp() override
    {
        ForgetNivraLibraryForTesting();
        setenv("NIVRA_FIXTURE_FACES", (dir / "faces.txt").c_str(), 1);
        unsetenv("NIVRA_FIXTURE_FIT");
        WriteFaces("");
    }
    void TearDown() override
    {
        ForgetNivraLibraryForTesting();
        platform::SetProcessorFeaturesForTesting(nullptr);
    }

    void Bind(const char* variant, std::uint32_t features = kWithoutAvx)
    {
        platform::SetProcessorFeaturesForTesting(&features);
        LoadNivraLibraryFromForTesting(scale, FixtureFolder(variant));
        platform::SetProcessorFeaturesForTesting(nullptr);
        platform::SharedLibrary library;
        if (library.Load(BoundNivraLibraryForTesting()))
            if (auto reset = reinterpret_cast<NivraFixtureResetFunction>(library.Export(NIVRA_FIXTURE_RESET_EXPORT)))
                reset();
    }
    void WriteFaces(const std::string& lines) { std::ofstream(dir / "faces.txt") << lines; }

    // What the bound library says it was handed.
    NIVRA_FIXTURE_CALLS Calls()
    {
        platform::SharedLibrary library;
        NIVRA_FIXTURE_CALLS calls{};
        if (library.Load(BoundNivraLibraryForTesting()))
            reinterpret_cast<NivraFixtureCallsFunction>(library.Export(NIVRA_FIXTURE_CALLS_EXPORT))(&calls);
        return calls;
    }

    static CImageDataInfo Photo(int width, int height, int channels = 3, int bytesPerChannel = 1)
    {
        CImageDataInfo photo;
        EXPECT_TRUE(photo.New(width, height, channels, bytesPerChannel));
        std::fill(photo.buffer.begin(), photo.buffer.end(), static_cast<unsigned char>(0x80));
        return photo;
    }

    testsupport::TempDir dir;
    FACE_DETECT_SCALE scale;
    const Profile& sRGB = GetStandardProfile(0);
};

TEST_F(Binding, PicksTheAvxLibraryOnlyWhereTheProcessorHasAvx)
{
    const struct {
        const char* folder;
        std::uint32_t features;
        const char* expected;
    } cases[] = {
        {"both", kWithAvx, "libnivra_avx.so"},
        {"both", kWithoutAvx, "libnivra.so"},
        {"plain", kWithAvx, "libnivra.so"}, // no AVX build beside it: the plain one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " " << c.features);
        ForgetNivraLibraryForTesting();
        Bind(c.folder, c.features);
        EXPECT_EQ(BoundNivraLibraryForTesting(), FixtureFolder(c.folder) / c.expected);
        EXPECT_NE(GetFaceDetectorFuncs().Detect, nullptr);
        EXPECT_NE(GetFaceDetectorFuncs().FitLandmarks, nullptr);
    }
}

TEST_F(Binding, AMissingOrBrokenLibraryLeavesDetectionEmpty)
{
    std::filesystem::create_directory(dir / "garbage");
    std::ofstream(dir / "garbage" / "libnivra.so") << "not a library";
    std::filesystem::create_directory(dir / "empty");
    const std::filesystem::path folders[] = {
        dir / "empty",
        dir / "garbage",
        FixtureFolder("no-export"),
        // The library is loaded by absolute path only: a relative folder, even one that holds
        // it from where the test runs, and the bare name on the library path, are refused.
        std::filesystem::relative(FixtureFolder("plain")),
        "",
    };
    std::filesystem::current_path(platform::ProgramFolder());
    const CImageDataInfo photo = Photo(64, 64);
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder);
        ForgetNivraLibraryForTesting();
        testsupport::DebugCapture capture;
        Bind(folder.c_str());
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"Failed loading NIVRA library!\r\n"});
        EXPECT_EQ(GetFaceDetectorFuncs().Detect, nullptr);
        EXPECT_EQ(GetFaceDetectorFuncs().FitLandmarks, nullptr);
        std::vector<FACE_DETECT_RESULT> faces(2);
        EXPECT_EQ(DetectFaces(scale, photo, sRGB, faces), -1);
        FACE_DETECT_RESULT request;
        request.right = request.bottom = 10;
        EXPECT_FALSE(FitFaceLandmarks(scale, photo, sRGB, request));
    }
    std::filesystem::current_path(testsupport::SourceDir());
}

TEST_F(Binding, ALibraryThatOnlyFitsStillFits)
{
    testsupport::DebugCapture capture;
    Bind("fit-only");
    EXPECT_TRUE(capture.contains("Failed loading NIVRA library!"));
    WriteFaces("face 0 0 100 100 0 100 10 20 30 40\n");
    const CImageDataInfo photo = Photo(640, 640);
    std::vector<FACE_DETECT_RESULT> faces;
    EXPECT_EQ(DetectFaces(scale, photo, sRGB, faces), -1);
    FACE_DETECT_RESULT request;
    request.right = request.bottom = 200;
    ASSERT_TRUE(FitFaceLandmarks(scale, photo, sRGB, request));
    EXPECT_EQ(request.points, (std::vector<LandmarkPoint>{{20, 40}, {60, 80}}));
}

TEST_F(Binding, BindingAgainLoadsNothingAndResetsTheScale)
{
    Bind("plain");
    const auto bound = BoundNivraLibraryForTesting();
    scale = {1, 3};
    Bind("both", kWithAvx);
    EXPECT_EQ(BoundNivraLibraryForTesting(), bound);
    EXPECT_EQ(scale.baseFactor, 0.125);
    EXPECT_EQ(scale.lastScale, 1);
}

// 320 x 480 becomes 640 x 960: boxes, sizes and points come back halved, rounding halves to even.
TEST_F(Binding, DetectionsOnAnEnlargedPhotoMapBackToThePhoto)
{
    Bind("plain");
    WriteFaces("face 100 200 301 401 12.5 201 1 3 5 7 -3 8\n"
               "face 0 0 1 1 0 1\n");
    const CImageDataInfo photo = Photo(320, 480);
    std::vector<FACE_DETECT_RESULT> faces(5);
    ASSERT_EQ(DetectFaces(scale, photo, sRGB, faces), 2);
    const NIVRA_FIXTURE_CALLS calls = Calls();
    EXPECT_EQ(calls.width, 640);
    EXPECT_EQ(calls.height, 960);
    EXPECT_EQ(scale.lastScale, 2);

    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].left, 50);
    EXPECT_EQ(faces[0].top, 100);
    EXPECT_EQ(faces[0].right, 150); // width rint(100.5) = 100
    EXPECT_EQ(faces[0].bottom, 200);
    EXPECT_EQ(faces[0].size, 100.5);
    EXPECT_EQ(faces[0].angle, 12.5);
    EXPECT_EQ(faces[0].points, (std::vector<LandmarkPoint>{{0, 2}, {2, 4}, {-2, 4}}));
    // A box that maps to less than a pixel keeps one.
    EXPECT_EQ(faces[1].right - faces[1].left, 1);
    EXPECT_EQ(faces[1].bottom - faces[1].top, 1);
}

TEST_F(Binding, APhotoAlreadyAtDetectionSizeIsNotMapped)
{
    Bind("plain");
    WriteFaces("face 11 13 17 19 0 7 1 1 3 3\n");
    const CImageDataInfo photo = Photo(800, 640);
    std::vector<FACE_DETECT_RESULT> faces;
    ASSERT_EQ(DetectFaces(scale, photo, sRGB, faces), 1);
    EXPECT_EQ(Calls().width, 800);
    EXPECT_EQ(Calls().height, 640);
    EXPECT_EQ(faces[0].left, 11);
    EXPECT_EQ(faces[0].right, 17);
    EXPECT_EQ(faces[0].size, 7);
    EXPECT_EQ(faces[0].points, (std::vector<LandmarkPoint>{{1, 1}, {3, 3}}));
}

// Whatever the photo's depth and channels, the library gets one 8-bit grey channel: the luma of
// the colour in sRGB.
TEST_F(Binding, EveryPhotoFormatBecomesTheSameGreyImage)
{
    Bind("plain");
    const struct {
        int channels, bytes;
    } formats[] = {{3, 1}, {4, 1}, {3, 2}, {4, 2}, {1, 1}, {1, 2}};
    for (const auto& f : formats) {
        SCOPED_TRACE(testing::Message() << f.channels << " channels, " << f.bytes << " bytes");
        CImageDataInfo photo = Photo(100, 150, f.channels, f.bytes);
        // Blue 16, green 128, red 240, opaque (grey photos: 149 throughout).
        const unsigned values[4] = {16, 128, 240, 255};
        for (int y = 0; y < photo.height; ++y)
            for (int x = 0; x < photo.width; ++x) {
                unsigned char* p = photo.GetPixelPtr(x, y);
                for (int c = 0; c < f.channels; ++c) {
                    const unsigned v = f.channels == 1 ? 149 : values[c];
                    if (f.bytes == 1)
                        p[c] = static_cast<unsigned char>(v);
                    else
                        reinterpret_cast<std::uint16_t*>(p)[c] = static_cast<std::uint16_t>(v * 257);
                }
            }
        std::vector<FACE_DETECT_RESULT> faces;
        EXPECT_EQ(DetectFaces(scale, photo, sRGB, faces), 0);
        const NIVRA_FIXTURE_CALLS calls = Calls();
        EXPECT_EQ(calls.channels, 1);
        EXPECT_EQ(calls.bytesPerChannel, 1);
        EXPECT_EQ(calls.width, 640);
        EXPECT_EQ(calls.height, 960);
        EXPECT_EQ(calls.stride % 32, 0);
        EXPECT_EQ(calls.firstPixel, (3735 * 16 + 19235 * 128 + 9798 * 240 + 16384) >> 15);
    }
}

TEST_F(Binding, NoGreyImageNoDetection)
{
    Bind("plain");
    CImageDataInfo empty;
    const Profile invalid;
    std::vector<FACE_DETECT_RESULT> faces;
    EXPECT_EQ(DetectFaces(scale, empty, sRGB, faces), -1);
    EXPECT_EQ(DetectFaces(scale, Photo(64, 64), invalid, faces), -1);
    // A strip one pixel high would become a grey image millions of pixels long.
    EXPECT_EQ(DetectFaces(scale, Photo(5000, 1), sRGB, faces), -1);
    FACE_DETECT_SCALE unset{0, 1};
    EXPECT_EQ(DetectFaces(unset, Photo(64, 64), sRGB, faces), -1);
    FACE_DETECT_RESULT request;
    request.right = request.bottom = 10;
    EXPECT_FALSE(FitFaceLandmarks(scale, empty, sRGB, request));
    EXPECT_EQ(Calls().detectCalls, 0);
    EXPECT_EQ(Calls().fitCalls, 0);
}

// The request's box and size go to the library in detection-image pixels, both; the points come
// back in the image's.
TEST_F(Binding, LandmarkFitMapsTheRequestBoxAndSizeAndThePointsBack)
{
    Bind("plain");
    WriteFaces("face 0 0 10 10 0 10 0 0 10 10 5 5\n");
    const CImageDataInfo crop = Photo(320, 480);
    FACE_DETECT_RESULT request;
    request.left = 10;
    request.top = 20;
    request.right = 60;
    request.bottom = 80;
    request.angle = 33;
    request.size = 25;
    request.reserved[3] = 0x5A;
    ASSERT_TRUE(FitFaceLandmarks(scale, crop, sRGB, request));

    const NIVRA_FIXTURE_CALLS calls = Calls();
    EXPECT_EQ(calls.left, 20);
    EXPECT_EQ(calls.top, 40);
    EXPECT_EQ(calls.right, 120);
    EXPECT_EQ(calls.bottom, 160);
    EXPECT_EQ(calls.size, 50);
    EXPECT_EQ(calls.angle, 33);
    EXPECT_EQ(calls.flag, 0);

    // (20, 40), (120, 160) and (70, 100) in the grey image.
    EXPECT_EQ(request.points, (std::vector<LandmarkPoint>{{10, 20}, {60, 80}, {35, 50}}));
    EXPECT_EQ(request.flag, 7);
    EXPECT_EQ(request.left, 10);
    EXPECT_EQ(request.right, 60);
    EXPECT_EQ(request.size, 25);
    EXPECT_EQ(request.angle, 33);
    EXPECT_EQ(request.reserved[3], 0x5A);
}

TEST_F(Binding, ARejectedFitLeavesTheRequestExactlyAsItWas)
{
    Bind("plain");
    setenv("NIVRA_FIXTURE_FIT", "fail", 1);
    FACE_DETECT_RESULT request;
    request.left = 10;
    request.top = 20;
    request.right = 60;
    request.bottom = 80;
    request.points = {{1, 2}, {3, 4}};
    EXPECT_FALSE(FitFaceLandmarks(scale, Photo(320, 480), sRGB, request));
    EXPECT_EQ(Calls().fitCalls, 1);
    EXPECT_EQ(request.points, (std::vector<LandmarkPoint>{{1, 2}, {3, 4}}));
    EXPECT_EQ(request.flag, 0);
    EXPECT_EQ(request.left, 10);
    EXPECT_EQ(request.bottom, 80);
}

} // namespace
