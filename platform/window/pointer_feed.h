// Where every display backend hands pointer moves and left-button releases (screen
// coordinates) besides the window queues: the hook point of the process-wide mouse hook.
#pragma once

#include "platform/system/point.h"
#include "platform/window/messages.h"

namespace platform {

// `message` is WM_MOUSEMOVE or WM_LBUTTONUP. Called on the backend's input thread.
void FeedPointerHook(UINT message, POINT screen);

} // namespace platform
