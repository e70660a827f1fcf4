#include "foundation/wic_wrappers.h"

#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/image_data_info.h"
#include "platform/color/builtin_profiles.h"
#include "tests/support/test_support.h"

namespace {

TEST(WICWrappers, FailedCreationFromMemoryGivesTheErrorLineAndAnEmptyWrapper)
{
    testsupport::DebugCapture capture;
    CWICBitmap bitmap;
    std::vector<std::uint8_t> rows(64 * 4, 0);
    ASSERT_EQ(bitmap.Create(4, 4, GUID_WICPixelFormat24bppBGR, rows.data(), 64 * 4, 64), S_OK);
    EXPECT_EQ(bitmap.width, 4u);
    EXPECT_EQ(bitmap.stride, 64u);
    EXPECT_EQ(bitmap.bitsPerPixel, 24u);
    EXPECT_EQ(bitmap.channelCount, 3u);
    EXPECT_EQ(bitmap.dpiX, 96.0);

    EXPECT_EQ(bitmap.Create(4, 4, GUID_WICPixelFormat24bppBGR, rows.data(), 100, 64), E_INVALIDARG);
    EXPECT_FALSE(bitmap);
    EXPECT_EQ(bitmap.width, 0u);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0],
              "[CWICBitmap::Create] Error: 0x80070057. Source: CWICBitmap::Create::CreateBitmapFromMemory\r\n");
}

TEST(WICWrappers, LockingAnEmptyBitmapThrowsUnexpected)
{
    testsupport::DebugCapture capture;
    CWICBitmap empty;
    CWICLockedBitmapData lock;
    try {
        empty.LockRect(lock);
        FAIL() << "no throw";
    } catch (HRESULT hr) {
        EXPECT_EQ(hr, E_UNEXPECTED);
    }
    EXPECT_EQ(capture.text(), "[CWICBitmap::LockRect] Error: 0x8000FFFF. Source: \r\n");

    EXPECT_THROW(lock._UpdateInfo(), HRESULT);
    EXPECT_TRUE(capture.contains("[CWICWrapper<struct IWICBitmapLock>::_UpdateInfo] Error: 0x8000FFFF."));
}

TEST(WICWrappers, ScalerFactorLimitsAndSizes)
{
    CWICBitmap source;
    ASSERT_EQ(source.Create(101, 101, GUID_WICPixelFormat32bppPBGRA), S_OK);
    CWICBitmapScaler scaler;
    {
        testsupport::DebugCapture capture;
        EXPECT_EQ(scaler.Create(source.object, 0.00001), E_INVALIDARG);
        EXPECT_TRUE(capture.contains("[CWICBitmapScaler::Create] Error: 0x80070057. Source: Attach"));
        EXPECT_EQ(scaler.Create(nullptr, 0.5), E_INVALIDARG);
    }
    ASSERT_EQ(scaler.Create(source.object, 0.5), S_OK);
    EXPECT_EQ(scaler.width, 51u);
    EXPECT_EQ(scaler.height, 51u);
    EXPECT_EQ(scaler.pixelFormat, GUID_WICPixelFormat32bppPBGRA);
    EXPECT_EQ(scaler.Create(source.object, 0.0001), S_OK);
    EXPECT_EQ(scaler.width, 1u);
    CWICBitmap tiny;
    ASSERT_EQ(tiny.Create(1, 1, GUID_WICPixelFormat8bppGray), S_OK);
    EXPECT_EQ(scaler.Create(tiny.object, 10000.0), S_OK);
    EXPECT_EQ(scaler.height, 10000u);
}

TEST(WICWrappers, PixelFormatFactsComeFromTheCache)
{
    std::uint32_t bits = 7, channels = 7;
    EXPECT_EQ(WICGetPixelFormatInfo(GUID_WICPixelFormatNull, bits, channels), E_INVALIDARG);
    EXPECT_EQ(bits, 7u);
    EXPECT_EQ(channels, 7u);
    ASSERT_EQ(WICGetPixelFormatInfo(GUID_WICPixelFormat48bppBGR, bits, channels), S_OK);
    EXPECT_EQ(bits, 48u);
    EXPECT_EQ(channels, 3u);
    const std::uint64_t lookups = platform::PixelFormatInfoLookups();
    ASSERT_EQ(WICGetPixelFormatInfo(GUID_WICPixelFormat48bppBGR, bits, channels), S_OK);
    EXPECT_EQ(platform::PixelFormatInfoLookups(), lookups);
}

