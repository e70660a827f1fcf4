#include "uiframework/edit_ex.h"

#include <gtest/gtest.h>

#include <string>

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

TEST_F(EditEx, MultiLineEditsTakeReturnThemselves)
{
    Make(ES_MULTILINE | ES_WANTRETURN);
    edit.numeric = 0;
    EXPECT_EQ(edit.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
    edit.SetSel(-1, -1);
    platform::Message enter{edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(edit.PreTranslateMessage(enter));
    EXPECT_EQ(edit.GetWindowText(), "100\n");
    EXPECT_EQ(EnableNcDpiScaling(edit.m_hWnd), 0);
}

// Ctrl+A belongs to the edit itself, whatever its kind and its owner: pressed on the keyboard
// it selects the whole text; A alone selects nothing.
TEST_F(EditEx, CtrlASelectsTheWholeTextOfEveryEdit)
{
    CEditDef plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, {10, 40, 110, 60}, &parent, 1002));
    Make(ES_AUTOHSCROLL);
    CEditEx multi;
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, {10, 70, 110, 130},
                             &parent, 1003));
    const struct {
        const char* what;
        platform::appkit::CEdit* edit;
        const char* text;
    } cases[] = {
        {"a plain single-line edit", &plain, "/home/me/Photos"},
        {"a framework single-line edit", &edit, "584"},
        {"a multi-line edit", &multi, "one\ntwo"},
    };
    std::int64_t time = 10;
    const auto key = [&](UINT code, bool down) {
        platform::InputKey(code, down, ++time);
        Pump();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit->SetWindowText(c.text);
        platform::SetFocus(c.edit->m_hWnd);
        c.edit->SetSel(1, 1);
        Pump();
        key('A', true);
        key('A', false);
        int start = -1, end = -1;
        c.edit->GetSel(start, end);
        EXPECT_EQ(start, 1);
        EXPECT_EQ(end, 1);
        key(VK_CONTROL, true);
        key('A', true);
        key('A', false);
        key(VK_CONTROL, false);
        c.edit->GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, static_cast<int>(std::string(c.text).size()));
        // What is typed next replaces it.
        c.edit->SendMessage(WM_CHAR, '7', 0);
        EXPECT_EQ(c.edit->GetWindowText(), "7");
    }
}

} // namespace
