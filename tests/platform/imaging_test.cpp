#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/color/builtin_profiles.h"
#include "platform/imaging/imaging_factory.h"
#include "tests/support/test_support.h"

namespace {

using platform::Bitmap;
using platform::ImagingFactory;
using platform::PixelFormat;
using platform::PixelRect;

std::shared_ptr<Bitmap> FromBytes(std::uint32_t width, std::uint32_t height, PixelFormat format,
                                  std::uint32_t stride, const std::vector<std::uint8_t>& bytes)
{
    std::shared_ptr<Bitmap> bitmap;
    EXPECT_EQ(ImagingFactory::Instance().CreateBitmapFromMemory(width, height, format, stride,
                                                                 static_cast<std::uint32_t>(bytes.size()),
                                                                 bytes.data(), bitmap),
              S_OK);
    return bitmap;
}

std::vector<std::uint8_t> ReadAll(const platform::BitmapSource& source, std::uint32_t bytesPerPixel)
{
    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(source.GetSize(width, height), S_OK);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * bytesPerPixel);
    EXPECT_EQ(source.CopyPixels(nullptr, width * bytesPerPixel, static_cast<std::uint32_t>(pixels.size()),
                                pixels.data()),
              S_OK);
    return pixels;
}

TEST(ImagingBitmap, RowsFollowTheStrideRule)
{
    struct Case {
        PixelFormat format;
        std::uint32_t width, stride;
    } cases[] = {{PixelFormat::Format24bppBGR, 100, 352},
                 {PixelFormat::Format64bppPBGRA, 1000, 8032},
                 {PixelFormat::Format8bppGray, 1, 32},
                 {PixelFormat::FormatBlackWhite, 1000, 160}};
    for (const Case& c : cases) {
        std::shared_ptr<Bitmap> bitmap;
        ASSERT_EQ(ImagingFactory::Instance().CreateBitmap(c.width, 3, c.format, bitmap), S_OK);
        EXPECT_EQ(bitmap->Stride(), c.stride) << platform::PixelFormatName(c.format);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bitmap->Pixels()) % 64, 0u);
    }
    std::shared_ptr<Bitmap> bitmap;
    EXPECT_EQ(ImagingFactory::Instance().CreateBitmap(0, 3, PixelFormat::Format24bppBGR, bitmap), E_INVALIDARG);
    EXPECT_EQ(ImagingFactory::Instance().CreateBitmap(3, 3, PixelFormat::Null, bitmap), E_INVALIDARG);
    EXPECT_EQ(ImagingFactory::Instance().CreateBitmap(65536, 65536, PixelFormat::Format32bppPBGRA, bitmap),
              E_OUTOFMEMORY);
    EXPECT_EQ(bitmap, nullptr);
}

TEST(ImagingBitmap, MemoryIsCopiedWithItsStrideAndLocksReachThePixels)
{
    std::vector<std::uint8_t> rows(40 + 6, 0);
    for (int i = 0; i < 6; ++i) {
        rows[i] = static_cast<std::uint8_t>(i + 1);
        rows[40 + i] = static_cast<std::uint8_t>(i + 11);
    }
    auto bitmap = FromBytes(2, 2, PixelFormat::Format24bppBGR, 40, rows);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Stride(), 40u);
    rows[0] = 99; // the bitmap holds its own copy
    std::shared_ptr<platform::BitmapLock> lock;
    ASSERT_EQ(bitmap->Lock(nullptr, platform::kBitmapLockRead, lock), S_OK);
    std::uint32_t size = 0, stride = 0;
    std::uint8_t* data = nullptr;
    lock->GetStride(stride);
    lock->GetDataPointer(size, data);
    EXPECT_EQ(stride, 40u);
    EXPECT_EQ(size, 46u);
    EXPECT_EQ(data[0], 1);
    data[40] = 77; // writes through the lock show in the bitmap
    const auto read = ReadAll(*bitmap, 3);
    EXPECT_EQ(read, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 77, 12, 13, 14, 15, 16}));

    std::shared_ptr<Bitmap> refused;
    EXPECT_EQ(ImagingFactory::Instance().CreateBitmapFromMemory(2, 2, PixelFormat::Format24bppBGR, 40, 45,
                                                                 rows.data(), refused),
              E_INVALIDARG);
    EXPECT_EQ(ImagingFactory::Instance().CreateBitmapFromMemory(2, 2, PixelFormat::Format24bppBGR, 5, 100,
                                                                 rows.data(), refused),
              E_INVALIDARG);
    PixelRect outside{1, 1, 2, 1};
    std::uint8_t buffer[16];
    EXPECT_EQ(bitmap->CopyPixels(&outside, 16, 16, buffer), E_INVALIDARG);
    EXPECT_EQ(bitmap->CopyPixels(nullptr, 6, 11, buffer), WINCODEC_ERR_INSUFFICIENTBUFFER);
}

struct ConversionCase {
    const char* what;
    PixelFormat from;
    std::vector<std::uint8_t> pixel;
    std::vector<std::uint8_t> pbgra;
};

