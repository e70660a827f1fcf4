#include "foundation/image_data_info.h"

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/blob_fields.h"
#include "foundation/pixel_move.h"
#include "platform/system/processor.h"

namespace {

void FillPattern(CImageDataInfo& image)
{
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t i = 0; i < image.stride; ++i)
            image.GetData()[static_cast<std::size_t>(y) * image.stride + i] = static_cast<unsigned char>(y * 31 + i);
}

TEST(ImageBuffer, StrideFollowsTheRowRule)
{
    struct Case {
        std::int32_t width, channels, bytes, stride;
    } cases[] = {{1, 4, 4, 32}, {1, 1, 1, 32}, {100, 3, 1, 352}, {1000, 4, 2, 8032}, {32, 1, 1, 64}, {2, 3, 4, 64}};
    for (const Case& c : cases) {
        CImageDataInfo image;
        ASSERT_TRUE(image.New(c.width, 3, c.channels, c.bytes));
        EXPECT_EQ(image.stride, c.stride) << c.width << "x" << c.channels << "x" << c.bytes;
        EXPECT_TRUE(image.IsValid(true));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.GetData()) % 64, 0u);
    }
}

TEST(ImageBuffer, RefusedAllocationLeavesTheImageAsItWas)
{
    CImageDataInfo image(8, 8, 3, 1);
    ASSERT_TRUE(image.IsValid(true));
    unsigned char* before = image.GetData();
    EXPECT_FALSE(image.New(8, 8, 2, 1));
    EXPECT_FALSE(image.New(0, 8, 3, 1));
    EXPECT_FALSE(image.New(8, -1, 3, 1));
    EXPECT_EQ(image.GetData(), before);
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.channels, 3);
}

TEST(ImageBuffer, StorageOf4GiBOrMoreIsRefusedNotWrapped)
{
    CImageDataInfo image;
    // 65536 × 65536 × 4 bytes is exactly 2^34: a 32-bit size would wrap to 0.
    EXPECT_FALSE(image.New(65536, 65536, 4, 1));
    EXPECT_FALSE(image.IsValid(false));
    // A row that does not fit the 32-bit stride.
    EXPECT_FALSE(image.New(0x7FFFFFFF, 1, 4, 4));
}

TEST(ImageBuffer, SameSizeAndFormatKeepsThePixels)
{
    CImageDataInfo image(5, 4, 4, 1);
    FillPattern(image);
    std::vector<unsigned char> before(image.GetData(), image.GetData() + image.stride * image.height);
    ASSERT_TRUE(image.New(5, 4, 4, 1));
    EXPECT_EQ(0, std::memcmp(before.data(), image.GetData(), before.size()));
    ASSERT_TRUE(image.NewMask(5, 4));
    for (std::int32_t i = 0; i < image.stride * image.height; ++i)
        ASSERT_EQ(image.GetData()[i], 0);
}

TEST(ImageBuffer, AssignmentCopiesAndAnEmptySourceChangesNothing)
{
    CImageDataInfo source(7, 3, 3, 2);
    FillPattern(source);
    CImageDataInfo copy;
    copy = source;
    ASSERT_TRUE(copy.IsValid(true));
    EXPECT_EQ(copy.stride, source.stride);
    EXPECT_EQ(0, std::memcmp(copy.GetData(), source.GetData(), source.stride * source.height));

    const CImageDataInfo empty;
    copy = empty;
    EXPECT_EQ(copy.width, 7);
    EXPECT_TRUE(copy.IsValid(true));
}

TEST(ImageBuffer, ValidityRules)
{
    CImageDataInfo image(10, 10, 1, 1);
    ASSERT_TRUE(image.IsValid(true));
    image.channels = 2;
    EXPECT_FALSE(image.IsValid(false));
    image.channels = 1;
    image.stride = 48;
    EXPECT_FALSE(image.IsValid(false));
    image.stride = 32;
    image.width = 40; // wider than the stride holds
    EXPECT_FALSE(image.IsValid(false));
    image.width = 10;
    image.stride = 64;
    image.height = 11; // more rows than the storage holds
    EXPECT_TRUE(image.IsValid(false));
    EXPECT_FALSE(image.IsValid(true));
    image.height = 10;
    image.FreeData();
    EXPECT_TRUE(image.IsValid(false));
    EXPECT_FALSE(image.IsValid(true));
}

