#include "platform/window/backend.h"

#include <memory>
#include <mutex>

#include "platform/window/window_internal.h"
#include "platform/window/x11_backend.h"

namespace platform {

namespace {

class HeadlessBackend : public WindowBackend {};

struct Chosen {
    std::mutex mutex;
    std::unique_ptr<WindowBackend> backend;
    bool headless = false;
};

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
    }
    return c.headless;
}

bool UseX11Backend(std::string& error)
{
    window_internal::EnsureStarted();
    Chosen& c = Choice();
    std::lock_guard<std::mutex> hold(c.mutex);
    if (c.backend) {
        error = c.headless ? "the headless display is in use" : std::string();
        return !c.headless;
    }
    c.backend = CreateX11Backend(error);
    return c.backend != nullptr;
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
