// Inside the window layer only: the X11 cursor of an image cursor (image_cursor.h).
#pragma once

#include "platform/window/messages.h"

struct _XDisplay;

namespace platform {

// A new X cursor (free it with XFreeCursor) showing the picture of an image cursor: ARGB
// through Xcursor when the program was built with it, else through the RENDER extension,
// else two colours from the picture's alpha and brightness. 0 for a handle that is not a
// live image cursor. The caller holds the display's lock.
unsigned long CreateX11ImageCursor(_XDisplay* display, HCURSOR cursor);

} // namespace platform
