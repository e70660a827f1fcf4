#include "imageprocess/unsharp_mask.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/selected_region.h"
#include "test_images.h"

using namespace ImageProcess;
using testimages::Get;
using testimages::Noise;
using testimages::SamePixels;

namespace {

// Runs the row worker over a one-row image against a blurred row of our choosing.
template <typename Sample>
std::vector<std::vector<int>> Sharpen(const std::vector<std::vector<int>>& pixels,
                                      const std::vector<std::vector<int>>& blurred, int amount, int threshold,
                                      const CSelectedRegion* region = nullptr)
{
    const int width = static_cast<int>(pixels.size()), channels = static_cast<int>(pixels[0].size());
    CImageDataInfo image(width, 1, channels, sizeof(Sample)), soft(width, 1, channels, sizeof(Sample));
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c) {
            testimages::Set<Sample>(image, x, 0, c, static_cast<Sample>(pixels[x][c]));
            testimages::Set<Sample>(soft, x, 0, c, static_cast<Sample>(blurred[x][c]));
        }
    USM_PARAMS params;
    params.amount = amount;
    params.threshold = threshold;
    params.blurred = &soft;
    const auto run = sizeof(Sample) == 1 ? RunTiledImage8 : RunTiledImage16;
    EXPECT_TRUE(run(sizeof(Sample) == 1 ? UsmRows8 : UsmRows16, true, width, 1, channels, image.stride,
                    image.GetData(), &params, region, nullptr));
    std::vector<std::vector<int>> out(width, std::vector<int>(channels));
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c)
            out[x][c] = Get<Sample>(image, x, 0, c);
    return out;
}

using Pixels = std::vector<std::vector<int>>;

TEST(UnsharpMask, SoftThresholdRoomAndLimits)
{
    // Threshold 6 at 8 bits is level 7: a step of 5 becomes 5·5/7 = 3, a step of 7 stays.
    EXPECT_EQ(Sharpen<std::uint8_t>({{100, 100, 100}, {100, 100, 100}}, {{95, 95, 95}, {93, 93, 93}}, 100, 6),
              (Pixels{{103, 103, 103}, {107, 107, 107}}));
    // Equal lightness, a white pixel brightened and a black one darkened: nothing moves.
    EXPECT_EQ(Sharpen<std::uint8_t>({{10, 20, 30}, {255, 255, 255}, {0, 0, 0}}, {{30, 20, 10}, {200, 200, 200}, {60, 60, 60}},
                                    100, 0),
              (Pixels{{10, 20, 30}, {255, 255, 255}, {0, 0, 0}}));
    // The difference is limited to 31 before the amount: 31 at 100 %, 46 at 150 %.
    EXPECT_EQ(Sharpen<std::uint8_t>({{100, 100, 100}, {100, 100, 100}}, {{0, 0, 0}, {200, 200, 200}}, 150, 0),
              (Pixels{{146, 146, 146}, {54, 54, 54}}));
    // The room is what the brightest channel has left; channels move together; alpha stays.
    EXPECT_EQ(Sharpen<std::uint8_t>({{250, 100, 50, 77}}, {{200, 90, 10, 0}}, 100, 0), (Pixels{{255, 105, 55, 77}}));
    // 16 bits: threshold 6 is level 1966, so a step of 1000 becomes 1000·1000/1966 = 508.
    EXPECT_EQ(Sharpen<std::uint16_t>({{30000}}, {{29000}}, 100, 6), (Pixels{{30508}}));
}

TEST(UnsharpMask, TheMaskFadesTheStepIn)
{
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(0, 0, 3, 1, 0));
    testimages::Set<std::uint16_t>(region.mask, 1, 0, 0, 32768);
    testimages::Set<std::uint16_t>(region.mask, 2, 0, 0, 65535);
    // New value 110 blended half-way into 100 gives 105; mask 0 keeps the pixel.
    EXPECT_EQ(Sharpen<std::uint8_t>({{100}, {100}, {100}}, {{90}, {90}, {90}}, 100, 0, &region),
              (Pixels{{100}, {105}, {110}}));
}

TEST(UnsharpMask, SharpensEdgesAndLeavesFlatAreas)
{
    CImageDataInfo image(40, 40, 3, 2);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                testimages::Set<std::uint16_t>(image, x, y, c, x < 20 ? 20000 : 40000);
    CImageDataInfo copy(40, 40, 3, 2);
    copy = image;
    ASSERT_TRUE(USMSharpen(image, image, 100, 2.0, 0, nullptr, nullptr)); // the source may be the destination
    EXPECT_EQ(Get<std::uint16_t>(image, 2, 5, 0), 20000);
    EXPECT_LT(Get<std::uint16_t>(image, 19, 5, 0), 20000);
    EXPECT_GT(Get<std::uint16_t>(image, 20, 5, 0), 40000);
    CImageDataInfo separate(40, 40, 3, 2);
    separate = copy;
    ASSERT_TRUE(USMSharpen(copy, separate, 100, 2.0, 0, nullptr, nullptr));
    EXPECT_TRUE(SamePixels(image, separate));
}

TEST(UnsharpMask, RegionsLimitTheWork)
{
    const CImageDataInfo original = Noise(30, 30, 4, 1, 1);
    CImageDataInfo image(30, 30, 4, 1);
    image = original;
    CSelectedRegion away;
    ASSERT_TRUE(away.Create(40, 40, 5, 5, 65535));
    EXPECT_TRUE(USMSharpen(image, image, 100, 3.0, 0, &away, nullptr));
    EXPECT_TRUE(SamePixels(image, original));

    CSelectedRegion corner;
    ASSERT_TRUE(corner.Create(-5, -5, 20, 20, 65535));
    ASSERT_TRUE(USMSharpen(original, image, 100, 3.0, 0, &corner, nullptr));
    bool changedInside = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            for (int c = 0; c < 4; ++c) {
                const bool moved = Get<std::uint8_t>(image, x, y, c) != Get<std::uint8_t>(original, x, y, c);
                if (x >= 15 || y >= 15 || c == 3) {
                    ASSERT_FALSE(moved) << x << "," << y << "," << c;
                }
                changedInside |= moved;
            }
    EXPECT_TRUE(changedInside);
}

TEST(UnsharpMask, RefusalsAndNoOps)
{
    const CImageDataInfo original = Noise(16, 16, 3, 1, 2);
    CImageDataInfo image(16, 16, 3, 1);
    image = original;
    EXPECT_FALSE(USMSharpen(image, image, 0, 0.0, 0, nullptr, nullptr));   // radius 0, even with no amount
    EXPECT_TRUE(USMSharpen(image, image, -5, 2.0, 0, nullptr, nullptr));   // no amount
    CSelectedRegion invalid;
    EXPECT_FALSE(USMSharpen(image, image, 100, 2.0, 0, &invalid, nullptr));
    EXPECT_FALSE(USMSharpen(Noise(8, 8, 3, 1, 3), image, 100, 2.0, 0, nullptr, nullptr)); // another size
    CImageDataInfo floats = Noise(8, 8, 3, 4, 4);
    EXPECT_FALSE(USMSharpen(floats, floats, 100, 2.0, 0, nullptr, nullptr));
    EXPECT_TRUE(SamePixels(image, original));
}

} // namespace