TEST(ImagingConverter, ToPremultipliedBgra)
{
    const ConversionCase cases[] = {
        {"24bppBGR", PixelFormat::Format24bppBGR, {10, 20, 30}, {10, 20, 30, 255}},
        {"24bppRGB", PixelFormat::Format24bppRGB, {10, 20, 30}, {30, 20, 10, 255}},
        {"straight BGRA", PixelFormat::Format32bppBGRA, {200, 100, 50, 128}, {100, 50, 25, 128}},
        {"premultiplied stays", PixelFormat::Format32bppPBGRA, {100, 50, 25, 128}, {100, 50, 25, 128}},
        {"8bppGray", PixelFormat::Format8bppGray, {77}, {77, 77, 77, 255}},
        {"48bppBGR", PixelFormat::Format48bppBGR, {0xFF, 0xFF, 0x80, 0x80, 0, 0}, {255, 128, 0, 255}},
        {"64bppPBGRA", PixelFormat::Format64bppPBGRA, {0, 0x40, 0, 0x20, 0, 0, 0, 0x80}, {64, 32, 0, 128}},
        {"BlackWhite", PixelFormat::FormatBlackWhite, {0x80}, {255, 255, 255, 255}},
    };
    for (const ConversionCase& c : cases) {
        std::vector<std::uint8_t> row = c.pixel;
        row.resize(64, 0);
        auto bitmap = FromBytes(1, 1, c.from, 64, row);
        std::shared_ptr<platform::FormatConverter> converter;
        ASSERT_EQ(ImagingFactory::Instance().CreateFormatConverter(converter), S_OK);
        ASSERT_EQ(converter->Initialize(bitmap, PixelFormat::Format32bppPBGRA), S_OK) << c.what;
        PixelFormat format;
        converter->GetPixelFormat(format);
        EXPECT_EQ(format, PixelFormat::Format32bppPBGRA);
        EXPECT_EQ(ReadAll(*converter, 4), c.pbgra) << c.what;
        EXPECT_EQ(converter->Initialize(bitmap, PixelFormat::Format32bppPBGRA), WINCODEC_ERR_WRONGSTATE);
    }

    std::shared_ptr<platform::FormatConverter> converter;
    ImagingFactory::Instance().CreateFormatConverter(converter);
    std::uint8_t buffer[4];
    EXPECT_EQ(converter->CopyPixels(nullptr, 4, 4, buffer), WINCODEC_ERR_NOTINITIALIZED);
    // Indexed pixels convert through their palette (bitmap_palette_test.cpp): without one, not at all.
    auto indexed = FromBytes(1, 1, PixelFormat::Format8bppIndexed, 32, std::vector<std::uint8_t>(32));
    EXPECT_EQ(converter->Initialize(indexed, PixelFormat::Format32bppPBGRA), WINCODEC_ERR_PALETTEUNAVAILABLE);
    auto cmyk = FromBytes(1, 1, PixelFormat::Format32bppCMYK, 32, std::vector<std::uint8_t>(32));
    EXPECT_EQ(converter->Initialize(cmyk, PixelFormat::Format32bppPBGRA), WINCODEC_ERR_UNSUPPORTEDOPERATION);
}

