#include "uiframework/dpi_aware_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace CVCTRL;

// A folder of pictures the test writes, with the framework's caches pointed at its own.
class DpiAwareImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "icons");
        std::filesystem::create_directories(dir / "skins");
        platform::appkit::SetResourceFolderForTesting(dir.path());
        SetImageCaches(&skins, &icons);
    }
    void TearDown() override
    {
        SetImageCaches(nullptr, nullptr);
        platform::appkit::SetResourceFolderForTesting({});
    }
    // A square picture of `size` pixels; the store is told to read its folder again.
    void Picture(const std::string& file, std::uint32_t size, std::uint8_t blue = 0)
    {
        testsupport::WritePhoto(dir / "icons" / (file + ".png"), platform::codecs::Container::Png, size, size,
                                [blue](std::uint32_t, std::uint32_t, std::uint8_t bgr[3]) {
                                    bgr[0] = blue;
                                    bgr[1] = 0x20;
                                    bgr[2] = 0x40;
                                });
        platform::appkit::SetResourceFolderForTesting(dir.path());
    }
    static std::uint32_t WidthOf(const __DPIAWAREBITMAP* step) { return step ? step->bitmap.width : 0; }

    testsupport::TempDir dir;
    CImageCache skins, icons;
};

TEST_F(DpiAwareImages, NamesDifferingInLetterCaseGiveOneCachedImage)
{
    Picture("icon_btn_open[96]", 24);
    CDpiAwareImage* first = LoadDpiAwareImage(&icons, "ICON_BTN_OPEN");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadDpiAwareImage(&icons, "icon_btn_open"), first);
    EXPECT_EQ(LoadDpiAwareImage(&icons, "Icon_Btn_Open"), first);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons.begin()->first, "icon_btn_open");

    ClearImageCache(icons);
    EXPECT_TRUE(icons.empty());
    EXPECT_EQ(LoadDpiAwareImage(nullptr, "icon_btn_open"), nullptr);
}

TEST_F(DpiAwareImages, APictureWithoutStepsIsNotCachedSoALaterRequestTriesAgain)
{
    EXPECT_EQ(GetSkinImage("key_point"), nullptr);
    EXPECT_TRUE(skins.empty());
    testsupport::WritePhoto(dir / "skins" / "SKIN_KEY_POINT[144].png", platform::codecs::Container::Png, 15, 15);
    platform::appkit::SetResourceFolderForTesting(dir.path());
    CDpiAwareImage* point = GetSkinImage("key_point");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(skins.count("skin_key_point"), 1u);
    EXPECT_EQ(point->GetCount(), 1u);
    // A file that is not a picture gives no step.
    std::filesystem::copy_file(dir / "skins" / "SKIN_KEY_POINT[144].png", dir / "skins" / "skin_broken[96].png");
    std::filesystem::resize_file(dir / "skins" / "skin_broken[96].png", 40);
    platform::appkit::SetResourceFolderForTesting(dir.path());
    EXPECT_EQ(GetSkinImage("broken"), nullptr);
}

TEST_F(DpiAwareImages, FindTakesTheGreatestStepNotAboveTheDpiElseTheSmallest)
{
    Picture("icon_high[192]", 48);
    Picture("icon_high[288]", 72);
    Picture("icon_mixed[96]", 24);
    Picture("icon_mixed[144]", 36);
    Picture("icon_mixed[192]", 48);
    const CDpiAwareImage* high = LoadDpiAwareImage(&icons, "icon_high");
    const CDpiAwareImage* mixed = LoadDpiAwareImage(&icons, "icon_mixed");
    ASSERT_NE(high, nullptr);
    ASSERT_NE(mixed, nullptr);
    struct Case {
        const CDpiAwareImage* image;
        unsigned dpi;
        std::uint32_t stepWidth;
        int sizeAtDpi;
    };
    for (const Case& c : {Case{high, 96, 48, 48}, Case{high, 120, 48, 60}, Case{high, 240, 48, 120},
                          Case{high, 288, 72, 144}, Case{mixed, 96, 24, 24}, Case{mixed, 120, 24, 30},
                          Case{mixed, 168, 36, 42}, Case{mixed, 288, 48, 72}}) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(WidthOf(c.image->Find(c.dpi)), c.stepWidth);
        const SIZE size = c.image->GetSize(c.dpi);
        EXPECT_EQ(size.cx, c.sizeAtDpi);
        EXPECT_EQ(size.cy, c.sizeAtDpi);
    }
    EXPECT_EQ(high->Get(96), nullptr);
    EXPECT_EQ(CDpiAwareImage().Find(96), nullptr);
}

