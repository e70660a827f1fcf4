#include "imageprocess/rotate_flip.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "batch/batch_progress.h"
#include "batch/batch_process_dlg.h"
#include "platform/system/processor.h"
#include "test_images.h"

using namespace ImageProcess;
using testimages::Get;
using testimages::Noise;
using testimages::SamePixels;

namespace {

struct Format {
    int channels, bytes;
};
const Format kFormats[] = {{1, 1}, {3, 1}, {4, 1}, {1, 2}, {3, 2}, {4, 2}, {3, 4}, {4, 4}};

TEST(Rotate, QuarterTurnsMovePixelsWhereTheyBelong)
{
    for (const Format& f : kFormats) {
        const CImageDataInfo src = Noise(37, 21, f.channels, f.bytes, 1);
        const int pixel = f.channels * f.bytes;
        CImageDataInfo cw, ccw;
        ASSERT_TRUE(src.Rotate90(cw, true, nullptr));
        ASSERT_TRUE(src.Rotate90(ccw, false, nullptr));
        ASSERT_EQ(cw.width, 21);
        ASSERT_EQ(cw.height, 37);
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 21; ++x) {
                // Clockwise: destination (x, y) is source column y of row W' - 1 - x.
                ASSERT_EQ(std::memcmp(cw.GetPixelPtr(x, y), src.GetPixelPtr(y, 20 - x), pixel), 0) << f.channels << "/" << f.bytes;
                ASSERT_EQ(std::memcmp(ccw.GetPixelPtr(x, y), src.GetPixelPtr(36 - y, x), pixel), 0);
            }
    }
}

TEST(Rotate, TurnsUndoEachOther)
{
    for (const Format& f : kFormats) {
        const CImageDataInfo src = Noise(45, 19, f.channels, f.bytes, 2);
        CImageDataInfo a, b, c, d;
        ASSERT_TRUE(src.Rotate90(a, true, nullptr));
        ASSERT_TRUE(a.Rotate90(b, false, nullptr));
        EXPECT_TRUE(SamePixels(src, b));
        ASSERT_TRUE(a.Rotate90(b, true, nullptr));
        ASSERT_TRUE(b.Rotate90(c, true, nullptr));
        ASSERT_TRUE(c.Rotate90(d, true, nullptr));
        EXPECT_TRUE(SamePixels(src, d));
        ASSERT_TRUE(src.Rotate180(a));
        EXPECT_TRUE(SamePixels(a, b)); // two clockwise quarter turns
        ASSERT_TRUE(a.Rotate180(c));
        EXPECT_TRUE(SamePixels(src, c));
    }
}

TEST(Rotate, ASinglePixelAndATwoPixelRow)
{
    const CImageDataInfo one = Noise(1, 1, 3, 2, 3);
    CImageDataInfo out;
    ASSERT_TRUE(one.Rotate90(out, true, nullptr));
    EXPECT_TRUE(SamePixels(one, out));
    ASSERT_TRUE(one.Rotate180(out));
    EXPECT_TRUE(SamePixels(one, out));

    CImageDataInfo ab(2, 1, 1, 1);
    testimages::Set<std::uint8_t>(ab, 0, 0, 0, 'A');
    testimages::Set<std::uint8_t>(ab, 1, 0, 0, 'B');
    ASSERT_TRUE(ab.Rotate90(out, true, nullptr));
    EXPECT_EQ(Get<std::uint8_t>(out, 0, 0, 0), 'A');
    EXPECT_EQ(Get<std::uint8_t>(out, 0, 1, 0), 'B');
    ASSERT_TRUE(ab.Rotate90(out, false, nullptr));
    EXPECT_EQ(Get<std::uint8_t>(out, 0, 0, 0), 'B');
}

