#include "platform/window/x11_clipboard_peer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace platform {

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(60);

struct Peer {
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;
    Atom clipboard = 0, targets = 0, utf8 = 0, property = 0;
    Peer()
    {
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        targets = XInternAtom(display, "TARGETS", False);
        utf8 = XInternAtom(display, "UTF8_STRING", False);
        property = XInternAtom(display, "PEER_CLIPBOARD", False);
    }
    ~Peer()
    {
        if (display)
            XCloseDisplay(display);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // The next event, or false once the time limit passed.
    bool Next(XEvent& event, std::chrono::steady_clock::time_point until)
    {
        while (!XPending(display)) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 50);
        }
        XNextEvent(display, &event);
        return true;
    }
};

} // namespace

int OfferClipboardTextForTesting(const std::string& text, const std::function<void()>& held, std::string& error)
{
    Peer peer;
    if (!peer.display) {
        error = "no X display";
        return -1;
    }
    XSetSelectionOwner(peer.display, peer.clipboard, peer.window, CurrentTime);
    if (XGetSelectionOwner(peer.display, peer.clipboard) != peer.window) {
        error = "the clipboard could not be taken";
        return -1;
    }
    if (held)
        held();
    int answered = 0;
    const auto until = std::chrono::steady_clock::now() + kTimeLimit;
    XEvent event;
    while (peer.Next(event, until)) {
        if (event.type == SelectionClear && event.xselectionclear.selection == peer.clipboard)
            return answered;
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = request.property;
        if (request.target == peer.targets) {
            const Atom offered[] = {peer.targets, peer.utf8, XA_STRING};
            XChangeProperty(peer.display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 3);
        } else if (request.target == peer.utf8 || request.target == XA_STRING) {
            XChangeProperty(peer.display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
            ++answered;
        } else {
            reply.xselection.property = None;
        }
        XSendEvent(peer.display, request.requestor, False, NoEventMask, &reply);
        XFlush(peer.display);
    }
    error = "nobody took the clipboard over in time";
    return -1;
}

bool ReadClipboardTextForTesting(std::string& text, std::string& error)
{
    Peer peer;
    if (!peer.display) {
        error = "no X display";
        return false;
    }
    if (XGetSelectionOwner(peer.display, peer.clipboard) == None) {
        error = "nobody holds the clipboard";
        return false;
    }
    XConvertSelection(peer.display, peer.clipboard, peer.utf8, peer.property, peer.window, CurrentTime);
    XFlush(peer.display);
    const auto until = std::chrono::steady_clock::now() + kTimeLimit;
    XEvent event;
    while (peer.Next(event, until)) {
        if (event.type != SelectionNotify || event.xselection.requestor != peer.window)
            continue;
        if (event.xselection.property == None) {
            error = "the clipboard's holder gave no UTF8_STRING";
            return false;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(peer.display, peer.window, peer.property, 0, 1 << 20, True,
                                             AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
                          data && format == 8 && type == peer.utf8;
        if (read)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        if (!read)
            error = "the clipboard's answer was no UTF8_STRING text";
        return read;
    }
    error = "the clipboard's holder did not answer in time";
    return false;
}

} // namespace platform
