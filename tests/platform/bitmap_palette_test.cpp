// Palettes travel with indexed pixels: into bitmaps made from a source, and through the
// transforms that move pixels without changing their format.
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

} // namespace
