// File kinds by name, decoder opening with its fallback, orientation and bitmap conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "imagefile/frame_decoding.h"
#include "imagefile/image_file.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageFile;
using platform::PixelFormat;
using platform::codecs::Container;

platform::ImagingFactory* Factory() { return &platform::ImagingFactory::Instance(); }

TEST(FileKinds, RawNamesAreToldByTheirLowerCasedExtension)
{
    const std::pair<const char*, bool> cases[] = {
        {"/photos/DSC_0001.NEF", true}, {"a.cr2", true},     {"a.3fr", true},   {"a.ne", false},
        {"a.raw2", false},              {"noextension", false}, {"", false},     {"folder.nef/photo", false},
        {"a.jpg", false},               {"a.f.arw", true},
    };
    for (const auto& [path, raw] : cases)
        EXPECT_EQ(IsRawFileName(path), raw) << path;
}

TEST(FileKinds, ExtensionIsTheLowerCasedTextAfterTheLastDot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b.JpG", "jpg"}, {"b.tar.GZ", "gz"}, {"noext", ""}, {"/a.b/c", ""}, {"x.", ""}, {"a.j|g", ""},
    };
    for (const auto& [path, expected] : cases) {
        std::string extension;
        EXPECT_EQ(GetFileExtension(path, extension), std::strlen(expected)) << path;
        EXPECT_EQ(extension, expected) << path;
    }
}

TEST(FileKinds, ContainerByExtensionLooksAtThreeAndFourLettersOnly)
{
    const std::pair<const char*, GUID> cases[] = {
        {"jpg", GUID_ContainerFormatJpeg}, {"JPG", GUID_ContainerFormatJpeg}, {"jfif", GUID_ContainerFormatJpeg},
        {"dib", GUID_ContainerFormatBmp},  {"tiff", GUID_ContainerFormatTiff}, {"png", GUID_ContainerFormatPng},
        {"hif", GUID_ContainerFormatHeif}, {"heic", GUID_ContainerFormatHeif}, {"jpeg2", GUID{}},
        {"j", GUID{}},                     {"heics", GUID{}},                 {"gif", GUID{}},
    };
    for (const auto& [extension, container] : cases)
        EXPECT_TRUE(GetContainerFormatFromExtension(extension) == container) << extension;
}

class OpenDecoder : public ::testing::Test {
protected:
    int Open(const std::filesystem::path& path, GUID& container)
    {
        return OpenFrameDecoder(path.string(), Factory(), stream_, decoder_, frame_, container);
    }

    testsupport::TempDir dir_;
    std::shared_ptr<DECODER_STREAM> stream_;
    std::unique_ptr<platform::codecs::ImageDecoder> decoder_;
    std::shared_ptr<platform::codecs::FrameDecoder> frame_;
};

TEST_F(OpenDecoder, PngNamedJpgOpensThroughTheFallbackAndReportsPng)
{
    const auto path = dir_ / "really-a-png.jpg";
    std::filesystem::copy_file(testsupport::PhotoFixture("coffee.png"), path);
    std::string extension;
    GetFileExtension(path.string(), extension);
    GUID container = GetContainerFormatFromExtension(extension);
    ASSERT_EQ(Open(path, container), ERR_OK);
    EXPECT_TRUE(container == GUID_ContainerFormatPng);
    ASSERT_TRUE(frame_);
    EXPECT_EQ(frame_->GetContainer(), Container::Png);
    EXPECT_EQ(frame_->Width(), 600u);
    ASSERT_TRUE(stream_);
    EXPECT_EQ(stream_->path, path);
}

TEST_F(OpenDecoder, EveryContainerIsTriedWhenNoneIsGiven)
{
    const auto path = dir_ / "photo.heic"; // a JPEG: there is no HEIF decoder to take it
    testsupport::WritePhoto(path, Container::Jpeg);
    GUID container{};
    ASSERT_EQ(Open(path, container), ERR_OK);
    EXPECT_TRUE(container == GUID_ContainerFormatJpeg);
    container = GUID_ContainerFormatHeif;
    ASSERT_EQ(Open(path, container), ERR_OK);
    EXPECT_TRUE(container == GUID_ContainerFormatJpeg);
}

