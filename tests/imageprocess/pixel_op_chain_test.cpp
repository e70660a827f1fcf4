#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/strip_threads.h"
#include "platform/system/processor.h"
#include "platform/thread/thread.h"
#include "platform/thread/thread_id.h"
#include "tests/imageprocess/pixel_op_fixture.h"

namespace {

using namespace ImageProcess;
using namespace pixeloptest;

class PixelOpChain : public PixelOpTest {
protected:
    void TearDown() override
    {
        platform::SetProcessorCountForTesting(0);
        platform::FailThreadCreationsForTesting(0);
    }
};

CSelectedRegion Region(int x, int y, int width, int height, std::uint16_t value)
{
    CSelectedRegion region;
    EXPECT_TRUE(region.Create(x, y, width, height, value));
    return region;
}

TEST_F(PixelOpChain, RefusesWhatItCannotRunAndChangesNothing)
{
    PIXEL_OP_AMOUNT_PARAM amount{false, 500, 0};
    PIXEL_OP op{PIXEL_OP_BRIGHTNESS, &amount, nullptr};
    CImageDataInfo empty;
    EXPECT_FALSE(empty.ApplyPixelOps(&op, 1, nullptr));

    CImageDataInfo image = testimages::Noise(5, 4, 3, 2, 1);
    const CImageDataInfo before = testimages::Noise(5, 4, 3, 2, 1);
    EXPECT_FALSE(image.ApplyPixelOps(nullptr, 1, nullptr));
    EXPECT_FALSE(image.ApplyPixelOps(&op, 0, nullptr));
    EXPECT_TRUE(testimages::SamePixels(image, before));

    // Float samples have no kernels: refused rather than read as bytes.
    CImageDataInfo floats = testimages::Noise(5, 4, 3, 4, 2);
    const CImageDataInfo floatsBefore = testimages::Noise(5, 4, 3, 4, 2);
    EXPECT_FALSE(floats.ApplyPixelOps(&op, 1, nullptr));
    EXPECT_TRUE(testimages::SamePixels(floats, floatsBefore));
}

TEST_F(PixelOpChain, EntriesWithoutEffectAreDroppedAndLeaveTheImageBitIdentical)
{
    PIXEL_OP_AMOUNT_PARAM zero{false, 0, 0}, positive{true, -300, 0}, bright{false, 800, 0};
    PIXEL_OP_FILL_PARAM clear{1, 1, 1, 0};
    PIXEL_OP_REDEYE_PARAM redEye{-5, 0};
    PIXEL_OP_CHEEK_PARAM cheek{0, 0, 0};
    CSelectedRegion outside = Region(50, 50, 4, 4, 65535);
    const PIXEL_OP ops[] = {
        {PIXEL_OP_BRIGHTNESS, &zero, nullptr},     {PIXEL_OP_CONTRAST, &positive, nullptr}, // clamped to 0
        {PIXEL_OP_NONE, &bright, nullptr},         {18, &bright, nullptr},
        {-1, &bright, nullptr},                    {PIXEL_OP_FILL, &clear, nullptr},
        {PIXEL_OP_REDEYE, &redEye, nullptr},       {PIXEL_OP_CHEEK, &cheek, nullptr},
        {PIXEL_OP_BRIGHTNESS, &bright, &outside},  {PIXEL_OP_BRIGHTNESS, nullptr, nullptr},
    };
    CImageDataInfo image = testimages::Noise(9, 7, 4, 1, 3);
    const CImageDataInfo before = testimages::Noise(9, 7, 4, 1, 3);
    EXPECT_TRUE(image.ApplyPixelOps(ops, static_cast<std::int32_t>(std::size(ops)), nullptr));
    EXPECT_TRUE(testimages::SamePixels(image, before));
    EXPECT_EQ(redEye.amount, 0);
    EXPECT_EQ(positive.amount, 0);
}

TEST_F(PixelOpChain, RegionMaskWeightsTheResult)
{
    // A white fill over black, 8-bit, under masks 0, 32768 and 65535.
    const struct {
        std::uint16_t mask;
        std::uint32_t expected;
    } cases[] = {{0, 0}, {32768, 128}, {65535, 255}, {1, 0}, {65534, 255}};
    for (const auto& c : cases) {
        for (int channels : {1, 3, 4}) {
            CImageDataInfo image = Pixels<std::uint8_t>({{0, 0, 0}, {0, 0, 0}}, channels);
            PIXEL_OP_FILL_PARAM fill{1, 1, 1, 1};
            CSelectedRegion region = Region(1, 0, 1, 1, c.mask);
            ASSERT_TRUE(RunOne(image, PIXEL_OP_FILL, fill, &region));
            EXPECT_EQ(PixelAt<std::uint8_t>(image, 1), (RGB{c.expected, c.expected, c.expected}))
                << c.mask << " on " << channels;
            EXPECT_EQ(PixelAt<std::uint8_t>(image, 0), (RGB{0, 0, 0})); // outside the region
            for (int x = 0; channels == 4 && x < 2; ++x)
                EXPECT_EQ(testimages::Get<std::uint8_t>(image, x, 0, 3), 77);
        }
    }
}

TEST_F(PixelOpChain, FullMaskEqualsNoRegionAndAlphaStaysUnderEveryType)
{
    PIXEL_OP_AMOUNT_PARAM amount{false, -600, 0};
    PIXEL_OP_BALANCE_PARAM balance{200, 0.5, 0.8};
    PIXEL_OP_ADJUST_PARAM adjust{30, -20, 40, 25, 60, -30};
    PIXEL_OP_CHEEK_PARAM cheek{400, 500, 0};
    const struct {
        std::int32_t type;
        const void* param;
        std::size_t size;
    } cases[] = {{PIXEL_OP_DARKEN, &amount, sizeof amount},
                 {PIXEL_OP_COLOR_BALANCE, &balance, sizeof balance},
                 {PIXEL_OP_ADJUST, &adjust, sizeof adjust},
                 {PIXEL_OP_CHEEK, &cheek, sizeof cheek}};
    for (int bytes : {1, 2}) {
        for (const auto& c : cases) {
            const std::int32_t type = c.type;
            CImageDataInfo plain = testimages::Noise(11, 6, 4, bytes, 7);
            CImageDataInfo masked = testimages::Noise(11, 6, 4, bytes, 7);
            const CImageDataInfo before = testimages::Noise(11, 6, 4, bytes, 7);
            CSelectedRegion region = Region(-3, -2, 30, 30, 65535);
            // Records are prepared in place: each run gets a fresh copy.
            auto run = [&](CImageDataInfo& image, CSelectedRegion* r) {
                alignas(16) unsigned char copy[256];
                std::memcpy(copy, c.param, c.size);
                PIXEL_OP op{c.type, copy, r};
                return image.ApplyPixelOps(&op, 1, nullptr);
            };
            ASSERT_TRUE(run(plain, nullptr));
            ASSERT_TRUE(run(masked, &region));
            EXPECT_TRUE(testimages::SamePixels(plain, masked)) << type;
            EXPECT_FALSE(testimages::SamePixels(plain, before)) << type;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 11; ++x) {
                    const auto alpha = [&](const CImageDataInfo& i) {
                        return bytes == 1 ? testimages::Get<std::uint8_t>(i, x, y, 3)
                                          : testimages::Get<std::uint16_t>(i, x, y, 3);
                    };
                    ASSERT_EQ(alpha(plain), alpha(before));
                    ASSERT_EQ(alpha(masked), alpha(before));
                }
        }
    }
}

