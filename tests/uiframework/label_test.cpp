#include "uiframework/label.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/appkit/static.h"
#include "platform/gfx/text_flags.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;

class LabelTest : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        panel.colorIndex = 18;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {10, 10, 410, 110}, "panel", 0, 0));
    }
    // The inked area of the rectangle: pixels brighter than the panel's background.
    struct Ink {
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, brightest = 0;
    };
    Ink InkIn(const RECT& r)
    {
        Pump();
        Ink ink;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const int green = (Pixel(panel.m_hWnd, x, y) >> 8) & 0xFF;
                ink.brightest = std::max(ink.brightest, green);
                if (green > 60) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
            }
        return ink;
    }
    CD2DBaseWnd panel;
};

TEST_F(LabelTest, StaticStylesBecomeTextFlags)
{
    struct Case {
        UINT style;
        bool multiLine;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {SS_LEFT, false, DT_SINGLELINE | DT_VCENTER},
        {SS_CENTER, false, DT_SINGLELINE | DT_VCENTER | DT_CENTER},
        {SS_RIGHT | SS_CENTERIMAGE | SS_ENDELLIPSIS, false,
         DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS},
        {SS_PATHELLIPSIS | SS_NOPREFIX, false, DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX},
        {SS_LEFT, true, DT_WORDBREAK},
        {SS_CENTERIMAGE, true, DT_WORDBREAK | DT_VCENTER},
        {SS_ENDELLIPSIS, true, DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_WORDBREAK},
    };
    for (const Case& c : cases) {
        CLabel label(c.multiLine);
        ASSERT_TRUE(label.Create("Text", c.style | WS_DISABLED, {0, 0, 50, 16}, panel.m_hWnd, 1));
        EXPECT_EQ(label.GetDrawTextFlags(), c.flags) << std::hex << c.style;
        EXPECT_EQ(label.style, c.style | WS_DISABLED);
        EXPECT_EQ(label.GetStyle() & 0xFFFF, 0u) << "the static styles stay with the label";
        EXPECT_FALSE(platform::IsWindowEnabled(label.m_hWnd)) << "the window styles reach the window";
    }
    CLabel unmade(false);
    EXPECT_EQ(unmade.GetDrawTextFlags(), DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

TEST_F(LabelTest, ARightAlignedEllipsisLabelDrawsOneCutLineAtItsRightEdge)
{
    CLabel fits(false), cut(false);
    ASSERT_TRUE(fits.Create("Tone", SS_RIGHT | SS_CENTERIMAGE | SS_ENDELLIPSIS, {10, 10, 110, 30}, panel.m_hWnd, 1));
    ASSERT_TRUE(cut.Create("Skin smoothing strength and texture", SS_RIGHT | SS_CENTERIMAGE | SS_ENDELLIPSIS,
                           {10, 40, 110, 60}, panel.m_hWnd, 2));
    const Ink short_ = InkIn({10, 10, 110, 30});
    const Ink long_ = InkIn({10, 40, 110, 60});
    ASSERT_GE(short_.right, 0);
    ASSERT_GE(long_.right, 0);
    EXPECT_GE(short_.right, 104) << "set against the right edge";
    EXPECT_GT(short_.left, 50) << "a short text leaves the left free";
    EXPECT_LE(long_.left, 16) << "a long text fills the width";
    EXPECT_GE(long_.right, 100);
    EXPECT_LE(long_.bottom - long_.top, 15) << "one line";
    // The cut end is an ellipsis: low dots only in the last columns.
    const Ink tail = InkIn({long_.right - 3, 40, long_.right + 1, 60});
    EXPECT_LE(tail.bottom - tail.top, 3);
    EXPECT_GE(tail.top, long_.top + 6);
}

TEST_F(LabelTest, TheTextLightsUpWithTheRowAndGreysWhenDisabled)
{
    CLabel label(false);
    ASSERT_TRUE(label.Create("Brightness", SS_LEFT, {10, 10, 110, 30}, panel.m_hWnd, 1));
    const int plain = InkIn({10, 10, 110, 30}).brightest;
    label.SetHighlight(true);
    const int lit = InkIn({10, 10, 110, 30}).brightest;
    label.SetHighlight(false);
    platform::EnableWindow(panel.m_hWnd, true);
    platform::EnableWindow(label.m_hWnd, false);
    const Ink disabled = InkIn({10, 10, 110, 30});
    EXPECT_NEAR(plain, 160, 2) << "entry 41";
    EXPECT_NEAR(lit, 255, 2) << "entry 42";
    EXPECT_EQ(disabled.right, -1) << "entry 43 is barely above the panel";
    EXPECT_NEAR(disabled.brightest, 40, 2);
}

} // namespace
