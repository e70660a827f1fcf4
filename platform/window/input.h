// Input from the display: the backends (and tests, through the headless backend) hand every
// pointer, wheel and key event here. Pointer events go to the capture window, else to the
// deepest enabled visible window under the pointer; the wheel and keys go to the focus.
// Each becomes an input message in the queue of its window's thread, carrying the key state
// of its moment. Times are the display's milliseconds; they decide double clicks. A window
// with WS_EX_TRANSPARENT is passed over: the pointer reaches what lies under it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/point.h"
#include "platform/thread/message_queue.h"
#include "platform/window/messages.h"

namespace platform {

// Two presses of a button are a double click (for classes with CS_DBLCLKS) when the second
// comes at most this many milliseconds after the first and at most this many pixels away
// on either axis. These are the values desktops default to.
constexpr std::int64_t kDoubleClickMilliseconds = 500;
constexpr int kDoubleClickDistance = 4;

// Back and Forward are the side buttons (WM_XBUTTONDOWN/UP with XBUTTON1 or XBUTTON2).
enum class PointerButton { None, Left, Right, Middle, Back, Forward };

// A move (button None) or a press or release of a button at a screen point.
void InputPointer(PointerButton button, bool down, POINT screen, std::int64_t time);
// Wheel turns in multiples of WHEEL_DELTA, positive away from the user.
void InputWheel(int delta, POINT screen, std::int64_t time);
// A key press or release (virtual key); characters come separately.
void InputKey(UINT key, bool down, std::int64_t time);
// A character typed: WM_CHAR with its Unicode code point to the focus.
void InputChar(std::uint32_t character, std::int64_t time);

// The characters a keyboard's text types (UTF-8: a key's own character, what an input method
// composed from a dead key or a Compose sequence, or committed), in order: the printable ones,
// and Enter, Backspace and Escape as '\r', '\b' and 0x1B; other control characters and bytes
// that are not UTF-8 are left out.
std::u32string TypedCharacters(std::string_view text);
// Types the text as the display gives it: InputChar for each of its TypedCharacters.
void InputText(std::string_view text, std::int64_t time);

// The desktop asks a top-level window to close (its frame's close button, the window
// manager's keys): the window gets WM_CLOSE while it is enabled. A disabled window (a modal
// dialog or run of its own is up) refuses it; the window it waits on, the last window of the
// chain of those it owns, comes to the front instead.
void InputCloseRequest(HWND window);

// Watches the input messages the calling thread takes from its queue, each before it is
// dispatched, whichever loop takes it (modal ones too): what goes away at any click, key or
// wheel turn of the program, as a tip does. The procedure runs on that thread and may remove
// its watch. 0 for a null procedure.
using InputWatchProc = void (*)(const Message& message, void* context);
using InputWatchId = std::uint32_t;
InputWatchId WatchThreadInput(InputWatchProc procedure, void* context);
void UnwatchThreadInput(InputWatchId watch);

} // namespace platform