TEST(ImageBuffer, PixelAccessAndColour)
{
    CImageDataInfo grey(4, 2, 1, 2);
    EXPECT_EQ(grey.GetPixelPtr(4, 0), nullptr);
    EXPECT_EQ(grey.GetPixelPtr(-1, 0), nullptr);
    EXPECT_EQ(grey.GetPixelPtr(0, 2), nullptr);
    const std::uint16_t full = 65535;
    std::memcpy(grey.GetPixelPtr(3, 1), &full, 2);
    Vector3d colour;
    ASSERT_TRUE(grey.GetPixelColor(colour, 3, 1));
    EXPECT_DOUBLE_EQ(colour.x, 1.0);
    EXPECT_DOUBLE_EQ(colour.y, 1.0);
    EXPECT_DOUBLE_EQ(colour.z, 1.0);

    CImageDataInfo bgr(2, 2, 3, 1);
    unsigned char* p = bgr.GetPixelPtr(1, 1);
    ASSERT_EQ(p, bgr.GetData() + bgr.stride + 3);
    p[0] = 0;   // blue
    p[1] = 51;  // green
    p[2] = 255; // red
    ASSERT_TRUE(bgr.GetPixelColor(colour, 1, 1));
    EXPECT_DOUBLE_EQ(colour.x, 1.0);
    EXPECT_DOUBLE_EQ(colour.y, 0.2);
    EXPECT_DOUBLE_EQ(colour.z, 0.0);

    Vector3d untouched;
    untouched.x = 7;
    EXPECT_FALSE(bgr.GetPixelColor(untouched, 2, 0));
    EXPECT_EQ(untouched.x, 7);
}

TEST(ImageBuffer, SwapExchangesContents)
{
    CImageDataInfo a(3, 3, 1, 1), b(9, 2, 4, 2);
    unsigned char* aData = a.GetData();
    a.Swap(b);
    EXPECT_EQ(a.width, 9);
    EXPECT_EQ(a.channels, 4);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.GetData(), aData);
    CImageDataInfo moved(std::move(a));
    EXPECT_EQ(moved.width, 9);
    EXPECT_FALSE(a.IsValid(false));
}

std::vector<unsigned char> BlobOf(const CImageDataInfo& image)
{
    std::vector<unsigned char> blob(image.GetBlobSize(true));
    image.WriteBlob(blob.data());
    return blob;
}

TEST(ImageBlob, RoundTripKeepsHeaderAndRows)
{
    CImageDataInfo image(13, 5, 3, 2);
    FillPattern(image);
    const std::vector<unsigned char> blob = BlobOf(image);
    ASSERT_EQ(blob.size(), 31u + 5u * image.stride);
    EXPECT_EQ(ReadBlobI32(blob.data() + 27), 32);

    CImageDataInfo loaded;
    ASSERT_TRUE(loaded.LoadFromBlob(blob.data(), blob.size()));
    EXPECT_EQ(loaded.width, 13);
    EXPECT_EQ(loaded.height, 5);
    EXPECT_EQ(loaded.channels, 3);
    EXPECT_EQ(loaded.bytesPerChannel, 2);
    EXPECT_EQ(loaded.stride, image.stride);
    EXPECT_EQ(0, std::memcmp(loaded.GetData(), image.GetData(), image.stride * image.height));

    CImageDataInfo empty;
    EXPECT_EQ(empty.GetBlobSize(true), 31u);
}

TEST(ImageBlob, DamagedBlobsAreRefusedAndChangeNothing)
{
    CImageDataInfo image(6, 4, 1, 2);
    FillPattern(image);
    const std::vector<unsigned char> good = BlobOf(image);

    struct Damage {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    } damages[] = {
        {"total one byte more than the data", 3, static_cast<std::int32_t>(good.size() + 1)},
        {"alignment field 16", 27, 16},
        {"stride wider than a row but not the rule's", 23, 96},
        {"stride narrower than the rule's", 23, 32},
        {"height times stride past the end", 11, 5},
        {"height that wraps a 32-bit product", 11, 0x08000000},
        {"two channels", 15, 2},
        {"zero width", 7, 0},
        {"negative height", 11, -4},
    };
    for (const Damage& d : damages) {
        std::vector<unsigned char> blob = good;
        WriteBlobI32(blob.data() + d.offset, d.value);
        CImageDataInfo target(2, 2, 4, 1);
        unsigned char* before = target.GetData();
        EXPECT_FALSE(target.LoadFromBlob(blob.data(), blob.size())) << d.what;
        EXPECT_EQ(target.GetData(), before) << d.what;
        EXPECT_EQ(target.width, 2) << d.what;
    }

    CImageDataInfo target;
    EXPECT_FALSE(target.LoadFromBlob(good.data(), good.size() - 1)) << "truncated";
    EXPECT_FALSE(target.LoadFromBlob(good.data(), 30)) << "shorter than the header";
    std::vector<unsigned char> letters = good;
    letters[0] = 'I';
    EXPECT_FALSE(target.LoadFromBlob(letters.data(), letters.size())) << "letters";
}

TEST(IntersectIntRect, EmptyInputsAndTouchingRects)
{
    IntRect out{1, 2, 3, 4};
    EXPECT_FALSE(IntersectIntRect(out, IntRect{0, 0, 10, 10}, IntRect{10, 0, 20, 10}));
    EXPECT_EQ(out, (IntRect{10, 0, 10, 10}));
    EXPECT_FALSE(IntersectIntRect(out, IntRect{0, 0, 0, 10}, IntRect{0, 0, 20, 10}));
    EXPECT_EQ(out, IntRect{});
    IntRect a{0, 0, 10, 10};
    EXPECT_TRUE(IntersectIntRect(a, a, IntRect{5, -5, 20, 5}));
    EXPECT_EQ(a, (IntRect{5, 0, 10, 5}));
}

