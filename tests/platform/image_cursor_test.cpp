// Cursors made from pictures: the picture and hot spot kept, handles never given twice, bad
// pictures refused, and such a cursor shown like a shape cursor.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/image_cursor.h"
#include "platform/window/window.h"

namespace {

TEST(ImageCursor, KeepsThePictureAndHotSpotUntilDestroyed)
{
    std::vector<std::uint8_t> pixels(3 * 40 + 8 * 3, 0); // 3 × 3, rows 40 bytes apart
    pixels[40 + 4 + 3] = 255;                           // (1, 1) opaque
    const std::size_t before = platform::ImageCursorCountForTesting();
    const HCURSOR a = platform::CreateCursorFromImage(pixels.data(), 3, 3, 40, 1, 9);
    const HCURSOR b = platform::CreateCursorFromImage(pixels.data(), 3, 3, 40, 0, 0);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, platform::LoadCursor(IDC_ARROW));
    platform::CURSOR_IMAGE image;
    ASSERT_TRUE(platform::GetCursorImage(a, image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.hotX, 1);
    EXPECT_EQ(image.hotY, 2) << "clamped into the picture";
    ASSERT_EQ(image.pixels.size(), 36u);
    EXPECT_EQ(image.pixels[(3 + 1) * 4 + 3], 255) << "rows packed";
    // Shown like any other cursor.
    const HCURSOR old = platform::SetCursor(a);
    EXPECT_EQ(platform::GetCursor(), a);
    platform::SetCursor(old);
    EXPECT_TRUE(platform::DestroyImageCursor(a));
    EXPECT_FALSE(platform::DestroyImageCursor(a));
    EXPECT_FALSE(platform::IsImageCursor(a));
    EXPECT_FALSE(platform::GetCursorImage(a, image));
    const HCURSOR c = platform::CreateCursorFromImage(pixels.data(), 3, 3, 40, 0, 0);
    EXPECT_NE(c, a) << "a destroyed handle is not given again";
    EXPECT_TRUE(platform::DestroyImageCursor(b));
    EXPECT_TRUE(platform::DestroyImageCursor(c));
    EXPECT_EQ(platform::ImageCursorCountForTesting(), before);
    EXPECT_FALSE(platform::DestroyImageCursor(platform::LoadCursor(IDC_HAND)));
}

TEST(ImageCursor, RefusesPicturesThatCannotBeCursors)
{
    std::vector<std::uint8_t> pixels(2000 * 4, 0);
    struct Case {
        const std::uint8_t* pixels;
        int width, height, stride;
    } cases[] = {
        {nullptr, 2, 2, 8}, {pixels.data(), 0, 2, 8}, {pixels.data(), 2, -1, 8},
        {pixels.data(), 2, 2, 7}, {pixels.data(), 1025, 1, 4100}, {pixels.data(), 1, 1025, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::CreateCursorFromImage(c.pixels, c.width, c.height, c.stride, 0, 0), 0u)
            << c.width << "x" << c.height;
}

} // namespace
