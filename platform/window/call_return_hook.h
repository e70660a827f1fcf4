// Window-procedure-return hooks: a thread installs a hook procedure and then sees every
// message that a window procedure of that thread has just handled (sent or dispatched), with
// the procedure's answer. The application's placement watch uses it to follow the main
// window's moves and sizes.
//
// What callers rely on:
// - A hook sees only the windows of the thread that installed it, on that thread, right
//   after the window procedure returned.
// - Several hooks may be installed on a thread; each call goes to every one, the newest
//   first. A hook cannot hold a call back from the others.
// - A hook may install or remove hooks, and may send messages (whose returns it then sees).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/messages.h"

namespace platform {

// What the window procedure was given and what it answered.
struct CWPRETSTRUCT {
    LRESULT lResult = 0;
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = 0;
};

// code is 0 for every call delivered here.
using CallReturnHookProc = void (*)(int code, const CWPRETSTRUCT& call, void* context);
using CallReturnHookId = std::uint32_t;

// Installs the procedure for the calling thread; 0 when the procedure is null.
CallReturnHookId InstallCallReturnHook(CallReturnHookProc procedure, void* context);
// False for an id that is not installed, or one installed by another thread.
bool RemoveCallReturnHook(CallReturnHookId hook);

// Test hook: how many hooks the calling thread has installed.
std::size_t CallReturnHookCountForTesting();

namespace window_internal {
// Run by the window layer after every window procedure call on the calling thread.
void RunCallReturnHooks(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result);
} // namespace window_internal

} // namespace platform
