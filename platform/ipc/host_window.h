// The window of another process named on a command line (a filter host's main window): a
// 32-bit window id checked for existence. With an X display ($DISPLAY) the id is an X window
// checked with the display; without one (headless runs and tests) only the ids registered
// registered here exist. A registered id counts in either case, so a test host can stand in
// for a real one. A registration is seen by every process of the user (it is a named lock held
// by the registering process, named_mutex.h) and ends with Unregister or with that process.
#pragma once

#include <cstdint>

namespace platform {

bool HostWindowExists(std::uint32_t window);
// Hands the keyboard back to the host: asks the desktop's window manager to activate and raise
// the X window (_NET_ACTIVE_WINDOW, and a raise for a display without one). Another program's
// window cannot be enabled or disabled from here. False without a display or such a window.
bool ActivateHostWindow(std::uint32_t window);

// False when the registration cannot be made (no private ipc folder).
bool RegisterHostWindow(std::uint32_t window);
void UnregisterHostWindow(std::uint32_t window);

} // namespace platform
