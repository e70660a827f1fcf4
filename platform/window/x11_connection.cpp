#include "platform/window/x11_connection.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system/debug_output.h"
#include "platform/window/backend.h"
#include "platform/window/session_watchdog.h"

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
    // loop thread makes (or the watchdog's, which cannot wait for a save this thread was in).
    window_internal::StopWaitingForSaves();
    for (;;)
        pause();
}

void LetThreadGoOn(Display*, void*) {}

// A program that keeps failing one request would write a line a frame; the first ones tell.
constexpr int kErrorsWritten = 50;
std::atomic<int> g_errors{0};

// Every connection of the process: a request failed. Called by Xlib on the thread that read
// the error, which holds the connection meanwhile; it names the error from Xlib's tables and
// makes no request.
int OnProtocolError(Display* display, XErrorEvent* error)
{
    const int count = ++g_errors;
    if (count > kErrorsWritten + 1)
        return 0;
    if (count == kErrorsWritten + 1) {
        WriteDebugOutput("[display] further X errors are not written\r\n");
        return 0;
    }
    char what[160] = {};
    XGetErrorText(display, error->error_code, what, sizeof what);
    char request[80] = {};
    if (error->request_code < 128) { // a core request: Xlib knows its name
        const std::string number = std::to_string(error->request_code);
        XGetErrorDatabaseText(display, "XRequest", number.c_str(), "", request, sizeof request);
    }
    char line[400];
    std::snprintf(line, sizeof line, "[display] X error %s: request %d.%d %s, resource 0x%lx, serial %lu\r\n", what,
                  error->request_code, error->minor_code, request, error->resourceid, error->serial);
    WriteDebugOutput(line);
    return 0;
}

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
    std::call_once(installed, [] {
        XSetIOErrorHandler(OnIOError);
        XSetErrorHandler(OnProtocolError);
    });
    Display* display = XOpenDisplay(nullptr);
    if (display && FindSetExitHandler())
        FindSetExitHandler()(display, LetThreadGoOn, nullptr);
    return display;
}

} // namespace platform
