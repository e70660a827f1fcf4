// The X server as the source of the mouse hooks' events: a helper thread with its own
// connection, reading XInput2 raw motion and button-release events on the root window.
#pragma once

#include <memory>

#include "platform/window/mouse_hook.h"

namespace platform {

using MouseEventSink = void (*)(MouseHookEvent event, POINT screen);

class X11MouseSource {
public:
    // Connects to $DISPLAY and selects the events before returning; null when there is no
    // display or it lacks XInput2.
    static std::unique_ptr<X11MouseSource> Open(MouseEventSink sink);
    virtual ~X11MouseSource() = default; // stops the thread and closes the connection
};

} // namespace platform
