// The eye's luma pack and the eye edge mask.
#include <cmath>

#include <gtest/gtest.h>

#include "face/face_eye_crops.h"
#include "tests/face/face_builder_fixture.h"

namespace {

using facetest::FlatImage16;

class EyeCrops : public facetest::FaceBuilderTest {};

TEST_F(EyeCrops, FlatAreaPacksItsLumaWithMidScaleDifference)
{
    CImageDataInfo flat8(30, 20, 3, 1);
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 30; ++x) {
            unsigned char* p = flat8.GetPixelPtr(x, y);
            p[0] = 60, p[1] = 120, p[2] = 200;
        }
    const CImageDataInfo flat16 = FlatImage16(30, 20, 50000, 30000, 20000);
    const struct {
        const CImageDataInfo* image;
        std::uint32_t luma, middle;
    } cases[] = {{&flat8, (3735u * 60 + 19235u * 120 + 9798u * 200 + 16384) >> 15, 128},
                 {&flat16, (3735u * 20000 + 19235u * 30000 + 9798u * 50000 + 16384) >> 15, 32768}};
    for (const auto& c : cases) {
        CImageDataInfo crop;
        IntRect rect{5, 5, 15, 12};
        ASSERT_TRUE(MakeSharpenedCrop(crop, *c.image, rect, 3.0));
        ASSERT_EQ(crop.channels, 3);
        EXPECT_EQ(crop.bytesPerChannel, c.image->bytesPerChannel);
        for (std::int32_t y = 0; y < crop.height; ++y)
            for (std::int32_t x = 0; x < crop.width; ++x)
                for (int channel = 0; channel < 3; ++channel) {
                    const unsigned char* p = crop.GetPixelPtr(x, y);
                    const std::uint32_t v = crop.bytesPerChannel == 2
                                                ? reinterpret_cast<const std::uint16_t*>(p)[channel]
                                                : p[channel];
                    ASSERT_EQ(v, channel == 2 ? c.middle : c.luma) << x << "," << y << "," << channel;
                }
    }
}

TEST_F(EyeCrops, ARectanglePartlyOutsideGivesTheInsidePart)
{
    const CImageDataInfo image = FlatImage16(30, 20, 50000, 30000, 20000);
    CImageDataInfo crop;
    IntRect rect{-5, 12, 10, 40};
    ASSERT_TRUE(MakeSharpenedCrop(crop, image, rect, 2.0));
    EXPECT_EQ(rect, (IntRect{0, 12, 10, 20}));
    EXPECT_EQ(crop.width, 10);
    EXPECT_EQ(crop.height, 8);
    IntRect outside{40, 40, 50, 50};
    EXPECT_FALSE(MakeSharpenedCrop(crop, image, outside, 2.0));
}

TEST_F(EyeCrops, EdgeMaskRingsADarkDiscAndWidensWithTheRadius)
{
    CImageDataInfo image = FlatImage16(120, 120, 50000, 50000, 50000);
    CImageDataInfo mask;
    ASSERT_TRUE(BuildEyeEdgeMask(mask, image, {10, 10, 110, 110}, 3.0));
    for (std::int32_t y = 0; y < mask.height; ++y)
        for (std::int32_t x = 0; x < mask.width; ++x)
            ASSERT_EQ(mask.GetPixelPtr(x, y)[0], 0);

    for (std::int32_t y = 0; y < 120; ++y)
        for (std::int32_t x = 0; x < 120; ++x)
            if (std::hypot(x - 60, y - 60) < 15) {
                auto* p = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y));
                p[0] = p[1] = p[2] = 8000;
            }
    int previous = 0;
    for (double r : {1.0, 6.0}) {
        ASSERT_TRUE(BuildEyeEdgeMask(mask, image, {10, 10, 110, 110}, r));
        ASSERT_EQ(mask.width, 100);
        // Marked on the disc's edge, not at its centre nor far out.
        EXPECT_EQ(mask.GetPixelPtr(50, 50)[0], 0);
        EXPECT_EQ(mask.GetPixelPtr(50 + 15, 50)[0], 255);
        EXPECT_EQ(mask.GetPixelPtr(5, 5)[0], 0);
        int marked = 0;
        for (std::int32_t x = 50; x < 100; ++x) {
            const bool on = mask.GetPixelPtr(x, 50)[0] == 255;
            marked += on;
            if (on) {
                EXPECT_LE(std::abs(x - 65), 5) << r; // near the disc's edge (x = 65 in the mask)
            }
        }
        EXPECT_GE(marked, previous) << r;
        previous = marked;
    }
}

} // namespace