TEST_F(PixelOpChain, OneChannelImageIsProcessedAsGrey)
{
    PIXEL_OP_BALANCE_PARAM balance{0, 0, 1}; // shifts red up, green and blue down
    PIXEL_OP_BALANCE_PARAM prepared = balance;
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_COLOR_BALANCE, &prepared, nullptr}));
    CImageDataInfo grey = Pixels<std::uint8_t>({{128, 0, 0}, {40, 0, 0}}, 1);
    ASSERT_TRUE(RunOne(grey, PIXEL_OP_COLOR_BALANCE, balance));
    for (auto [x, v] : {std::pair{0, 128u}, std::pair{1, 40u}}) {
        std::uint32_t r = v, g = v, b = v;
        ApplyPixelOp8(r, g, b, x, 0, PIXEL_OP{PIXEL_OP_COLOR_BALANCE, &prepared, nullptr});
        EXPECT_EQ(testimages::Get<std::uint8_t>(grey, x, 0, 0), b); // the blue result is stored
        EXPECT_NE(r, b);
    }
}

TEST_F(PixelOpChain, RegionAcrossTheImageEdgeWorksOnlyInside)
{
    CImageDataInfo image = Pixels<std::uint16_t>({{1000, 1000, 1000}, {1000, 1000, 1000}, {1000, 1000, 1000}});
    PIXEL_OP_FILL_PARAM fill{0.5, 0.25, 1, 1};
    CSelectedRegion region = Region(-5, -3, 7, 9, 65535); // covers x 0 and 1
    ASSERT_TRUE(RunOne(image, PIXEL_OP_FILL, fill, &region));
    EXPECT_EQ(PixelAt<std::uint16_t>(image, 0), (RGB{32768, 16384, 65535}));
    EXPECT_EQ(PixelAt<std::uint16_t>(image, 1), (RGB{32768, 16384, 65535}));
    EXPECT_EQ(PixelAt<std::uint16_t>(image, 2), (RGB{1000, 1000, 1000}));
}

