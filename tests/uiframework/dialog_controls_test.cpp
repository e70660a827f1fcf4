#include "uiframework/dialog_controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/window/input.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/edit_ex.h"
#include "uiframework/color_scheme.h"

namespace {

using namespace CVCTRL;

struct Command {
    int id;
    UINT code;
};

// A framework window that records the commands of its controls and, when told to, answers
// the static colour query itself.
class Parent : public CBaseWnd {
public:
    std::vector<Command> commands;
    int colourQueries = 0;
    platform::appkit::HBRUSH ownBrush = 0;
    std::uint32_t ownText = 0;
    int modeSeen = 0;
    std::uint32_t backgroundSeen = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        if (message == platform::appkit::WM_CTLCOLORSTATIC) {
            ++colourQueries;
            auto dc = reinterpret_cast<platform::HDC>(wParam);
            if (ownBrush) {
                platform::SetTextColor(dc, ownText);
                return static_cast<LRESULT>(ownBrush);
            }
            const LRESULT answer = CBaseWnd::WindowProc(message, wParam, lParam);
            modeSeen = platform::GetBkMode(dc);
            backgroundSeen = platform::GetBkColor(dc);
            return answer;
        }
        return CBaseWnd::WindowProc(message, wParam, lParam);
    }
};

// 0x00BBGGRR as the back buffer's 0xAARRGGBB.
std::uint32_t Opaque(std::uint32_t colorref)
{
    return 0xFF000000u | (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

class DialogControls : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        ASSERT_TRUE(parent.CreateWnd(WS_VISIBLE, {10, 10, 310, 210}, "dialog", 0, 0));
        Pump();
    }
    // Left button press and release at client points of the parent.
    void Press(POINT at, bool down)
    {
        platform::InputPointer(platform::PointerButton::Left, down, {at.x + 10, at.y + 10}, time_ += 700);
        Pump();
    }
    void Click(POINT at)
    {
        Press(at, true);
        Press(at, false);
    }
    Parent parent;
    std::int64_t time_ = 1000;
};

TEST_F(DialogControls, StaticTextPaintsInTheColoursItsParentGives)
{
    CStaticDef label;
    ASSERT_TRUE(label.Create("MMMM", WS_CHILD | WS_VISIBLE, {20, 20, 120, 60}, &parent));
    Pump();
    // The framework parent: its scheme colour, transparent text background.
    const std::uint32_t background = ToCOLORREF(parent.GetBackgroundColor());
    EXPECT_GE(parent.colourQueries, 1);
    EXPECT_EQ(parent.modeSeen, TRANSPARENT);
    EXPECT_EQ(parent.backgroundSeen, background);
    EXPECT_EQ(Pixel(parent.m_hWnd, 119, 59), Opaque(background));

    // A parent that answers itself: its brush fills the control and its text colour draws the text.
    parent.ownBrush = platform::appkit::CreateSolidBrush(0x0000FF); // red
    parent.ownText = 0x00FF00;                                      // green
    label.Invalidate();
    Pump();
    EXPECT_EQ(Pixel(parent.m_hWnd, 119, 59), 0xFFFF0000u);
    bool green = false;
    for (int y = 20; y < 60 && !green; ++y)
        for (int x = 20; x < 120 && !green; ++x) {
            const std::uint32_t p = Pixel(parent.m_hWnd, x, y);
            green = (p >> 8 & 0xFF) > (p >> 16 & 0xFF);
        }
    EXPECT_TRUE(green) << "no text in the parent's text colour";
    EXPECT_EQ(Pixel(parent.m_hWnd, 19, 19), Opaque(background)); // nothing outside the control
}

