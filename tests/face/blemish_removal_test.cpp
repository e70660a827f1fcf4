#include "face/blemish_removal.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/face/healing_images.h"

namespace {

using namespace ImageProcess;
using healtest::MakeImage;
using healtest::Sample;

int Differences(const CImageDataInfo& a, const CImageDataInfo& b)
{
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < a.channels; ++c)
                n += Sample(a, x, y, c) != Sample(b, x, y, c);
    return n;
}

std::uint32_t Texture(int x, int y, int c) { return static_cast<std::uint32_t>((x * 37 + y * 101 + c * 53 + x * y) % 200 + 20); }

TEST(BlemishRemoval, HalfOpacityBlendsHalfInsideAndFadesToTheRim)
{
    // A dark disc (radius 6) at (32, 32) on a flat picture; the source spot at (12, 32) is flat,
    // and both borders (radius 8) read the same, so the patch is the flat value.
    for (const int bytes : {2, 1}) {
        SCOPED_TRACE(bytes);
        const std::uint32_t bright = bytes == 2 ? 20000 : 200, dark = bytes == 2 ? 10000 : 100;
        const CImageDataInfo source = MakeImage(64, 64, 3, bytes, [&](int x, int y, int) {
            return (x - 32) * (x - 32) + (y - 32) * (y - 32) <= 36 ? dark : bright;
        });
        CImageDataInfo destination = healtest::Copy(source);
        const BLEMISH spot{32, 32, 12, 32, 8.0, 0.5};
        ASSERT_TRUE(RemoveBlemishes(destination, source, 0, 0, &spot, 1));
        for (int d = 0; d <= 6; ++d) {
            const double q = d * d / 64.0;
            const double fade = q <= 0.6 ? 1.0 : 1.0 - (q - 0.6) / 0.4;
            const auto alpha = static_cast<std::uint32_t>(std::nearbyint(fade * 0.5 * 65535.0));
            if (d == 0) {
                EXPECT_EQ(alpha, 32768u);
            }
            EXPECT_EQ(Sample(destination, 32 + d, 32, 1), (alpha * bright + (65535 - alpha) * dark + 32767) / 65535) << d;
        }
        // Beyond the radius nothing changes.
        EXPECT_EQ(Sample(destination, 32, 41, 0), bright);
        EXPECT_EQ(Differences(source, destination) > 0, true);
    }
}

TEST(BlemishRemoval, SpotsWithoutWorkOrWithDamagedRecordsChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const BLEMISH cases[] = {
        {20, 20, 20, 20, 5.0, 1.0}, // its own source
        {20, 20, 8, 20, 0.0, 1.0},  {20, 20, 8, 20, -3.0, 1.0},   {20, 20, 8, 20, nan, 1.0},
        {20, 20, 8, 20, inf, 1.0},  {20, 20, 8, 20, 5.0, nan},    {20, 20, 8, 20, 41.0, 1.0}, // larger than the picture
        {20, 20, 8, 20, 5.0, 0.0},  {2000000000, 5, 0, 0, 5.0, 1.0},
    };
    const CImageDataInfo source = MakeImage(40, 40, 3, 2, [](int x, int y, int c) { return Texture(x, y, c) * 200; });
    for (const BLEMISH& spot : cases) {
        SCOPED_TRACE(testing::Message() << spot.radius << ", " << spot.opacity << ", " << spot.x);
        CImageDataInfo destination = healtest::Copy(source);
        EXPECT_TRUE(RemoveBlemishes(destination, source, 0, 0, &spot, 1));
        EXPECT_EQ(Differences(source, destination), 0);
    }
}

TEST(BlemishRemoval, AnOpacityAboveOneActsAsOne)
{
    const CImageDataInfo source = MakeImage(40, 40, 3, 1, Texture);
    CImageDataInfo once = healtest::Copy(source), clamped = healtest::Copy(source);
    const BLEMISH one{20, 20, 9, 14, 5.0, 1.0}, seven{20, 20, 9, 14, 5.0, 7.0};
    ASSERT_TRUE(RemoveBlemishes(once, source, 0, 0, &one, 1));
    ASSERT_TRUE(RemoveBlemishes(clamped, source, 0, 0, &seven, 1));
    EXPECT_GT(Differences(source, once), 0);
    EXPECT_EQ(Differences(once, clamped), 0);
}