TEST_F(OpenDecoder, FailuresGiveTheirCodes)
{
    GUID container{};
    EXPECT_EQ(OpenFrameDecoder("", Factory(), stream_, decoder_, frame_, container), ERR_BAD_ARGUMENT);
    EXPECT_EQ(OpenFrameDecoder((dir_ / "x.jpg").string(), nullptr, stream_, decoder_, frame_, container),
              ERR_BAD_ARGUMENT);
    EXPECT_EQ(Open(dir_ / "missing.jpg", container), ERR_FILE_NOT_ACCESSIBLE);
    std::ofstream(dir_ / "text.jpg") << "not a photo at all";
    container = GUID_ContainerFormatJpeg;
    EXPECT_EQ(Open(dir_ / "text.jpg", container), ERR_FORMAT_NOT_IDENTIFIED);
    EXPECT_FALSE(frame_);
    EXPECT_FALSE(stream_);
    // A container of the program's own has no decoder to create.
    container = GUID_ContainerFormatPpm;
    EXPECT_EQ(Open(dir_ / "text.jpg", container), ERR_UNEXPECTED);
}

// ---- Orientation --------------------------------------------------------------------------

std::shared_ptr<platform::Bitmap> NumberedBitmap(int w, int h)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    for (int i = 0; i < w * h; ++i)
        pixels[3 * i] = static_cast<std::uint8_t>(i);
    std::shared_ptr<platform::Bitmap> bitmap;
    EXPECT_TRUE(Succeeded(Factory()->CreateBitmapFromMemory(w, h, PixelFormat::Format24bppBGR, w * 3,
                                                            static_cast<std::uint32_t>(pixels.size()),
                                                            pixels.data(), bitmap)));
    return bitmap;
}

std::shared_ptr<platform::codecs::FrameDecoder> FrameWithOrientation(const std::filesystem::path& path,
                                                                     const platform::PropVariant& orientation)
{
    testsupport::WritePhoto(path, Container::Jpeg, 16, 8, {},
                            testsupport::WithMetadata([&](platform::metadata::MetadataQueryWriter& w) {
                                w.SetMetadataByName("/app1/ifd/{ushort=274}", orientation);
                            }));
    return testsupport::DecodePhoto(path, Container::Jpeg);
}

TEST(ExifOrientation, EveryOrientationTurnsThePictureUpright)
{
    testsupport::TempDir dir;
    const int w = 3, h = 2;
    auto source = NumberedBitmap(w, h);
    ASSERT_TRUE(source);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        auto frame = FrameWithOrientation(dir / "o.jpg", platform::PropVariant::UInt(platform::VT_UI2, orientation));
        ASSERT_TRUE(frame);
        std::shared_ptr<platform::Bitmap> upright;
        ASSERT_EQ(ApplyExifOrientation(Factory(), frame.get(), source, upright), ERR_OK);
        ASSERT_TRUE(upright);
        std::uint32_t uw = 0, uh = 0;
        upright->GetSize(uw, uh);
        const bool swapped = orientation >= 5;
        ASSERT_EQ(uw, static_cast<std::uint32_t>(swapped ? h : w));
        ASSERT_EQ(uh, static_cast<std::uint32_t>(swapped ? w : h));
        std::vector<std::uint8_t> pixels(uw * uh * 3);
        ASSERT_TRUE(Succeeded(upright->CopyPixels(nullptr, uw * 3, static_cast<std::uint32_t>(pixels.size()), pixels.data())));
        for (int y = 0; y < static_cast<int>(uh); ++y) {
            for (int x = 0; x < static_cast<int>(uw); ++x) {
                int sx = 0, sy = 0;
                phototest::StoredPosition(orientation, w, h, x, y, sx, sy);
                EXPECT_EQ(pixels[3 * (y * uw + x)], sy * w + sx) << x << "," << y;
            }
        }
        if (orientation == 1) {
            EXPECT_EQ(upright, source);
        }
    }
}

