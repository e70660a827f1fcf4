// Text widths, windows fitted to their text, UI fonts on plain controls and combo-box drop
// widths.
#include "uiframework/text_fit.h"

#include <gtest/gtest.h>

#include "platform/appkit/button.h"
#include "platform/appkit/combo_box.h"
#include "platform/appkit/static.h"
#include "platform/window/combo_box.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;
using platform::appkit::CButton;
using platform::appkit::CComboBox;
using platform::appkit::CStatic;

class TextFit : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        ASSERT_TRUE(parent.CreateWnd(WS_VISIBLE | WS_POPUP, {0, 0, 300, 200}, "parent", 0, 0));
    }
    windowtest::CountingWnd parent;
};

TEST_F(TextFit, AnEnabledWindowNeedsOnePixelMoreThanADisabledOne)
{
    CStatic label;
    ASSERT_TRUE(label.Create("Brightness", WS_CHILD | WS_VISIBLE, {10, 10, 60, 30}, &parent));
    const platform::HFONT font = GetUIMetrics(96, 96)->fonts[5];
    const int enabled = CalcTextWidth(&label, nullptr, font, 3);
    platform::EnableWindow(label.m_hWnd, false);
    const int disabled = CalcTextWidth(&label, nullptr, font, 3);
    EXPECT_EQ(enabled, disabled + 1);
    EXPECT_EQ(CalcTextWidth(&label, "", font, 3), 6) << "a disabled empty text is just the padding";
    EXPECT_GT(CalcTextWidth(&label, "Brightness and contrast", font, 0), disabled - 6);
}

TEST_F(TextFit, AFittedWindowStaysInsideItsParentOnTheAnchoredSide)
{
    CStatic left, right;
    ASSERT_TRUE(left.Create(std::string(40, 'W'), WS_CHILD | WS_VISIBLE, {250, 10, 260, 30}, &parent));
    ASSERT_TRUE(right.Create("Wide", WS_CHILD | WS_VISIBLE, {100, 40, 290, 60}, &parent));
    ApplyUIFont(&parent);
    const int need = FitWndToText(&left, 2, true);
    RECT rect;
    platform::GetWindowRect(left.m_hWnd, rect);
    EXPECT_GT(need, 50);
    EXPECT_EQ(rect.left, 250);
    EXPECT_EQ(rect.right, 300) << "limited by the parent's client area";
    const int small = FitWndToText(&right, 2, false);
    platform::GetWindowRect(right.m_hWnd, rect);
    EXPECT_EQ(rect.right, 290) << "the right edge stays";
    EXPECT_EQ(rect.right - rect.left, small);
}

TEST_F(TextFit, UIFontsGoToEveryChildByItsKind)
{
    CButton group, push;
    CComboBox combo;
    ASSERT_TRUE(group.Create("Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, {0, 0, 100, 100}, &parent, 1));
    ASSERT_TRUE(push.Create("Push", WS_CHILD | WS_VISIBLE, {10, 20, 60, 40}, &parent, 2));
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, {10, 50, 90, 70}, &parent, 3));
    ApplyUIFont(&parent);
    const UI_METRICS* m = GetUIMetrics(96, 96);
    EXPECT_EQ(group.GetFont(), m->fonts[6]);
    EXPECT_EQ(push.GetFont(), m->fonts[5]);
    EXPECT_EQ(reinterpret_cast<platform::HFONT>(combo.SendMessage(WM_GETFONT)), m->fonts[5]);
    EXPECT_EQ(combo.SendMessage(CB_GETITEMHEIGHT, 0), m->textHeight);
}

TEST_F(TextFit, TheDropWidthTakesTheWidestItemPlusTheGap)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, {10, 10, 60, 30}, &parent, 3));
    ApplyUIFont(&parent);
    EXPECT_EQ(FitComboDropWidth(&combo), 50) << "no items: the combo box's own width";
    combo.AddString("Short");
    combo.AddString("A much longer entry of the list");
    const int width = FitComboDropWidth(&combo);
    const int text = CalcTextWidth(&combo, "A much longer entry of the list", GetUIMetrics(96, 96)->fonts[5], 0) - 1;
    EXPECT_EQ(width, text + GetUIMetrics(96, 96)->gap);
    EXPECT_EQ(combo.GetDroppedWidth(), width);
    CComboBox none;
    EXPECT_EQ(FitComboDropWidth(&none), 0);
    EXPECT_EQ(FitComboDropWidth(nullptr), 0);
}

} // namespace
