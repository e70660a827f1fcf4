#include "platform/window/backend.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/system/debug_output.h"
#include "platform/thread/message_queue.h"
#include "platform/window/session_watchdog.h"
#include "platform/window/window_internal.h"
#include "platform/window/x11_backend.h"

namespace platform {

namespace {

// Headless, the clipboard is the process's own.
class HeadlessBackend : public WindowBackend {
public:
    bool SetClipboardText(const std::string& text) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        clipboard_ = text;
        return true;
    }
    bool GetClipboardText(std::string& text) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!clipboard_)
            return false;
        text = *clipboard_;
        return true;
    }

private:
    std::mutex mutex_;
    std::optional<std::string> clipboard_;
};

struct Chosen {
    std::mutex mutex;
    std::unique_ptr<WindowBackend> backend;
    bool headless = false;
    // The display's loop thread: the thread that chose the backend.
    std::atomic<ThreadId> loopThread{0};
};

std::atomic<bool> g_displayLost{false};
std::atomic<int> g_sessionEndCode{0};
std::atomic<HWND> g_sessionWindow{0};

Chosen& Choice()
{
    static Chosen* chosen = new Chosen; // lives until the process ends
    return *chosen;
}

} // namespace

bool UseHeadlessBackend()
{
    Chosen& c = Choice();
    std::lock_guard<std::mutex> hold(c.mutex);
    if (!c.backend) {
        c.backend = std::make_unique<HeadlessBackend>();
        c.headless = true;
        c.loopThread = CurrentThreadId();
    }
    return c.headless;
}

bool UseX11Backend(std::string& error)
{
    window_internal::EnsureStarted();
    Message ignored; // gives the thread its queue, so that a loss can be posted to it at once
    PeekMessage(ignored, kQuitMessage, kQuitMessage, false);
    Chosen& c = Choice();
    std::lock_guard<std::mutex> hold(c.mutex);
    if (c.backend) {
        error = c.headless ? "the headless display is in use" : std::string();
        return !c.headless;
    }
    c.backend = CreateX11Backend(error);
    if (c.backend)
        c.loopThread = CurrentThreadId();
    return c.backend != nullptr;
}

void RemoveDisplayFiles()
{
    Chosen& c = Choice();
    std::lock_guard<std::mutex> hold(c.mutex);
    if (c.backend)
        c.backend->RemoveProcessFiles();
}

bool DisplayLost() { return g_displayLost.load(); }

void MarkDisplayLost()
{
    if (g_displayLost.exchange(true))
        return;
    EndSession(kDisplayLostExitCode, "the display went away");
}

bool SessionEnding() { return g_sessionEndCode.load() != 0; }

int SessionEndCode() { return g_sessionEndCode.load(); }

void EndSession(int exitCode, const char* why)
{
    int none = 0;
    if (exitCode == 0 || !g_sessionEndCode.compare_exchange_strong(none, exitCode))
        return;
    const std::string reason = why ? why : "the session ended";
    WriteDebugOutput("[display] " + reason + ": the program ends\r\n");
    // The watchdog first: whatever the loop thread is busy with but a save, the process ends.
    window_internal::StartSessionWatchdog(reason);
    if (const ThreadId loop = Choice().loopThread.load())
        PostThreadMessage(loop, kQuitMessage, static_cast<std::uintptr_t>(exitCode), 0);
}

void SetSessionWindow(HWND window) { g_sessionWindow.store(window); }

HWND SessionWindow() { return g_sessionWindow.load(); }

WindowBackend& Backend()
{
    Chosen& c = Choice();
    {
        std::lock_guard<std::mutex> hold(c.mutex);
        if (c.backend)
            return *c.backend;
    }
    UseHeadlessBackend();
    return *c.backend;
}

namespace window_internal {

void EnsureStarted()
{
    static std::once_flag once;
    std::call_once(once, [] {
        queue_internal::WindowHooks hooks;
        hooks.synthesize = [](Message& out, std::uintptr_t window, std::uint32_t first, std::uint32_t last,
                              bool remove, std::int64_t& wakeAt) {
            return SynthesizeMessage(out, window, first, last, remove, wakeAt);
        };
        hooks.inputTaken = InputTaken;
        hooks.windowAlive = [](std::uintptr_t window) { return IsWindow(window); };
        queue_internal::SetWindowHooks(hooks);
        RegisterBuiltInClasses();
    });
}

} // namespace window_internal

} // namespace platform
