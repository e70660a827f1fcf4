#include "uiframework/text_layout_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imageprocess/d2d_factory.h"
#include "platform/gfx/text_flags.h"

namespace {

using namespace CVCTRL;
namespace gfx = platform::gfx;

TEST(TextLayoutCache, MnemonicsShowTheMarkedCharacterUnderlined)
{
    struct Case {
        const char* text;
        const char* shown;
        std::vector<int> underlined;
    };
    const Case cases[] = {
        {"&File", "File", {0}},  {"a&&b", "ab", {1}},          {"a&&&b", "ab", {1}},
        {"a&&&&b", "ab", {1}},   {"x&y&z", "xyz", {1, 2}},     {"end&", "end", {}},
        {"&Ünï", "Ünï", {0}},
    };
    const UI_METRICS* m = GetUIMetrics(96, 96);
    for (const Case& c : cases) {
        CTextLayoutCache cache;
        cache.mnemonics = 1;
        ASSERT_EQ(cache.Update(c.text, -1, 3, DT_SINGLELINE, {200, 20}, m, false), S_OK);
        EXPECT_EQ(cache.text, c.shown) << c.text;
        std::vector<int> underlined;
        for (int i = 0; i < 4; ++i)
            if (cache.layout->GetUnderline(static_cast<std::uint32_t>(i)))
                underlined.push_back(i);
        EXPECT_EQ(underlined, c.underlined) << c.text;
    }
    CTextLayoutCache plain;
    plain.Update("a&b", -1, 3, 0, {200, 20}, m, true);
    EXPECT_EQ(plain.text, "a&b");
    EXPECT_TRUE(plain.layout->GetUnderline(0) && plain.layout->GetUnderline(2));
    plain.Reset();
    EXPECT_EQ(plain.formatIndex, -1);
    EXPECT_EQ(plain.layout, nullptr);
}

TEST(TextLayoutCache, SameTextSameLayoutUntilTheDpiChanges)
{
    CTextLayoutCache cache;
    const gfx::SizeF big{65535, 65535};
    const gfx::SizeF first = cache.Measure("Settings", 3, DT_SINGLELINE, big, GetUIMetrics(96, 96));
    // Holding the first layout keeps it alive, so a rebuilt one cannot take its place.
    const std::shared_ptr<gfx::TextLayout> held = cache.layout;
    ASSERT_NE(held, nullptr);
    EXPECT_GT(first.width, 0.0f);
    cache.Measure("Settings", 3, DT_SINGLELINE, big, GetUIMetrics(96, 96));
    EXPECT_EQ(cache.layout, held);
    const gfx::SizeF larger = cache.Measure("Settings", 3, DT_SINGLELINE, big, GetUIMetrics(144, 144));
    EXPECT_NE(cache.layout, held);
    EXPECT_EQ(held.use_count(), 1) << "the cache let go of the old layout";
    EXPECT_EQ(cache.dpiX, 144u);
    EXPECT_GT(larger.width, first.width * 1.3f);
    // Spaces at the end do not count.
    CTextLayoutCache spaced;
    EXPECT_FLOAT_EQ(spaced.Measure("Settings   ", 3, DT_SINGLELINE, big, GetUIMetrics(96, 96)).width, first.width);
    EXPECT_EQ(cache.Measure(nullptr, 3, 0, big, GetUIMetrics(96, 96)).width, 0.0f);
    EXPECT_EQ(cache.Measure("", 3, 0, big, GetUIMetrics(96, 96)).height, 0.0f);
    EXPECT_EQ(cache.Measure("x", 9, 0, big, GetUIMetrics(96, 96)).width, 0.0f);
}

struct Canvas {
    static constexpr std::uint32_t kSide = 120;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kSide * kSide, 0);
    std::shared_ptr<gfx::RenderTarget> target;
    Canvas()
    {
        ImageProcess::D2D::CreateD2DFactory()->CreateBitmapRenderTarget(
            gfx::PixelBuffer{reinterpret_cast<std::uint8_t*>(pixels.data()), kSide, kSide, kSide * 4}, target);
    }
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[y * kSide + x]; }
};

TEST(TextLayoutCache, ShadowLiesOneScaledPixelRightAndBelow)
{
    const UI_METRICS* m = GetUIMetrics(144, 144);
    const COLOR_SCHEME& scheme = GetDefaultColorScheme();
    const gfx::RectF rect{10, 10, 110, 60};
    // Only the shadow: the text itself in a colour that leaves no trace.
    Canvas shadowOnly;
    CTextLayoutCache cache;
    shadowOnly.target->BeginDraw();
    ASSERT_EQ(DrawTextInRectWithColor(cache, shadowOnly.target.get(), "Hg", 0, DT_SINGLELINE, rect, ColorF{1, 1, 1, 0},
                                      m, &scheme),
              S_OK);
    ASSERT_EQ(shadowOnly.target->EndDraw(), S_OK);
    // The same text in the shadow's colour where the text goes.
    Canvas text;
    CTextLayoutCache other;
    text.target->BeginDraw();
    ASSERT_EQ(other.DrawWithColor(text.target.get(), "Hg", 0, DT_SINGLELINE, rect, scheme.first[44], m, false), S_OK);
    ASSERT_EQ(text.target->EndDraw(), S_OK);
    int inked = 0;
    for (std::uint32_t y = 0; y + 2 < Canvas::kSide; ++y)
        for (std::uint32_t x = 0; x + 2 < Canvas::kSide; ++x) {
            ASSERT_EQ(shadowOnly.At(x + 2, y + 2), text.At(x, y)) << x << "," << y;
            inked += text.At(x, y) != 0;
        }
    EXPECT_GT(inked, 50);

    EXPECT_EQ(cache.Draw(nullptr, "x", -1, 0, 0, rect, nullptr, m, false), E_INVALIDARG);
    EXPECT_EQ(cache.DrawWithColor(text.target.get(), nullptr, 0, 0, rect, ColorF{}, m, false), E_INVALIDARG);
}

} // namespace
