// Palettes travel with indexed pixels: into bitmaps made from a source, and through the
// transforms that move pixels without changing their format; a conversion to another format
// reads the pixels through the palette.
#include <gtest/gtest.h>

#include "platform/imaging/imaging_factory.h"

namespace {

using namespace platform;

TEST(BitmapPalette, TravelsWithIndexedPixelsWhileTheFormatStays)
{
    ImagingFactory& factory = ImagingFactory::Instance();
    const std::vector<std::uint8_t> pixels = {0, 1, 1, 0};
    std::shared_ptr<Bitmap> indexed;
    ASSERT_TRUE(Succeeded(factory.CreateBitmapFromMemory(2, 2, PixelFormat::Format8bppIndexed, 2, 4, pixels.data(), indexed)));
    std::vector<std::uint32_t> colors;
    EXPECT_EQ(indexed->CopyPalette(colors), WINCODEC_ERR_PALETTEUNAVAILABLE);
    const std::vector<std::uint32_t> palette = {0xFF000000u, 0xFFFFFFFFu};
    indexed->SetPalette(palette);

    std::shared_ptr<Bitmap> copy;
    ASSERT_TRUE(Succeeded(factory.CreateBitmapFromSource(indexed, copy)));
    ASSERT_TRUE(Succeeded(copy->CopyPalette(colors)));
    EXPECT_EQ(colors, palette);

    std::shared_ptr<BitmapFlipRotator> rotator;
    ASSERT_TRUE(Succeeded(factory.CreateBitmapFlipRotator(rotator)));
    ASSERT_TRUE(Succeeded(rotator->Initialize(copy, kTransformRotate90)));
    std::shared_ptr<Bitmap> turned;
    ASSERT_TRUE(Succeeded(factory.CreateBitmapFromSource(rotator, turned)));
    ASSERT_TRUE(Succeeded(turned->CopyPalette(colors)));
    EXPECT_EQ(colors, palette);
}

// Indexed pixels of 8, 4 and 1 bits become their palette colours in blue-green-red; an index
// past the palette reads black, and without a palette there is nothing to convert.
TEST(BitmapPalette, AConversionReadsThePixelsThroughThePalette)
{
    const std::vector<std::uint32_t> palette = {0xFF102030u, 0xFFA0B0C0u, 0x80FF0000u};
    const struct {
        const char* name;
        PixelFormat format;
        std::vector<std::uint8_t> row; // four pixels
        std::vector<std::uint8_t> bgr;
    } cases[] = {
        {"8 bits", PixelFormat::Format8bppIndexed, {1, 0, 2, 9},
         {0xC0, 0xB0, 0xA0, 0x30, 0x20, 0x10, 0x00, 0x00, 0xFF, 0, 0, 0}},
        {"4 bits", PixelFormat::Format4bppIndexed, {0x10, 0x2F},
         {0xC0, 0xB0, 0xA0, 0x30, 0x20, 0x10, 0x00, 0x00, 0xFF, 0, 0, 0}},
        {"1 bit", PixelFormat::Format1bppIndexed, {0xA0},
         {0xC0, 0xB0, 0xA0, 0x30, 0x20, 0x10, 0xC0, 0xB0, 0xA0, 0x30, 0x20, 0x10}},
    };
    ImagingFactory& factory = ImagingFactory::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Bitmap> indexed;
        ASSERT_TRUE(Succeeded(factory.CreateBitmapFromMemory(4, 1, c.format, static_cast<std::uint32_t>(c.row.size()),
                                                             static_cast<std::uint32_t>(c.row.size()), c.row.data(),
                                                             indexed)));
        std::shared_ptr<FormatConverter> converter;
        ASSERT_TRUE(Succeeded(factory.CreateFormatConverter(converter)));
        EXPECT_EQ(converter->Initialize(indexed, PixelFormat::Format24bppBGR), WINCODEC_ERR_PALETTEUNAVAILABLE);

        indexed->SetPalette(palette);
        ASSERT_TRUE(Succeeded(factory.CreateFormatConverter(converter)));
        ASSERT_TRUE(Succeeded(converter->Initialize(indexed, PixelFormat::Format24bppBGR)));
        std::vector<std::uint8_t> bgr(12);
        ASSERT_TRUE(Succeeded(converter->CopyPixels(nullptr, 12, 12, bgr.data())));
        EXPECT_EQ(bgr, c.bgr);
    }
}

} // namespace
