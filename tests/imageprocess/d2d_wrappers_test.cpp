#include <gtest/gtest.h>

#include "imageprocess/d2d_brush.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/d2d_text_format.h"
#include "platform/gfx/text_flags.h"
#include "tests/support/test_support.h"

namespace {

using namespace platform::gfx;

struct FlagCase {
    std::uint32_t flags;
    TextAlignment alignment;
    ParagraphAlignment paragraph;
    WordWrapping wrapping;
    TrimmingGranularity granularity;
    bool sign;
    char32_t delimiter;
};

TEST(D2DTextFormat, LayoutFlagsMapOntoTheFormat)
{
    const FlagCase cases[] = {
        {0, TextAlignment::Leading, ParagraphAlignment::Near, WordWrapping::Wrap, TrimmingGranularity::Character, false, 0},
        {DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM, TextAlignment::Center, ParagraphAlignment::Center,
         WordWrapping::Wrap, TrimmingGranularity::Character, false, 0},
        {DT_RIGHT | DT_BOTTOM | DT_WORDBREAK, TextAlignment::Trailing, ParagraphAlignment::Far, WordWrapping::WholeWord,
         TrimmingGranularity::Character, false, 0},
        {DT_SINGLELINE | DT_END_ELLIPSIS, TextAlignment::Leading, ParagraphAlignment::Near, WordWrapping::NoWrap,
         TrimmingGranularity::Character, true, 0},
        {DT_NOCLIP | DT_END_ELLIPSIS | DT_WORDBREAK, TextAlignment::Leading, ParagraphAlignment::Near,
         WordWrapping::NoWrap, TrimmingGranularity::None, false, 0},
        {DT_WORD_ELLIPSIS, TextAlignment::Leading, ParagraphAlignment::Near, WordWrapping::Wrap,
         TrimmingGranularity::Word, true, 0},
        {DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS, TextAlignment::Leading, ParagraphAlignment::Near, WordWrapping::Wrap,
         TrimmingGranularity::Word, true, U'\\'},
    };
    for (const FlagCase& c : cases) {
        std::shared_ptr<platform::gfx::TextFormat> made;
        ASSERT_EQ(ImageProcess::D2D::GetDWriteFactory()->CreateTextFormat("Segoe UI", kFontWeightNormal,
                                                                          FontStyle::Normal, 13.0f, "en-us", made),
                  S_OK);
        ImageProcess::D2D::TextFormat format(made);
        ASSERT_EQ(format.SetLayoutFlags(c.flags), S_OK);
        EXPECT_EQ(made->GetTextAlignment(), c.alignment) << std::hex << c.flags;
        EXPECT_EQ(made->GetParagraphAlignment(), c.paragraph) << std::hex << c.flags;
        EXPECT_EQ(made->GetWordWrapping(), c.wrapping) << std::hex << c.flags;
        EXPECT_EQ(made->GetTrimming().granularity, c.granularity) << std::hex << c.flags;
        EXPECT_EQ(made->GetTrimmingSign() != nullptr, c.sign) << std::hex << c.flags;
        EXPECT_EQ(made->GetTrimming().delimiter, c.delimiter) << std::hex << c.flags;
        EXPECT_EQ(made->GetTrimming().delimiterCount, c.delimiter ? 260u : 0u) << std::hex << c.flags;
    }
    EXPECT_EQ(ImageProcess::D2D::TextFormat().SetLayoutFlags(0), E_UNEXPECTED);
}

TEST(D2DBrush, MadeOnATargetAndRemadeInBlack)
{
    std::uint8_t pixels[4 * 32] = {};
    std::shared_ptr<RenderTarget> target;
    ASSERT_EQ(ImageProcess::D2D::CreateD2DFactory()->CreateBitmapRenderTarget({pixels, 4, 4, 32}, target), S_OK);
    ImageProcess::D2D::SolidColorBrush brush(target.get(), {1.0f, 0.5f, 0.25f, 1.0f});
    EXPECT_FLOAT_EQ(brush->GetColor().g, 0.5f);
    ASSERT_EQ(brush.RecreateBlack(target.get()), S_OK);
    EXPECT_FLOAT_EQ(brush->GetColor().r, 0.0f);
    EXPECT_FLOAT_EQ(brush->GetColor().a, 1.0f);
    EXPECT_EQ(brush.Recreate(nullptr, {}), E_POINTER);
    EXPECT_FALSE(brush);
    EXPECT_THROW(ImageProcess::D2D::SolidColorBrush(nullptr, {}), HRESULT);
}

// CTest runs every test in a process of its own, where no factory exists yet; a run of the
// whole program may have made them earlier, and then there is no failure to see.
TEST(D2DFactories, AFailedCreationIsReportedAndTriedAgain)
{
    testsupport::DebugCapture log;
    platform::gfx::FailFactoryCreationsForTesting(1);
    platform::gfx::Factory* first = ImageProcess::D2D::CreateD2DFactory();
    platform::gfx::FailFactoryCreationsForTesting(0);
    platform::gfx::FailTextFactoryCreationsForTesting(1);
    bool textThrew = false;
    try {
        ImageProcess::D2D::GetDWriteFactory();
    } catch (HRESULT hr) {
        textThrew = hr == E_FAIL;
    }
    platform::gfx::FailTextFactoryCreationsForTesting(0);
    if (first)
        GTEST_SKIP() << "the factories were made before this test";
    EXPECT_TRUE(log.contains("[ImageProcess::D2D::CreateD2DFactory] Error: 0x80004005. Source: D2D1CreateFactory"));
    EXPECT_TRUE(textThrew);
    EXPECT_TRUE(log.contains("[ImageProcess::D2D::GetDWriteFactory] Error: 0x80004005. Source: "));
    EXPECT_NE(ImageProcess::D2D::CreateD2DFactory(), nullptr);
    EXPECT_NE(ImageProcess::D2D::GetDWriteFactory(), nullptr);
}

TEST(D2DFactories, AreMadeOnceForTheProcess)
{
    EXPECT_NE(ImageProcess::D2D::CreateD2DFactory(), nullptr);
    EXPECT_EQ(ImageProcess::D2D::CreateD2DFactory(), ImageProcess::D2D::CreateD2DFactory());
    EXPECT_EQ(ImageProcess::D2D::GetDWriteFactory(), ImageProcess::D2D::GetDWriteFactory());
}

} // namespace
