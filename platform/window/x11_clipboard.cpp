#include "platform/window/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/system/code_pages.h"
#include "platform/window/clipboard.h"

namespace platform {

namespace {

// Room in a request for what goes with the property's bytes.
constexpr long kRequestOverhead = 64;

} // namespace

std::string Latin1FromUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t code = 0;
        const bool valid = DecodeUtf8Strict(text, pos, code);
        out += valid && code < 0x100 ? static_cast<char>(code) : '?';
    }
    return out;
}

std::string Utf8FromLatin1(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

X11Clipboard::X11Clipboard(Display* display) : display_(display)
{
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    text_ = XInternAtom(display_, "TEXT", False);
    property_ = XInternAtom(display_, "MORVANE_CLIPBOARD", False);
    XFlush(display_);
}

bool X11Clipboard::Handle(const XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != window_)
            return false;
        Reply(event);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != window_)
            return false;
        if (event.xselectionclear.selection == clipboard_)
            offered_.reset(); // another program holds the clipboard now
        return true;
    case SelectionNotify:
        if (event.xselection.requestor != window_)
            return false;
        TakeAnswer(event);
        return true;
    default: return false;
    }
}

void X11Clipboard::Reply(const XEvent& event)
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    // A requester of the oldest kind names no property: the target's name is used.
    const Atom property = request.property != None ? request.property : request.target;
    long room = XExtendedMaxRequestSize(display_);
    if (room == 0)
        room = XMaxRequestSize(display_);
    const long most = room * 4 - kRequestOverhead;
    bool given = false;
    if (request.selection == clipboard_ && offered_) {
        if (request.target == targets_) {
            const Atom offered[] = {targets_, utf8_, text_, XA_STRING};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 4);
            given = true;
        } else if (request.target == utf8_ || request.target == text_ || request.target == XA_STRING) {
            const bool latin1 = request.target == XA_STRING;
            const std::string bytes = latin1 ? Latin1FromUtf8(*offered_) : *offered_;
            // Larger texts would need the incremental transfer, which is not offered.
            if (static_cast<long>(bytes.size()) <= most) {
                XChangeProperty(display_, request.requestor, property, latin1 ? XA_STRING : utf8_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
                given = true;
            }
        }
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = given ? property : None;
    reply.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
}

void X11Clipboard::TakeAnswer(const XEvent& event)
{
    const XSelectionEvent& notify = event.xselection;
    std::string text;
    bool got = false;
    if (notify.selection == clipboard_ && notify.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // The property at once, deleted as it is read, as the holder expects; of a longer text
        // than the program takes only a little more than it takes (which tells it was longer).
        constexpr long kMostLongs = static_cast<long>(kClipboardTextMost / 4 + 1);
        if (XGetWindowProperty(display_, window_, notify.property, 0, kMostLongs, True, AnyPropertyType, &type, &format,
                               &count, &remaining, &data) == Success &&
            format == 8 && (type == utf8_ || type == XA_STRING)) {
            // (An INCR answer, the incremental transfer of a large text, is not taken.)
            text.assign(reinterpret_cast<const char*>(data), count);
            if (type == XA_STRING)
                text = Utf8FromLatin1(text);
            got = true;
        }
        if (data)
            XFree(data);
        if (remaining > 0) // only a property read to its end goes with the read
            XDeleteProperty(display_, window_, notify.property);
    }
    std::lock_guard<std::mutex> hold(mutex_);
    if (asked_ == 0 || notify.target != asked_)
        return; // a late answer to a read that gave up
    answer_ = got ? Answer::Text : Answer::Refused;
    received_ = std::move(text);
    answered_.notify_all();
}

bool X11Clipboard::Write(const std::string& text, const X11Locked& locked)
{
    bool held = false;
    locked([&] {
        offered_ = text;
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        held = XGetSelectionOwner(display_, clipboard_) == window_;
        if (!held)
            offered_.reset();
        XFlush(display_);
    });
    return held;
}

bool X11Clipboard::Read(std::string& text, const X11Locked& locked)
{
    std::lock_guard<std::mutex> one(reading_);
    for (const Atom target : {static_cast<Atom>(utf8_), static_cast<Atom>(XA_STRING)}) {
        bool asked = false, own = false;
        std::optional<std::string> ours;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            asked_ = target;
            answer_ = Answer::Waiting;
        }
        const bool live = locked([&] {
            const Window holder = XGetSelectionOwner(display_, clipboard_);
            if (holder == window_) {
                own = true;
                ours = offered_;
            } else if (holder != None) {
                XDeleteProperty(display_, window_, property_);
                XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
                XFlush(display_);
                asked = true;
            }
        });
        std::unique_lock<std::mutex> hold(mutex_);
        if (asked)
            answered_.wait_for(hold, kX11ClipboardWait, [&] { return answer_ != Answer::Waiting; });
        const Answer answer = answer_;
        asked_ = 0;
        if (!live || !asked) {
            if (own && ours)
                text = *ours;
            return own && ours;
        }
        if (answer == Answer::Text) {
            text = received_;
            return true;
        }
        if (answer == Answer::Waiting)
            return false; // the holder did not answer in time
    }
    return false;
}

} // namespace platform
