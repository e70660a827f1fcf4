#include "platform/window/mouse_hook.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/thread/thread_id.h"
#include "platform/window/mouse_hook_x11.h"

namespace platform {
namespace {

struct Hook {
    MouseHookId id;
    ThreadId thread;
    MouseHookProc procedure;
    void* context;
};

struct Hooks {
    std::mutex mutex;
    std::vector<Hook> installed; // oldest first
    MouseHookId nextId = 1;
};

Hooks& AllHooks()
{
    static Hooks* hooks = new Hooks; // lives until the process ends
    return *hooks;
}

// The display source runs while any hook is installed. Its own lock: stopping it waits for
// its thread, which may be delivering under the hooks' lock.
struct DisplaySource {
    std::mutex mutex;
    std::unique_ptr<X11MouseSource> source;
};

DisplaySource& Display()
{
    static DisplaySource* display = new DisplaySource;
    return *display;
}

std::size_t HookCount()
{
    Hooks& hooks = AllHooks();
    std::lock_guard<std::mutex> hold(hooks.mutex);
    return hooks.installed.size();
}

void Deliver(MouseHookEvent event, POINT screen)
{
    Hooks& hooks = AllHooks();
    std::lock_guard<std::mutex> hold(hooks.mutex);
    const auto position = static_cast<std::intptr_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(screen.x)) |
                                                     static_cast<std::uint64_t>(static_cast<std::uint32_t>(screen.y)) << 32);
    for (auto it = hooks.installed.rbegin(); it != hooks.installed.rend(); ++it) {
        const std::uintptr_t what = static_cast<std::uintptr_t>(it->id) << 32 | static_cast<std::uint32_t>(event);
        PostThreadMessage(it->thread, kMouseHookMessage, what, position);
    }
}

void FollowDisplay()
{
    DisplaySource& display = Display();
    std::lock_guard<std::mutex> hold(display.mutex);
    const bool wanted = HookCount() > 0;
    if (wanted && !display.source && std::getenv("DISPLAY"))
        display.source = X11MouseSource::Open(Deliver);
    else if (!wanted)
        display.source.reset();
}

} // namespace

MouseHookId InstallMouseHook(MouseHookProc procedure, void* context)
{
    if (!procedure)
        return 0;
    Message ignored; // makes sure the calling thread has a queue to post to
    PeekMessage(ignored, kMouseHookMessage, kMouseHookMessage, false);
    MouseHookId id = 0;
    {
        Hooks& hooks = AllHooks();
        std::lock_guard<std::mutex> hold(hooks.mutex);
        id = hooks.nextId++;
        if (hooks.nextId == 0)
            hooks.nextId = 1;
        hooks.installed.push_back(Hook{id, CurrentThreadId(), procedure, context});
    }
    FollowDisplay();
    return id;
}

bool RemoveMouseHook(MouseHookId hook)
{
    {
        Hooks& hooks = AllHooks();
        std::lock_guard<std::mutex> hold(hooks.mutex);
        auto it = std::find_if(hooks.installed.begin(), hooks.installed.end(), [&](const Hook& h) { return h.id == hook; });
        if (it == hooks.installed.end())
            return false;
        hooks.installed.erase(it);
    }
    FollowDisplay();
    return true;
}

bool DispatchMouseHookMessage(const Message& message)
{
    if (message.window != 0 || message.message != kMouseHookMessage)
        return false;
    const auto id = static_cast<MouseHookId>(message.wParam >> 32);
    const auto event = static_cast<MouseHookEvent>(message.wParam & 0xFFFFFFFFu);
    const auto packed = static_cast<std::uint64_t>(message.lParam);
    const POINT screen{static_cast<std::int32_t>(static_cast<std::uint32_t>(packed)),
                       static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32))};
    MouseHookProc procedure = nullptr;
    void* context = nullptr;
    {
        Hooks& hooks = AllHooks();
        std::lock_guard<std::mutex> hold(hooks.mutex);
        for (const Hook& h : hooks.installed) {
            if (h.id == id && h.thread == CurrentThreadId()) {
                procedure = h.procedure;
                context = h.context;
            }
        }
    }
    if (!procedure)
        return false;
    procedure(0, event, screen, context);
    return true;
}

void InjectMouseEvent(MouseHookEvent event, POINT screen) { Deliver(event, screen); }

std::size_t MouseHookCountForTesting() { return HookCount(); }

} // namespace platform
