// The editable drop-down combo box: its edit, typing, choosing from the list, the text set
// by the program and the edit's limit, and what the parent is told of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/combo_box.h"
#include "platform/appkit/message_loop.h"
#include "platform/appkit/wnd.h"
#include "platform/window/backend.h"
#include "platform/window/gdi.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"

namespace {

using platform::appkit::CComboBox;

// A parent that keeps the combo's notifications in order.
class Parent : public platform::appkit::CWnd {
public:
    bool Make()
    {
        return platform::appkit::RegisterWndClass("ComboEditTestWnd", CS_DBLCLKS, IDC_ARROW) &&
               CreateEx(0, "ComboEditTestWnd", "", WS_VISIBLE | WS_POPUP, {100, 100, 500, 300}, 0, 0);
    }
    std::vector<UINT> codes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && LOWORD(wParam) == 7)
            codes.push_back(HIWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ComboBoxEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        ASSERT_TRUE(parent.Make());
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                                 {10, 10, 210, 40}, &parent, 7));
        for (const char* item : {"Soft skin", "Warm", "Natural"})
            combo.AddString(item);
        platform::SetFocus(combo.m_hWnd);
        Pump();
        parent.codes.clear();
    }
    void TearDown() override
    {
        combo.DestroyWindow();
        parent.DestroyWindow();
        Pump();
    }
    static void Pump() { platform::appkit::PumpPendingMessages(); }
    static void Type(const std::string& text)
    {
        for (char c : text)
            platform::InputChar(static_cast<unsigned char>(c), 0);
        Pump();
    }
    static void Key(UINT key)
    {
        platform::InputKey(key, true, 0);
        platform::InputKey(key, false, 0);
        Pump();
    }

    Parent parent;
    CComboBox combo;
};

TEST_F(ComboBoxEdit, TheEditSitsInTheFieldLeftOfTheArrowAndTakesTheFocus)
{
    ASSERT_NE(combo.GetEditCtrl(), nullptr);
    const HWND edit = combo.GetEditCtrl()->m_hWnd;
    EXPECT_EQ(platform::GetComboEdit(combo.m_hWnd), edit);
    EXPECT_EQ(platform::GetParent(edit), combo.m_hWnd);
    EXPECT_EQ(platform::GetFocus(), edit);
    RECT field, box;
    platform::GetClientRect(combo.m_hWnd, field);
    platform::GetWindowRect(edit, box);
    POINT origin{box.left, box.top};
    platform::ScreenToClient(combo.m_hWnd, origin);
    EXPECT_GT(origin.x, 0);
    EXPECT_LT(origin.x + (box.right - box.left), field.right - 10); // the arrow stays free
    EXPECT_LE(origin.y + (box.bottom - box.top), field.bottom);

    // The list form has no edit.
    CComboBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, {10, 50, 210, 80}, &parent, 8));
    EXPECT_EQ(list.GetEditCtrl(), nullptr);
    EXPECT_EQ(platform::GetComboEdit(list.m_hWnd), HWND(0));
}

TEST_F(ComboBoxEdit, TypingIsTheComboTextTellsEditChangeAndLeavesNoItemChosen)
{
    combo.SetCurSel(1);
    EXPECT_EQ(combo.GetWindowText(), "Warm");
    EXPECT_TRUE(parent.codes.empty()); // the program's own choice tells nobody

    Key(VK_END); // the chosen text is all selected, to be typed over
    Type(" tone");
    EXPECT_EQ(combo.GetWindowText(), "Warm tone");
    EXPECT_EQ(combo.GetEditCtrl()->GetWindowText(), "Warm tone");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(parent.codes, std::vector<UINT>(5, CBN_EDITCHANGE));

    // Text the program sets is the combo's text without a notification.
    parent.codes.clear();
    combo.SetWindowText("Evening");
    EXPECT_EQ(combo.GetEditCtrl()->GetWindowText(), "Evening");
    EXPECT_EQ(combo.GetWindowText(), "Evening");
    EXPECT_TRUE(parent.codes.empty());
}

TEST_F(ComboBoxEdit, ChoosingFromTheListFillsTheEdit)
{
    Type("x");
    parent.codes.clear();
    // Down from the edit drops nothing but steps the choice; F4 drops the list, and Enter
    // there chooses the item under the arrow keys.
    Key(VK_DOWN);
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetWindowText(), "Soft skin");
    Key(VK_F4);
    EXPECT_TRUE(combo.GetDroppedState());
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetEditCtrl()->GetWindowText(), "Natural");
    int start = -1, end = -1;
    combo.GetEditCtrl()->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 7); // all of it, to be typed over
    EXPECT_EQ(parent.codes, (std::vector<UINT>{CBN_SELCHANGE, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}));

    // A click on an item of the dropped list.
    combo.ShowDropDown(true);
    RECT rect;
    platform::GetWindowRect(combo.m_hWnd, rect);
    const int item = static_cast<int>(combo.SendMessage(CB_GETITEMHEIGHT, 0));
    const POINT onWarm{rect.left + 20, rect.bottom + 1 + item + item / 2};
    platform::InputPointer(platform::PointerButton::Left, true, onWarm, 0);
    platform::InputPointer(platform::PointerButton::Left, false, onWarm, 0);
    Pump();
    EXPECT_EQ(combo.GetWindowText(), "Warm");
    EXPECT_EQ(combo.GetCurSel(), 1);
}

TEST_F(ComboBoxEdit, TheLimitHoldsTypingAndDisablingReachesTheEdit)
{
    combo.LimitText(4);
    Type("Natural");
    EXPECT_EQ(combo.GetWindowText(), "Natu");

    platform::EnableWindow(combo.m_hWnd, false);
    EXPECT_FALSE(platform::IsWindowEnabled(combo.GetEditCtrl()->m_hWnd));
    platform::EnableWindow(combo.m_hWnd, true);
    EXPECT_TRUE(platform::IsWindowEnabled(combo.GetEditCtrl()->m_hWnd));
}

} // namespace
