// The picture a top-level window shows in the desktop's window list and title bar (on X11 the
// window's _NET_WM_ICON). A minimised window is drawn by the desktop, so the picture is all a
// window gives it.
#pragma once

#include <cstdint>

#include "platform/window/icons.h"
#include "platform/window/messages.h"

namespace platform {

// Copies a picture of premultiplied blue, green, red, alpha rows (stride bytes apart) as the
// window's icon. False for a gone window or an empty picture.
bool SetWindowIcon(HWND window, int width, int height, const std::uint8_t* premultipliedBgra, int stride);
// The window's icon with straight alpha; false when it has none.
bool GetWindowIcon(HWND window, ICONBITS& out);

} // namespace platform
