#include "platform/window/x11_connection.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/window/backend.h"

namespace platform {
namespace {

using ExitHandler = void (*)(Display*, void*);
using SetExitHandler = void (*)(Display*, ExitHandler, void*);

// libX11 1.7 and later call a connection's exit handler after the I/O error handler, in place
// of exit(1); looked up at run time so that the program still starts on an older one.
SetExitHandler FindSetExitHandler()
{
    static const auto found = reinterpret_cast<SetExitHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorExitHandler"));
    return found;
}

// Every connection of the process: its server went away.
int OnIOError(Display*)
{
    MarkDisplayLost();
    if (FindSetExitHandler())
        return 0; // our exit handler comes next and lets the thread go on
    // An older libX11 ends the process on the return: the thread waits here for the end the
    // loop thread makes (or the watchdog's).
    for (;;)
        pause();
}

void LetThreadGoOn(Display*, void*) {}

struct Kept {
    std::mutex mutex;
    std::vector<Display*> connections;
};

} // namespace

void KeepLostX11Connection(Display* display)
{
    static auto* kept = new Kept; // lives until the process ends, and so do the connections
    std::lock_guard<std::mutex> hold(kept->mutex);
    kept->connections.push_back(display);
}

Display* OpenX11Connection()
{
    static std::once_flag installed;
    std::call_once(installed, [] { XSetIOErrorHandler(OnIOError); });
    Display* display = XOpenDisplay(nullptr);
    if (display && FindSetExitHandler())
        FindSetExitHandler()(display, LetThreadGoOn, nullptr);
    return display;
}

} // namespace platform