// A picture reads its smallest step when it is cached and every other step when it is first
// asked for; a step that does not decode is passed over as if it did not exist.
TEST_F(DpiAwareImages, StepsAreReadWhenFirstAskedForAndABrokenOneIsPassedOver)
{
    Picture("icon_lazy[96]", 24);
    Picture("icon_lazy[144]", 36);
    Picture("icon_lazy[192]", 48);
    Picture("icon_lazy[288]", 72);
    std::filesystem::resize_file(dir / "icons" / "icon_lazy[144].png", 40);
    platform::appkit::SetResourceFolderForTesting(dir.path());
    const CDpiAwareImage* lazy = LoadDpiAwareImage(&icons, "icon_lazy");
    ASSERT_NE(lazy, nullptr);
    // Gone after the picture was cached: only a step not read yet misses it.
    std::filesystem::remove(dir / "icons" / "icon_lazy[288].png");
    const struct {
        unsigned dpi;
        std::uint32_t stepWidth;
    } cases[] = {{96, 24}, {144, 24}, {168, 24}, {192, 48}, {240, 48}, {288, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(WidthOf(lazy->Find(c.dpi)), c.stepWidth);
        EXPECT_EQ(lazy->GetSize(c.dpi).cx, static_cast<int>(c.dpi / 4));
    }
    std::vector<unsigned> read;
    for (const auto& [dpi, step] : lazy->GetSteps()) {
        EXPECT_NE(step, nullptr);
        read.push_back(dpi);
    }
    EXPECT_EQ(read, (std::vector<unsigned>{96, 192}));
}

TEST_F(DpiAwareImages, AStepHoldsPremultipliedPixelsWithASecondBitmapOverThem)
{
    Picture("icon_btn_open[96]", 24, 0x80);
    const CDpiAwareImage* open = LoadDpiAwareImage(&icons, "icon_btn_open");
    ASSERT_NE(open, nullptr);
    const __DPIAWAREBITMAP* step = open->Find(96);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->bitmap.pixelFormat, GUID_WICPixelFormat32bppPBGRA);
    ASSERT_NE(step->gdiBitmap, nullptr);
    EXPECT_EQ(step->gdiBitmap->Pixels(), step->lock.data);
    EXPECT_EQ(step->gdiBitmap->GetWidth(), 24);
    EXPECT_EQ(step->gdiBitmap->GetPixel(3, 3), 0xFF402080u);
}

TEST_F(DpiAwareImages, ButtonIconsTakeTheirPrefixAndStateSuffixes)
{
    Picture("icon_btn_face[96]", 24);
    Picture("icon_btn_face_hot[96]", 22);
    Picture("icon_btn_face_chk[96]", 20);
    Picture("icon_btn_profile[96]", 24);
    Picture("icon_btn_profile_hot[96]", 22);
    CDpiAwareImage *normal = nullptr, *hot = nullptr;
    GetButtonIcons("face", normal, hot);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(WidthOf(normal->Find(96)), 24u);
    EXPECT_EQ(WidthOf(hot->Find(96)), 22u);
    struct Case {
        const char* name;
        std::uint32_t width;
    };
    // A pushed-in request without its own picture gets the hot one.
    for (const Case& c : {Case{"face", 20}, Case{"profile", 22}, Case{"missing", 0}}) {
        SCOPED_TRACE(c.name);
        const CDpiAwareImage* checked = GetCheckedButtonIcon(c.name);
        EXPECT_EQ(checked ? WidthOf(checked->Find(96)) : 0u, c.width);
    }
    SetImageCaches(nullptr, nullptr);
    GetButtonIcons("face", normal, hot);
    EXPECT_EQ(normal, nullptr);
    EXPECT_EQ(hot, nullptr);
}

// Bitmap resource 3001 with a red top row and a blue bottom row.
class ResourceBitmaps : public DpiAwareImages {
protected:
    void Write3001()
    {
        testsupport::WritePhoto(dir / "skins" / "3001.bmp", platform::codecs::Container::Bmp, 6, 4,
                                [](std::uint32_t, std::uint32_t y, std::uint8_t bgr[3]) {
                                    bgr[0] = y == 3 ? 255 : 0;
                                    bgr[1] = 0;
                                    bgr[2] = y == 0 ? 255 : 0;
                                });
        platform::appkit::SetResourceFolderForTesting(dir.path());
    }
};

TEST_F(ResourceBitmaps, TheImageBufferHoldsTheRowsBottomUpAndTheImagingBitmapTopDown)
{
    const auto module = platform::appkit::AfxGetResourceHandle();
    CImageDataInfo buffer;
    CWICBitmap bitmap;
    EXPECT_FALSE(LoadResourceBitmap(buffer, module));
    EXPECT_FALSE(bitmap.LoadFromResource(module, 3001));

    Write3001();
    ASSERT_TRUE(LoadResourceBitmap(buffer, module));
    EXPECT_EQ(buffer.width, 6);
    EXPECT_EQ(buffer.height, 4);
    EXPECT_EQ(buffer.channels, 3);
    EXPECT_EQ(buffer.bytesPerChannel, 1);
    EXPECT_EQ(buffer.GetPixelPtr(0, 0)[0], 255); // bottom (blue) row first
    EXPECT_EQ(buffer.GetPixelPtr(0, 3)[2], 255);

    ASSERT_TRUE(bitmap.LoadFromResource(module, 3001));
    EXPECT_EQ(bitmap.pixelFormat, GUID_WICPixelFormat32bppPBGRA);
    CWICLockedBitmapData lock;
    ASSERT_EQ(bitmap.LockRect(lock), S_OK);
    EXPECT_EQ(lock.data[2], 255); // top (red) row first
    EXPECT_EQ(lock.data[3], 255);
    EXPECT_EQ(lock.data[3 * lock.stride], 255);
    EXPECT_FALSE(bitmap.LoadFromResource(module, 3002));
    EXPECT_FALSE(bitmap);
}

} // namespace
