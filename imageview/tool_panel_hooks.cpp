#include "imageview/tool_panel_hooks.h"

namespace CVCTRL::IMGWND_TOOL {
namespace {

TOOL_PANEL_HOOKS& Hooks()
{
    static TOOL_PANEL_HOOKS hooks;
    return hooks;
}

} // namespace

void SetToolPanelHooks(const TOOL_PANEL_HOOKS& hooks) { Hooks() = hooks; }
const TOOL_PANEL_HOOKS& ToolPanelHooks() { return Hooks(); }

} // namespace CVCTRL::IMGWND_TOOL
