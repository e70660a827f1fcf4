// The display behind the windows, chosen once before the first window: headless (windows
// live in memory only; what tests use) or X11 (an X window per top-level window). A backend
// is told what happens to top-level windows and shows their painted pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/rect.h"
#include "platform/window/icons.h"
#include "platform/window/messages.h"

namespace platform {

struct BackBufferView {
    const std::uint8_t* pixels = nullptr; // 32bppPBGRA
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual void TopLevelCreated(HWND /*window*/, const RECT& /*rect*/, const std::string& /*title*/) {}
    virtual void TopLevelDestroyed(HWND /*window*/) {}
    virtual void TopLevelShown(HWND /*window*/, bool /*shown*/) {}
    virtual void TopLevelMoved(HWND /*window*/, const RECT& /*rect*/) {}
    virtual void TopLevelTitle(HWND /*window*/, const std::string& /*title*/) {}
    // Shows the area (client coordinates) of the window's back buffer.
    virtual void Present(HWND /*window*/, const RECT& /*area*/, const BackBufferView& /*buffer*/) {}
    virtual void CursorChanged(int /*shape*/) {}
    // A window of the program took the pointer capture (0: nobody holds it now): the display
    // sends it every pointer event, inside its windows or not, until it is let go.
    virtual void CaptureChanged(HWND /*window*/) {}
    // A window of the program takes every key of the display (0: lets go), as an open
    // pop-up menu does; the keys then reach the focus as usual.
    virtual void KeyboardGrabbed(HWND /*window*/) {}
    // The keyboard focus moved to the window (0: to none of the program's). A display shows
    // where it is to the programs that drive this one (an X display on the focus's top-level
    // X window, _MORVANE_FOCUS: the focus window's class name), so they type only once a
    // window takes the keys.
    virtual void FocusChanged(HWND /*focus*/) {}
    // The layered alpha of a top-level window (255: opaque).
    virtual void TopLevelOpacity(HWND /*window*/, std::uint8_t /*alpha*/) {}
    // The top-level window's region changed (region.h): the display cuts the window to it.
    virtual void TopLevelShape(HWND /*window*/) {}
    // The window was brought to the front (its owned windows follow it).
    virtual void TopLevelRaised(HWND /*window*/) {}
    // The window's icon (window_icon.h), straight alpha.
    virtual void TopLevelIcon(HWND /*window*/, const ICONBITS& /*icon*/) {}
    // The window's menu bar changed height (frame.h): the display makes room for it above the
    // client area.
    virtual void TopLevelMenuBar(HWND /*window*/) {}
    // Shows the bar's pixels (its whole width and height).
    virtual void PresentMenuBar(HWND /*window*/, const BackBufferView& /*bar*/) {}
    // The frame's thickness on each side of a top-level window of the style: headless, the
    // designed frame of frame.h; a display, what its window manager draws.
    virtual RECT FrameExtents(UINT style);
    // The clipboard's text (clipboard.h); without a clipboard nothing is kept or found.
    virtual bool SetClipboardText(const std::string& /*text*/) { return false; }
    virtual bool GetClipboardText(std::string& /*text*/) { return false; }
    // Removes the files the display keeps for this process (the X display's colour profile).
    virtual void RemoveProcessFiles() {}
};

// True when the headless backend is (now) in use; false once another was chosen.
bool UseHeadlessBackend();
// Connects to the X display ($DISPLAY) and starts its event thread; false with a reason when
// there is no display or another backend was chosen.
bool UseX11Backend(std::string& error);
// The backend in use; the headless one when none was chosen before the first window.
WindowBackend& Backend();
// The program ended in order: the display's files for this process go (the backend itself
// lives on until the process ends, for whatever still runs down).
void RemoveDisplayFiles();

// The end of the session from outside: the display went away (its X server ended at a logout,
// a crashed session), another program destroyed the session's window, or the process was
// asked to end (SIGTERM, SIGHUP, SIGINT: session_signals.h). From then on SessionEnding() is
// true. The display's loop thread, the thread that chose the backend, gets a quit message
// with the end's code, which ends every message loop it runs, modal ones too (and the wait
// for the desktop's file dialog); the program then ends from there as on a close request,
// but without questions. Should it not have ended kDisplayLossGraceSeconds later, the process
// is ended with _exit(kDisplayLostForcedExitCode): a program told to end never stays behind.
// A save in progress is let finish first (session_watchdog.h): the grace starts once it is.
constexpr int kDisplayLostExitCode = 3;
constexpr int kDisplayLostForcedExitCode = 4;
constexpr int kDisplayLossGraceSeconds = 5;
bool SessionEnding();
// The code of the end under way (0 while none is).
int SessionEndCode();
// Ends the session with the code (once; later calls do nothing), saying why in the debug
// output. Any thread may call it, but not a signal handler.
void EndSession(int exitCode, const char* why);

// Losing the display, one end of the session (code kDisplayLostExitCode): DisplayLost() is
// true from then on and nothing reaches a screen; windows go on in memory, and the close that
// ends the program asks nothing, since no window can show.
bool DisplayLost();
// Marks the display lost (once; later calls do nothing). The X11 backend calls it from the
// thread that noticed; headless, tests call it to stand in for a server that ends.
void MarkDisplayLost();

// The session's window: the program's main window, whose destruction by another program
// (xdotool windowclose) ends the session as a lost display does. Another top-level window
// destroyed from outside ends nothing: it is sent WM_WINDOWLOSTFROMDISPLAY (0: no window is
// the session's, and none ends it).
void SetSessionWindow(HWND window);
HWND SessionWindow();

} // namespace platform
