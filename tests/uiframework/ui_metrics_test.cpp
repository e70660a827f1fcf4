#include "uiframework/ui_metrics.h"

#include <gtest/gtest.h>

#include "platform/window/combo_box.h"
#include "platform/window/gdi.h"
#include "uiframework/color_scheme.h"

namespace {

using namespace CVCTRL;

TEST(UiMetrics, ScalingRoundsHalfAwayFromZeroAndKeeps96)
{
    struct Case {
        int value;
        unsigned dpi;
        int expected;
    };
    for (const Case& c : {Case{7, 96, 7}, Case{7, 120, 9}, Case{7, 144, 11}, Case{-7, 144, -11}, Case{-3, 144, -5},
                          Case{0, 144, 0}, Case{1, 144, 2}})
        EXPECT_EQ(ScaleValue(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
}

TEST(UiMetrics, FixedFieldsScaleOnTheirAxisAndRecordsAreShared)
{
    const UI_METRICS* base = GetUIMetrics(96, 96);
    EXPECT_EQ(base, GetUIMetrics(96, 96));
    EXPECT_EQ(base->margin, 6);
    EXPECT_EQ(base->buttonWidth, 50);
    EXPECT_EQ(base->barHeight, 30);
    EXPECT_EQ(base->lineWidth, 2);
    EXPECT_EQ(base->wideButtonWidth, 80);

    const UI_METRICS* big = GetUIMetrics(144, 144);
    EXPECT_EQ(big->margin, 9);
    EXPECT_EQ(big->gap, 6);
    EXPECT_EQ(big->buttonWidth, 75);
    EXPECT_EQ(big->valueEditWidth, 53);

    const UI_METRICS* tall = GetUIMetrics(96, 120);
    EXPECT_EQ(tall->margin, 6);
    EXPECT_EQ(tall->buttonWidth, 50);
    EXPECT_EQ(tall->barHeight, 38);
    EXPECT_EQ(tall->titleHeight, 38);
    EXPECT_EQ(tall->lineWidth, 3);
    EXPECT_GE(tall->rowHeight, 20);
    EXPECT_GT(tall->rowHeight, base->rowHeight);
}

TEST(UiMetrics, FontsFollowTheDpiAndHeightsAreMeasuredFromThem)
{
    const UI_METRICS* m = GetUIMetrics(144, 144);
    const int points[kFontCount] = {14, 13, 12, 9, 8, 9, 9, 13, 8};
    for (int i = 0; i < kFontCount; ++i) {
        platform::LOGFONT lf;
        ASSERT_TRUE(platform::GetObject(m->fonts[i], lf));
        EXPECT_EQ(lf.lfHeight, -points[i] * 2) << i;
        EXPECT_EQ(lf.lfFaceName, "Segoe UI");
        EXPECT_EQ(lf.lfWeight, i == 6 ? FW_BOLD : FW_NORMAL);
        ASSERT_TRUE(m->textFormats[i]);
        EXPECT_EQ(m->textFormats[i]->GetFontWeight(), i == 6 ? FW_BOLD : FW_NORMAL);
    }
    EXPECT_FLOAT_EQ(m->textFormats[3]->GetFontSize(), 20.0f); // 10 points: index 3 differs from its font
    EXPECT_FLOAT_EQ(m->textFormats[0]->GetFontSize(), 28.0f);

    platform::HDC dc = platform::GetDC(0);
    SIZE pp, line;
    platform::SelectObject(dc, m->fonts[5]);
    platform::GetTextExtentPoint32(dc, "Pp", pp);
    platform::GetTextExtentPoint32(dc, "Ag", line);
    platform::SelectObject(dc, m->fonts[3]);
    SIZE rowText;
    platform::GetTextExtentPoint32(dc, "Pp", rowText);
    platform::ReleaseDC(0, dc);
    EXPECT_EQ(m->textHeight, pp.cy);
    EXPECT_EQ(m->textLineHeight, pp.cy + m->gap);
    EXPECT_EQ(m->rowHeight, std::max(24, rowText.cy + 3));
    // The drop-down probe lives on the primary monitor (96 DPI here): its frame is 3 pixels.
    EXPECT_EQ(m->controlHeight, line.cy + 2 * platform::kComboFrame);
}

TEST(UiMetrics, LabelWidthIsCopiedWhenARecordIsMade)
{
    const UI_METRICS* early = GetUIMetrics(96, 96);
    EXPECT_FALSE(SetLabelWidthFromText("0"));
    EXPECT_FALSE(SetLabelWidthFromText("wide"));
    EXPECT_EQ(GetLabelWidthBase(), 70);
    EXPECT_TRUE(SetLabelWidthFromText("250"));
    EXPECT_EQ(GetLabelWidthBase(), 100);
    EXPECT_EQ(early->labelWidth, 70);
    EXPECT_EQ(GetUIMetrics(192, 192)->labelWidth, 200);
    SetLabelWidthBase(70);
}

TEST(ColorScheme, DefaultEntriesAndTheirGdiWords)
{
    const COLOR_SCHEME& s = GetDefaultColorScheme();
    ASSERT_EQ(s.entries.size(), kColorEntryCount);
    EXPECT_EQ(s.first, s.entries.data());
    EXPECT_EQ(s.definedCount, 49);
    EXPECT_EQ(s.transform, nullptr);
    EXPECT_EQ(s.first[4].g, 0.5f);
    EXPECT_EQ(s.first[42].r, 0.99999994f);
    EXPECT_EQ(s.first[42].a, 0.99999994f);
    EXPECT_FLOAT_EQ(s.first[29].a, 20 * 0.0039215684f);
    for (std::size_t i = 49; i < kColorEntryCount; ++i)
        ASSERT_TRUE(s.first[i].r == 0 && s.first[i].g == 0 && s.first[i].b == 0 && s.first[i].a == 1) << i;
    const std::uint32_t window = platform::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(ToCOLORREF(s.first[11]), window);

    EXPECT_EQ(ToCOLORREF(ColorF{1, 0.5f, 0, 0.3f}), 0x000080FFu);
    EXPECT_EQ(ToCOLORREF(s.first[42]), 0x00FFFFFFu);
    EXPECT_EQ(ToARGB(ColorF{1, 0.5f, 0, 0.5f}), 0x80FF8000u);
    struct Word {
        int word;
        std::uint32_t value;
    };
    for (const Word& w : {Word{0, 0x141414}, Word{4, 0x7F7F7F}, Word{5, 0xB4B4B4}, Word{6, 0xFF323232},
                          Word{7, 0xFF141414}, Word{8, 0x14FFFFFF}, Word{16, 0x80000000}, Word{17, 0x464646},
                          Word{19, 0xFFCDCDCD}, Word{21, 0xFFFFFF}, Word{23, 0x00FFFF}, Word{25, 0x141414}})
        EXPECT_EQ(s.gdiColors[w.word], w.value) << "word " << w.word;

    ColorF c;
    ClampColorF(c, -1.0f, 2.0f, 0.25f, 1.5f);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 0.25f);
    EXPECT_EQ(c.a, 1.0f);
    COLOR_SCHEME fresh;
    EXPECT_EQ(fresh.gdiColors[0], 0u);
    EXPECT_EQ(fresh.gdiColors[6], 0xFF000000u);
}

TEST(ColorScheme, ConversionIntoAMonitorProfile)
{
    using namespace ImageProcess::ColorProfile;
    COLOR_SCHEME same;
    same.ConvertTo(&GetStandardProfile(0));
    EXPECT_EQ(same.transform, nullptr);
    const COLOR_SCHEME& standard = GetDefaultColorScheme();
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(same.first[i].r, standard.first[i].r);

    COLOR_SCHEME wide;
    wide.ConvertTo(&GetStandardProfile(1)); // Adobe RGB
    ASSERT_NE(wide.transform, nullptr);
    // Pure sRGB red is less saturated in the wider space; alpha stays; all stays in range.
    EXPECT_LT(wide.first[3].r, 1.0f);
    EXPECT_GT(wide.first[3].g, 0.0f);
    EXPECT_FLOAT_EQ(wide.first[29].a, standard.first[29].a);
    for (const ColorF& c : wide.entries)
        ASSERT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
    EXPECT_EQ(wide.gdiColors[0], ToCOLORREF(wide.first[18]));
    // A copy points into its own entries.
    COLOR_SCHEME copy = wide;
    EXPECT_EQ(copy.first, copy.entries.data());
}

} // namespace
