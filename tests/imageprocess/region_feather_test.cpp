// Feathering in place gives the bytes of the plain region blur, row padding included, and a
// part of a mask feathers as that part cut out first.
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
        got.CopyFrom(source);
        ASSERT_TRUE(ImageProcess::FeatherRegion(got, c.radius, c.grow));
        EXPECT_EQ(Blob(got), Blob(expected));
    }
    CSelectedRegion region;
    region.Create(0, 0, 4, 4, 65535);
    EXPECT_FALSE(ImageProcess::FeatherRegion(region, -1.0, true));
    EXPECT_EQ(region.mask.width, 4);
}

TEST(RegionFeather, APartOfAMaskFeathersAsThatPartCutOut)
{
    // Small masks are grown on the calling thread, large ones (here the first box) by the strips.
    const CImageDataInfo mask = testimages::Noise(1500, 1450, 1, 2, 5);
    const IntRect boxes[] = {{0, 20, 1500, 1450}, {3, 4, 17, 20}, {1499, 1449, 1500, 1450}};
    for (const IntRect& box : boxes) {
        for (const bool kept : {false, true}) {
            CSelectedRegion part;
            ASSERT_TRUE(part.Create(7 + box.left, -2 + box.top, box.Width(), box.Height(), 0));
            ASSERT_TRUE(mask.CopyRect(part.mask, 0, 0, box.left, box.top, box.Width(), box.Height()));
            ASSERT_TRUE(ImageProcess::FeatherRegion(part, 6.5, true));
            CSelectedRegion got;
            ASSERT_TRUE(ImageProcess::FeatherMaskBox(got, mask, 7, -2, box, 6.5, kept));
            EXPECT_EQ(Blob(got), Blob(part)) << box.left << ", " << box.top;
        }
    }
    CSelectedRegion untouched;
    EXPECT_FALSE(ImageProcess::FeatherMaskBox(untouched, mask, 0, 0, {30, 0, 1501, 5}, 3.0, false));
    EXPECT_FALSE(untouched.IsValid());
}

} // namespace
