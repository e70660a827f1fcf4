// Text drawing on a device context, as the system's DrawText does it: lines cut at line
// feeds (one line with DT_SINGLELINE), tabs expanded to the default stops (every eight
// average character widths) with DT_EXPANDTABS, "&x" shown as x unless DT_NOPREFIX, lines
// aligned left, centred or right in the rectangle (DT_VCENTER and DT_BOTTOM only with
// DT_SINGLELINE), clipped to it unless DT_NOCLIP; DT_CALCRECT measures and draws nothing.
// Drawing goes into the context's window in the context's font, text colour and (in OPAQUE
// mode) background colour behind each line. Also a solid fill of a rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/text_flags.h"
#include "platform/system/rect.h"
#include "platform/window/gdi.h"

namespace platform {

// The height of the text (line count × line height); with DT_CALCRECT the rectangle's right
// and bottom edges become those of the text. 0 for a null context.
int DrawText(HDC dc, const std::string& text, RECT& rect, std::uint32_t flags);

// Width (low word) and height (high word) of one line with its tabs expanded: with no tab
// positions at the default stops, with one at multiples of it, else at the positions given
// (then at multiples of the last).
std::uint32_t GetTabbedTextExtent(HDC dc, const std::string& text, int tabCount, const int* tabPositions);

// Fills the rectangle (client coordinates of the context's window) with the colour.
bool FillSolidRect(HDC dc, const RECT& rect, std::uint32_t colorref);

// The width of one default tab stop in the font: eight average character widths.
int DefaultTabWidth(HFONT font);

} // namespace platform
