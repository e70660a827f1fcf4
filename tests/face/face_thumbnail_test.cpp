// The face list's picture of a face.
#include <gtest/gtest.h>

#include "face/face_model.h"
#include "foundation/wic_pixel_formats.h"
#include "imageprocess/color_profile.h"

namespace {

TEST(ThumbnailSquare, CoversTheBoxWithItsMarginsInsideThePhoto)
{
    const struct {
        const char* what;
        POINTS_RECT box;
        bool profile;
        IntRect square;
    } cases[] = {
        {"frontal face", {100, 100, 200, 240}, false, {61, 81, 340, 360}},
        // 30 pixels from the left border: the half side is limited to cx - 0 = 130.
        {"frontal face near the left border", {30, 100, 200, 240}, false, {0, 90, 261, 351}},
        // tx = round((1.4 × 200 - 80) × 0.5) = 100.
        {"profile face", {400, 300, 80, 200}, true, {301, 261, 580, 540}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IntRect square;
        ASSERT_TRUE(CalcThumbnailSquare(c.box, c.profile, 1000, 1000, square));
        EXPECT_EQ(square, c.square);
        EXPECT_EQ(square.Width(), square.Height());
    }
    IntRect square;
    EXPECT_FALSE(CalcThumbnailSquare({2000, 100, 50, 50}, false, 1000, 1000, square));
}

class Thumbnail : public testing::Test {
protected:
    void SetUp() override
    {
        ImageProcess::ColorProfile::Initialize();
        ASSERT_TRUE(photo.New(400, 300, 3, 2));
        // Dark photo, bright face square from (100, 100) to (200, 200).
        for (int y = 0; y < photo.height; ++y)
            for (int x = 0; x < photo.width; ++x) {
                auto* p = reinterpret_cast<std::uint16_t*>(photo.GetPixelPtr(x, y));
                const bool inside = x >= 100 && x < 200 && y >= 100 && y < 200;
                p[0] = p[1] = p[2] = inside ? 60000 : 3000;
            }
        face.fitted = 1;
        for (int k = 0; k < FRONTAL_SLOT_COUNT; ++k)
            face.frontalPoints[k] = {100 + (k * 37) % 100, 100 + (k * 53) % 100};
        face.frontalPoints[0] = {100, 100};
        face.frontalPoints[1] = {199, 199};
    }
    CImageDataInfo photo;
    CFace face;
};

TEST_F(Thumbnail, ShowsTheFaceAt144PixelsInPremultipliedBGRA)
{
    face.GenerateThumbnail(photo);
    ASSERT_TRUE(face.thumbnail);
    EXPECT_EQ(face.thumbnail.width, 144u);
    EXPECT_EQ(face.thumbnail.height, 144u);
    EXPECT_TRUE(face.thumbnail.pixelFormat == GUID_WICPixelFormat32bppPBGRA);
    CWICLockedBitmapData lock;
    ASSERT_FALSE(Failed(face.thumbnail.LockRect(lock)));
    const auto pixel = [&](int x, int y) { return lock.data + y * lock.stride + 4 * x; };
    // The square runs from 80 to 220: the face fills its middle, the margins are dark.
    EXPECT_GT(pixel(72, 72)[1], 200);
    EXPECT_EQ(pixel(72, 72)[3], 255);
    EXPECT_LT(pixel(2, 2)[1], 60);
    EXPECT_LT(pixel(141, 141)[1], 60);
}

TEST_F(Thumbnail, KeepsTheOldPictureWhenThereIsNoBoxToShow)
{
    face.GenerateThumbnail(photo);
    ASSERT_TRUE(face.thumbnail);
    const auto* before = face.thumbnail.Get();
    for (LandmarkPoint& p : face.frontalPoints)
        p = {150, 150};
    face.GenerateThumbnail(photo);
    EXPECT_EQ(face.thumbnail.Get(), before);
    face.fitted = 0;
    face.GenerateThumbnail(photo);
    EXPECT_EQ(face.thumbnail.Get(), before);
    CImageDataInfo noPhoto;
    face.fitted = 1;
    face.frontalPoints[1] = {190, 190};
    face.GenerateThumbnail(noPhoto);
    EXPECT_EQ(face.thumbnail.Get(), before);
}

} // namespace
