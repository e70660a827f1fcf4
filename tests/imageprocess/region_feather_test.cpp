// Feathering in place gives the bytes of the plain region blur, row padding included.
#include "imageprocess/region_feather.h"

#include <vector>

#include <gtest/gtest.h>

#include "imageprocess/gaussian_blur.h"
#include "test_images.h"

namespace {

std::vector<unsigned char> Blob(const CSelectedRegion& region)
{
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(region.SaveToBlob(bytes));
    return bytes;
}

TEST(RegionFeather, GivesTheBytesOfTheRegionBlur)
{
    const struct {
        int width, height;
        double radius;
        bool grow;
    } cases[] = {{37, 23, 4.5, true}, {37, 23, 4.5, false}, {5, 61, 12.0, true}, {64, 3, 0.7, true}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        CSelectedRegion source;
        source.x = -3;
        source.y = 11;
        source.mask = testimages::Noise(c.width, c.height, 1, 2, seed++);
        CSelectedRegion expected, got;
        ASSERT_TRUE(ImageProcess::FastGaussianBlurRegion(source, expected, c.radius, c.grow));
        got.x = source.x;
        got.y = source.y;
        got.mask = source.mask;
        ASSERT_TRUE(ImageProcess::FeatherRegion(got, c.radius, c.grow));
        EXPECT_EQ(Blob(got), Blob(expected));
    }
    CSelectedRegion region;
    region.Create(0, 0, 4, 4, 65535);
    EXPECT_FALSE(ImageProcess::FeatherRegion(region, -1.0, true));
    EXPECT_EQ(region.mask.width, 4);
}

} // namespace
