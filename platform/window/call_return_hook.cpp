#include "platform/window/call_return_hook.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform {
namespace {

struct Hook {
    CallReturnHookId id;
    CallReturnHookProc procedure;
    void* context;
};

// Hooks belong to their thread, so the list needs no lock.
thread_local std::vector<Hook> t_hooks; // oldest first
std::atomic<CallReturnHookId> g_nextId{1};

} // namespace

CallReturnHookId InstallCallReturnHook(CallReturnHookProc procedure, void* context)
{
    if (!procedure)
        return 0;
    const CallReturnHookId id = g_nextId.fetch_add(1);
    t_hooks.push_back(Hook{id, procedure, context});
    return id;
}

bool RemoveCallReturnHook(CallReturnHookId hook)
{
    const auto it = std::find_if(t_hooks.begin(), t_hooks.end(), [&](const Hook& h) { return h.id == hook; });
    if (hook == 0 || it == t_hooks.end())
        return false;
    t_hooks.erase(it);
    return true;
}

std::size_t CallReturnHookCountForTesting() { return t_hooks.size(); }

namespace window_internal {

void RunCallReturnHooks(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result)
{
    if (t_hooks.empty())
        return;
    const CWPRETSTRUCT call{result, lParam, wParam, message, window};
    // A copy: a hook may install or remove hooks while it runs.
    const std::vector<Hook> hooks = t_hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        const bool stillInstalled =
            std::any_of(t_hooks.begin(), t_hooks.end(), [&](const Hook& h) { return h.id == it->id; });
        if (stillInstalled)
            it->procedure(0, call, it->context);
    }
}

} // namespace window_internal
} // namespace platform
