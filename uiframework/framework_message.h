// Where the framework's error messages go until the framework message box takes them: the
// debugger output, and a record that tests read.
#pragma once

#include <string>
#include <vector>

#include "platform/window/messages.h"

constexpr UINT MB_ICONHAND = 0x00000010;

namespace CVCTRL {

struct FrameworkMessage {
    std::string text;
    UINT type = 0;
};

void ShowFrameworkMessage(const std::string& text, UINT type);
// The messages shown since the last call, oldest first.
std::vector<FrameworkMessage> TakeFrameworkMessages();

} // namespace CVCTRL
