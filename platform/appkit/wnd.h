// The window object base of the class library: one C++ object per window, found from its
// handle through a process-wide map, with the window's messages dispatched to the object's
// WindowProc and default processing below it. Notifications a control sends its parent
// (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR) are first offered back to the control's own object.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/rect.h"
#include "platform/thread/message_queue.h"
#include "platform/window/window.h"

namespace platform::appkit {

// The notification header of WM_NOTIFY.
struct NMHDR {
    HWND hwndFrom = 0;
    std::uintptr_t idFrom = 0;
    UINT code = 0;
};

// Asked of a static control's parent (lParam the control); the answer is the brush to paint
// the control's background with (0: default handling).
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// Asked of an edit's parent the same way (lParam the edit): a brush, with the text and
// background colours and the font set in the context; 0 leaves the edit its own colours.
constexpr UINT WM_CTLCOLOREDIT = 0x0133;

// A solid brush is named by its colour (0x00BBGGRR) with a mark bit, so it is never 0 and
// needs no deleting.
using HBRUSH = std::uintptr_t;
constexpr HBRUSH CreateSolidBrush(std::uint32_t colorref) { return HBRUSH(colorref & 0xFFFFFFu) | (HBRUSH(1) << 24); }
constexpr std::uint32_t BrushColor(HBRUSH brush) { return static_cast<std::uint32_t>(brush & 0xFFFFFFu); }

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The object of a window made through this layer; null for any other window.
    static CWnd* FromHandlePermanent(HWND window);

    // Makes the window of a class registered with RegisterWndClass (or subclasses a built-in
    // class's window once made); the object receives every message from the first on.
    bool CreateEx(UINT exStyle, const std::string& className, const std::string& windowName, UINT style,
                  const RECT& rect, HWND parent, std::intptr_t id);
    bool DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    UINT GetStyle() const;
    UINT GetExStyle() const;
    std::string GetWindowText() const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void Invalidate(bool erase = true) const;

    // Offered every message the loop takes for this window or a descendant before it is
    // dispatched; true consumes it.
    virtual bool PreTranslateMessage(Message& message);
    // A notification this control sent its parent, offered to the control first; true with
    // the answer in result consumes it, false lets the parent see it too.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    HWND m_hWnd = 0;

protected:
    // Every message of the window; the base reflects notifications and defaults the rest.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing: the subclassed class's procedure, else the system's.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // After the last message (WM_NCDESTROY), when the handle is already detached.
    virtual void PostNcDestroy() {}

private:
    friend LRESULT AppkitWindowProcedure(HWND, UINT, WPARAM, LPARAM);
    WNDPROC superProcedure_ = nullptr;
};

// The procedure behind every class of this layer.
LRESULT AppkitWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers a class served by window objects (once; later calls with the name succeed).
bool RegisterWndClass(const std::string& className, UINT classStyle, int cursorShape);

} // namespace platform::appkit
