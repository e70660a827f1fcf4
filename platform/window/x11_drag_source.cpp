#include "platform/window/x11_drag_source.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(10);

class Connection {
public:
    Connection() : display_(XOpenDisplay(nullptr)) {}
    ~Connection()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return display_; }

private:
    Display* display_;
};

// The top-level window with the title, looked for until the time limit.
Window FindByTitle(Display* display, const std::string& title)
{
    const auto until = std::chrono::steady_clock::now() + kTimeLimit;
    while (std::chrono::steady_clock::now() < until) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) && name) {
                    if (title == name)
                        found = children[i];
                    XFree(name);
                }
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        poll(nullptr, 0, 50);
    }
    return 0;
}

void Send(Display* display, Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &e);
    XFlush(display);
}

// The next event, waiting until the deadline; false when none came.
bool NextEvent(Display* display, XEvent& e, std::chrono::steady_clock::time_point until)
{
    while (!XPending(display)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    XNextEvent(display, &e);
    return true;
}

// The window titled `title` on `display`; 0, with `error` saying why, without one.
Window FindTarget(Display* display, const std::string& title, std::string& error)
{
    if (!display) {
        error = "cannot open the X display";
        return 0;
    }
    const Window target = FindByTitle(display, title);
    if (!target)
        error = "no window titled " + title;
    return target;
}

} // namespace

bool DragUrisOntoWindowForTesting(const std::string& title, POINT screen, const std::string& uriList,
                                  std::string& error)
{
    Connection connection;
    Display* display = connection.get();
    const Window target = FindTarget(display, title, error);
    if (!target)
        return false;
    const Atom aware = XInternAtom(display, "XdndAware", False);
    const Atom selection = XInternAtom(display, "XdndSelection", False);
    const Atom uriType = XInternAtom(display, "text/uri-list", False);
    const Atom copy = XInternAtom(display, "XdndActionCopy", False);
    const Atom enter = XInternAtom(display, "XdndEnter", False);
    const Atom position = XInternAtom(display, "XdndPosition", False);
    const Atom status = XInternAtom(display, "XdndStatus", False);
    const Atom drop = XInternAtom(display, "XdndDrop", False);
    const Atom leave = XInternAtom(display, "XdndLeave", False);
    const Atom finished = XInternAtom(display, "XdndFinished", False);

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(display, target, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &remaining, &data) ==
            Success &&
        data && count == 1)
        version = static_cast<long>(*reinterpret_cast<const Atom*>(data));
    if (data)
        XFree(data);
    if (version < 3) {
        error = "the window does not take drops";
        return false;
    }
    version = std::min(version, 5L);

    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, source, CurrentTime);
    const auto until = std::chrono::steady_clock::now() + kTimeLimit;
    Send(display, target, enter, static_cast<long>(source), version << 24, static_cast<long>(uriType), 0, 0);
    Send(display, target, position, static_cast<long>(source), 0, (long(screen.x) << 16) | (screen.y & 0xFFFF),
         CurrentTime, static_cast<long>(copy));
    bool dropped = false;
    XEvent e;
    while (NextEvent(display, e, until)) {
        if (e.type == ClientMessage && e.xclient.message_type == status && !dropped) {
            if (!(e.xclient.data.l[1] & 1)) {
                Send(display, target, leave, static_cast<long>(source), 0, 0, 0, 0);
                error = "the window refused the drop";
                XDestroyWindow(display, source);
                return false;
            }
            Send(display, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            // The target asks for the list in its own property.
            const XSelectionRequestEvent& request = e.xselectionrequest;
            XEvent answer{};
            answer.xselection.type = SelectionNotify;
            answer.xselection.display = display;
            answer.xselection.requestor = request.requestor;
            answer.xselection.selection = request.selection;
            answer.xselection.target = request.target;
            answer.xselection.time = request.time;
            answer.xselection.property = None;
            if (request.target == uriType && request.property != None) {
                XChangeProperty(display, request.requestor, request.property, uriType, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uriList.data()), static_cast<int>(uriList.size()));
                answer.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &answer);
            XFlush(display);
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            XDestroyWindow(display, source);
            if (!(e.xclient.data.l[1] & 1)) {
                error = "the window finished the drop without taking it";
                return false;
            }
            return true;
        }
    }
    XDestroyWindow(display, source);
    error = dropped ? "the drop was never finished" : "the window never answered the drag";
    return false;
}

std::optional<std::uint32_t> ReadWindowOpacityForTesting(const std::string& title)
{
    Connection connection;
    Display* display = connection.get();
    if (!display)
        return std::nullopt;
    const Window window = FindByTitle(display, title);
    if (!window)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<std::uint32_t> opacity;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        data && format == 32 && count == 1)
        opacity = static_cast<std::uint32_t>(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return opacity;
}

bool RequestWindowCloseForTesting(const std::string& title, std::string& error)
{
    Connection connection;
    Display* display = connection.get();
    const Window target = FindTarget(display, title, error);
    if (!target)
        return false;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Send(display, target, protocols, static_cast<long>(deleteWindow), CurrentTime, 0, 0, 0);
    XSync(display, False);
    error.clear();
    return true;
}

bool DestroyWindowForTesting(const std::string& title, std::string& error)
{
    Connection connection;
    Display* display = connection.get();
    const Window target = FindTarget(display, title, error);
    if (!target)
        return false;
    XDestroyWindow(display, target);
    XSync(display, False);
    error.clear();
    return true;
}

std::uint32_t MapMissingWindowForTesting()
{
    Connection connection;
    Display* display = connection.get();
    if (!display)
        return 0;
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XMapWindow(display, gone);
    XSync(display, False);
    return static_cast<std::uint32_t>(gone);
}

} // namespace platform
