// The X11 display: one X window per top-level window, its painted areas put from the back
// buffer, X input turned into window input, files dragged in from other programs (XDND with
// a URI list) turned into WM_DROPFILES, layered alpha as the window's opacity, the screen as
// the one monitor with its DPI and display profile. When the server goes away the display is
// marked lost (x11_connection.h) and left alone: the event thread ends and nothing more is
// drawn. So it is when another program destroys the session's X window (the main window's;
// xdotool windowclose, say): the program's session on that screen is over, and it ends on the
// same road. Another of our X windows destroyed from outside ends nothing: its window is told
// (WM_WINDOWLOSTFROMDISPLAY) and gets a new X window or ends as cancelled.
#include "platform/window/x11_backend.h"

#include "platform/file/private_file.h"
#include "platform/system/debug_output.h"
#include "platform/window/frame.h"
#include "platform/window/image_cursor_x11.h"
#include "platform/window/input.h"
#include "platform/window/key_names.h"
#include "platform/window/monitor.h"
#include "platform/window/region.h"
#include "platform/window/shell_window.h"
#include "platform/window/window.h"
#include "platform/window/window_icon.h"
#include "platform/window/window_internal.h"
#include "platform/window/x11_clipboard.h"
#include "platform/window/x11_connection.h"
#include "platform/window/x11_keyboard_text.h"

namespace {
// Named before the X headers, whose macros take the plain name.
constexpr platform::PointerButton kNoButton = platform::PointerButton::None;
} // namespace

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

// The DPI steps the program's pictures come in.
constexpr double kDpiStep = 24.0;
constexpr unsigned kLowestDpi = 96;

unsigned StepDpi(double dpi)
{
    const auto stepped = static_cast<unsigned>(std::lround(dpi / kDpiStep) * kDpiStep);
    return std::max(kLowestDpi, stepped);
}

// MORVANE_DPI, else the desktop's font DPI (Xft.dpi), else the screen's size in millimetres
// (the RandR outputs of virtual servers report none that can be trusted).
unsigned ScreenDpi(Display* display, int screen)
{
    if (const char* forced = std::getenv("MORVANE_DPI")) {
        char* end = nullptr;
        const double value = std::strtod(forced, &end);
        if (end != forced && value > 0)
            return StepDpi(value);
    }
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase db = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value;
            double dpi = 0;
            if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
                dpi = std::strtod(value.addr, nullptr);
            XrmDestroyDatabase(db);
            if (dpi > 0)
                return StepDpi(dpi);
        }
    }
    const int millimetres = DisplayHeightMM(display, screen);
    if (millimetres <= 0)
        return kLowestDpi;
    return StepDpi(DisplayHeight(display, screen) * 25.4 / millimetres);
}

// The root window's display profile, saved where only this user can read it, under a name
// that lets a later start remove it should this process end without doing so.
std::string SaveDisplayProfile(Display* display, Window root, PrivateFile& file)
{
    RemoveFilesOfEndedProcesses(UserRuntimeFolder(), "display-profile", ".icc");
    const Atom property = XInternAtom(display, "_ICC_PROFILE", True);
    if (property == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, property, 0, 16 * 1024 * 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success ||
        !data) {
        return {};
    }
    std::string path;
    if (format == 8 && count > 128 && file.CreateForProcess(UserRuntimeFolder(), "display-profile", ".icc") &&
        file.Append(std::string_view(reinterpret_cast<const char*>(data), count)))
        path = file.path().string();
    XFree(data);
    return path;
}

unsigned FontCursorFor(int shape)
{
    switch (shape) {
    case IDC_IBEAM: return XC_xterm;
    case IDC_WAIT: return XC_watch;
    case IDC_CROSS: return XC_crosshair;
    case IDC_SIZEWE: return XC_sb_h_double_arrow;
    case IDC_SIZENS: return XC_sb_v_double_arrow;
    case IDC_SIZEALL: return XC_fleur;
    case IDC_HAND: return XC_hand2;
    default: return XC_left_ptr;
    }
}

