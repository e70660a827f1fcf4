#include "platform/window/backend.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/system/debug_output.h"
#include "platform/thread/message_queue.h"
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

bool DisplayLost() { return g_displayLost.load(); }

void MarkDisplayLost()
{
    if (g_displayLost.exchange(true))
        return;
    WriteDebugOutput("[display] the display went away: the program ends\r\n");
    // The watchdog first: whatever the loop thread is busy with, the process ends.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(kDisplayLossGraceSeconds));
        static const char said[] = "the display went away and the program did not end in time\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, said, sizeof said - 1);
        _exit(kDisplayLostForcedExitCode);
    }).detach();
    if (const ThreadId loop = Choice().loopThread.load())
        PostThreadMessage(loop, kQuitMessage, static_cast<std::uintptr_t>(kDisplayLostExitCode), 0);
}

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