TEST(ImageTiles, SplitKeepsTheTileAreaAlongAShortSide)
{
    fast_array<IntRect, 1> tiles;
    EXPECT_EQ(SplitImageIntoTiles(tiles, 0, 1000, 300), 1);
    EXPECT_EQ(tiles[0], (IntRect{0, 0, 1000, 300}));
    EXPECT_EQ(SplitImageIntoTiles(tiles, 512, 1000, 300), 2);
    EXPECT_EQ(tiles[0], (IntRect{0, 0, 873, 300}));
    EXPECT_EQ(tiles[1], (IntRect{873, 0, 1000, 300}));
    EXPECT_EQ(SplitImageIntoTiles(tiles, 512, 1200, 1100), 9);
    EXPECT_EQ(tiles[8], (IntRect{1024, 1024, 1200, 1100}));
    EXPECT_EQ(SplitImageIntoTiles(tiles, 512, 0, 100), 0);
}

TEST(ImageTiles, TileSizeForMemory)
{
    platform::MemoryStatus plenty{10'000'000'000ull, 1ull << 47};
    platform::SetMemoryStatusForTesting(&plenty);
    EXPECT_EQ(GetTileSizeForMemory(4, 8), 11180); // sqrt(0.4 × 10^10 ÷ 8 ÷ 4)
    platform::MemoryStatus scarce{1000, 1ull << 47};
    platform::SetMemoryStatusForTesting(&scarce);
    EXPECT_EQ(GetTileSizeForMemory(4, 8), 512);
    platform::MemoryStatus none{0, 0};
    platform::SetMemoryStatusForTesting(&none);
    EXPECT_EQ(GetTileSizeForMemory(6, 8), 512);
    platform::SetMemoryStatusForTesting(nullptr);
    EXPECT_GE(GetTileSizeForMemory(6, 8), 512);
}

TEST(AlignedArrays, ResizeKeepsOnlyAnUnchangedCount)
{
    sse_array<float> floats;
    ASSERT_TRUE(floats.resize(10));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(floats.data()) % 64, 0u);
    floats[3] = 2.5f;
    ASSERT_TRUE(floats.resize(10));
    EXPECT_EQ(floats[3], 2.5f);
    ASSERT_TRUE(floats.resize(0));
    EXPECT_TRUE(floats.empty());
    EXPECT_EQ(floats.data(), nullptr);
    EXPECT_FALSE(floats.resize(static_cast<std::size_t>(-1) / 2));
    EXPECT_TRUE(floats.empty());

    fast_array<IntRect, 1> rects;
    ASSERT_TRUE(rects.resize(3));
    EXPECT_EQ(rects[2], IntRect{});
    EXPECT_EQ(AlignedAlloc64(0), nullptr);
}

// The system allocator, left to itself, raises its mapping threshold past an image that was
// freed, and the next images of that size stay in its arenas once freed. Under the address
// sanitizer its own allocator serves every block, so there is nothing to see.
TEST(AlignedArrays, ImageSizedBlocksAreMappedEvenAfterALargerOneWasFreed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator serves the blocks";
#else
    {
        CImageDataInfo large(4096, 1024, 3, 2); // 24 MiB
        ASSERT_TRUE(large.IsValid());
    }
    const std::size_t before = mallinfo2().hblkhd;
    {
        CImageDataInfo image(1024, 1024, 4, 2); // 8 MiB
        ASSERT_TRUE(image.IsValid());
        EXPECT_GE(mallinfo2().hblkhd, before + std::size_t{8} * 1024 * 1024);
    }
    EXPECT_EQ(mallinfo2().hblkhd, before);
#endif
}

TEST(PixelMoves, CopyExactlyOnePixelAndNothingBeside)
{
    for (std::size_t size = 1; size <= 20; ++size) {
        std::vector<unsigned char> from(size), to(size + 32, 0xEE);
        for (std::size_t i = 0; i < size; ++i)
            from[i] = static_cast<unsigned char>(i + 1);
        MovePixel(to.data() + 16, from.data(), size);
        for (std::size_t i = 0; i < to.size(); ++i) {
            const bool inside = i >= 16 && i < 16 + size;
            ASSERT_EQ(to[i], inside ? from[i - 16] : 0xEE) << "pixel size " << size << " byte " << i;
        }
    }
    // A mirrored row of 3-byte pixels ends exactly at the row's last byte.
    const unsigned char row[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    unsigned char mirrored[10];
    mirrored[9] = 0xEE;
    MovePixels(mirrored, 3, row + 6, -3, 3, 3);
    const unsigned char expected[10] = {7, 8, 9, 4, 5, 6, 1, 2, 3, 0xEE};
    EXPECT_EQ(0, std::memcmp(mirrored, expected, 10));
}

} // namespace