UINT VirtualKey(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<UINT>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<UINT>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<UINT>('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F12)
        return static_cast<UINT>(VK_F1 + (sym - XK_F1));
    switch (sym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Page_Up: return VK_PRIOR;
    case XK_Page_Down: return VK_NEXT;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Delete: return VK_DELETE;
    case XK_Insert: return VK_INSERT;
    default: return 0;
    }
}

// The drag-and-drop protocol version spoken (and the oldest one understood).
constexpr long kXdndVersion = 5;
constexpr long kXdndOldestVersion = 3;
// The most a dropped URI list may hold.
constexpr long kMaxDropBytes = 4 * 1024 * 1024;
// How many of a window's own moves may still be on their way back from the server.
constexpr std::size_t kRequestsKept = 32;

// What the event thread hands on once it has let go of the display.
struct Pending {
    enum Kind {
        kPointer, kWheel, kKey, kChar, kExpose, kClose, kConfigure, kFrame, kDndPosition, kDndDrop, kDndData, kDestroyed
    } kind;
    HWND window = 0;
    PointerButton button = kNoButton;
    bool down = false;
    POINT point;
    int value = 0;
    RECT rect;
    std::int64_t time = 0;
};

// The drag from another program now over one of our windows (event thread only).
struct Drag {
    Window source = 0;
    Window over = 0;     // our X window it is over
    bool uriList = false; // the source offers a URI list
    HWND target = 0;     // the window that takes the files where the pointer is
    std::vector<std::string> paths; // what was dropped, once the source gave it
};

class X11Backend : public WindowBackend {
public:
    explicit X11Backend(Display* display) : display_(display), screen_(DefaultScreen(display))
    {
        root_ = RootWindow(display_, screen_);
        deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        opacity_ = XInternAtom(display_, "_NET_WM_WINDOW_OPACITY", False);
        frameExtents_ = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
        wmIcon_ = XInternAtom(display_, "_NET_WM_ICON", False);
        xdndAware_ = XInternAtom(display_, "XdndAware", False);
        xdndEnter_ = XInternAtom(display_, "XdndEnter", False);
        xdndPosition_ = XInternAtom(display_, "XdndPosition", False);
        xdndStatus_ = XInternAtom(display_, "XdndStatus", False);
        xdndLeave_ = XInternAtom(display_, "XdndLeave", False);
        xdndDrop_ = XInternAtom(display_, "XdndDrop", False);
        xdndFinished_ = XInternAtom(display_, "XdndFinished", False);
        xdndSelection_ = XInternAtom(display_, "XdndSelection", False);
        xdndTypeList_ = XInternAtom(display_, "XdndTypeList", False);
        xdndActionCopy_ = XInternAtom(display_, "XdndActionCopy", False);
        uriList_ = XInternAtom(display_, "text/uri-list", False);
        dropProperty_ = XInternAtom(display_, "MORVANE_DROP", False);
        focusProperty_ = XInternAtom(display_, "_MORVANE_FOCUS", False);
        const std::string profile = SaveDisplayProfile(display_, root_, profileFile_);
        const int width = DisplayWidth(display_, screen_);
        const int height = DisplayHeight(display_, screen_);
        SetMonitors({MonitorDescription{"X11-SCREEN-" + std::to_string(screen_), {0, 0, width, height},
                                        {0, 0, width, height}, true, ScreenDpi(display_, screen_), profile}});
        clipboard_ = std::make_unique<X11Clipboard>(display_);
        keyboard_ = std::make_unique<X11KeyboardText>(display_);
        if (pipe(wake_) != 0)
            wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { Run(); });
    }

    ~X11Backend() override
    {
        stop_ = true;
        if (wake_[1] >= 0 && write(wake_[1], "x", 1) < 0) {
        }
        if (thread_.joinable())
            thread_.join();
        // A lost display's lock may be held for good by the thread that noticed the loss.
        if (DisplayLost()) {
            keyboard_->Abandon();
            KeepLostX11Connection(display_);
        } else {
            keyboard_.reset();
            XCloseDisplay(display_);
        }
        profileFile_.Remove();
        if (wake_[0] >= 0) {
            close(wake_[0]);
            close(wake_[1]);
        }
    }

    void RemoveProcessFiles() override { profileFile_.Remove(); }

    // The X window of a top-level window: its client area with the menu bar's strip above.
    static RECT WithBar(HWND window, const RECT& client)
    {
        RECT r = client;
        r.top -= GetMenuBarHeight(window);
        return r;
    }

    void TopLevelMenuBar(HWND window) override
    {
        RECT client;
        POINT origin{0, 0};
        if (!GetClientRect(window, client) || !ClientToScreen(window, origin))
            return;
        TopLevelMoved(window, OffsetRect(client, origin.x, origin.y));
    }

    void PresentMenuBar(HWND window, const BackBufferView& bar) override
    {
        const Window x = Find(window, false);
        if (!x || !bar.pixels || !bar.width || !bar.height)
            return;
        const Use use(*this);
        if (!use)
            return;
        const auto gc = gc_.find(x);
        XImage* image = gc == gc_.end()
                            ? nullptr
                            : XCreateImage(display_, DefaultVisual(display_, screen_),
                                           static_cast<unsigned>(DefaultDepth(display_, screen_)), ZPixmap, 0,
                                           const_cast<char*>(reinterpret_cast<const char*>(bar.pixels)), bar.width,
                                           bar.height, 32, static_cast<int>(bar.stride));
        if (image) {
            image->byte_order = LSBFirst;
            XPutImage(display_, x, gc->second, image, 0, 0, 0, 0, bar.width, bar.height);
            image->data = nullptr;
            XDestroyImage(image);
        }
        XSync(display_, False);
    }

    void TopLevelCreated(HWND window, const RECT& clientRect, const std::string& title) override
    {
        // A pop-up without a caption (a tip, a dropped list) is placed and shown as it is,
        // with no frame and without taking the focus from the window manager's windows.
        const auto style = static_cast<UINT>(GetWindowLongPtr(window, GWL_STYLE));
        const bool bare = (style & WS_POPUP) && !(style & WS_CAPTION);
        const RECT rect = WithBar(window, clientRect);
        Window x = 0;
        {
            const Use use(*this);
            if (!use)
                return;
            XSetWindowAttributes attributes{};
            attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                    KeyPressMask | KeyReleaseMask | StructureNotifyMask | PropertyChangeMask |
                                    LeaveWindowMask;
            attributes.background_pixel = BlackPixel(display_, screen_);
            attributes.override_redirect = bare ? True : False;
            x = XCreateWindow(display_, root_, rect.left, rect.top, Side(rect.right - rect.left),
                              Side(rect.bottom - rect.top), 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWEventMask | CWBackPixel | CWOverrideRedirect, &attributes);
            XStoreName(display_, x, title.c_str());
            Atom protocols[] = {deleteWindow_};
            XSetWMProtocols(display_, x, protocols, 1);
            // Other programs may drag files onto it.
            const Atom version = kXdndVersion;
            XChangeProperty(display_, x, xdndAware_, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&version), 1);
            // Place the window where asked, also under a window manager.
            XSizeHints hints{};
            hints.flags = USPosition | PPosition;
            hints.x = rect.left;
            hints.y = rect.top;
            XSetWMNormalHints(display_, x, &hints);
            if (cursor_)
                XDefineCursor(display_, x, cursor_);
            // An owned window stays above its owner under a window manager too.
            if (const Window owner = Find(GetWindow(window, GW_OWNER), false))
                XSetTransientForHint(display_, x, owner);
            gc_.try_emplace(x, XCreateGC(display_, x, 0, nullptr));
            if (const long imEvents = keyboard_->WindowMade(x))
                XSelectInput(display_, x, attributes.event_mask | imEvents);
            // A window that takes no input (a tip) has an empty input shape: the server hands
            // clicks and moves over it to the window under it, as if it were not there.
            if (GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT)
                XShapeCombineRectangles(display_, x, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
            XFlush(display_);
        }
        {
            std::lock_guard<std::mutex> hold(mutex_);
            toX_[window] = x;
            fromX_[x] = window;
            rects_[window] = rect;
            requested_[window] = {rect};
        }
        // A region, an icon and a layered alpha given while the window was being made.
        TopLevelShape(window);
        if (ICONBITS icon; GetWindowIcon(window, icon))
            TopLevelIcon(window, icon);
        if (std::uint8_t alpha = 255; GetLayeredWindowAttributes(window, alpha) && alpha != 255)
            TopLevelOpacity(window, alpha);
    }

    void TopLevelShape(HWND window) override
    {
        const Window x = Find(window, false);
        if (!x)
            return;
        std::vector<RECT> region;
        const bool shaped = GetWindowRgnRects(window, region);
        // The X window is the client area; the region counts from the frame's corner.
        RECT outer;
        POINT client{0, 0};
        GetWindowRect(window, outer);
        ClientToScreen(window, client);
        std::vector<XRectangle> rects;
        for (const RECT& r : region) {
            const RECT c = OffsetRect(r, outer.left - client.x, outer.top - client.y + GetMenuBarHeight(window));
            if (IsRectEmpty(c))
                continue;
            rects.push_back({static_cast<short>(c.left), static_cast<short>(c.top),
                             static_cast<unsigned short>(c.right - c.left), static_cast<unsigned short>(c.bottom - c.top)});
        }
        const Use use(*this);
        if (!use)
            return;
        if (shaped)
            XShapeCombineRectangles(display_, x, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                                    ShapeSet, Unsorted);
        else
            XShapeCombineMask(display_, x, ShapeBounding, 0, 0, None, ShapeSet);
        XFlush(display_);
    }

    void TopLevelIcon(HWND window, const ICONBITS& icon) override
    {
        const Window x = Find(window, false);
        if (!x || icon.width <= 0 || icon.height <= 0)
            return;
        // Width, height, then one ARGB pixel a (long) cardinal, rows top-down.
        std::vector<unsigned long> data;
        data.reserve(2 + std::size_t(icon.width) * icon.height);
        data.push_back(static_cast<unsigned long>(icon.width));
        data.push_back(static_cast<unsigned long>(icon.height));
        for (int y = 0; y < icon.height; ++y)
            for (int x0 = 0; x0 < icon.width; ++x0) {
                const std::uint8_t* p = &icon.pixels[std::size_t(y) * icon.stride + std::size_t(x0) * 4];
                data.push_back((static_cast<unsigned long>(p[3]) << 24) | (static_cast<unsigned long>(p[2]) << 16) |
                               (static_cast<unsigned long>(p[1]) << 8) | p[0]);
            }
        const Use use(*this);
        if (!use)
            return;
        XChangeProperty(display_, x, wmIcon_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        XFlush(display_);
    }

    void TopLevelDestroyed(HWND window) override
    {
        const Window x = Find(window, true);
        if (!x)
            return;
        const Use use(*this);
        if (!use)
            return;
        auto gc = gc_.find(x);
        if (gc != gc_.end()) {
            XFreeGC(display_, gc->second);
            gc_.erase(gc);
        }
        keyboard_->WindowGone(x);
        XDestroyWindow(display_, x);
        XFlush(display_);
    }

    void TopLevelShown(HWND window, bool shown) override
    {
        const Window x = Find(window, false);
        if (!x)
            return;
        const Use use(*this);
        if (!use)
            return;
        if (shown)
            XMapRaised(display_, x);
        else
            XUnmapWindow(display_, x);
        XSync(display_, False);
    }

    void TopLevelMoved(HWND window, const RECT& client) override
    {
        const Window x = Find(window, false);
        if (!x)
            return;
        const RECT rect = WithBar(window, client);
        {
            std::lock_guard<std::mutex> hold(mutex_);
            rects_[window] = rect;
            // Its ConfigureNotify comes later, maybe after further moves: it is ours, not news.
            std::vector<RECT>& requested = requested_[window];
            requested.push_back(rect);
            if (requested.size() > kRequestsKept)
                requested.erase(requested.begin());
        }
        const Use use(*this);
        if (!use)
            return;
        XMoveResizeWindow(display_, x, rect.left, rect.top, Side(rect.right - rect.left), Side(rect.bottom - rect.top));
        XFlush(display_);
    }

    void TopLevelTitle(HWND window, const std::string& title) override
    {
        const Window x = Find(window, false);
        if (!x)
            return;
        const Use use(*this);
        if (!use)
            return;
        XStoreName(display_, x, title.c_str());
        XFlush(display_);
    }

    void Present(HWND window, const RECT& area, const BackBufferView& buffer) override
    {
        const Window x = Find(window, false);
        if (!x || !buffer.pixels || IsRectEmpty(area))
            return;
        const Use use(*this);
        if (!use)
            return;
        Visual* visual = DefaultVisual(display_, screen_);
        const int depth = DefaultDepth(display_, screen_);
        // The buffer's blue, green, red, alpha bytes are the server's 32-bit pixels on a
        // little-endian 24-bit true-colour screen; the image only borrows them.
        const auto gc = gc_.find(x);
        XImage* image = gc == gc_.end()
                            ? nullptr
                            : XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                           const_cast<char*>(reinterpret_cast<const char*>(buffer.pixels)),
                                           buffer.width, buffer.height, 32, static_cast<int>(buffer.stride));
        if (image) {
            image->byte_order = LSBFirst;
            XPutImage(display_, x, gc->second, image, area.left, area.top, area.left, area.top + GetMenuBarHeight(window),
                      static_cast<unsigned>(area.right - area.left), static_cast<unsigned>(area.bottom - area.top));
            image->data = nullptr;
            XDestroyImage(image);
        }
        XSync(display_, False);
    }

    void TopLevelOpacity(HWND window, std::uint8_t alpha) override
    {
        const Window x = Find(window, false);
        if (!x)
            return;
        const Use use(*this);
        if (!use)
            return;
        if (alpha == 255) {
            XDeleteProperty(display_, x, opacity_);
        } else {
            // The property's 32-bit scale: 0 transparent, 0xFFFFFFFF opaque.
            const unsigned long value = static_cast<unsigned long>(alpha) * 0x01010101ul;
            XChangeProperty(display_, x, opacity_, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        XFlush(display_);
    }

    void TopLevelRaised(HWND window) override
    {
        const Window x = Find(window, false);
        if (!x)
            return;
        const Use use(*this);
        if (!use)
            return;
        XRaiseWindow(display_, x);
        XFlush(display_);
    }

    // What the window manager last said its frames are (none on a bare X server).
    RECT FrameExtents(UINT style) override
    {
        if ((style & WS_CAPTION) != WS_CAPTION)
            return {};
        std::lock_guard<std::mutex> hold(mutex_);
        return lastFrame_;
    }

    void CursorChanged(int shape) override
    {
        const Use use(*this);
        if (!use)
            return;
        Cursor cursor = CreateX11ImageCursor(display_, static_cast<HCURSOR>(shape));
        if (!cursor)
            cursor = XCreateFontCursor(display_, FontCursorFor(shape));
        std::vector<Window> windows;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            for (const auto& [hwnd, x] : toX_)
                windows.push_back(x);
        }
        for (Window x : windows)
            XDefineCursor(display_, x, cursor);
        if (cursor_)
            XFreeCursor(display_, cursor_);
        cursor_ = cursor;
        XFlush(display_);
    }

    void CaptureChanged(HWND window) override
    {
        // The grab goes on the capturing window's top-level X window; pointer events then
        // come to it wherever the pointer is, and are routed to the capture from there.
        const Window x = window ? Find(GetAncestor(window, GA_ROOT), false) : 0;
        const Use use(*this);
        if (!use)
            return;
        if (x)
            XGrabPointer(display_, x, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
        else
            XUngrabPointer(display_, CurrentTime);
        XFlush(display_);
    }

    void FocusChanged(HWND focus) override
    {
        const Window x = focus ? Find(GetAncestor(focus, GA_ROOT), false) : 0;
        const std::string name = focus ? GetClassName(focus) : std::string();
        const Use use(*this);
        if (!use)
            return;
        if (focusX_ && focusX_ != x && Owner(focusX_))
            XDeleteProperty(display_, focusX_, focusProperty_);
        focusX_ = x;
        if (x)
            XChangeProperty(display_, x, focusProperty_, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
        XFlush(display_);
    }

    void KeyboardGrabbed(HWND window) override
    {
        // An override-redirect window never gets the focus from a window manager: it takes
        // the keyboard outright while it needs it.
        const Window x = window ? Find(GetAncestor(window, GA_ROOT), false) : 0;
        const Use use(*this);
        if (!use)
            return;
        if (x)
            XGrabKeyboard(display_, x, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        else
            XUngrabKeyboard(display_, CurrentTime);
        XFlush(display_);
    }

    bool SetClipboardText(const std::string& text) override { return clipboard_->Write(text, Locked()); }
    bool GetClipboardText(std::string& text) override { return clipboard_->Read(text, Locked()); }

private:
    // The display for one use: one thread at a time, and none once the display is lost. Xlib
    // keeps its display lock for good for the thread that noticed the loss, so a call of any
    // other thread would wait for ever; that thread leaves its use, and every later one sees
    // the loss here first.
    class Use {
    public:
        explicit Use(X11Backend& backend) : backend_(backend), hold_(backend.gate_), live_(!DisplayLost())
        {
            if (live_)
                XLockDisplay(backend_.display_);
        }
        ~Use()
        {
            if (live_)
                XUnlockDisplay(backend_.display_);
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        explicit operator bool() const { return live_; }

    private:
        X11Backend& backend_;
        std::lock_guard<std::recursive_mutex> hold_;
        bool live_;
    };

    static unsigned Side(int length) { return static_cast<unsigned>(std::max(1, length)); }

    X11Locked Locked()
    {
        return [this](const std::function<void()>& call) {
            const Use use(*this);
            if (use)
                call();
            return static_cast<bool>(use);
        };
    }

    Window Find(HWND window, bool forget)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        auto it = toX_.find(window);
        if (it == toX_.end())
            return 0;
        const Window x = it->second;
        if (forget) {
            toX_.erase(it);
            fromX_.erase(x);
            rects_.erase(window);
            requested_.erase(window);
            reparented_.erase(x);
        }
        return x;
    }

    HWND Owner(Window x)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        auto it = fromX_.find(x);
        return it == fromX_.end() ? 0 : it->second;
    }

    void Translate(const XEvent& e, std::vector<Pending>& out)
    {
        const HWND window = Owner(e.xany.window);
        if (!window)
            return;
        switch (e.type) {
        case MotionNotify:
            out.push_back({Pending::kPointer, window, kNoButton, false, {e.xmotion.x_root, e.xmotion.y_root}, 0,
                           {}, static_cast<std::int64_t>(e.xmotion.time)});
            break;
        case LeaveNotify:
            // The pointer left the window for the desktop or another program: a move to where
            // it went, so the cursor position is not left behind and the windows under it
            // before are told the pointer left.
            if (e.xcrossing.mode == NotifyNormal)
                out.push_back({Pending::kPointer, window, kNoButton, false, {e.xcrossing.x_root, e.xcrossing.y_root},
                               0, {}, static_cast<std::int64_t>(e.xcrossing.time)});
            break;
        case ButtonPress:
        case ButtonRelease: {
            const bool down = e.type == ButtonPress;
            const POINT at{e.xbutton.x_root, e.xbutton.y_root};
            const auto time = static_cast<std::int64_t>(e.xbutton.time);
            if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
                if (down)
                    out.push_back({Pending::kWheel, window, kNoButton, false, at,
                                   e.xbutton.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, {}, time});
                break;
            }
            const PointerButton button = e.xbutton.button == Button1   ? PointerButton::Left
                                         : e.xbutton.button == Button3 ? PointerButton::Right
                                         : e.xbutton.button == Button2 ? PointerButton::Middle
                                         : e.xbutton.button == 8       ? PointerButton::Back
                                         : e.xbutton.button == 9       ? PointerButton::Forward
                                                                       : kNoButton;
            if (button != kNoButton)
                out.push_back({Pending::kPointer, window, button, down, at, 0, {}, time});
            break;
        }
        case KeyPress:
        case KeyRelease: {
            // A press types its text (what the input method composed or committed, or the
            // key's own character); a release only has its key.
            XEvent key = e;
            KeySym sym = NoSymbol;
            std::string text;
            if (e.type == KeyPress) {
                text = keyboard_->PressText(key, sym);
            } else {
                char unused[8];
                XLookupString(&key.xkey, unused, sizeof unused, &sym, nullptr);
            }
            const auto time = static_cast<std::int64_t>(e.xkey.time);
            if (const UINT vk = VirtualKey(sym))
                out.push_back({Pending::kKey, window, kNoButton, e.type == KeyPress, {}, static_cast<int>(vk),
                               {}, time});
            for (const char32_t c : TypedCharacters(text))
                out.push_back({Pending::kChar, window, kNoButton, true, {}, static_cast<int>(c), {}, time});
            break;
        }
        case Expose:
            out.push_back({Pending::kExpose, window, kNoButton, false, {}, 0,
                           {e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height},
                           0});
            break;
        case ReparentNotify: {
            std::lock_guard<std::mutex> hold(mutex_);
            if (e.xreparent.parent == root_)
                reparented_.erase(e.xreparent.window);
            else
                reparented_.insert(e.xreparent.window);
            break;
        }
        case ConfigureNotify: {
            // The event's own position is on the root window unless a window manager put the
            // window in a frame of its own (its synthetic events are on the root again).
            bool framed = false;
            {
                std::lock_guard<std::mutex> hold(mutex_);
                framed = reparented_.count(e.xconfigure.window) != 0;
            }
            int x = e.xconfigure.x, y = e.xconfigure.y;
            if (framed && !e.xconfigure.send_event) {
                Window child;
                XTranslateCoordinates(display_, e.xconfigure.window, root_, 0, 0, &x, &y, &child);
            }
            out.push_back({Pending::kConfigure, window, kNoButton, false, {}, 0,
                           {x, y, x + e.xconfigure.width, y + e.xconfigure.height}, 0});
            break;
        }
        case DestroyNotify: {
            // Our own windows leave the maps before their X window goes, so a window still
            // there was destroyed by another program. Nothing more is asked of it.
            const Window x = Find(window, true);
            if (const auto gc = gc_.find(x); gc != gc_.end()) {
                XFreeGC(display_, gc->second);
                gc_.erase(gc);
            }
            keyboard_->WindowGone(x);
            out.push_back({Pending::kDestroyed, window, kNoButton, false, {}, static_cast<int>(x), {}, 0});
            break;
        }
        case ClientMessage:
            if (e.xclient.message_type == xdndEnter_ || e.xclient.message_type == xdndPosition_ ||
                e.xclient.message_type == xdndLeave_ || e.xclient.message_type == xdndDrop_)
                TranslateDrag(e.xclient, window, out);
            else if (static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_)
                out.push_back({Pending::kClose, window, kNoButton, false, {}, 0, {}, 0});
            break;
        case PropertyNotify:
            if (e.xproperty.atom == frameExtents_) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0, remaining = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display_, e.xproperty.window, frameExtents_, 0, 4, False, XA_CARDINAL, &type,
                                       &format, &count, &remaining, &data) == Success &&
                    data && format == 32 && count == 4) {
                    const long* v = reinterpret_cast<const long*>(data);
                    // left, right, top, bottom
                    const RECT frame{static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                                     static_cast<int>(v[3])};
                    {
                        std::lock_guard<std::mutex> hold(mutex_);
                        lastFrame_ = frame;
                    }
                    out.push_back({Pending::kFrame, window, kNoButton, false, {}, 0, frame, 0});
                }
                if (data)
                    XFree(data);
            }
            break;
        case SelectionNotify:
            if (drag_.source && e.xselection.selection == xdndSelection_ && e.xselection.requestor == drag_.over) {
                if (e.xselection.property != None)
                    drag_.paths = PathsFromUriList(TakeDropData());
                out.push_back({Pending::kDndData, window, kNoButton, false, {}, 0, {}, 0});
            }
            break;
        default: break;
        }
    }

    // The drag messages of a source; the display is locked.
    void TranslateDrag(const XClientMessageEvent& m, HWND window, std::vector<Pending>& out)
    {
        const auto source = static_cast<Window>(m.data.l[0]);
        if (m.message_type == xdndEnter_) {
            const long version = (m.data.l[1] >> 24) & 0xFF;
            drag_ = Drag{};
            if (version < kXdndOldestVersion)
                return;
            drag_.source = source;
            drag_.over = m.window;
            if (m.data.l[1] & 1) {
                drag_.uriList = SourceOffersUriList(source);
            } else {
                for (int i = 2; i < 5; ++i)
                    drag_.uriList = drag_.uriList || static_cast<Atom>(m.data.l[i]) == uriList_;
            }
            return;
        }
        if (source != drag_.source)
            return;
        if (m.message_type == xdndLeave_) {
            drag_ = Drag{};
        } else if (m.message_type == xdndPosition_) {
            const long packed = m.data.l[2];
            out.push_back({Pending::kDndPosition, window, kNoButton, false,
                           {static_cast<int>((packed >> 16) & 0xFFFF), static_cast<int>(packed & 0xFFFF)}, 0, {}, 0});
        } else if (m.message_type == xdndDrop_) {
            out.push_back({Pending::kDndDrop, window, kNoButton, false, {}, 0, {}, m.data.l[2]});
        }
    }

    bool SourceOffersUriList(Window source)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display_, source, xdndTypeList_, 0, 1024, False, XA_ATOM, &type, &format, &count,
                               &remaining, &data) == Success &&
            data && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count && !found; ++i)
                found = atoms[i] == uriList_;
        }
        if (data)
            XFree(data);
        return found;
    }

    // The dropped URI list the source put on our window (and deleted there); the display is locked.
    std::string TakeDropData()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(display_, drag_.over, dropProperty_, 0, kMaxDropBytes / 4, True, AnyPropertyType, &type,
                               &format, &count, &remaining, &data) == Success &&
            data && format == 8 && remaining == 0)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        return text;
    }

    void SendToSource(Atom messageType, long l1, long l2, long l3, long l4)
    {
        XEvent reply{};
        reply.xclient.type = ClientMessage;
        reply.xclient.display = display_;
        reply.xclient.window = drag_.source;
        reply.xclient.message_type = messageType;
        reply.xclient.format = 32;
        reply.xclient.data.l[0] = static_cast<long>(drag_.over);
        reply.xclient.data.l[1] = l1;
        reply.xclient.data.l[2] = l2;
        reply.xclient.data.l[3] = l3;
        reply.xclient.data.l[4] = l4;
        const Use use(*this);
        if (!use)
            return;
        XSendEvent(display_, drag_.source, False, NoEventMask, &reply);
        XFlush(display_);
    }

    void FinishDrag(bool accepted)
    {
        SendToSource(xdndFinished_, accepted ? 1 : 0, accepted ? static_cast<long>(xdndActionCopy_) : 0, 0, 0);
        drag_ = Drag{};
    }

    void DeliverDrag(const Pending& p)
    {
        if (!drag_.source)
            return;
        switch (p.kind) {
        case Pending::kDndPosition: {
            drag_.target = drag_.uriList ? DropTargetAt(p.point) : 0;
            // Accepted (bit 0) or not; positions keep coming either way (bit 1).
            SendToSource(xdndStatus_, (drag_.target ? 1 : 0) | 2, 0, 0,
                         drag_.target ? static_cast<long>(xdndActionCopy_) : 0);
            break;
        }
        case Pending::kDndDrop:
            if (!drag_.target) {
                FinishDrag(false);
                break;
            }
            if (const Use use(*this); use) {
                XConvertSelection(display_, xdndSelection_, uriList_, dropProperty_, drag_.over,
                                  static_cast<Time>(p.time));
                XFlush(display_);
            }
            break;
        case Pending::kDndData: {
            bool delivered = false;
            if (!drag_.paths.empty() && IsWindow(drag_.target)) {
                HDROP drop = MakeDrop(drag_.paths);
                delivered = PostMessage(drag_.target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
                if (!delivered)
                    DragFinish(drop);
            }
            FinishDrag(delivered);
            break;
        }
        default: break;
        }
    }

    void Deliver(const Pending& p)
    {
        switch (p.kind) {
        case Pending::kDndPosition:
        case Pending::kDndDrop:
        case Pending::kDndData: DeliverDrag(p); break;
        case Pending::kPointer:
            // A press on a menu bar is the bar's (a disabled window's bar takes none);
            // everything else is window input.
            if (p.down && p.button == PointerButton::Left && OnMenuBar(p.window, p.point)) {
                if (IsWindowEnabled(p.window))
                    PostMessage(p.window, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTMENU),
                                MakePointLParam(p.point.x, p.point.y));
                break;
            }
            InputPointer(p.button, p.down, p.point, p.time);
            break;
        case Pending::kWheel: InputWheel(p.value, p.point, p.time); break;
        case Pending::kKey: InputKey(static_cast<UINT>(p.value), p.down, p.time); break;
        case Pending::kChar: InputChar(static_cast<std::uint32_t>(p.value), p.time); break;
        case Pending::kExpose: {
            // What the server lost is drawn again: the menu bar, the window and the children
            // under it.
            const int bar = GetMenuBarHeight(p.window);
            if (p.rect.top < bar)
                PostMessage(p.window, WM_NCPAINT, 0, 0);
            window_internal::InvalidateTreeArea(p.window, OffsetRect(p.rect, 0, -bar));
            break;
        }
        case Pending::kClose: InputCloseRequest(p.window); break;
        case Pending::kDestroyed: {
            // Only the session's window ends the session; any other window is told, on its
            // own thread (a dialog ends as cancelled, a kept window is made again).
            const bool session = p.window == SessionWindow();
            char line[200];
            std::snprintf(line, sizeof line, "[display] X window 0x%x of window %zu was destroyed by another program: %s\r\n",
                          static_cast<unsigned>(p.value), static_cast<std::size_t>(p.window),
                          session ? "the program ends" : "the window is cancelled or made again");
            WriteDebugOutput(line);
            if (session)
                MarkDisplayLost();
            else
                PostMessage(p.window, WM_WINDOWLOSTFROMDISPLAY, 0, 0);
            break;
        }
        case Pending::kFrame: window_internal::SetTopLevelFrame(p.window, p.rect); break;
        case Pending::kConfigure: {
            {
                std::lock_guard<std::mutex> hold(mutex_);
                // What we asked for ourselves comes back equal, perhaps after later requests.
                std::vector<RECT>& requested = requested_[p.window];
                auto ours = std::find(requested.begin(), requested.end(), p.rect);
                if (ours != requested.end()) {
                    requested.erase(requested.begin(), ours + 1);
                    break;
                }
                if (rects_[p.window] == p.rect)
                    break;
                rects_[p.window] = p.rect;
            }
            // The window manager or the user changed it. The X window is the client area under
            // the menu bar; the frame (with the bar) goes round the client area.
            const RECT frame = GetWindowFrame(p.window);
            RECT client = p.rect;
            client.top = std::min(client.bottom, client.top + GetMenuBarHeight(p.window));
            SetWindowPos(p.window, 0, client.left - frame.left, client.top - frame.top,
                         client.right - client.left + frame.left + frame.right,
                         client.bottom - client.top + frame.top + frame.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        }
    }

    // Whether the screen point lies on the menu bar of the top-level window.
    static bool OnMenuBar(HWND window, POINT screen)
    {
        const int bar = GetMenuBarHeight(window);
        RECT client;
        POINT origin{0, 0};
        if (bar <= 0 || !GetClientRect(window, client) || !ClientToScreen(window, origin))
            return false;
        return screen.x >= origin.x && screen.x < origin.x + client.right && screen.y >= origin.y - bar &&
               screen.y < origin.y;
    }

    void Run()
    {
        const int fd = ConnectionNumber(display_);
        while (!stop_) {
            std::vector<Pending> pending;
            {
                const Use use(*this);
                if (!use)
                    break; // the server went away: no more events
                while (XPending(display_)) {
                    XEvent e;
                    XNextEvent(display_, &e);
                    // The input method sees every event first, and keeps those of its own and
                    // the keys it composes.
                    if (keyboard_->Filter(e))
                        continue;
                    if (!clipboard_->Handle(e))
                        Translate(e, pending);
                }
            }
            for (const Pending& p : pending)
                Deliver(p);
            if (DisplayLost())
                break;
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            poll(fds, wake_[0] >= 0 ? 2 : 1, 100);
        }
    }

    Display* display_;
    int screen_;
    Window root_ = 0;
    Atom deleteWindow_ = 0;
    Atom opacity_ = 0;
    Atom frameExtents_ = 0;
    Atom wmIcon_ = 0;
    RECT lastFrame_;
    Atom xdndAware_ = 0, xdndEnter_ = 0, xdndPosition_ = 0, xdndStatus_ = 0, xdndLeave_ = 0, xdndDrop_ = 0;
    Atom xdndFinished_ = 0, xdndSelection_ = 0, xdndTypeList_ = 0, xdndActionCopy_ = 0, uriList_ = 0;
    Atom dropProperty_ = 0;
    Atom focusProperty_ = 0;
    Window focusX_ = 0; // the X window told it holds the focus (display locked)
    Drag drag_;
    std::unique_ptr<X11Clipboard> clipboard_;
    std::unique_ptr<X11KeyboardText> keyboard_; // display locked
    Cursor cursor_ = 0;
    PrivateFile profileFile_;
    std::recursive_mutex gate_; // taken before mutex_
    std::mutex mutex_;
    std::map<HWND, Window> toX_;
    std::map<Window, HWND> fromX_;
    std::map<HWND, RECT> rects_;
    std::map<HWND, std::vector<RECT>> requested_;
    std::set<Window> reparented_;
    std::map<Window, GC> gc_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

std::unique_ptr<WindowBackend> CreateX11Backend(std::string& error)
{
    static std::once_flag threads;
    std::call_once(threads, [] { XInitThreads(); });
    Display* display = OpenX11Connection();
    if (!display) {
        error = "cannot open the X display";
        return nullptr;
    }
    error.clear();
    return std::make_unique<X11Backend>(display);
}

} // namespace platform