TEST(ExifOrientation, MissingOrUnusableOrientationLeavesTheBitmapAsItIs)
{
    testsupport::TempDir dir;
    auto source = NumberedBitmap(3, 2);
    const platform::PropVariant unusable[] = {
        platform::PropVariant::UInt(platform::VT_UI2, 9),
        platform::PropVariant::UInt(platform::VT_UI2, 0),
        platform::PropVariant::Text(platform::VT_LPSTR, std::string("6")),
    };
    for (const auto& value : unusable) {
        auto frame = FrameWithOrientation(dir / "o.jpg", value);
        ASSERT_TRUE(frame);
        std::shared_ptr<platform::Bitmap> upright;
        EXPECT_EQ(ApplyExifOrientation(Factory(), frame.get(), source, upright), ERR_OK);
        EXPECT_EQ(upright, source);
    }
    std::shared_ptr<platform::Bitmap> upright;
    EXPECT_EQ(ApplyExifOrientation(Factory(), nullptr, source, upright), ERR_OK);
    EXPECT_EQ(upright, source);
}

TEST(ExifOrientation, OrientationSixJpegReadsUpright)
{
    testsupport::TempDir dir;
    const auto path = dir / "portrait.jpg";
    // Stored 16 × 8: left half black, right half white. Upright it is 8 × 16, black above white.
    testsupport::WritePhoto(
        path, Container::Jpeg, 16, 8, [](std::uint32_t x, std::uint32_t, std::uint8_t bgr[3]) { bgr[0] = bgr[1] = bgr[2] = x < 8 ? 0 : 255; },
        testsupport::WithMetadata([](platform::metadata::MetadataQueryWriter& w) {
            w.SetMetadataByName("/app1/ifd/{ushort=274}", platform::PropVariant::UInt(platform::VT_UI2, 6));
        }));
    std::shared_ptr<DECODER_STREAM> stream;
    std::unique_ptr<platform::codecs::ImageDecoder> decoder;
    std::shared_ptr<platform::codecs::FrameDecoder> frame;
    GUID container = GUID_ContainerFormatJpeg;
    ASSERT_EQ(OpenFrameDecoder(path.string(), Factory(), stream, decoder, frame, container), ERR_OK);
    std::shared_ptr<platform::Bitmap> stored, upright;
    ASSERT_TRUE(Succeeded(Factory()->CreateBitmapFromSource(frame, stored)));
    ASSERT_EQ(ApplyExifOrientation(Factory(), frame.get(), stored, upright), ERR_OK);
    CImageDataInfo image;
    ASSERT_EQ(CopyBitmapToImage(Factory(), upright, image, 1, nullptr), ERR_OK);
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 16);
    EXPECT_LT(image.GetPixelPtr(4, 3)[0], 30);
    EXPECT_GT(image.GetPixelPtr(4, 12)[0], 225);
}

// ---- Bitmap conversion --------------------------------------------------------------------

std::shared_ptr<platform::Bitmap> MakeBitmap(PixelFormat format, std::uint32_t width, const std::vector<std::uint8_t>& row,
                                             const std::vector<std::uint32_t>& palette = {})
{
    std::shared_ptr<platform::Bitmap> bitmap;
    EXPECT_TRUE(Succeeded(Factory()->CreateBitmapFromMemory(width, 1, format, static_cast<std::uint32_t>(row.size()),
                                                            static_cast<std::uint32_t>(row.size()), row.data(), bitmap)));
    if (bitmap && !palette.empty())
        bitmap->SetPalette(palette);
    return bitmap;
}

