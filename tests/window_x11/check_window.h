// What the X11 window check programs have in common: the status file their session scripts
// read, the start on the X display, the message loop, screen points and the windows that end them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <utility>

#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/gfx/types.h"
#include "platform/shell/folders.h"
#include "platform/thread/message_queue.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "uiframework/ui_texts.h"

namespace x11check {

// The status file; a line said is flushed at once, from any thread, for the script that waits on it.
inline std::ofstream& Status()
{
    static std::ofstream file;
    return file;
}

inline void Say(const std::string& line)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    Status() << line << std::endl;
}

// A colour as six hex digits, red first.
inline std::string Hex(const platform::gfx::ColorF& c)
{
    auto byte = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return hex;
}

// Turns to the X display; false, with the reason on standard error, without one.
inline bool UseX11()
{
    std::string error;
    if (platform::UseX11Backend(error))
        return true;
    std::cerr << "no X display: " << error << "\n";
    return false;
}

// The same, with the status file opened first.
inline bool StartX11(const char* statusPath)
{
    Status().open(statusPath);
    return UseX11();
}

// The program's texts, from the dictionaries the build puts beside it.
inline void LoadTexts() { CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict"); }

// Dispatches the thread's messages, input through the application's pre-translation, until
// WM_QUIT; `after` looks at each message once it is handled.
inline void RunMessageLoop(const std::function<void(const platform::Message&)>& after = {})
{
    platform::Message m;
    while (platform::GetMessage(m)) {
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
        if (after)
            after(m);
    }
}

// The same, calling `painted` once, when the window's first paints are through: a message
// posted to it now has come round behind them.
inline void RunMessageLoop(HWND window, const std::function<void()>& painted)
{
    platform::PostMessage(window, WM_NULL, 0, 0);
    bool told = false;
    RunMessageLoop([&](const platform::Message& m) {
        if (told || m.message != WM_NULL)
            return;
        told = true;
        painted();
    });
}

// True for "<program> run <status file>" and `more` arguments; otherwise the usage line, with
// `arguments` naming those, goes to standard error.
inline bool IsRun(int argc, char** argv, int more, const std::string& arguments = "")
{
    if (argc == 3 + more && std::string(argv[1]) == "run")
        return true;
    std::cerr << "usage: " << std::filesystem::path(argv[0]).filename().string() << " run <status file>"
              << (arguments.empty() ? "" : " " + arguments) << "\n";
    return false;
}

// Screen points and rectangles, as the status lines give them: "<x> <y>" and
// "<left> <top> <right> <bottom>".
inline std::string Text(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

inline std::string Text(const RECT& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

inline POINT OnScreen(HWND window, POINT client)
{
    platform::ClientToScreen(window, client);
    return client;
}

// The centre of a rectangle of the window's client area, on the screen.
inline POINT CentreOnScreen(HWND window, const RECT& client)
{
    return OnScreen(window, {(client.left + client.right) / 2, (client.top + client.bottom) / 2});
}

// The same for a box given by its corner and size (a slider's thumb, a thumbnail's cell).
template <typename Box>
POINT BoxCentreOnScreen(HWND window, const Box& box)
{
    return OnScreen(window, {box.x + box.width / 2, box.y + box.height / 2});
}

// The centre of the window's client area on the screen.
inline POINT ClientCentreOnScreen(HWND window)
{
    RECT r{};
    platform::GetClientRect(window, r);
    return CentreOnScreen(window, r);
}

inline RECT WindowRect(HWND window)
{
    RECT r{};
    platform::GetWindowRect(window, r);
    return r;
}

// The centre of the whole window on the screen.
inline POINT WindowCentre(HWND window)
{
    const RECT r = WindowRect(window);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Shows a panel at the right edge of its parent's client area, as wide as it was made and as
// high as the parent; gives its width.
inline int ShowAtRightEdge(HWND panel)
{
    RECT client{}, r{};
    platform::GetClientRect(platform::GetParent(panel), client);
    platform::GetClientRect(panel, r);
    platform::MoveWindow(panel, client.right - r.right, 0, r.right, client.bottom, true);
    platform::ShowWindow(panel, SW_SHOW);
    return r.right;
}

// Says "shown <left> <top> <right> <bottom>" of the next modal window, and what `more` adds,
// the first time its loop has nothing to do; then the loop waits for input.
inline void ReportWhenShown(std::function<std::string()> more = {})
{
    platform::appkit::SetModalIdleHook([more](HWND modal) {
        platform::appkit::SetModalIdleHook({});
        std::string line = std::string("shown ").append(Text(WindowRect(modal)));
        if (more)
            line.append(" ").append(more());
        Say(line);
    });
}

// A top-level window whose end ends the message loop: WM_QUIT follows its WM_DESTROY.
template <typename Base>
class QuitsWhenDestroyed : public Base {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = Base::WindowProc(message, wParam, lParam);
        if (message == WM_DESTROY)
            platform::PostQuitMessage(0);
        return result;
    }
};

// A window that runs a check's poll every tenth of a second until it returns true: for a
// check that waits on the work of other threads (thumbnails, a file) before it reports.
template <typename Base>
class Polls : public Base {
public:
    void PollUntil(std::function<bool()> poll)
    {
        poll_ = std::move(poll);
        platform::SetTimer(this->m_hWnd, kPollTimer, 100);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_TIMER || wParam != kPollTimer)
            return Base::WindowProc(message, wParam, lParam);
        if (poll_ && poll_()) {
            platform::KillTimer(this->m_hWnd, kPollTimer);
            poll_ = nullptr;
        }
        return 0;
    }

private:
    static constexpr std::uintptr_t kPollTimer = 7;
    std::function<bool()> poll_;
};

// A check's main window, ended by the key 'q': caught as its own WM_CHAR (it then takes no other
// character), or, with kAnyWindow, before any window of the thread sees it, so that a child with
// the focus cannot keep it.
template <typename Base>
class EndsOnQ : public QuitsWhenDestroyed<Base> {
public:
    enum CatchQ { kOwnChar, kAnyWindow };
    explicit EndsOnQ(CatchQ catchQ = kOwnChar) : catchQ_(catchQ) {}

protected:
    bool PreTranslateMessage(platform::Message& message) override
    {
        if (catchQ_ == kAnyWindow && message.message == WM_CHAR && message.wParam == 'q') {
            this->DestroyWindow();
            return true;
        }
        return Base::PreTranslateMessage(message);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAR && catchQ_ == kOwnChar) {
            if (wParam == 'q')
                this->DestroyWindow();
            return 0;
        }
        return QuitsWhenDestroyed<Base>::WindowProc(message, wParam, lParam);
    }

private:
    CatchQ catchQ_;
};

// A child window that passes the key 'q' on to its parent as a close request.
template <typename Base>
class ClosesParentOnQ : public Base {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAR && wParam == 'q') {
            platform::PostMessage(platform::GetParent(this->m_hWnd), WM_CLOSE, 0, 0);
            return 0;
        }
        return Base::WindowProc(message, wParam, lParam);
    }
};

} // namespace x11check