TEST_F(PixelOpChain, ResultsBelowZeroAreStoredAsBlack)
{
    // Shadows with a negative amount: c x rest - |a| x curve7[c] falls below 0 for bright c.
    for (int bytes : {1, 2}) {
        const std::uint32_t top = bytes == 1 ? 255 : 65535;
        CImageDataInfo image = bytes == 1 ? Pixels<std::uint8_t>({{top, top, top}}) : Pixels<std::uint16_t>({{top, top, top}});
        PIXEL_OP_AMOUNT_PARAM shadows{false, -900, 0};
        ASSERT_TRUE(RunOne(image, PIXEL_OP_SHADOWS, shadows));
        EXPECT_EQ(bytes == 1 ? PixelAt<std::uint8_t>(image, 0) : PixelAt<std::uint16_t>(image, 0), (RGB{0, 0, 0}));
    }
}

// Two entries whose second reads what the first wrote, over regions that cross band borders.
// The first `count` of three entries (the global adjustment over the whole image, then two
// under regions), with or without a progress callback.
void RunEntries(CImageDataInfo& image, int processors, int count, TileProgressCallback progress)
{
    platform::SetProcessorCountForTesting(processors);
    PIXEL_OP_ADJUST_PARAM adjust{20, -10, 30, 25, 40, 35};
    PIXEL_OP_CHEEK_PARAM cheek{-300, 700, 0};
    PIXEL_OP_AMOUNT_PARAM contrast{false, 800, 0};
    CSelectedRegion first = Region(3, 5, 30, 40, 40000);
    CSelectedRegion second = Region(10, -4, 30, 29, 65535);
    const PIXEL_OP ops[] = {{PIXEL_OP_ADJUST, &adjust, nullptr},
                            {PIXEL_OP_CHEEK, &cheek, &first},
                            {PIXEL_OP_CONTRAST, &contrast, &second}};
    ASSERT_TRUE(image.ApplyPixelOps(ops, count, progress));
}

// The workers share the rows in chunks (worker 0 keeping its band when it reports progress):
// every split gives the pixels of one worker.
TEST_F(PixelOpChain, EightWorkersGiveThePixelsOfOne)
{
    const TileProgressCallback ignore = [](std::uint32_t, std::uint32_t) {};
    for (int bytes : {1, 2})
        for (int count : {1, 3})
            for (TileProgressCallback progress : {TileProgressCallback{nullptr}, ignore}) {
                CImageDataInfo one = testimages::Noise(37, 53, 3, bytes, 11);
                CImageDataInfo eight = testimages::Noise(37, 53, 3, bytes, 11);
                RunEntries(one, 1, count, progress);
                RunEntries(eight, 8, count, progress);
                EXPECT_TRUE(testimages::SamePixels(one, eight)) << bytes << " bytes, " << count << " entries";
                EXPECT_FALSE(testimages::SamePixels(one, testimages::Noise(37, 53, 3, bytes, 11)));
            }
}

std::mutex g_progressMutex;
std::vector<std::pair<std::uint32_t, std::uint32_t>> g_progress;
void RecordProgress(std::uint32_t position, std::uint32_t range)
{
    std::lock_guard<std::mutex> hold(g_progressMutex);
    g_progress.emplace_back(position, range);
}

