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

bool XWindowExists(std::uint32_t window)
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
    XWindowAttributes attributes;
    const Status found = XGetWindowAttributes(connection, static_cast<Window>(window), &attributes);
    XSync(connection, False);
    XSetErrorHandler(previous);
    XCloseDisplay(connection);
    return found != 0 && !xErrorSeen;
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

void UnregisterHostWindow(std::uint32_t window)
{
    std::lock_guard hold(registryLock);
    Registered().erase(window);
}

} // namespace platform
