// Inside the window layer only: the text the keys of an X display type. Where the display has
// an input method (XIM: an input-method server the desktop names, else Xlib's own, which
// composes dead keys and Compose sequences), each top-level X window has an input context,
// every event passes through it first, and a key press gives the text it composed or
// committed, UTF-8, whatever the process's locale; the context of the window the keys come to
// holds the method's focus. Without one a key gives the character of
// its keysym alone (no composing). All calls come with the display locked.
#pragma once

#include <map>
#include <string>

struct _XDisplay;
struct _XIM;
struct _XIC;
union _XEvent;

namespace platform {

class X11KeyboardText {
public:
    // Opens the display's input method, when there is one.
    explicit X11KeyboardText(_XDisplay* display);
    ~X11KeyboardText();
    X11KeyboardText(const X11KeyboardText&) = delete;
    X11KeyboardText& operator=(const X11KeyboardText&) = delete;

    bool HasInputMethod() const { return im_ != nullptr; }
    // The display is lost: the method and its contexts are forgotten without a call to it.
    void Abandon()
    {
        im_ = nullptr;
        focused_ = nullptr;
        contexts_.clear();
    }
    // A top-level X window was made: its input context; the events it must be sent besides the
    // window's own (to add to its event mask).
    long WindowMade(unsigned long window);
    // The window goes (or went): its input context with it.
    void WindowGone(unsigned long window);
    // True when the input method took the event (a dead key, a key of a sequence under way,
    // the method's own traffic): it is not handled further.
    bool Filter(_XEvent& event);
    // A key press's keysym and the text it types, UTF-8 (empty when it types none).
    std::string PressText(_XEvent& event, unsigned long& keysym);

private:
    static void InputMethodGone(_XIM* im, char* self, char* call);

    _XDisplay* display_;
    _XIM* im_ = nullptr;
    std::map<unsigned long, _XIC*> contexts_;
    _XIC* focused_ = nullptr; // the context the keys came to last
};

// The character a keysym types by itself (0 for none): Latin-1 keysyms are their own code
// points, Unicode keysyms carry theirs, and the few others a keyboard types as text.
char32_t KeysymCharacter(unsigned long keysym);

} // namespace platform
