#include "platform/window/mouse_hook_x11.h"

#include <atomic>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/crash/crash_signals.h"
#include "platform/window/backend.h"
#include "platform/window/x11_connection.h"

namespace platform {
namespace {

class Source final : public X11MouseSource {
public:
    Source(Display* display, int opcode, int wake, MouseEventSink sink)
        : display_(display), opcode_(opcode), wake_(wake), sink_(sink), thread_([this] { Run(); })
    {
    }

    ~Source() override
    {
        stopping_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof(one));
        thread_.join();
        // A lost connection's lock may be held for good by the thread that noticed the loss.
        if (DisplayLost())
            KeepLostX11Connection(display_);
        else
            XCloseDisplay(display_);
        close(wake_);
    }

private:
    POINT Pointer()
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y, &buttons);
        return POINT{rootX, rootY};
    }

    void Run()
    {
        PrepareThreadForCrashes();
        pollfd waiting[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
        // A lost display's connection stays readable at its end: the thread stops.
        while (!stopping_ && !DisplayLost()) {
            while (!stopping_ && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                XGenericEventCookie* cookie = &event.xcookie;
                if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(display_, cookie))
                    continue;
                if (cookie->evtype == XI_RawMotion) {
                    sink_(MouseHookEvent::Move, Pointer());
                } else if (cookie->evtype == XI_RawButtonRelease &&
                           static_cast<const XIRawEvent*>(cookie->data)->detail == 1) {
                    sink_(MouseHookEvent::LeftButtonUp, Pointer());
                }
                XFreeEventData(display_, cookie);
            }
            if (!stopping_ && !DisplayLost())
                poll(waiting, 2, -1);
        }
        ReleaseThreadCrashStack();
    }

    Display* display_;
    int opcode_;
    int wake_;
    MouseEventSink sink_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace

std::unique_ptr<X11MouseSource> X11MouseSource::Open(MouseEventSink sink)
{
    Display* display = OpenX11Connection();
    if (!display)
        return nullptr;
    int opcode = 0, firstEvent = 0, firstError = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return nullptr;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False); // selected before anyone is told the hook is in place
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<Source>(display, opcode, wake, sink);
}

} // namespace platform
