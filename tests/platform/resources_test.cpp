#include "platform/appkit/resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace platform::appkit;
namespace gdiplus = platform::gdiplus;

class ResourceStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "icons");
        std::filesystem::create_directories(dir / "skins");
    }
    void TearDown() override { SetResourceFolderForTesting({}); }
    static void WriteText(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    testsupport::TempDir dir;
};

TEST_F(ResourceStore, NamedResourcesAreFoundInEitherFolderWhateverTheirLetterCase)
{
    WriteText(dir / "icons" / "Icon_Btn_Open[96].png", "open");
    WriteText(dir / "skins" / "skin_key_point[144].png", "point");
    WriteText(dir / "skins" / "elsewhere.txt", "text");
    SetResourceFolderForTesting(dir.path());
    struct Case {
        const char* name;
        const char* bytes; // null: not found
    };
    for (const Case& c : {Case{"ICON_BTN_OPEN[96]", "open"}, Case{"icon_btn_open[96]", "open"},
                          Case{"SKIN_KEY_POINT[144]", "point"}, Case{"ICON_BTN_OPEN[120]", nullptr},
                          Case{"elsewhere", nullptr}, Case{"../icons/icon_btn_open[96]", nullptr}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(LoadNamedResource(AfxGetResourceHandle(), c.name, bytes), c.bytes != nullptr);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes ? c.bytes : "");
    }
}

TEST_F(ResourceStore, ABitmapResourceKeepsItsRowsBottomUpAndFlipsInPlace)
{
    // Three rows: red on top, green, blue at the bottom.
    testsupport::WritePhoto(dir / "skins" / "3001.bmp", platform::codecs::Container::Bmp, 5, 3,
                            [](std::uint32_t, std::uint32_t y, std::uint8_t bgr[3]) {
                                bgr[0] = y == 2 ? 255 : 0;
                                bgr[1] = y == 1 ? 255 : 0;
                                bgr[2] = y == 0 ? 255 : 0;
                            });
    SetResourceFolderForTesting(dir.path());
    EXPECT_EQ(LoadBitmapResource(AfxGetResourceHandle(), 3002), nullptr);
    const auto bitmap = LoadBitmapResource(AfxGetResourceHandle(), 3001);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetPixelFormat(), gdiplus::PixelFormat24bppRGB);
    gdiplus::BitmapData data;
    ASSERT_EQ(bitmap->LockBits(nullptr, gdiplus::ImageLockModeRead, gdiplus::PixelFormat24bppRGB, &data),
              gdiplus::Status::Ok);
    EXPECT_LT(data.Stride, 0);
    EXPECT_EQ(data.Scan0[2], 255); // the first row is the top one (red) ...
    const std::uint8_t* lowest = data.Scan0 + 2 * data.Stride;
    EXPECT_EQ(lowest[0], 255); // ... and memory starts with the bottom one (blue)
    EXPECT_EQ(bitmap->UnlockBits(&data), gdiplus::Status::Ok);

    struct Case {
        gdiplus::RotateFlipType type;
        std::uint32_t topLeft;
    };
    for (const Case& c : {Case{gdiplus::RotateFlipType::RotateNoneFlipY, 0xFF0000FFu},
                          Case{gdiplus::RotateFlipType::RotateNoneFlipY, 0xFFFF0000u},
                          Case{gdiplus::RotateFlipType::Rotate180FlipNone, 0xFF0000FFu}}) {
        ASSERT_EQ(bitmap->RotateFlip(c.type), gdiplus::Status::Ok);
        EXPECT_EQ(bitmap->GetPixel(0, 0), c.topLeft);
    }
}

} // namespace