TEST(WICWrappers, CacheAndStandardContextsAreFilledOnceUnderConcurrentUse)
{
    const WICPixelFormatGUID formats[] = {GUID_WICPixelFormat8bppGray,   GUID_WICPixelFormat16bppGray,
                                          GUID_WICPixelFormat24bppRGB,   GUID_WICPixelFormat64bppRGBA,
                                          GUID_WICPixelFormat96bppRGBFloat, GUID_WICPixelFormat2bppGray};
    const std::uint64_t before = platform::PixelFormatInfoLookups();
    std::vector<CWICColorContext*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round)
                for (WICPixelFormatGUID format : formats) {
                    std::uint32_t bits = 0, channels = 0;
                    WICGetPixelFormatInfo(format, bits, channels);
                }
            seen[t] = &GetStandardColorContext(4);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Each format was looked up at most once, however the threads met.
    EXPECT_LE(platform::PixelFormatInfoLookups() - before, std::size(formats));
    for (CWICColorContext* context : seen)
        EXPECT_EQ(context, seen[0]);
    EXPECT_EQ(seen[0]->contextType, 1u);
}

TEST(WICWrappers, StandardColorContexts)
{
    CWICColorContext& srgb = GetStandardColorContext(0);
    EXPECT_EQ(&srgb, &GetStandardColorContext(0));
    EXPECT_EQ(srgb.contextType, 1u);
    EXPECT_EQ(srgb.profileSize, platform::BuiltinProfileBytes(0).size());

    testsupport::DebugCapture capture;
    CWICColorContext& none = GetStandardColorContext(7);
    EXPECT_FALSE(none);
    EXPECT_EQ(&none, &GetStandardColorContext(7));
}

TEST(WICWrappers, ColorContextsFromMemoryFileAndExifSpace)
{
    CWICColorContext context;
    const auto& adobe = platform::BuiltinProfileBytes(1);
    ASSERT_EQ(context.CreateFromMemory(adobe.data(), static_cast<std::uint32_t>(adobe.size())), S_OK);
    EXPECT_EQ(context.CreateFromMemory(adobe.data(), 0), E_INVALIDARG);
    EXPECT_TRUE(context);
    EXPECT_EQ(context.profileSize, adobe.size());

    ASSERT_EQ(context.CreateFromExifColorSpace(1), S_OK);
    EXPECT_EQ(context.contextType, 2u);
    EXPECT_EQ(context.exifColorSpace, 1u);

    testsupport::DebugCapture capture;
    testsupport::TempDir folder;
    EXPECT_TRUE(Failed(context.CreateFromFile(folder / "none.icc")));
    EXPECT_FALSE(context);
    EXPECT_TRUE(capture.contains("[CWICColorContext::CreateFromFile] Error: 0x80070002. Source: InitializeFromFilename"));
}

TEST(WICWrappers, ConvertedCopiesAreInPremultipliedBgra)
{
    std::vector<std::uint8_t> rows(64, 0);
    rows[0] = 200;
    rows[1] = 100;
    rows[2] = 50;
    rows[3] = 128;
    CWICBitmap straight;
    ASSERT_EQ(straight.Create(1, 1, GUID_WICPixelFormat32bppBGRA, rows.data(), 64, 64), S_OK);
    CWICBitmap converted;
    ASSERT_EQ(converted.CreateConverted(straight.object), S_OK);
    EXPECT_EQ(converted.pixelFormat, GUID_WICPixelFormat32bppPBGRA);
    CWICLockedBitmapData lock;
    ASSERT_EQ(converted.LockRect(lock), S_OK);
    EXPECT_EQ(lock.data[0], 100);
    EXPECT_EQ(lock.data[3], 128);

    CWICBitmap copy;
    ASSERT_EQ(copy.CreateConverted(converted.object), S_OK);
    EXPECT_NE(copy.Get(), converted.Get());
}

TEST(WICWrappers, SwapMovesObjectsAndFactsBothWays)
{
    CWICBitmap a, b;
    ASSERT_EQ(a.Create(3, 2, GUID_WICPixelFormat8bppGray), S_OK);
    ASSERT_EQ(b.Swap(a), S_OK);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.width, 0u);
    EXPECT_EQ(b.width, 3u);
    ASSERT_EQ(a.Create(7, 7, GUID_WICPixelFormat16bppGray), S_OK);
    ASSERT_EQ(a.Swap(b), S_OK);
    EXPECT_EQ(a.width, 3u);
    EXPECT_EQ(b.width, 7u);
    EXPECT_EQ(b.bitsPerPixel, 16u);
}

