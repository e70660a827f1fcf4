// Moving a child window under another parent (the panel host takes in panels made
// elsewhere). The window keeps its position in client coordinates, now the new parent's, and
// goes to the top of its new siblings' z-order; the area it left and the window are repainted.
#pragma once

#include "platform/window/messages.h"

namespace platform {

// Child windows of the calling thread only, under a parent of the same thread. Returns the
// previous parent; 0 (and nothing changes) for a gone window or parent, a top-level window,
// or a parent that is the window itself or lies inside it.
HWND SetParent(HWND child, HWND newParent);

} // namespace platform
