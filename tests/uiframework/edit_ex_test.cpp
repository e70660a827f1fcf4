#include "uiframework/edit_ex.h"

#include <gtest/gtest.h>

#include "platform/window/input.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;

class EditEx : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        ASSERT_TRUE(parent.CreateWnd(WS_VISIBLE, {10, 10, 310, 210}, "dialog", 0, 0));
    }
    void Make(UINT style)
    {
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, {10, 10, 110, 30}, &parent, 1001));
        edit.numeric = 1;
        edit.minimum = 1;
        edit.maximum = 100;
        edit.value = 100;
        edit.UpdateText();
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            edit.SendMessage(WM_CHAR, static_cast<WPARAM>(*c), 0);
    }
    CBaseWnd parent;
    CEditEx edit;
};

TEST_F(EditEx, NumbersStayInRangeAndTheTextFollowsOnTheNextStep)
{
    Make(0);
    edit.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(edit.value, 100);
    EXPECT_EQ(edit.GetWindowText(), "100");

    edit.SetSel(0, -1);
    Type("250");
    EXPECT_EQ(edit.value, 100);
    EXPECT_EQ(edit.GetWindowText(), "250"); // not rewritten while typing
    edit.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(edit.GetWindowText(), "100");

    platform::SetFocus(edit.m_hWnd);
    edit.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, static_cast<std::uint16_t>(-WHEEL_DELTA))), 0);
    EXPECT_EQ(edit.value, 99);
    EXPECT_EQ(edit.GetWindowText(), "99");
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2); // selected while focused
    edit.value = 1;
    edit.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(edit.value, 1);
}

TEST_F(EditEx, MultiLineEditsTakeReturnAndSelectAllThemselves)
{
    Make(ES_MULTILINE | ES_WANTRETURN);
    edit.numeric = 0;
    EXPECT_EQ(edit.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
    edit.SetSel(-1, -1);
    platform::Message enter{edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(edit.PreTranslateMessage(enter));
    EXPECT_EQ(edit.GetWindowText(), "100\n");

    platform::SetFocus(edit.m_hWnd);
    Pump();
    platform::InputKey(VK_CONTROL, true, 1);
    platform::Message control;
    ASSERT_TRUE(platform::PeekMessage(control, 0, 0, 0, PM_REMOVE)); // makes the key state current
    platform::Message ctrlA{edit.m_hWnd, WM_KEYDOWN, 'A', 0};
    edit.SetSel(0, 0);
    EXPECT_TRUE(edit.PreTranslateMessage(ctrlA));
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(end, 4);
    platform::InputKey(VK_CONTROL, false, 2);
    Pump();
}

TEST_F(EditEx, SingleLineEditsLeaveCtrlAToTheSystem)
{
    Make(0);
    platform::Message ctrlA{edit.m_hWnd, WM_KEYDOWN, 'A', 0};
    EXPECT_FALSE(edit.PreTranslateMessage(ctrlA));
    EXPECT_EQ(EnableNcDpiScaling(edit.m_hWnd), 0);
}

} // namespace
