// Keyboard accelerator tables: a list of keys with their modifiers, each naming a command.
// TranslateAccelerator turns a key press that matches an entry into a WM_COMMAND to a window,
// as a menu or accelerator command arrives: the command id in the low word, notification
// code 1 in the high word, no control window.
//
// What callers rely on:
// - Only virtual-key entries (FVIRTKEY) are matched; the modifiers of an entry must be exactly
//   those held (Ctrl+S does not fire on Ctrl+Shift+S), as GetKeyState reports them for the
//   message in hand. The first matching entry wins.
// - WM_KEYDOWN and WM_SYSKEYDOWN are translated; every other message is left alone.
// - Tables are process-wide and may be used from any thread; a destroyed table matches nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/thread/message_queue.h"
#include "platform/window/messages.h"

namespace platform {

constexpr std::uint8_t FVIRTKEY = 0x01;
constexpr std::uint8_t FSHIFT = 0x04;
constexpr std::uint8_t FCONTROL = 0x08;
constexpr std::uint8_t FALT = 0x10;

struct ACCEL {
    std::uint8_t fVirt = 0;  // FVIRTKEY with FSHIFT, FCONTROL, FALT as needed
    std::uint16_t key = 0;   // the virtual key
    std::uint16_t cmd = 0;   // the command id
    bool operator==(const ACCEL&) const = default;
};

// A table is named by a number that is never reused; 0 is no table.
using HACCEL = std::uintptr_t;

// 0 for an empty list.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// False for 0 or a table already destroyed.
bool DestroyAcceleratorTable(HACCEL table);
// The table's entries (empty for an unknown table).
std::vector<ACCEL> GetAcceleratorEntries(HACCEL table);

// When the message is a key press matching an entry, sends its WM_COMMAND to the window
// (synchronously) and returns true; else false.
bool TranslateAccelerator(HWND window, HACCEL table, const Message& message);

} // namespace platform
