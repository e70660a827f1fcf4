#include "tools/uipictures/ui_pictures.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace uipictures;

const PictureSpec& Spec(const std::string& name)
{
    for (const PictureSpec& spec : Pictures())
        if (spec.name == name)
            return spec;
    ADD_FAILURE() << "no picture " << name;
    return Pictures().front();
}

TEST(UiPictures, EveryPictureIsWrittenAtEachOfItsStepsScaledFromItsDesignSize)
{
    testsupport::TempDir program;
    std::string error;
    const int written = WriteAllPictures(program.path(), {}, error);
    ASSERT_GE(written, 0) << error;
    std::size_t expected = Bitmaps().size();
    std::set<std::string> names;
    for (const PictureSpec& spec : Pictures()) {
        expected += spec.steps.size();
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name << " twice";
    }
    EXPECT_EQ(std::size_t(written), expected);

    struct Case {
        const char* name;
        unsigned dpi;
        std::uint32_t size; // 0: not made at this step
    };
    for (const Case& c : {Case{"ICON_TOOL_CROP", 96, 32}, Case{"ICON_TOOL_CROP_HOT", 144, 48},
                          Case{"ICON_BTN_OPEN", 120, 30}, Case{"ICON_BTN_COLORPICKER_22", 288, 66},
                          Case{"ICON_BTN_FACE_CHK", 96, 24}, Case{"ICON_BTN_FACE_CHK", 192, 0},
                          Case{"SKIN_PHOTOLIST_FILE", 192, 128}, Case{"SKIN_PHOTOLIST_FILE", 144, 0},
                          Case{"SKIN_LOADING_96", 96, 32}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.dpi));
        const PictureSpec& spec = Spec(c.name);
        const auto path = program.path() / FolderName(spec.folder) / PictureFileName(spec, c.dpi);
        const auto frame = testsupport::DecodePhoto(path, platform::codecs::Container::Png);
        if (c.size == 0) {
            EXPECT_EQ(frame, nullptr);
            continue;
        }
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Width(), c.size);
        EXPECT_EQ(frame->Height(), c.size);
        EXPECT_EQ(frame->Format(), platform::PixelFormat::Format32bppBGRA);
    }
    const auto bitmap = testsupport::DecodePhoto(program.path() / "skins" / "3001.bmp", platform::codecs::Container::Bmp);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 642u);
    EXPECT_EQ(bitmap->Height(), 429u);
}

TEST(UiPictures, APlaceholderIsTransparentAroundItsGlyphAndHotPicturesDiffer)
{
    Picture normal, hot;
    ASSERT_TRUE(DrawPicture(Spec("ICON_BTN_SAVE"), 96, normal));
    ASSERT_TRUE(DrawPicture(Spec("ICON_BTN_SAVE_HOT"), 96, hot));
    EXPECT_EQ(normal.pixels[3], 0); // the corner
    std::size_t opaque = 0;
    for (std::size_t at = 3; at < normal.pixels.size(); at += 4)
        opaque += normal.pixels[at] == 255;
    EXPECT_GT(opaque, 20u);
    EXPECT_NE(normal.pixels, hot.pixels);
}

TEST(UiPictures, AHandMadePictureReplacesItsPlaceholder)
{
    testsupport::TempDir program, handMade;
    std::filesystem::create_directories(handMade / "icons");
    testsupport::WritePhoto(handMade / "icons" / "icon_btn_open[96].png", platform::codecs::Container::Png, 7, 5);
    std::string error;
    ASSERT_GE(WriteAllPictures(program.path(), handMade.path(), error), 0) << error;
    const auto frame = testsupport::DecodePhoto(program / "icons/icon_btn_open[96].png", platform::codecs::Container::Png);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width(), 7u);
}

} // namespace