TEST_F(PixelOpChain, ProgressCountsRowsOfOneEntryAndEntriesOfSeveral)
{
    PIXEL_OP_AMOUNT_PARAM a{false, 300, 0}, b{false, -300, 0};
    for (int processors : {1, 4}) {
        platform::SetProcessorCountForTesting(processors);
        CImageDataInfo image = testimages::Noise(8, 12, 3, 2, 5);
        g_progress.clear();
        PIXEL_OP one{PIXEL_OP_BRIGHTNESS, &a, nullptr};
        ASSERT_TRUE(image.ApplyPixelOps(&one, 1, RecordProgress));
        ASSERT_FALSE(g_progress.empty());
        EXPECT_EQ(g_progress.front(), (std::pair<std::uint32_t, std::uint32_t>{1, 12}));
        const std::uint32_t rows = processors == 1 ? 12 : 3; // worker 0 has the first band
        EXPECT_EQ(g_progress.back(), (std::pair<std::uint32_t, std::uint32_t>{rows, 12}));

        g_progress.clear();
        a = {false, 300, 0};
        const PIXEL_OP two[] = {{PIXEL_OP_BRIGHTNESS, &a, nullptr}, {PIXEL_OP_BRIGHTNESS, &b, nullptr}};
        ASSERT_TRUE(image.ApplyPixelOps(two, 2, RecordProgress));
        EXPECT_EQ(g_progress, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}, {2, 2}}));
    }
}

TEST_F(PixelOpChain, OneProcessorRunsTheListOnTheCallingThread)
{
    static std::vector<platform::ThreadId> seen;
    seen.clear();
    platform::SetProcessorCountForTesting(1);
    CImageDataInfo image = testimages::Noise(8, 40, 3, 2, 4);
    PIXEL_OP_AMOUNT_PARAM a{false, 300, 0}, b{false, -200, 0};
    const PIXEL_OP ops[] = {{PIXEL_OP_BRIGHTNESS, &a, nullptr}, {PIXEL_OP_CONTRAST, &b, nullptr}};
    ASSERT_TRUE(image.ApplyPixelOps(ops, 2, [](std::uint32_t, std::uint32_t) {
        seen.push_back(platform::CurrentThreadId());
    }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], platform::CurrentThreadId());
    EXPECT_EQ(seen[1], platform::CurrentThreadId());
}

TEST_F(PixelOpChain, RowLoopsReadBottomUpBuffersFromTheirLastRow)
{
    // Two rows of one 16-bit grey pixel, stored bottom-up: row 0 is the second in memory.
    alignas(32) std::uint16_t rows[2][16] = {{1000}, {2000}};
    PIXEL_OP_FILL_PARAM fill{1, 1, 1, 1};
    const PIXEL_OP op{PIXEL_OP_FILL, &fill, nullptr};
    ASSERT_TRUE(PreparePixelOp(op));
    ASSERT_TRUE(ApplyPixelOpRows16(2, 1, -32, reinterpret_cast<unsigned char*>(rows), IntRect{0, 0, 1, 1}, op,
                                   nullptr));
    EXPECT_EQ(rows[0][0], 1000);
    EXPECT_EQ(rows[1][0], 65535);
}

TEST_F(PixelOpChain, AWorkerThatCannotStartFailsTheCallWithoutHanging)
{
    platform::SetProcessorCountForTesting(4);
    strip_threads::ReleaseIdle(); // every worker needs a new thread
    platform::FailThreadCreationsForTesting(1, 1);
    CImageDataInfo image = testimages::Noise(8, 40, 3, 1, 9);
    PIXEL_OP_AMOUNT_PARAM a{false, 300, 0}, b{false, -200, 0};
    const PIXEL_OP ops[] = {{PIXEL_OP_BRIGHTNESS, &a, nullptr}, {PIXEL_OP_CONTRAST, &b, nullptr}};
    EXPECT_FALSE(image.ApplyPixelOps(ops, 2, nullptr));
    platform::FailThreadCreationsForTesting(0);
    a = {false, 300, 0};
    b = {false, -200, 0};
    EXPECT_TRUE(image.ApplyPixelOps(ops, 2, nullptr)); // the pool is usable again
}