TEST(WICWrappers, ClipperAndFlipRotatorKeepTheirParameters)
{
    CWICBitmap source;
    ASSERT_EQ(source.Create(10, 4, GUID_WICPixelFormat24bppBGR), S_OK);
    CWICBitmapClipper clipper;
    ASSERT_EQ(clipper.Create(source.object, nullptr), S_OK);
    EXPECT_EQ(clipper.rect.width, 10);
    const WICRect part{2, 1, 3, 2};
    ASSERT_EQ(clipper.Create(source.object, &part), S_OK);
    EXPECT_EQ(clipper.width, 3u);
    EXPECT_EQ(clipper.rect.x, 2);
    testsupport::DebugCapture capture;
    const WICRect outside{9, 0, 3, 2};
    EXPECT_EQ(clipper.Create(source.object, &outside), E_INVALIDARG);
    EXPECT_TRUE(capture.contains("[CWICBitmapClipper::Create] Error: 0x80070057. Source: Initialize"));
    EXPECT_EQ(clipper.rect.width, 0);

    CWICBitmapFlipRotator rotator;
    ASSERT_EQ(rotator.Create(source.object, platform::kTransformRotate90), S_OK);
    EXPECT_EQ(rotator.width, 4u);
    EXPECT_EQ(rotator.height, 10u);
    EXPECT_EQ(rotator.options, platform::kTransformRotate90);
}

// ---- image buffers kept in a locked bitmap ----

TEST(BitmapBackedImage, AllocatesLocksAndReusesLikeABuffer)
{
    CImageDataInfo image(100, 10, 3, 1, 1);
    ASSERT_TRUE(image.IsValid(true));
    EXPECT_EQ(image.stride, 352);
    EXPECT_EQ(image.GetData(), image.lock.data);
    EXPECT_EQ(image.bitmap.pixelFormat, GUID_WICPixelFormat24bppBGR);
    image.GetPixelPtr(99, 9)[2] = 42;
    ASSERT_TRUE(image.New(100, 10, 3, 1));
    EXPECT_EQ(image.GetPixelPtr(99, 9)[2], 42);

    image.FreeData();
    EXPECT_FALSE(image.IsValid(true));
    EXPECT_TRUE(image.bitmap);
    image.PrepareData();
    EXPECT_TRUE(image.IsValid(true));
    EXPECT_EQ(image.GetPixelPtr(99, 9)[2], 42);

    CImageDataInfo odd(4, 4, 3, 3, 1); // no bitmap format for three bytes per channel
    EXPECT_FALSE(odd.IsValid(false));
}

TEST(BitmapBackedImage, CopiesSwapsAndBlobsMeetBufferImages)
{
    CImageDataInfo plain(9, 5, 4, 2);
    for (std::int32_t i = 0; i < plain.stride * plain.height; ++i)
        plain.GetData()[i] = static_cast<unsigned char>(i * 7);

    CImageDataInfo held;
    held.storageMode = 1;
    held = plain;
    ASSERT_TRUE(held.IsValid(true));
    EXPECT_EQ(held.storageMode, 1u);
    EXPECT_EQ(held.bitmap.pixelFormat, GUID_WICPixelFormat64bppPBGRA);
    EXPECT_EQ(0, std::memcmp(held.GetData(), plain.GetData(), plain.stride * plain.height));

    std::vector<unsigned char> blob(plain.GetBlobSize(true));
    plain.WriteBlob(blob.data());
    CImageDataInfo loaded;
    loaded.storageMode = 1;
    ASSERT_TRUE(loaded.LoadFromBlob(blob.data(), blob.size()));
    EXPECT_TRUE(loaded.bitmap);
    EXPECT_EQ(0, std::memcmp(loaded.GetData(), plain.GetData(), plain.stride * plain.height));

    CImageDataInfo other(2, 2, 1, 1, 1);
    other.Swap(held);
    EXPECT_EQ(other.width, 9);
    EXPECT_EQ(held.width, 2);
    EXPECT_TRUE(other.IsValid(true));
    EXPECT_TRUE(held.IsValid(true));
    EXPECT_EQ(other.GetData(), other.lock.data);

    CImageDataInfo moved(std::move(other));
    EXPECT_TRUE(moved.IsValid(true));
    EXPECT_EQ(moved.storageMode, 1u);

    Vector3d colour;
    ASSERT_TRUE(moved.GetPixelColor(colour, 0, 0));
    moved.UpdateHeaderFromBitmap();
    EXPECT_EQ(moved.bytesPerChannel, 2);
    moved.Empty();
    moved.UpdateHeaderFromBitmap();
    EXPECT_EQ(moved.width, 0);
}

} // namespace
