// Pop-up menus on an X display. "run <status file>" shows a panel at (40, 40) with a drop-down
// push button (id 7; its menu: Natural, Soft skin, Slim face), a menu combo box (id 5; Fit,
// Fill | 25%, 50%, 100%, 200%) and a folder combo box (id 6), and writes
//   ready <button x> <y> <menu box x> <y> <folder box x> <y>    (screen centres)
//   menu <n> <left> <top> <right> <bottom> <anchor x> <anchor y> once the n-th menu is shown,
//                                 with the owner's bottom-right corner
//   chosen <id>          the button's menu item picked
//   command <id>         a control's command
//   selected <id> <text> a box's new selection
//   closed <n>           the n-th menu has gone
// and ends on the key 'q'.
#include <iostream>
#include <string>

#include "platform/appkit/dialog.h"
#include "platform/appkit/menu.h"
#include "platform/window/combo_box.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/folder_combo_box.h"
#include "uiframework/menu_combo_box.h"
#include "uiframework/push_button.h"
#include "uiframework/ui_texts.h"

namespace {

int g_menus = 0;

using x11check::Say;

using x11check::Text;
using x11check::WindowRect;

std::string Centre(HWND window) { return Text(x11check::WindowCentre(window)); }

// Reports the next menu once it is shown (the first time its loop has nothing to do).
void WatchNextMenu(HWND owner)
{
    const int n = ++g_menus;
    platform::appkit::SetModalIdleHook([n, owner](HWND menu) {
        platform::appkit::SetModalIdleHook({}); // once: then the loop waits for input
        const RECT anchor = WindowRect(owner);
        Say("menu " + std::to_string(n) + " " + Text(WindowRect(menu)) + " " + std::to_string(anchor.right) + " " +
            std::to_string(anchor.bottom));
    });
}

template <typename Box>
class WatchedBox : public Box {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_LBUTTONDOWN)
            return Box::WindowProc(message, wParam, lParam);
        WatchNextMenu(this->m_hWnd);
        const LRESULT result = Box::WindowProc(message, wParam, lParam);
        Say("closed " + std::to_string(g_menus));
        return result;
    }
};

class Panel : public x11check::EndsOnQ<CVCTRL::CD2DBaseWnd> {
public:
    CVCTRL::CPushButton button;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case CVCTRL::kMsgDropMenuFill: {
            auto* menu = reinterpret_cast<platform::appkit::CMenu*>(lParam);
            menu->AppendMenu(MF_STRING, 1, "Natural");
            menu->AppendMenu(MF_STRING, 2, "Soft skin");
            menu->AppendMenu(MF_STRING, 3, "Slim face");
            WatchNextMenu(button.m_hWnd);
            return 0;
        }
        case CVCTRL::kMsgDropMenuChosen:
            Say("closed " + std::to_string(g_menus));
            Say("chosen " + std::to_string(wParam));
            return 0;
        case WM_COMMAND: {
            const auto id = LOWORD(static_cast<std::uintptr_t>(wParam));
            if (HIWORD(static_cast<std::uintptr_t>(wParam)) == CBN_SELCHANGE)
                Say("selected " + std::to_string(id) + " " + platform::GetWindowText(static_cast<HWND>(lParam)));
            else
                Say("command " + std::to_string(id));
            return 0;
        }
        default: return EndsOnQ::WindowProc(message, wParam, lParam);
        }
    }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    try {
        x11check::LoadTexts();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 3;
    }
    Panel panel;
    panel.colorIndex = 20;
    if (!panel.CreateWnd(WS_VISIBLE | WS_POPUP, {40, 40, 640, 440}, "Menu check", 0, 0))
        return 3;
    panel.button.dropMenu = 1;
    WatchedBox<CVCTRL::CMenuComboBox> zoom;
    WatchedBox<CVCTRL::CFolderComboBox> folder;
    // Quiet while the panel fills them (the folder box selects its dialog item when it is made).
    zoom.silent = folder.silent = 1;
    if (!panel.button.Create("Presets", {20, 20, 140, 44}, panel.m_hWnd, 7) ||
        !zoom.Create({200, 22, 300, 42}, panel.m_hWnd, 5) || !folder.Create({340, 22, 580, 42}, panel.m_hWnd, 6))
        return 3;
    for (const char* text : {"Fit", "Fill"})
        zoom.AddString(text, 0, false);
    for (const char* text : {"25%", "50%", "100%", "200%"})
        zoom.AddString(text, 1, false);
    for (const char* path : {CVCTRL::kComputerFolder, "/usr", "/usr/share"})
        folder.SetFolder(path);
    zoom.silent = folder.silent = 0;
    platform::SetFocus(panel.m_hWnd);
    Say("ready " + Centre(panel.button.m_hWnd) + " " + Centre(zoom.m_hWnd) + " " + Centre(folder.m_hWnd));
    x11check::RunMessageLoop();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
