// Each top-level window keeps a 32bppPBGRA back buffer of its client size; every window of
// its tree draws into its own part of it, clipped to what shows of it. Drawn areas are then
// presented by the display backend.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/system/point.h"
#include "platform/system/rect.h"
#include "platform/window/messages.h"

namespace platform {

struct WindowDrawingArea {
    std::uint8_t* pixels = nullptr; // the top-level window's buffer
    std::uint32_t bufferWidth = 0;
    std::uint32_t bufferHeight = 0;
    std::uint32_t stride = 0;
    POINT origin;                 // the window's client origin in the buffer
    SIZE size;                    // the window's client size
    std::vector<RECT> visible;    // what shows, in client coordinates (may be empty)
    std::shared_ptr<void> keep;   // holds the buffer while it is drawn into
};

// False for a gone window. The buffer takes the top-level window's current size.
bool GetWindowDrawingArea(HWND window, WindowDrawingArea& area);
// Shows the area (client coordinates) of the window through the backend.
void PresentWindowArea(HWND window, const RECT& area);
// One pixel of a top-level window's back buffer (client coordinates), blue in the low byte;
// false outside the buffer or before the window drew.
bool ReadBackBufferPixel(HWND topLevel, int x, int y, std::uint32_t& bgra);

} // namespace platform
