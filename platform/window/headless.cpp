#include "platform/window/headless.h"

#include "platform/window/window.h"

namespace platform {

int DispatchPendingMessages()
{
    int count = 0;
    Message m;
    while (PeekMessage(m, 0, 0, 0, PM_NOREMOVE) && m.message != kQuitMessage) {
        if (!PeekMessage(m, 0, 0, 0, PM_REMOVE))
            break;
        DispatchMessage(m);
        ++count;
    }
    return count;
}

} // namespace platform
