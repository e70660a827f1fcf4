// A second client of the X display that stands in for a file manager in the display's tests:
// it drags a URI list onto a top-level window found by its title and drops it there, and it
// reads a window's opacity back from the server; standing in for a window manager, it asks
// a window to close (WM_DELETE_WINDOW), as a close box does; standing in for any other
// program, it destroys a window outright, and makes a request that fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system/point.h"

namespace platform {

// True when the window accepted the drop at the screen point and reported it finished
// within the time limit; otherwise false with the reason.
bool DragUrisOntoWindowForTesting(const std::string& title, POINT screen, const std::string& uriList,
                                  std::string& error);
// The window's opacity property (0xFFFFFFFF opaque); none when it is not set or there is no
// such window.
std::optional<std::uint32_t> ReadWindowOpacityForTesting(const std::string& title);
// False with the reason when no top-level window has the title within the time limit.
bool RequestWindowCloseForTesting(const std::string& title, std::string& error);
// Destroys the top-level X window with the title, as another program may (xdotool
// windowclose); false with the reason when there is none within the time limit.
bool DestroyWindowForTesting(const std::string& title, std::string& error);
// Maps a window that no longer exists (one this client made and destroyed) and waits for the
// server's answer, a BadWindow error, which goes to the process's X error handler. Gives the
// window's id; 0 without a display.
std::uint32_t MapMissingWindowForTesting();

} // namespace platform
