#include "imageprocess/copy_kernels.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/selected_region.h"
#include "test_images.h"

using namespace ImageProcess;
using testimages::Get;
using testimages::Noise;

namespace {

TEST(CopyRect, ClipsToBothImages)
{
    const CImageDataInfo source = Noise(100, 100, 3, 1, 1);
    CImageDataInfo destination(50, 50, 3, 1);
    ASSERT_TRUE(source.CopyRect(destination, -10, -10, 0, 0, 100, 100));
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 50; x += 7)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(Get<std::uint8_t>(destination, x, y, c), Get<std::uint8_t>(source, x + 10, y + 10, c));
}

TEST(CopyRect, MissingEitherImageCopiesNothingButZeroSizesAreRefused)
{
    const CImageDataInfo source = Noise(20, 20, 1, 2, 2);
    CImageDataInfo destination = Noise(20, 20, 1, 2, 3);
    CImageDataInfo before(20, 20, 1, 2);
    before = destination;
    EXPECT_TRUE(source.CopyRect(destination, 20, 0, 0, 0, 5, 5)); // right of the destination
    EXPECT_TRUE(source.CopyRect(destination, 0, 0, -5, 0, 5, 5)); // left of the source
    EXPECT_FALSE(source.CopyRect(destination, 0, 0, 0, 0, 0, 5));
    EXPECT_FALSE(source.CopyRect(destination, 0, 0, 0, 0, 5, -1));
    CImageDataInfo otherFormat(20, 20, 3, 2);
    EXPECT_FALSE(source.CopyRect(otherFormat, 0, 0, 0, 0, 5, 5));
    EXPECT_TRUE(testimages::SamePixels(destination, before));

    // A width that would overflow 32-bit edges still clips to the images.
    ASSERT_TRUE(source.CopyRect(destination, 5, 0, 0, 0, 2147483647, 1));
    EXPECT_EQ(Get<std::uint16_t>(destination, 19, 0, 0), Get<std::uint16_t>(source, 14, 0, 0));
    EXPECT_EQ(Get<std::uint16_t>(destination, 4, 0, 0), Get<std::uint16_t>(before, 4, 0, 0));
}

TEST(CopyRect, LargeCopiesMatchTheRowByRowCopy)
{
    // Above the size shared among threads: a shifted rectangle into another image, a
    // bottom-up destination, and overlapping copies within one image in both directions.
    const CImageDataInfo source = Noise(1800, 1200, 3, 2, 4);
    CImageDataInfo destination = Noise(1700, 1300, 3, 2, 5);
    CImageDataInfo expected(1700, 1300, 3, 2);
    expected = destination;
    ASSERT_TRUE(source.CopyRect(destination, 30, 110, 7, 3, 1650, 1190));
    for (int y = 0; y < 1300; y += 13)
        for (int x = 0; x < 1700; x += 11) {
            const bool inside = x >= 30 && x < 1680 && y >= 110 && y < 1300;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(Get<std::uint16_t>(destination, x, y, c),
                          inside ? Get<std::uint16_t>(source, x - 23, y - 107, c) : Get<std::uint16_t>(expected, x, y, c))
                    << x << ", " << y;
        }

    const int width = 1800, height = 1200, stride = width * 6;
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(stride) * height);
    const CImageDataInfo& bytes = source;
    for (int y = 0; y < height; ++y)
        std::memcpy(&plain[static_cast<std::size_t>(y) * stride], bytes.GetData() + static_cast<std::ptrdiff_t>(y) * bytes.stride,
                    stride);
    std::vector<std::uint8_t> flipped(plain.size());
    ASSERT_TRUE(CopyConvertRect16(width, height, 3, stride, plain.data(), width, height, -stride, flipped.data(), 0, 0, 0,
                                  0, width, height, nullptr, true));
    for (int y = 0; y < height; y += 17)
        ASSERT_EQ(std::memcmp(&flipped[static_cast<std::size_t>(height - 1 - y) * stride],
                              &plain[static_cast<std::size_t>(y) * stride], stride), 0) << y;

    for (const int shift : {1, -1}) {
        // Within one image the rows go one by one, top to bottom, as they always have.
        std::vector<std::uint8_t> within = plain, reference = plain;
        const int dy = shift > 0 ? 1 : 0, sy = shift > 0 ? 0 : 1;
        for (int y = 0; y < height - 1; ++y)
            std::memmove(&reference[static_cast<std::size_t>(y + dy) * stride],
                         &reference[static_cast<std::size_t>(y + sy) * stride], stride);
        ASSERT_TRUE(CopyConvertRect16(width, height, 3, stride, within.data(), width, height, stride, within.data(), 0,
                                      dy, 0, sy, width, height - 1, nullptr, true));
        EXPECT_TRUE(within == reference) << shift;
    }
}

TEST(CopyRect, RowsKeepTheirOrderWhateverTheStrideSigns)
{
    // Source rows 0..3 hold their index; the destination is stored bottom-up (negative stride).
    std::vector<std::uint8_t> source(4 * 32), destination(4 * 32, 0);
    for (int y = 0; y < 4; ++y)
        std::memset(&source[y * 32], y + 1, 8);
    ASSERT_TRUE(CopyConvertRect8(8, 4, 1, 32, source.data(), 8, 4, -32, destination.data(), 0, 1, 0, 0, 8, 3, nullptr,
                                 true));
    // Destination row dy + i = 1 + i lives at memory row 4 - 1 - (1 + i).
    EXPECT_EQ(destination[2 * 32], 1);
    EXPECT_EQ(destination[1 * 32], 2);
    EXPECT_EQ(destination[0 * 32], 3);
    EXPECT_EQ(destination[3 * 32], 0);
}

