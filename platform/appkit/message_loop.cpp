#include "platform/appkit/message_loop.h"

#include "platform/appkit/menu_bar.h"
#include "platform/appkit/wnd.h"
#include "platform/window/window.h"

namespace platform::appkit {

bool PreTranslateInput(Message& message)
{
    for (HWND w = message.window; w && IsWindow(w);) {
        if (CWnd* object = CWnd::FromHandlePermanent(w); object && object->PreTranslateMessage(message))
            return true;
        if (!(GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD))
            break;
        w = platform::GetParent(w);
    }
    // A key no window took may open the menu bar of the window's top-level window.
    return HandleMenuBarKey(message);
}

int PumpPendingMessages()
{
    int count = 0;
    Message m;
    while (PeekMessage(m, 0, 0, 0, PM_NOREMOVE) && m.message != kQuitMessage) {
        if (!PeekMessage(m, 0, 0, 0, PM_REMOVE))
            break;
        ++count;
        if (!PreTranslateInput(m))
            DispatchMessage(m);
    }
    return count;
}

} // namespace platform::appkit
