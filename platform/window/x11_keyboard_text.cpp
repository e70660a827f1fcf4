#include "platform/window/x11_keyboard_text.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <vector>

#include "platform/system/code_pages.h"
#include "platform/system/debug_output.h"

namespace platform {

namespace {

// Xlib's own method, which composes dead keys and Compose sequences: taken when the method
// the desktop names (XMODIFIERS) does not answer.
XIM OpenInputMethod(Display* display)
{
    if (!XSupportsLocale())
        return nullptr;
    XSetLocaleModifiers("");
    if (XIM im = XOpenIM(display, nullptr, nullptr, nullptr))
        return im;
    XSetLocaleModifiers("@im=none");
    return XOpenIM(display, nullptr, nullptr, nullptr);
}

} // namespace

char32_t KeysymCharacter(unsigned long keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<char32_t>(keysym);
    if (keysym >= 0x01000000 && keysym <= 0x0110FFFF)
        return static_cast<char32_t>(keysym - 0x01000000);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<char32_t>('0' + (keysym - XK_KP_0));
    switch (keysym) {
    case XK_BackSpace: return '\b';
    case XK_Return:
    case XK_KP_Enter: return '\r';
    case XK_Escape: return 0x1B;
    case XK_KP_Space: return ' ';
    case XK_KP_Decimal: return '.';
    case XK_KP_Separator: return ',';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Multiply: return '*';
    case XK_KP_Divide: return '/';
    case XK_KP_Equal: return '=';
    case XK_EuroSign: return 0x20AC;
    default: return 0;
    }
}

X11KeyboardText::X11KeyboardText(Display* display) : display_(display), im_(OpenInputMethod(display))
{
    if (!im_) {
        WriteDebugOutput("X11: no input method; keys type their own characters, without composing\n");
        return;
    }
    // An input-method server that ends takes its contexts with it.
    XIMCallback gone{reinterpret_cast<XPointer>(this), &X11KeyboardText::InputMethodGone};
    XSetIMValues(im_, XNDestroyCallback, &gone, nullptr);
}

X11KeyboardText::~X11KeyboardText()
{
    for (const auto& [window, context] : contexts_)
        XDestroyIC(context);
    if (im_)
        XCloseIM(im_);
}

void X11KeyboardText::InputMethodGone(XIM, char* self, char*)
{
    auto* text = reinterpret_cast<X11KeyboardText*>(self);
    text->im_ = nullptr;
    text->focused_ = nullptr;
    text->contexts_.clear(); // gone with the method
    WriteDebugOutput("X11: the input method ended; keys type their own characters now\n");
}

long X11KeyboardText::WindowMade(unsigned long window)
{
    if (!im_)
        return 0;
    // The method draws nothing of its own in our windows: text under way shows in its own
    // window, if anywhere.
    XIC context = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                            XNFocusWindow, window, nullptr);
    if (!context)
        return 0;
    contexts_[window] = context;
    long events = 0;
    XGetICValues(context, XNFilterEvents, &events, nullptr);
    return events;
}

void X11KeyboardText::WindowGone(unsigned long window)
{
    if (const auto it = contexts_.find(window); it != contexts_.end()) {
        if (focused_ == it->second)
            focused_ = nullptr;
        XDestroyIC(it->second);
        contexts_.erase(it);
    }
}

bool X11KeyboardText::Filter(XEvent& event)
{
    if (!im_)
        return false;
    // A method composes for one context at a time: the one of the window the keys come to,
    // given the focus before it sees them.
    if (event.type == KeyPress || event.type == KeyRelease)
        if (const auto it = contexts_.find(event.xkey.window); it != contexts_.end() && it->second != focused_) {
            if (focused_)
                XUnsetICFocus(focused_);
            XSetICFocus(it->second);
            focused_ = it->second;
        }
    return XFilterEvent(&event, None);
}

std::string X11KeyboardText::PressText(XEvent& event, unsigned long& keysym)
{
    XKeyEvent& key = event.xkey;
    KeySym sym = NoSymbol;
    std::string text;
    if (const auto it = contexts_.find(key.window); it != contexts_.end()) {
        std::vector<char> buffer(64);
        Status status = 0;
        int length = Xutf8LookupString(it->second, &key, buffer.data(), static_cast<int>(buffer.size()), &sym, &status);
        if (status == XBufferOverflow) { // a long text an input method committed
            buffer.resize(static_cast<std::size_t>(length) + 1);
            length = Xutf8LookupString(it->second, &key, buffer.data(), static_cast<int>(buffer.size()), &sym, &status);
        }
        if (status != XLookupKeySym && status != XLookupBoth)
            sym = NoSymbol;
        if ((status == XLookupChars || status == XLookupBoth) && length > 0)
            text.assign(buffer.data(), static_cast<std::size_t>(length));
        keysym = sym;
        return text;
    }
    // Without a method: the keysym's character, or the control character XLookupString makes
    // of a key with Ctrl (which no edit takes as text).
    char bytes[8] = {};
    const int length = XLookupString(&key, bytes, sizeof bytes, &sym, nullptr);
    keysym = sym;
    const auto first = static_cast<unsigned char>(bytes[0]);
    char32_t character = 0;
    if (length == 1 && (first < 0x20 || first == 0x7F))
        character = first;
    else if (length > 0 || !(key.state & ControlMask))
        character = KeysymCharacter(sym);
    if (character)
        AppendUtf8(text, character);
    return text;
}

} // namespace platform