TEST_F(DialogControls, ButtonsClickOnReleaseOverThemAndCheckBoxesTurn)
{
    CButtonDef push, check, group;
    ASSERT_TRUE(push.Create("&Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {10, 10, 110, 40}, &parent, 1));
    ASSERT_TRUE(check.Create("Keep", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, {10, 50, 110, 70}, &parent, 2));
    ASSERT_TRUE(group.Create("Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, {120, 10, 290, 190}, &parent, 3));
    Pump();

    Click({30, 20});
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0].id, 1);
    EXPECT_EQ(parent.commands[0].code, BN_CLICKED);
    EXPECT_EQ(push.GetCheck(), 0);
    // Pressed, then let go away from the button: no click.
    Press({30, 20}, true);
    platform::InputPointer(platform::PointerButton::None, false, {200, 150}, time_ += 10);
    Pump();
    EXPECT_EQ(push.GetState() & BST_PUSHED, 0u);
    Press({190, 140}, false);
    EXPECT_EQ(parent.commands.size(), 1u);

    Click({20, 60});
    EXPECT_EQ(check.GetCheck(), int(BST_CHECKED));
    check.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    check.SendMessage(WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(check.GetCheck(), int(BST_UNCHECKED));
    ASSERT_EQ(parent.commands.size(), 3u);
    EXPECT_EQ(parent.commands[2].id, 2);
    EXPECT_EQ(parent.commands[2].code, BN_CLICKED);
    check.SetCheck(BST_CHECKED); // set by the program: nobody is told
    EXPECT_EQ(parent.commands.size(), 3u);
    EXPECT_EQ(check.GetCheck(), int(BST_CHECKED));

    // A group box takes no clicks; a disabled button none either.
    Click({200, 100});
    platform::EnableWindow(push.m_hWnd, false);
    push.SendMessage(BM_CLICK);
    Click({30, 20});
    EXPECT_EQ(parent.commands.size(), 3u);
    EXPECT_EQ(group.SendMessage(WM_GETDLGCODE), DLGC_STATIC);
    EXPECT_GE(parent.colourQueries, 2); // the check box and the group box asked for their colours
}

TEST_F(DialogControls, DropDownListsTellOnlyTheChoicesTheUserChanges)
{
    CComboBoxDef combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, {10, 10, 160, 200}, &parent, 7));
    combo.SetFont(platform::GetDefaultFont());
    for (const char* item : {"small", "medium", "large"})
        combo.AddString(item);
    EXPECT_EQ(combo.SetCurSel(0), 0);
    EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
    combo.SetCurSel(0);
    Pump();
    EXPECT_TRUE(parent.commands.empty());
    std::string text;
    EXPECT_TRUE(combo.GetLBText(2, text));
    EXPECT_EQ(text, "large");
    EXPECT_FALSE(combo.GetLBText(3, text));

    const auto selChanges = [&] {
        int n = 0;
        for (const Command& c : parent.commands)
            n += c.id == 7 && c.code == CBN_SELCHANGE;
        return n;
    };
    combo.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(combo.GetCurSel(), 1);
    combo.SendMessage(WM_KEYDOWN, VK_END, 0);
    combo.SendMessage(WM_KEYDOWN, VK_DOWN, 0); // already the last
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(selChanges(), 2);

    // A click drops the list below the field; its own release chooses nothing.
    RECT field;
    platform::GetClientRect(combo.m_hWnd, field);
    Click({20, 15});
    ASSERT_TRUE(combo.GetDroppedState());
    const int item = combo.SendMessage(CB_GETITEMHEIGHT);
    ASSERT_GT(item, 0);
    Click({30, 10 + field.bottom + 1 + item / 2}); // the first item
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(selChanges(), 3);
    // Choosing the item already chosen, or leaving with Escape, changes nothing.
    Click({20, 15});
    Click({30, 10 + field.bottom + 1 + item / 2});
    combo.SendMessage(WM_KEYDOWN, VK_F4, 0);
    ASSERT_TRUE(combo.GetDroppedState());
    combo.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    combo.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(selChanges(), 3);
    // A press outside the dropped list closes it unchosen.
    Click({20, 15});
    ASSERT_TRUE(combo.GetDroppedState());
    Click({250, 150});
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(selChanges(), 3);
}

TEST_F(DialogControls, EditsShowTheirSelectionOnlyWithTheFocus)
{
    CEditDef edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, {10, 10, 210, 40}, &parent, 5));
    edit.SetWindowText("selected words");
    edit.SetSel(0, 8);
    Pump();
    const std::uint32_t highlight = Opaque(platform::GetSysColor(COLOR_HIGHLIGHT));
    const auto highlighted = [&] {
        int n = 0;
        for (int x = 10; x < 210; ++x)
            n += Pixel(parent.m_hWnd, x, 12) == highlight;
        return n;
    };
    EXPECT_EQ(highlighted(), 0);
    platform::SetFocus(edit.m_hWnd);
    Pump();
    EXPECT_GT(highlighted(), 10);
    EXPECT_EQ(Pixel(parent.m_hWnd, 205, 12), Opaque(platform::GetSysColor(COLOR_WINDOW)));

    // A click past the text puts the caret at its end; a drag from the start selects it all.
    int start = -1, end = -1;
    Click({200, 25});
    edit.GetSel(start, end);
    EXPECT_EQ(start, 14);
    EXPECT_EQ(end, 14);
    Press({12, 25}, true);
    platform::InputPointer(platform::PointerButton::None, false, {10 + 200, 10 + 25}, time_ += 10);
    Press({200, 25}, false);
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 14);
}

} // namespace