TEST(Rotate, KernelsRefuseDestinationsThatDoNotFit)
{
    const CImageDataInfo src = Noise(10, 6, 3, 1, 4);
    std::vector<unsigned char> out(10 * 18 + 10, 0xEE);
    // A quarter turn's destination is 6 × 10 pixels of 3 bytes: rows of at least 18 bytes.
    EXPECT_FALSE(RotateImage90_8(10, 6, 3, src.stride, src.GetData(), out.data(), 10 * 18 + 5, true, nullptr));
    EXPECT_FALSE(RotateImage90_8(10, 6, 3, src.stride, src.GetData(), out.data(), 10 * 17, true, nullptr));
    EXPECT_FALSE(RotateImage90_8(10, 6, 3, src.stride, src.GetData(), nullptr, 10 * 18, true, nullptr));
    EXPECT_FALSE(RotateImage180_8(10, 6, 3, src.stride, src.GetData(), out.data(), 6 * 29));
    for (unsigned char byte : out)
        ASSERT_EQ(byte, 0xEE);
    // A tight destination is fine.
    EXPECT_TRUE(RotateImage90_8(10, 6, 3, src.stride, src.GetData(), out.data(), 10 * 18, true, nullptr));
}

TEST(Flip, MirrorsEveryFormatExactly)
{
    for (const Format& f : kFormats) {
        const CImageDataInfo src = Noise(23, 17, f.channels, f.bytes, 5);
        const int pixel = f.channels * f.bytes;
        CImageDataInfo h(23, 17, f.channels, f.bytes), v(23, 17, f.channels, f.bytes);
        h = src;
        v = src;
        ASSERT_TRUE(h.Flip(false, nullptr));
        ASSERT_TRUE(v.Flip(true, nullptr));
        for (int y = 0; y < 17; ++y) {
            // The vertical mirror moves whole rows, padding included.
            ASSERT_EQ(std::memcmp(v.GetData() + y * v.stride, src.GetData() + (16 - y) * src.stride, v.stride), 0);
            for (int x = 0; x < 23; ++x)
                ASSERT_EQ(std::memcmp(h.GetPixelPtr(x, y), src.GetPixelPtr(22 - x, y), pixel), 0);
        }
    }
}

TEST(Flip, TightRawBuffersAreNeverWrittenPast)
{
    // Three-channel rows with no padding at all, in a heap block of exactly their size: a
    // mirror that moved pixels as wider blocks would write past the end (AddressSanitizer).
    for (int bytes : {1, 2}) {
        const int width = 7, height = 5, stride = width * 3 * bytes;
        auto block = std::make_unique<unsigned char[]>(static_cast<size_t>(stride) * height);
        for (int i = 0; i < stride * height; ++i)
            block[i] = static_cast<unsigned char>(i * 13 + 1);
        std::vector<unsigned char> original(block.get(), block.get() + stride * height);
        const auto flip = bytes == 2 ? FlipImage16 : FlipImage8;
        ASSERT_TRUE(flip(width, height, 3, stride, block.get(), static_cast<size_t>(stride) * height, false, nullptr));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(std::memcmp(&block[y * stride + x * 3 * bytes], &original[y * stride + (width - 1 - x) * 3 * bytes],
                                      3 * bytes),
                          0);
        // Too small a byte size is refused and changes nothing.
        ASSERT_TRUE(flip(width, height, 3, stride, block.get(), static_cast<size_t>(stride) * height, false, nullptr));
        EXPECT_FALSE(flip(width, height, 3, stride, block.get(), static_cast<size_t>(stride) * height - 1, true, nullptr));
        EXPECT_TRUE(std::equal(original.begin(), original.end(), block.get()));
    }
}

std::vector<std::pair<std::int32_t, std::int32_t>> batchReports;
void RecordBatch(std::int32_t position, std::int32_t range) { batchReports.emplace_back(position, range); }

TEST(Rotate, HalfTurnsReportToTheBatchOnlyWhileOneIsInstalled)
{
    const CImageDataInfo src = Noise(8, 5, 1, 1, 6);
    CImageDataInfo out;
    platform::SetProcessorCountForTesting(1);
    batchReports.clear();
    ASSERT_TRUE(src.Rotate180(out));
    EXPECT_TRUE(batchReports.empty());
    SetBatchProgressFunction(RecordBatch);
    ASSERT_TRUE(src.Rotate180(out));
    SetBatchProgressFunction(CVCTRL::CBatchProcessDlg::ReportItemProgress); // as the batch will while it runs
    ASSERT_TRUE(src.Rotate180(out));
    SetBatchProgressFunction(nullptr);
    platform::SetProcessorCountForTesting(0);
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}};
    EXPECT_EQ(batchReports, expected);
}

} // namespace