TEST(BlemishRemoval, BadCallsAreRefusedWithNothingWritten)
{
    const CImageDataInfo source = MakeImage(40, 40, 3, 2, [](int, int, int) { return 100u; });
    const CImageDataInfo smaller = MakeImage(30, 40, 3, 2, [](int, int, int) { return 100u; });
    const CImageDataInfo grey = MakeImage(40, 40, 1, 2, [](int, int, int) { return 100u; });
    const CImageDataInfo eightBit = MakeImage(40, 40, 3, 1, [](int, int, int) { return 100u; });
    const CImageDataInfo none;
    const BLEMISH spot{20, 20, 8, 20, 5.0, 1.0};
    CImageDataInfo destination = healtest::Copy(source);
    EXPECT_FALSE(RemoveBlemishes(destination, smaller, 0, 0, &spot, 1));
    EXPECT_FALSE(RemoveBlemishes(destination, grey, 0, 0, &spot, 1));
    EXPECT_FALSE(RemoveBlemishes(destination, eightBit, 0, 0, &spot, 1));
    EXPECT_FALSE(RemoveBlemishes(destination, none, 0, 0, &spot, 1));
    EXPECT_FALSE(RemoveBlemishes(destination, source, 0, 0, nullptr, 1));
    EXPECT_TRUE(RemoveBlemishes(destination, source, 0, 0, nullptr, 0));
    EXPECT_EQ(Differences(source, destination), 0);
    BLEMISH untouched = spot;
    EXPECT_FALSE(FindBlemishSource(untouched, none));
    untouched.radius = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(FindBlemishSource(untouched, source));
    EXPECT_EQ(untouched.sourceX, 8);
}

TEST(BlemishRemoval, ASpotStraddlingTheViewHealsAsOnTheWholePicture)
{
    // The destination shows the source from (16, 12) on; the second spot reaches past its
    // left edge and overlaps the first, whose result it must keep seeing.
    for (const int bytes : {1, 2}) {
        SCOPED_TRACE(bytes);
        const CImageDataInfo source = MakeImage(64, 64, 3, bytes, [bytes](int x, int y, int c) {
            return Texture(x, y, c) * (bytes == 2 ? 250u : 1u);
        });
        const BLEMISH spots[] = {{26, 30, 40, 44, 5.0, 1.0}, {18, 28, 40, 20, 6.0, 0.8}, {60, 60, 40, 40, 5.0, 1.0}};
        CImageDataInfo whole = healtest::Copy(source);
        ASSERT_TRUE(RemoveBlemishes(whole, source, 0, 0, spots, 3));
        CImageDataInfo view(40, 40, 3, bytes);
        ASSERT_TRUE(source.CopyRect(view, 0, 0, 16, 12, 40, 40));
        ASSERT_TRUE(RemoveBlemishes(view, source, 16, 12, spots, 3));
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                for (int c = 0; c < 3; ++c)
                    wrong += Sample(view, x, y, c) != Sample(whole, x + 16, y + 12, c);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(BlemishRemoval, ACornerSpotTakesItsMissingBorderFromTheRest)
{
    const CImageDataInfo source = MakeImage(40, 40, 3, 2, [](int x, int y, int c) { return Texture(x, y, c) * 100; });
    CImageDataInfo destination = healtest::Copy(source);
    const BLEMISH spot{1, 1, 12, 12, 5.0, 1.0};
    ASSERT_TRUE(RemoveBlemishes(destination, source, 0, 0, &spot, 1));
    EXPECT_GT(Differences(source, destination), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x - 1) * (x - 1) + (y - 1) * (y - 1) > 25) {
                ASSERT_EQ(Sample(destination, x, y, 0), Sample(source, x, y, 0)) << x << ", " << y;
            }
    // Its own border lies mostly off the picture and reads 32767, which candidates off the
    // picture match best.
    BLEMISH found{1, 1, 0, 0, 5.0, 1.0};
    ASSERT_TRUE(FindBlemishSource(found, source));
    EXPECT_LT(found.sourceY, 0);
}

TEST(FindBlemishSource, PicksTheMostAlikeBorderAndTheEarlierOfEquals)
{
    // Along a horizontal ramp only the candidates straight above and below match; above wins.
    const CImageDataInfo ramp = MakeImage(80, 80, 3, 2, [](int x, int, int) { return static_cast<std::uint32_t>(x) * 500; });
    BLEMISH spot{40, 40, 0, 0, 6.0, 1.0};
    ASSERT_TRUE(FindBlemishSource(spot, ramp));
    EXPECT_EQ(spot.sourceX, 40);
    EXPECT_EQ(spot.sourceY, 28);
    // On a flat picture every candidate ties: the first, at -67.5 degrees.
    const CImageDataInfo flat = MakeImage(80, 80, 1, 1, [](int, int, int) { return 9u; });
    BLEMISH other{40, 40, 0, 0, 5.0, 1.0};
    ASSERT_TRUE(FindBlemishSource(other, flat));
    EXPECT_EQ(other.sourceX, 44);
    EXPECT_EQ(other.sourceY, 31);
}

} // namespace
