#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/factory.h"
#include "platform/gfx/text.h"

namespace {

using namespace platform::gfx;

const std::string kSentence = "The quick brown fox jumps over the lazy dog again and again";

std::shared_ptr<TextFormat> SegoeFormat(float size = 14.0f)
{
    TextFactory factory;
    std::shared_ptr<TextFormat> format;
    EXPECT_EQ(factory.CreateTextFormat("Segoe UI", kFontWeightNormal, FontStyle::Normal, size, "en-us", format), S_OK);
    return format;
}

TextMetrics Measure(const TextFormat& format, const std::string& text, float width, float height)
{
    TextFactory factory;
    std::shared_ptr<TextLayout> layout;
    EXPECT_EQ(factory.CreateTextLayout(text, format, width, height, layout), S_OK);
    TextMetrics metrics;
    EXPECT_EQ(layout->GetMetrics(metrics), S_OK);
    return metrics;
}

TEST(GfxText, MissingFamilyFallsBackToAnInstalledSansFont)
{
    const auto format = SegoeFormat();
    const std::string family = format->GetResolvedFamilyName();
    EXPECT_FALSE(family.empty());
    EXPECT_NE(family, "Segoe UI");
    const TextMetrics metrics = Measure(*format, "Hello", 1000.0f, 100.0f);
    EXPECT_GT(metrics.width, 10.0f);
    EXPECT_GT(metrics.height, 10.0f);
}

TEST(GfxText, WrappingAndTrimmingFollowTheFormat)
{
    auto format = SegoeFormat();
    const float width = 120.0f, height = 200.0f;
    EXPECT_GT(Measure(*format, kSentence, width, height).lineCount, 2u);

    format->SetWordWrapping(WordWrapping::NoWrap);
    TextMetrics oneLine = Measure(*format, kSentence, width, height);
    EXPECT_EQ(oneLine.lineCount, 1u);
    EXPECT_GT(oneLine.width, width); // clipped, not trimmed, without a sign
    EXPECT_FALSE(oneLine.trimmed);

    TextFactory factory;
    std::shared_ptr<TrimmingSign> sign;
    ASSERT_EQ(factory.CreateEllipsisTrimmingSign(*format, sign), S_OK);
    format->SetTrimming({TrimmingGranularity::Character, 0, 0}, sign);
    TextMetrics trimmed = Measure(*format, kSentence, width, height);
    EXPECT_EQ(trimmed.lineCount, 1u);
    EXPECT_TRUE(trimmed.trimmed);
    EXPECT_LE(trimmed.width, width);
}

TEST(GfxText, AlignmentsPlaceTheTextInItsBox)
{
    auto format = SegoeFormat();
    const float width = 300.0f, height = 100.0f;
    const TextMetrics leading = Measure(*format, "Hi", width, height);
    EXPECT_NEAR(leading.left, 0.0f, 0.5f);
    EXPECT_NEAR(leading.top, 0.0f, 0.5f);

    format->SetTextAlignment(TextAlignment::Trailing);
    format->SetParagraphAlignment(ParagraphAlignment::Far);
    const TextMetrics trailing = Measure(*format, "Hi", width, height);
    EXPECT_NEAR(trailing.left + trailing.width, width, 0.5f);
    EXPECT_NEAR(trailing.top + trailing.height, height, 0.5f);

    format->SetTextAlignment(TextAlignment::Center);
    format->SetParagraphAlignment(ParagraphAlignment::Center);
    format->SetWordWrapping(WordWrapping::NoWrap);
    const TextMetrics centred = Measure(*format, "Hi", width, height);
    EXPECT_NEAR(centred.left + centred.width / 2.0f, width / 2.0f, 0.5f);
    EXPECT_NEAR(centred.top + centred.height / 2.0f, height / 2.0f, 0.5f);
}

TEST(GfxText, WrappedTextIsDrawnInsideItsBox)
{
    const std::uint32_t w = 200, h = 80, stride = w * 4;
    std::vector<std::uint8_t> pixels(stride * h);
    Factory factory;
    std::shared_ptr<RenderTarget> target;
    ASSERT_EQ(factory.CreateBitmapRenderTarget({pixels.data(), w, h, stride}, target), S_OK);
    TextFactory text;
    std::shared_ptr<TextLayout> layout;
    ASSERT_EQ(text.CreateTextLayout(kSentence, *SegoeFormat(11.0f), 100.0f, 60.0f, layout), S_OK);
    TextMetrics metrics;
    layout->GetMetrics(metrics);
    ASSERT_LE(metrics.height, 60.0f);
    target->BeginDraw();
    target->Clear({0, 0, 0, 1});
    target->DrawTextLayout({20.0f, 10.0f}, *layout, SolidColorBrush({1, 1, 1, 1}));
    ASSERT_EQ(target->EndDraw(), S_OK);
    int inside = 0, outside = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool ink = pixels[y * stride + x * 4] != 0;
            // A glyph's anti-aliased edge may touch the pixel next to the box.
            const bool inBox = x >= 19 && x <= 120 && y >= 9 && y <= 70;
            (inBox ? inside : outside) += ink ? 1 : 0;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST(GfxText, RefusesBadInput)
{
    TextFactory factory;
    std::shared_ptr<TextFormat> format;
    EXPECT_EQ(factory.CreateTextFormat("", kFontWeightNormal, FontStyle::Normal, 12.0f, "", format), E_INVALIDARG);
    EXPECT_EQ(factory.CreateTextFormat("Segoe UI", kFontWeightNormal, FontStyle::Normal, 0.0f, "", format),
              E_INVALIDARG);
    std::shared_ptr<TextLayout> layout;
    EXPECT_EQ(factory.CreateTextLayout("\xff\xfe", *SegoeFormat(), 10.0f, 10.0f, layout), E_INVALIDARG);
    std::unique_ptr<TextFactory> made;
    FailTextFactoryCreationsForTesting(1);
    EXPECT_EQ(CreateTextFactory(made), E_FAIL);
    EXPECT_EQ(CreateTextFactory(made), S_OK);
}

} // namespace
