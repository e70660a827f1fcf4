#include "platform/ipc/host_window.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ipc/named_mutex.h"

namespace platform {
namespace {

std::mutex registryLock;
std::map<std::uint32_t, std::unique_ptr<NamedMutex>>& Registered()
{
    static std::map<std::uint32_t, std::unique_ptr<NamedMutex>> windows;
    return windows;
}

std::string RegistrationName(std::uint32_t window)
{
    char name[32];
    std::snprintf(name, sizeof(name), "host window %x", static_cast<unsigned>(window));
    return name;
}

// Xlib reports a missing window through the process-wide error handler, whose default ends
// the process; it is replaced for the one request of a check, one check at a time.
std::mutex xCheckLock;
bool xErrorSeen = false;
int NoteXError(Display*, XErrorEvent*)
{
    xErrorSeen = true;
    return 0;
}

// Runs the requests on a connection of their own with the error handler replaced; false
// without a display or when a request failed (the window is gone).
template <typename Requests>
bool WithXWindow(Requests requests)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        return false;
    std::lock_guard hold(xCheckLock);
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr)
        return false;
    xErrorSeen = false;
    const auto previous = XSetErrorHandler(NoteXError);
    const bool done = requests(connection);
    XSync(connection, False);
    XSetErrorHandler(previous);
    XCloseDisplay(connection);
    return done && !xErrorSeen;
}

bool XWindowExists(std::uint32_t window)
{
    return WithXWindow([window](Display* connection) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(connection, static_cast<Window>(window), &attributes) != 0;
    });
}

} // namespace

bool HostWindowExists(std::uint32_t window)
{
    if (window == 0)
        return false;
    return NamedMutex::Exists(RegistrationName(window)) || XWindowExists(window);
}

bool RegisterHostWindow(std::uint32_t window)
{
    if (window == 0)
        return false;
    std::lock_guard hold(registryLock);
    auto& held = Registered()[window];
    if (held && held->Owned())
        return true;
    held = std::make_unique<NamedMutex>();
    if (held->Create(RegistrationName(window), true) && held->Owned())
        return true;
    Registered().erase(window);
    return false;
}

bool ActivateHostWindow(std::uint32_t window)
{
    if (window == 0)
        return false;
    return WithXWindow([window](Display* connection) {
        const auto target = static_cast<Window>(window);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(connection, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // asked for by the user's action, not by a program
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(connection, DefaultRootWindow(connection), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XRaiseWindow(connection, target);
        return true;
    });
}

void UnregisterHostWindow(std::uint32_t window)
{
    std::lock_guard hold(registryLock);
    Registered().erase(window);
}

} // namespace platform
