// The desktop's sizes the program asks for: the screens (the primary monitor, and the
// virtual screen that holds every monitor), icons and the check mark of menus and check
// boxes. Sizes follow the primary monitor's DPI (the system DPI), as the system gives them.
#pragma once

#include "platform/window/messages.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

namespace platform {

// 0 for an index not listed above.
int GetSystemMetrics(int index);

} // namespace platform
