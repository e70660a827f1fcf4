// Rows of a reduced image enlarged as a reader asks for them: whatever the order of the rows and
// of the pixels, every pixel read is the enlarged image's.
#include "imageprocess/enlarged_rows.h"

#include <cstring>

#include <gtest/gtest.h>

#include "test_images.h"

namespace {

using namespace ImageProcess;

TEST(EnlargedRows, EveryPixelReadInAnyOrderIsTheEnlargedImages)
{
    const struct {
        int width, height, channels, bytes, newWidth, newHeight;
    } cases[] = {
        {11, 7, 3, 2, 90, 50},   // narrower than a run of columns
        {60, 9, 1, 2, 700, 60},  // several runs to a row
        {40, 12, 3, 1, 333, 41}, // 8-bit, odd sizes
        {25, 6, 4, 2, 257, 20},  // four channels, one column past a run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.newWidth << " x " << c.newHeight << ", " << c.channels << " channels");
        const CImageDataInfo small = testimages::Noise(c.width, c.height, c.channels, c.bytes, 31);
        CImageDataInfo whole;
        ASSERT_TRUE(ResizeImage(small, whole, c.newWidth, c.newHeight, RESAMPLE_AUTO_LANCZOS, nullptr));
        ResampleRowPlan plan;
        ASSERT_TRUE(plan.Prepare(small, c.newWidth, c.newHeight, RESAMPLE_AUTO_LANCZOS));
        const int pixel = c.channels * c.bytes;
        CEnlargedRows rows(plan, c.newWidth, pixel);
        const auto expect = [&](int x, int y) {
            const unsigned char* row = rows.Row(y, x, x + 1);
            ASSERT_EQ(std::memcmp(row + x * pixel, whole.GetPixelPtr(x, y), pixel), 0) << x << ',' << y;
        };
        // Pixel by pixel from the middle outwards, rows taken down, then up, then skipping.
        for (int y = 0; y < c.newHeight; ++y)
            for (int i = 0; i < c.newWidth; ++i)
                expect(y % 2 == 0 ? (c.newWidth / 2 + i) % c.newWidth : c.newWidth - 1 - i, y);
        for (int y = c.newHeight - 1; y >= 0; y -= 3)
            for (int x = y % 5; x < c.newWidth; x += 7)
                expect(x, y);
        // A span at once.
        const int from = c.newWidth / 4, to = c.newWidth - c.newWidth / 5;
        const unsigned char* row = rows.Row(1, from, to);
        EXPECT_EQ(std::memcmp(row + from * pixel, whole.GetPixelPtr(from, 1), std::size_t(pixel) * (to - from)), 0);
    }
}

} // namespace
