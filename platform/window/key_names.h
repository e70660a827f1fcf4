// Names of keyboard keys for shortcut texts. The keyboard is described by our own virtual
// keys (messages.h); each key we know has a scan code (the PC keyboard's, which is also
// what X11 key codes are less 8) and an English name. Other languages come from the program's
// dictionary for the keys it names itself.
#pragma once

#include <cstdint>

#include "platform/window/messages.h"

namespace platform {

// Key name letters and digits, F keys, the cursor block and the number pad.
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_COMMA = 0xBC;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_OEM_PERIOD = 0xBE;

// MapVirtualKey: from a virtual key to its scan code.
constexpr UINT MAPVK_VK_TO_VSC = 0;

// The scan code of a virtual key (mapType MAPVK_VK_TO_VSC); 0 for a key we do not know or
// another map type. Left and right modifier keys have scan codes of their own.
UINT MapVirtualKey(UINT code, UINT mapType);

// The English name of the key whose scan code is in bits 16 to 23 of keyData, written into
// buffer (UTF-8, null-terminated, cut to fit size); returns the length written, 0 with an
// empty text for a scan code we do not know.
int GetKeyNameText(std::int32_t keyData, char* buffer, int size);

} // namespace platform
