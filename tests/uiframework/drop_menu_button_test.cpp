// The drop-down push button: the menu its parent fills, the choice handed back, and the
// command that still follows the release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/dialog.h"
#include "platform/appkit/menu.h"
#include "platform/window/input.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/push_button.h"

namespace {

using namespace CVCTRL;
using platform::appkit::PopupMenuRequest;

// A panel that fills the drop menu with its items and keeps what reaches it.
class MenuPanel : public CD2DBaseWnd {
public:
    std::vector<std::string> items;
    std::vector<std::uintptr_t> commands;
    std::vector<WPARAM> chosen;
    int fills = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_COMMAND: commands.push_back(LOWORD(static_cast<std::uintptr_t>(wParam))); break;
        case kMsgDropMenuFill: {
            ++fills;
            auto* menu = reinterpret_cast<platform::appkit::CMenu*>(lParam);
            for (std::size_t i = 0; i < items.size(); ++i)
                menu->AppendMenu(MF_STRING, i + 1, items[i]);
            return 0;
        }
        case kMsgDropMenuChosen: chosen.push_back(wParam); return 0;
        default: break;
        }
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

class DropMenuButton : public windowtest::FrameworkWindowTest {
protected:
    void TearDown() override
    {
        platform::appkit::SetPopupMenuChooserForTesting({});
        FrameworkWindowTest::TearDown();
    }
    static void Send(HWND w, UINT message, int x, int y)
    {
        platform::SendMessage(w, message, 0, MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
    }
};

TEST_F(DropMenuButton, TheParentsItemsAreOfferedAndTheChoiceComesBackAsItsId)
{
    struct Case {
        const char* name;
        std::vector<std::string> items;
        UINT answer;
        int releaseX;
        int menus;                   // menus shown
        std::vector<WPARAM> chosen;  // 1033 messages
        std::size_t commands;
    };
    const Case cases[] = {
        {"no item: no menu, the command still comes", {}, 2, 5, 0, {}, 1},
        {"the second item chosen", {"Alpha", "Beta"}, 2, 5, 1, {2}, 1},
        {"the menu closed unchosen", {"Alpha", "Beta"}, 0, 5, 1, {}, 1},
        {"a release off the button opens nothing", {"Alpha", "Beta"}, 2, 300, 0, {}, 0},
    };
    for (const Case& c : cases) {
        MenuPanel panel;
        panel.colorIndex = 22;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {10, 10, 410, 210}, "panel", 0, 0));
        panel.items = c.items;
        CPushButton button;
        button.dropMenu = 1;
        ASSERT_TRUE(button.Create("Presets", {20, 30, 120, 52}, panel.m_hWnd, 7));

        std::vector<PopupMenuRequest> requests;
        int pressedDuringMenu = 0;
        platform::appkit::SetPopupMenuChooserForTesting([&](const PopupMenuRequest& request) {
            requests.push_back(request);
            pressedDuringMenu = button.pressState;
            return c.answer;
        });
        Send(button.m_hWnd, WM_LBUTTONDOWN, 5, 5);
        Send(button.m_hWnd, WM_LBUTTONUP, c.releaseX, 5);

        EXPECT_EQ(static_cast<int>(requests.size()), c.menus) << c.name;
        EXPECT_EQ(panel.chosen, c.chosen) << c.name;
        EXPECT_EQ(panel.commands.size(), c.commands) << c.name;
        EXPECT_EQ(button.pressState, 0) << c.name;
        if (!requests.empty()) {
            const PopupMenuRequest& r = requests.front();
            ASSERT_EQ(r.items.size(), c.items.size()) << c.name;
            EXPECT_EQ(r.items[1].id, 2u);
            EXPECT_EQ(r.items[1].text, "Beta");
            EXPECT_EQ(r.flags, TPM_VERPOSANIMATION | TPM_RETURNCMD | TPM_RIGHTALIGN) << c.name;
            // Right-aligned under the button: its window rectangle's right and bottom.
            EXPECT_EQ(r.point.x, 10 + 120) << c.name;
            EXPECT_EQ(r.point.y, 10 + 52) << c.name;
            EXPECT_EQ(pressedDuringMenu, 1) << c.name; // the pressed look lasts while the menu is open
        }
        EXPECT_EQ(panel.fills, c.releaseX == 5 ? 1 : 0) << c.name;
        panel.DestroyWindow();
    }
}

TEST_F(DropMenuButton, ThePressedLookHoldsWhileTheShownMenuHasThePointer)
{
    MenuPanel panel;
    panel.colorIndex = 22;
    ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {10, 10, 410, 210}, "panel", 0, 0));
    panel.items = {"Alpha", "Beta"};
    CPushButton button;
    button.dropMenu = 1;
    ASSERT_TRUE(button.Create("Presets", {20, 30, 120, 52}, panel.m_hWnd, 7));
    int pressedLook = -1;
    HWND menuWindow = 0;
    int turns = 0;
    platform::appkit::SetModalIdleHook([&](HWND menu) {
        if (++turns == 1) {
            menuWindow = menu;
            Pump();
            pressedLook = button.pressedLook;
            platform::InputKey(VK_DOWN, true, 1);
            platform::InputKey(VK_DOWN, false, 2);
            platform::InputKey(VK_DOWN, true, 3);
            platform::InputKey(VK_DOWN, false, 4);
            platform::InputKey(VK_RETURN, true, 5);
            platform::InputKey(VK_RETURN, false, 6);
        } else {
            platform::ReleaseCapture(); // a wrong key never hangs the test
        }
    });
    Send(button.m_hWnd, WM_LBUTTONDOWN, 5, 5);
    Send(button.m_hWnd, WM_LBUTTONUP, 5, 5);
    platform::appkit::SetModalIdleHook({});
    EXPECT_NE(menuWindow, HWND{0});
    EXPECT_EQ(pressedLook, 1);
    EXPECT_EQ(panel.chosen, std::vector<WPARAM>{2});
    EXPECT_EQ(panel.commands.size(), 1u);
    Pump();
    EXPECT_FALSE(button.pressedLook);
    panel.DestroyWindow();
}

} // namespace
