// What the hands-on tools ask of the windows around them that live above the image view: a
// pop-up menu of commands, and the sliding panel that is a tool's notify window (cancel it,
// or ask its host to close it). The layers that build those windows install the calls; until
// they do, a menu chooses nothing and the panel requests are not sent.
#pragma once

#include <string>
#include <vector>

#include "platform/system/point.h"
#include "platform/window/messages.h"

namespace CVCTRL::IMGWND_TOOL {

struct TOOL_MENU_ITEM {
    int command = 0; // 0: a separator
    std::string text;
};

struct TOOL_PANEL_HOOKS {
    // Shows the menu at the screen point over the owner window and returns the command chosen,
    // 0 for none.
    int (*trackMenu)(HWND owner, const std::vector<TOOL_MENU_ITEM>& items, POINT screen) = nullptr;
    // When the window is a sliding panel: its cancel command (marks its tool, closes it);
    // false when it is not one.
    bool (*cancelPanel)(HWND notifyWnd) = nullptr;
    // When the window is a sliding panel: asks its host to close it; false when it is not one.
    bool (*closePanel)(HWND notifyWnd) = nullptr;
};

void SetToolPanelHooks(const TOOL_PANEL_HOOKS& hooks);
const TOOL_PANEL_HOOKS& ToolPanelHooks();

} // namespace CVCTRL::IMGWND_TOOL