TEST_F(PixelOpChain, EightAndSixteenBitTwinsAgree)
{
    // The same colours at both sizes through every type; the 8-bit result is within a few
    // levels of the 16-bit result scaled down (more where dark colours pass the coarse 8-bit
    // linear-light tables).
    PIXEL_OP_AMOUNT_PARAM up{false, 700, 0}, down{false, -700, 0};
    PIXEL_OP_REDEYE_PARAM redEye{60, 0};
    PIXEL_OP_CHEEK_PARAM cheek{500, -400, 0};
    PIXEL_OP_FILL_PARAM fill{0.2, 0.6, 0.9, 0.7};
    PIXEL_OP_BALANCE_PARAM balance{130, -0.4, 0.6};
    PIXEL_OP_WB_PARAM wb{0.4f, -0.3f};
    PIXEL_OP_ADJUST_PARAM adjust{-30, 20, -45, 30, -40, 50};
    PIXEL_OP_ADJUST_PARAM adjustUp{0, 0, 70, -30, 80, -40};
    PIXEL_OP_LIPS_PARAM lips{300, 0, -200, 0, 400, 0, 20};
    PIXEL_OP_IRIS_PARAM iris{nullptr, 0, 0, 500, 0, 300, 0, false, 200, 700};
    PIXEL_OP_IRIS_PARAM irisColour{nullptr, 0, 0, -300, 0, -200, 0, true, 100, 500};
    PIXEL_OP_TEETH_PARAM teeth{600, 500, 0};
    PIXEL_OP_DETAIL_PARAM detail{nullptr, 0, 0, 700};
    const struct {
        std::int32_t type;
        const void* param;
        std::size_t size;
        int tolerance;
    } cases[] = {
        {PIXEL_OP_BRIGHTNESS, &up, sizeof up, 2},        {PIXEL_OP_BRIGHTNESS, &down, sizeof down, 2},
        {PIXEL_OP_DARKEN, &up, sizeof up, 2},            {PIXEL_OP_DARKEN, &down, sizeof down, 3},
        {PIXEL_OP_CONTRAST, &up, sizeof up, 2},          {PIXEL_OP_SATURATION, &up, sizeof up, 2},
        {PIXEL_OP_SATURATION, &down, sizeof down, 2},    {PIXEL_OP_SHADOWS, &up, sizeof up, 2},
        {PIXEL_OP_REDEYE, &redEye, sizeof redEye, 2},    {PIXEL_OP_CHEEK, &cheek, sizeof cheek, 2},
        {PIXEL_OP_FILL, &fill, sizeof fill, 1},          {PIXEL_OP_COLOR_BALANCE, &balance, sizeof balance, 2},
        {PIXEL_OP_WHITE_BALANCE, &wb, sizeof wb, 6},     {PIXEL_OP_ADJUST, &adjust, sizeof adjust, 6},
        {PIXEL_OP_ADJUST, &adjustUp, sizeof adjustUp, 4}, {PIXEL_OP_LIPS, &lips, sizeof lips, 3},
        {PIXEL_OP_IRIS, &iris, sizeof iris, 3},          {PIXEL_OP_IRIS, &irisColour, sizeof irisColour, 3},
        {PIXEL_OP_TEETH, &teeth, sizeof teeth, 2},       {PIXEL_OP_DETAIL, &detail, sizeof detail, 1},
    };
    const RGB colours[] = {{200, 30, 40}, {12, 180, 90}, {250, 250, 240}, {128, 128, 128}, {5, 9, 60}, {90, 60, 45}};
    for (const auto& c : cases) {
        for (const RGB& colour : colours) {
            alignas(16) unsigned char record8[512], record16[512];
            std::memcpy(record8, c.param, c.size);
            std::memcpy(record16, c.param, c.size);
            CImageDataInfo eight = Pixels<std::uint8_t>({colour});
            CImageDataInfo sixteen = Pixels<std::uint16_t>({{colour[0] * 257, colour[1] * 257, colour[2] * 257}});
            PIXEL_OP op8{c.type, record8, nullptr}, op16{c.type, record16, nullptr};
            ASSERT_TRUE(eight.ApplyPixelOps(&op8, 1, nullptr));
            ASSERT_TRUE(sixteen.ApplyPixelOps(&op16, 1, nullptr));
            const RGB a = PixelAt<std::uint8_t>(eight, 0), b = PixelAt<std::uint16_t>(sixteen, 0);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(static_cast<double>(a[k]), b[k] / 257.0, c.tolerance)
                    << "type " << c.type << " colour " << colour[0] << "," << colour[1] << "," << colour[2];
        }
    }
}

} // namespace
