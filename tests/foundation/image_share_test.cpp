// Images sharing their pixels until one of them is written: neither ever sees the other's
// writes, the block outlives whichever lets go first, and readers of the source on another
// thread see nothing change while it is shared and the copy is made.
#include "foundation/image_data_info.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A 16-bit three-channel image whose every byte is a function of its place and the seed.
CImageDataInfo Pattern(int width, int height, int seed, std::uint32_t storageMode = 0)
{
    CImageDataInfo image(width, height, 3, 2, storageMode);
    for (int y = 0; y < image.height; ++y) {
        unsigned char* row = image.GetPixelPtr(0, y);
        for (int i = 0; i < width * 6; ++i)
            row[i] = static_cast<unsigned char>(i * 7 + y * 13 + seed);
    }
    return image;
}

bool SamePixels(const CImageDataInfo& a, const CImageDataInfo& b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels ||
        a.bytesPerChannel != b.bytesPerChannel || !a.IsValid() || !b.IsValid())
        return false;
    const std::size_t row = static_cast<std::size_t>(a.width) * a.channels * a.bytesPerChannel;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.GetPixelPtr(0, y), b.GetPixelPtr(0, y), row) != 0)
            return false;
    return true;
}

TEST(ImageSharing, ASharedImageHasTheSourcesPixelsAndBothHoldThem)
{
    CImageDataInfo source = Pattern(40, 30, 1);
    CImageDataInfo shared;
    ASSERT_TRUE(shared.ShareStorage(source));
    EXPECT_TRUE(shared.SharesStorage());
    EXPECT_TRUE(source.SharesStorage());
    EXPECT_TRUE(shared.IsValid(true));
    EXPECT_EQ(shared.stride, source.stride);
    EXPECT_TRUE(SamePixels(shared, Pattern(40, 30, 1)));

    // Sharing again is no new share; an invalid source changes nothing.
    EXPECT_TRUE(shared.ShareStorage(source));
    CImageDataInfo nothing;
    EXPECT_FALSE(shared.ShareStorage(nothing));
    EXPECT_TRUE(SamePixels(shared, source));
}

// Whichever side writes, and however the write comes, the other keeps its pixels.
TEST(ImageSharing, WritingOneNeverChangesTheOther)
{
    struct Case {
        const char* what;
        bool writeSource; // else the sharing image is written
        std::function<bool(CImageDataInfo&)> write;
    };
    const auto scribble = [](CImageDataInfo& image) {
        image.GetPixelPtr(5, 7)[0] ^= 0xFF;
        return true;
    };
    const Case cases[] = {
        {"own, then write the sharer", false, [&](CImageDataInfo& i) { return i.OwnStorage() && scribble(i); }},
        {"own, then write the source", true, [&](CImageDataInfo& i) { return i.OwnStorage() && scribble(i); }},
        {"New at the same size, then write", false,
         [&](CImageDataInfo& i) { return i.New(40, 30, 3, 2) && SamePixels(i, Pattern(40, 30, 1)) && scribble(i); }},
        {"New at the same size on the source", true,
         [&](CImageDataInfo& i) { return i.New(40, 30, 3, 2) && scribble(i); }},
        {"assigned another image", false,
         [](CImageDataInfo& i) {
             i = Pattern(40, 30, 9);
             return SamePixels(i, Pattern(40, 30, 9));
         }},
        {"the source assigned another image", true,
         [](CImageDataInfo& i) {
             i = Pattern(40, 30, 9);
             return true;
         }},
        {"the source emptied", true,
         [](CImageDataInfo& i) {
             i.Empty();
             return true;
         }},
        {"the sharer emptied", false,
         [](CImageDataInfo& i) {
             i.FreeData();
             return !i.IsValid();
         }},
    };
    for (const Case& c : cases) {
        CImageDataInfo source = Pattern(40, 30, 1);
        CImageDataInfo shared;
        ASSERT_TRUE(shared.ShareStorage(source)) << c.what;
        CImageDataInfo& written = c.writeSource ? source : shared;
        CImageDataInfo& kept = c.writeSource ? shared : source;
        ASSERT_TRUE(c.write(written)) << c.what;
        EXPECT_TRUE(SamePixels(kept, Pattern(40, 30, 1))) << c.what;
        EXPECT_FALSE(written.SharesStorage()) << c.what;
        EXPECT_FALSE(kept.SharesStorage()) << c.what;
        // The one left holding the block may write it without a copy.
        EXPECT_TRUE(kept.OwnStorage()) << c.what;
        scribble(kept);
        EXPECT_FALSE(SamePixels(kept, Pattern(40, 30, 1))) << c.what;
    }
}

TEST(ImageSharing, TheBlockOutlivesTheSourceAndMovesWithSwaps)
{
    CImageDataInfo shared;
    {
        CImageDataInfo source = Pattern(40, 30, 2);
        ASSERT_TRUE(shared.ShareStorage(source));
    }
    EXPECT_TRUE(SamePixels(shared, Pattern(40, 30, 2)));
    EXPECT_FALSE(shared.SharesStorage());

    CImageDataInfo source = Pattern(40, 30, 3);
    CImageDataInfo other;
    ASSERT_TRUE(other.ShareStorage(source));
    CImageDataInfo moved(std::move(other));
    EXPECT_TRUE(moved.SharesStorage());
    moved.Swap(shared);
    EXPECT_TRUE(shared.SharesStorage());
    ASSERT_TRUE(shared.OwnStorage());
    shared.GetPixelPtr(0, 0)[0] ^= 0xFF;
    EXPECT_TRUE(SamePixels(source, Pattern(40, 30, 3)));
    EXPECT_TRUE(SamePixels(moved, Pattern(40, 30, 2)));
}

TEST(ImageSharing, BitmapStorageIsCopiedNotShared)
{
    for (const std::uint32_t modes : {0x01u, 0x10u}) {
        CImageDataInfo source = Pattern(40, 30, 4, modes & 0x0F);
        CImageDataInfo shared;
        shared.storageMode = modes >> 4;
        ASSERT_TRUE(shared.ShareStorage(source)) << modes;
        EXPECT_FALSE(shared.SharesStorage()) << modes;
        EXPECT_TRUE(SamePixels(shared, source)) << modes;
    }
}

// The view's threads read the base the make-over step's image shares: the source is read
// throughout, without a lock, while it is shared and its sharer copies, writes and lets go.
TEST(ImageSharing, ReadersOfTheSourceSeeNothingChangeWhileItIsShared)
{
    CImageDataInfo source = Pattern(256, 128, 5);
    const CImageDataInfo expected = Pattern(256, 128, 5);
    std::atomic<bool> done{false};
    std::atomic<int> faults{0}, reads{0};
    std::thread reader([&] {
        while (!done.load() || reads.load() < 20) {
            if (!SamePixels(source, expected))
                ++faults;
            ++reads;
        }
    });
    for (int round = 0; round < 50; ++round) {
        CImageDataInfo shared;
        ASSERT_TRUE(shared.ShareStorage(source));
        ASSERT_TRUE(shared.OwnStorage());
        shared.GetPixelPtr(5, 5)[0] ^= 0xFF;
    }
    done = true;
    reader.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_TRUE(SamePixels(source, expected));
}

} // namespace