TEST(ImagingScaler, EveryOutputPixelIsTheMeanOfTheAreaItCovers)
{
    struct Case {
        std::vector<std::uint8_t> row;
        std::uint32_t width;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {{0, 100, 200, 255}, 2, {50, 228}},     // whole pixels: (200 + 255) / 2 = 227.5
        {{0, 90, 180}, 2, {30, 150}},           // 1.5 source pixels each
        {{40}, 3, {40, 40, 40}},                // enlarging repeats
        {{10, 20, 30, 40, 50}, 1, {30}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = c.row;
        bytes.resize(64, 0);
        auto bitmap = FromBytes(static_cast<std::uint32_t>(c.row.size()), 1, PixelFormat::Format8bppGray, 64, bytes);
        std::shared_ptr<platform::BitmapScaler> scaler;
        ImagingFactory::Instance().CreateBitmapScaler(scaler);
        ASSERT_EQ(scaler->Initialize(bitmap, c.width, 1), S_OK);
        EXPECT_EQ(ReadAll(*scaler, 1), c.expected);
    }

    // Both directions at once over a 16-bit two-channel-free format.
    std::vector<std::uint8_t> square(2 * 64, 0);
    const std::uint16_t values[4] = {0, 1000, 3000, 60000};
    std::memcpy(square.data(), values, 4);
    std::memcpy(square.data() + 64, values + 2, 4);
    auto bitmap = FromBytes(2, 2, PixelFormat::Format16bppGray, 64, square);
    std::shared_ptr<platform::BitmapScaler> scaler;
    ImagingFactory::Instance().CreateBitmapScaler(scaler);
    ASSERT_EQ(scaler->Initialize(bitmap, 1, 1), S_OK);
    const auto mean = ReadAll(*scaler, 2);
    std::uint16_t value;
    std::memcpy(&value, mean.data(), 2);
    EXPECT_EQ(value, 16000);
}

TEST(ImagingClipperAndFlipRotator, MovePixelsWhole)
{
    // 3 × 2 pixels of 3 bytes each, pixel value = its letter: a b c / d e f.
    std::vector<std::uint8_t> bytes(64 * 2, 0);
    const char* letters = "abcdef";
    for (int i = 0; i < 6; ++i)
        std::memset(bytes.data() + (i / 3) * 64 + (i % 3) * 3, letters[i], 3);
    auto bitmap = FromBytes(3, 2, PixelFormat::Format24bppBGR, 64, bytes);

    auto letterString = [](const std::vector<std::uint8_t>& pixels) {
        std::string text;
        for (std::size_t i = 0; i < pixels.size(); i += 3)
            text += static_cast<char>(pixels[i]);
        return text;
    };

    std::shared_ptr<platform::BitmapClipper> clipper;
    ImagingFactory::Instance().CreateBitmapClipper(clipper);
    EXPECT_EQ(clipper->Initialize(bitmap, PixelRect{2, 0, 2, 2}), E_INVALIDARG);
    ASSERT_EQ(clipper->Initialize(bitmap, PixelRect{1, 0, 2, 2}), S_OK);
    EXPECT_EQ(letterString(ReadAll(*clipper, 3)), "bcef");

    struct Case {
        std::uint32_t options;
        std::uint32_t width;
        const char* expected;
    } cases[] = {
        {platform::kTransformRotate0, 3, "abcdef"},
        {platform::kTransformRotate90, 2, "daebfc"},
        {platform::kTransformRotate180, 3, "fedcba"},
        {platform::kTransformRotate270, 2, "cfbead"},
        {platform::kTransformFlipHorizontal, 3, "cbafed"},
        {platform::kTransformFlipVertical, 3, "defabc"},
        {platform::kTransformRotate90 | platform::kTransformFlipHorizontal, 2, "adbecf"},
    };
    for (const Case& c : cases) {
        std::shared_ptr<platform::BitmapFlipRotator> rotator;
        ImagingFactory::Instance().CreateBitmapFlipRotator(rotator);
        ASSERT_EQ(rotator->Initialize(bitmap, c.options), S_OK);
        std::uint32_t width = 0, height = 0;
        rotator->GetSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(letterString(ReadAll(*rotator, 3)), c.expected) << c.options;
    }
    std::shared_ptr<platform::BitmapFlipRotator> rotator;
    ImagingFactory::Instance().CreateBitmapFlipRotator(rotator);
    EXPECT_EQ(rotator->Initialize(bitmap, 4), E_INVALIDARG);
}

TEST(ImagingColorContext, ProfilesExifSpacesAndRefusals)
{
    auto& factory = ImagingFactory::Instance();
    const std::vector<std::uint8_t>& srgb = platform::BuiltinProfileBytes(0);

    std::shared_ptr<platform::ColorContext> context;
    factory.CreateColorContext(context);
    platform::ColorContextType type;
    context->GetType(type);
    EXPECT_EQ(type, platform::ColorContextType::Uninitialized);
    ASSERT_EQ(context->InitializeFromMemory(srgb.data(), static_cast<std::uint32_t>(srgb.size())), S_OK);
    context->GetType(type);
    EXPECT_EQ(type, platform::ColorContextType::Profile);
    std::uint32_t size = 0;
    ASSERT_EQ(context->GetProfileBytes(0, nullptr, size), S_OK);
    EXPECT_EQ(size, srgb.size());
    EXPECT_EQ(context->InitializeFromExifColorSpace(1), WINCODEC_ERR_WRONGSTATE);

    std::shared_ptr<platform::ColorContext> exif;
    factory.CreateColorContext(exif);
    EXPECT_EQ(exif->InitializeFromExifColorSpace(3), E_INVALIDARG);
    ASSERT_EQ(exif->InitializeFromExifColorSpace(1), S_OK);
    std::uint32_t space = 0;
    exif->GetExifColorSpace(space);
    EXPECT_EQ(space, 1u);

    std::shared_ptr<platform::ColorContext> bad;
    factory.CreateColorContext(bad);
    const std::uint8_t garbage[200] = {1, 2, 3};
    EXPECT_TRUE(Failed(bad->InitializeFromMemory(garbage, sizeof(garbage))));
    EXPECT_EQ(bad->InitializeFromMemory(garbage, 0), E_INVALIDARG);

    testsupport::TempDir folder;
    EXPECT_EQ(bad->InitializeFromFilename(folder / "missing.icc"), HResultFromWin32(ERROR_FILE_NOT_FOUND));
    {
        std::ofstream file(folder / "adobe.icc", std::ios::binary);
        const auto& adobe = platform::BuiltinProfileBytes(1);
        file.write(reinterpret_cast<const char*>(adobe.data()), static_cast<std::streamsize>(adobe.size()));
    }
    ASSERT_EQ(bad->InitializeFromFilename(folder / "adobe.icc"), S_OK);
    bad->GetProfileBytes(0, nullptr, size);
    EXPECT_EQ(size, platform::BuiltinProfileBytes(1).size());
}

} // namespace
