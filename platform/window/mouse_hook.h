// Low-level mouse hooks: a thread installs a hook procedure and then sees every pointer move
// (in screen coordinates) and every release of the left button, wherever the pointer is and
// whichever window is busy.
//
// What callers rely on:
// - Events reach the installing thread through its message queue; the thread's pump hands
//   each message to DispatchMouseHookMessage, which runs the procedure there. A thread that
//   does not pump gets nothing.
// - Several hooks may be installed; each event goes to every hook, the newest first. A hook
//   cannot hold an event back from the others or from the rest of the desktop.
// - Sources: the X server named by $DISPLAY while any hook is installed (its own connection
//   on a helper thread, XInput2 raw events on the root window, the position from the
//   pointer's query), and InjectMouseEvent, for tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/point.h"
#include "platform/thread/message_queue.h"

namespace platform {

enum class MouseHookEvent : std::uint32_t { Move = 1, LeftButtonUp = 2 };

// code is 0 for every event delivered here.
using MouseHookProc = void (*)(int code, MouseHookEvent event, POINT screen, void* context);
using MouseHookId = std::uint32_t;

// The thread message that carries a hook event; callers pass it on, never build one.
constexpr std::uint32_t kMouseHookMessage = 0x03E1;

// Installs the procedure for the calling thread. Once it returns, the display's events
// flow. 0 when the procedure is null.
MouseHookId InstallMouseHook(MouseHookProc procedure, void* context);
// False for an id that is not installed. Events already queued for it are dropped.
bool RemoveMouseHook(MouseHookId hook);

// Runs the hook procedure of a hook message on the calling thread; false for any other
// message (the caller handles it) and for a hook removed meanwhile.
bool DispatchMouseHookMessage(const Message& message);

// Feeds an event to the hooks as the display would.
void InjectMouseEvent(MouseHookEvent event, POINT screen);

// Test hook: how many hooks are installed.
std::size_t MouseHookCountForTesting();

} // namespace platform
