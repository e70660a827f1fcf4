// Cursors made from pictures: a picture of 32-bit blue, green, red, alpha pixels with
// premultiplied alpha and a hot spot inside it. The handle is shown like any other cursor
// (SetCursor, a view's cursor choice); the display turns the picture into its own cursor when
// it is shown (X11: an ARGB cursor through Xcursor or the RENDER extension, else a two-colour
// cursor from the picture's alpha). Handles are never given out twice, so a handle that was
// destroyed is simply unknown afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/messages.h"

namespace platform {

struct CURSOR_IMAGE {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint8_t> pixels; // width × 4 bytes a row, rows top to bottom
};

// A new cursor from the picture (rows `stride` bytes apart); the hot spot is clamped into the
// picture. 0 for a null picture, a size that is not 1..1024 either way, or a stride that does
// not hold a row.
HCURSOR CreateCursorFromImage(const std::uint8_t* pixels, int width, int height, int stride, int hotX, int hotY);
// Releases a cursor made by CreateCursorFromImage; false for any other handle.
bool DestroyImageCursor(HCURSOR cursor);
bool IsImageCursor(HCURSOR cursor);
// A copy of the cursor's picture and hot spot; false for a handle that is not a live image
// cursor.
bool GetCursorImage(HCURSOR cursor, CURSOR_IMAGE& out);
// Image cursors alive now (for the tests' leak checks).
std::size_t ImageCursorCountForTesting();

} // namespace platform