template <class T>
std::vector<std::uint8_t> Bytes(std::initializer_list<T> values)
{
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

std::vector<std::uint8_t> Row(const CImageDataInfo& image)
{
    const std::size_t size = static_cast<std::size_t>(image.width) * image.channels * image.bytesPerChannel;
    return std::vector<std::uint8_t>(image.GetData(), image.GetData() + size);
}

struct ConversionCase {
    const char* name;
    PixelFormat format;
    std::uint32_t width;
    std::vector<std::uint8_t> row;
    std::vector<std::uint32_t> palette;
    int order;
    bool alphaOutput;
    int channels;
    int bytesPerChannel;
    std::vector<std::uint8_t> expected;
    std::vector<std::uint8_t> expectedAlpha; // empty: the alpha output stays empty
};

std::vector<ConversionCase> ConversionCases()
{
    using V = std::vector<std::uint8_t>;
    const std::vector<std::uint32_t> sixteen(16, 0x80102030u);
    return {
        {"24bppRGB asked blue-first swaps", PixelFormat::Format24bppRGB, 2, {1, 2, 3, 4, 5, 6}, {}, 1, false, 3, 1, {3, 2, 1, 6, 5, 4}, {}},
        {"24bppBGR asked blue-first is copied", PixelFormat::Format24bppBGR, 1, {1, 2, 3}, {}, 1, false, 3, 1, {1, 2, 3}, {}},
        {"48bppRGB asked red-first is copied", PixelFormat::Format48bppRGB, 1, Bytes<std::uint16_t>({100, 200, 300}), {}, 0, false, 3, 2,
         Bytes<std::uint16_t>({100, 200, 300}), {}},
        {"48bppRGB asked blue-first swaps", PixelFormat::Format48bppRGB, 1, Bytes<std::uint16_t>({100, 200, 300}), {}, 1, false, 3, 2,
         Bytes<std::uint16_t>({300, 200, 100}), {}},
        {"96bppRGBFloat rounds and clamps", PixelFormat::Format96bppRGBFloat, 1, Bytes<float>({1.5f, -0.2f, 0.5f}), {}, 0, false, 3, 2,
         Bytes<std::uint16_t>({65535, 0, 32768}), {}},
        {"128bppRGBAFloat keeps alpha without an alpha output", PixelFormat::Format128bppRGBAFloat, 1,
         Bytes<float>({0.0f, 1.0f, 0.25f, 0.5f}), {}, 1, false, 4, 2, Bytes<std::uint16_t>({16384, 65535, 0, 32768}), {}},
        {"128bppRGBAFloat gives its alpha to the alpha output", PixelFormat::Format128bppRGBAFloat, 1,
         Bytes<float>({0.0f, 1.0f, 0.25f, 0.5f}), {}, 1, true, 3, 2, Bytes<std::uint16_t>({16384, 65535, 0}),
         Bytes<std::uint16_t>({32768})},
        {"32bppBGRA without an alpha output keeps the rows", PixelFormat::Format32bppBGRA, 1, {10, 20, 30, 40}, {}, 1, false, 4, 1,
         {10, 20, 30, 40}, {}},
        {"32bppBGRA with an alpha output", PixelFormat::Format32bppBGRA, 1, {10, 20, 30, 40}, {}, 1, true, 3, 1, {10, 20, 30}, {40}},
        {"32bppPRGBA stays premultiplied", PixelFormat::Format32bppPRGBA, 1, {10, 20, 30, 40}, {}, 1, false, 4, 1, {30, 20, 10, 40}, {}},
        {"32bppBGR drops its fourth byte", PixelFormat::Format32bppBGR, 1, {10, 20, 30, 99}, {}, 1, true, 3, 1, {10, 20, 30}, {}},
        {"64bppBGRA alpha output is 16-bit", PixelFormat::Format64bppBGRA, 1, Bytes<std::uint16_t>({1, 2, 3, 4000}), {}, 1, true, 3, 2,
         Bytes<std::uint16_t>({1, 2, 3}), Bytes<std::uint16_t>({4000})},
        {"16bppGray fills three 16-bit channels", PixelFormat::Format16bppGray, 1, Bytes<std::uint16_t>({777}), {}, 1, false, 3, 2,
         Bytes<std::uint16_t>({777, 777, 777}), {}},
        {"8bppGray fills three 8-bit channels", PixelFormat::Format8bppGray, 2, {9, 250}, {}, 1, false, 3, 1, {9, 9, 9, 250, 250, 250}, {}},
        {"32bppGrayFloat fills three 16-bit channels", PixelFormat::Format32bppGrayFloat, 1, Bytes<float>({0.5f}), {}, 1, false, 3, 2,
         Bytes<std::uint16_t>({32768, 32768, 32768}), {}},
        {"8bppIndexed keeps the palette's alpha", PixelFormat::Format8bppIndexed, 2, {1, 0}, {0xFF010203u, 0x80040506u}, 1, false, 4, 1,
         {6, 5, 4, 0x80, 3, 2, 1, 0xFF}, {}},
        {"8bppIndexed drops the palette's alpha with an alpha output", PixelFormat::Format8bppIndexed, 1, {1},
         {0xFF010203u, 0x80040506u}, 1, true, 3, 1, {6, 5, 4}, {}},
        {"an index past the palette reads opaque black", PixelFormat::Format8bppIndexed, 1, {200}, sixteen, 1, false, 4, 1,
         {0, 0, 0, 0xFF}, {}},
        {"1bppIndexed takes the most significant bit first", PixelFormat::Format1bppIndexed, 3, V{0b10100000},
         {0xFF000000u, 0xFFFFFFFFu}, 1, true, 3, 1, {255, 255, 255, 0, 0, 0, 255, 255, 255}, {}},
        {"4bppIndexed", PixelFormat::Format4bppIndexed, 2, V{0x10}, {0xFF0000FFu, 0xFF00FF00u}, 0, true, 3, 1, {0, 255, 0, 0, 0, 255}, {}},
        {"BlackWhite expands to grey levels", PixelFormat::FormatBlackWhite, 2, V{0b01000000}, {}, 1, false, 3, 1, {0, 0, 0, 255, 255, 255}, {}},
    };
}

TEST(BitmapToImage, EveryAcceptedFormatConvertsByItsRule)
{
    for (const ConversionCase& c : ConversionCases()) {
        SCOPED_TRACE(c.name);
        auto bitmap = MakeBitmap(c.format, c.width, c.row, c.palette);
        ASSERT_TRUE(bitmap);
        CImageDataInfo image, alpha;
        ASSERT_EQ(CopyBitmapToImage(Factory(), bitmap, image, c.order, c.alphaOutput ? &alpha : nullptr), ERR_OK);
        EXPECT_EQ(image.channels, c.channels);
        EXPECT_EQ(image.bytesPerChannel, c.bytesPerChannel);
        EXPECT_EQ(Row(image), c.expected);
        if (c.expectedAlpha.empty()) {
            EXPECT_FALSE(alpha.IsValid());
        } else {
            ASSERT_TRUE(alpha.IsValid());
            EXPECT_EQ(alpha.channels, 1);
            EXPECT_EQ(Row(alpha), c.expectedAlpha);
        }
    }
}

TEST(BitmapToImage, RefusesWhatItCannotConvert)
{
    CImageDataInfo image;
    EXPECT_EQ(CopyBitmapToImage(Factory(), nullptr, image, 1, nullptr), ERR_UNEXPECTED);
    EXPECT_EQ(CopyBitmapToImage(nullptr, MakeBitmap(PixelFormat::Format24bppBGR, 1, {1, 2, 3}), image, 1, nullptr),
              ERR_UNEXPECTED);
    EXPECT_EQ(CopyBitmapToImage(Factory(), MakeBitmap(PixelFormat::Format32bppCMYK, 1, {1, 2, 3, 4}), image, 1, nullptr),
              ERR_FORMAT_NOT_SUPPORTED);
    // An indexed bitmap whose palette is missing cannot be read.
    EXPECT_EQ(CopyBitmapToImage(Factory(), MakeBitmap(PixelFormat::Format8bppIndexed, 1, {0}), image, 1, nullptr),
              ERR_READ_IMAGE_DATA);
}

TEST(BitmapToImage, PaletteIsReadForIndexedFormatsOnly)
{
    std::vector<std::uint32_t> colors;
    EXPECT_TRUE(ReadBitmapPalette(Factory(), MakeBitmap(PixelFormat::Format8bppIndexed, 1, {0}, {1, 2, 3}).get(), colors));
    EXPECT_EQ(colors, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(ReadBitmapPalette(Factory(), MakeBitmap(PixelFormat::Format24bppBGR, 1, {1, 2, 3}).get(), colors));
    EXPECT_TRUE(colors.empty());
    EXPECT_FALSE(ReadBitmapPalette(Factory(), MakeBitmap(PixelFormat::Format4bppIndexed, 2, {0}).get(), colors));
}

} // namespace
