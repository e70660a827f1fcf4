// A fitted synthetic frontal face on a photo of one colour, with the image library's tables
// loaded, for the tests of the face's region builders and skin measures.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "face/face_model.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/ip_configs.h"
#include "imageprocess/library_startup.h"
#include "tests/face/synthetic_face.h"

namespace facetest {

// A 16-bit image of one colour (blue, green, red order).
inline CImageDataInfo FlatImage16(std::int32_t width, std::int32_t height, std::uint16_t red, std::uint16_t green,
                                  std::uint16_t blue)
{
    CImageDataInfo image(width, height, 3, 2);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            auto* p = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y));
            p[0] = blue, p[1] = green, p[2] = red;
        }
    return image;
}

inline std::uint16_t MaskAt(const CSelectedRegion& region, std::int32_t x, std::int32_t y)
{
    const std::int32_t i = x - region.x, j = y - region.y;
    if (!region.IsValid() || i < 0 || j < 0 || i >= region.mask.width || j >= region.mask.height)
        return 0;
    return reinterpret_cast<const std::uint16_t*>(region.mask.GetPixelPtr(i, j))[0];
}

class FaceBuilderTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ImageProcess::ColorProfile::Initialize();
        static ImageProcess::IPConfigs configs;
        ASSERT_EQ(ImageProcess::Initialize(&configs), S_OK);
    }
    static void TearDownTestSuite() { ImageProcess::Release(); }

    // Fits the synthetic face (1000 × 1000 photo of skin colour unless given).
    void Fit(CFace& face, const DetectionLayout& layout = {})
    {
        if (!photo.IsValid())
            photo = FlatImage16(1000, 1000, 52000, 40000, 33000);
        ASSERT_EQ(face.InitFromLandmarks(MakeDetection(layout), photo), 1);
    }

    CImageDataInfo photo;
};

} // namespace facetest