TEST(CopyRect, FloatPixelsCopyExactlyAndIgnoreTheRegion)
{
    const CImageDataInfo source = Noise(9, 9, 4, 4, 4, -3.0, 3.0);
    CImageDataInfo destination(9, 9, 4, 4);
    ASSERT_TRUE(source.CopyRect(destination, 0, 0, 0, 0, 9, 9));
    EXPECT_TRUE(testimages::SamePixels(source, destination));
    CSelectedRegion none;
    ASSERT_TRUE(none.Create(0, 0, 9, 9, 0));
    CImageDataInfo again(9, 9, 4, 4);
    ASSERT_TRUE(CopyConvertRectFloat(9, 9, 4, source.stride, source.GetData(), 9, 9, again.stride, again.GetData(), 0,
                                     0, 0, 0, 9, 9, &none, false));
    EXPECT_TRUE(testimages::SamePixels(source, again));
}

TEST(CopyMasked, MaskWeightsCopyBlendAndKeep)
{
    CImageDataInfo source(4, 1, 1, 1), destination(4, 1, 1, 1);
    for (int x = 0; x < 4; ++x) {
        testimages::Set<std::uint8_t>(source, x, 0, 0, 200);
        testimages::Set<std::uint8_t>(destination, x, 0, 0, 100);
    }
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(0, 0, 3, 1, 0));
    testimages::Set<std::uint16_t>(region.mask, 0, 0, 0, 65535);
    testimages::Set<std::uint16_t>(region.mask, 1, 0, 0, 32768);
    source.CopyMasked(destination, 4, 1, region);
    EXPECT_EQ(Get<std::uint8_t>(destination, 0, 0, 0), 200);
    EXPECT_EQ(Get<std::uint8_t>(destination, 1, 0, 0), 150); // (32768·200 + 32767·100 + 32767) / 65535
    EXPECT_EQ(Get<std::uint8_t>(destination, 2, 0, 0), 100); // mask 0
    EXPECT_EQ(Get<std::uint8_t>(destination, 3, 0, 0), 100); // beyond the mask
}

TEST(CopyMasked, LeavesEverythingOutsideThePartlyCoveringRegion)
{
    const CImageDataInfo source = Noise(30, 30, 3, 2, 5);
    CImageDataInfo destination = Noise(30, 30, 3, 2, 6);
    CImageDataInfo before(30, 30, 3, 2);
    before = destination;
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(20, -5, 20, 15, 65535)); // covers x 20..29, y 0..9 of the image
    source.CopyMasked(destination, 30, 30, region);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 20 && y < 10;
            const CImageDataInfo& expected = inside ? source : before;
            ASSERT_EQ(Get<std::uint16_t>(destination, x, y, 1), Get<std::uint16_t>(expected, x, y, 1)) << x << "," << y;
        }
}

TEST(CopyMasked, RegionInDestinationCoordinatesFollowsTheDestination)
{
    const CImageDataInfo source = Noise(10, 10, 1, 1, 7);
    CImageDataInfo destination(10, 10, 1, 1);
    std::memset(destination.GetData(), 0, static_cast<size_t>(destination.stride) * 10);
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(6, 6, 2, 2, 65535));
    // Source (0, 0) goes to destination (5, 5); the mask sits at destination (6, 6).
    ASSERT_TRUE(CopyConvertRect8(10, 10, 1, source.stride, source.GetData(), 10, 10, destination.stride,
                                 destination.GetData(), 5, 5, 0, 0, 5, 5, &region, true));
    EXPECT_EQ(Get<std::uint8_t>(destination, 5, 5, 0), 0);
    EXPECT_EQ(Get<std::uint8_t>(destination, 6, 6, 0), Get<std::uint8_t>(source, 1, 1, 0));
    EXPECT_EQ(Get<std::uint8_t>(destination, 7, 7, 0), Get<std::uint8_t>(source, 2, 2, 0));
    EXPECT_EQ(Get<std::uint8_t>(destination, 8, 8, 0), 0);
}

// A masked copy of megabytes is shared among threads by rows; it must give what the same copy
// gives a few rows at a time, for every depth and at every mask weight.
TEST(CopyMasked, ALargeCopyGivesWhatItGivesBandByBand)
{
    constexpr int kWidth = 1500, kHeight = 900, kBand = 30;
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(-40, 25, 1400, 1000, 0)); // sticks out left and below
    for (int y = 0; y < region.mask.height; ++y)
        for (int x = 0; x < region.mask.width; ++x) {
            const int weight = (x * 97 + y * 31) % 3 == 0 ? 0 : x % 7 == 0 ? 65535 : x * y % 65536;
            testimages::Set<std::uint16_t>(region.mask, x, y, 0, static_cast<std::uint16_t>(weight));
        }
    for (const int bytes : {1, 2}) {
        SCOPED_TRACE(bytes);
        const CImageDataInfo source = Noise(kWidth, kHeight, 3, bytes, 21);
        CImageDataInfo whole = Noise(kWidth, kHeight, 3, bytes, 22), banded(kWidth, kHeight, 3, bytes);
        banded = whole;
        source.CopyMasked(whole, kWidth, kHeight, region);
        const auto copy = bytes == 2 ? CopyConvertRect16 : CopyConvertRect8;
        for (int top = 0; top < kHeight; top += kBand)
            ASSERT_TRUE(copy(kWidth, kHeight, 3, source.stride, source.GetData(), kWidth, kHeight, banded.stride,
                             banded.GetData(), 0, top, 0, top, kWidth, kBand, &region, false));
        EXPECT_TRUE(testimages::SamePixels(whole, banded));
    }
}

} // namespace
