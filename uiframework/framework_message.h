// Where the framework's error messages go until the framework message box takes them: the
// debugger output, and a record that tests read.
#pragma once

#include <string>
#include <vector>

#include "platform/window/message_box_flags.h"

namespace CVCTRL {

struct FrameworkMessage {
    std::string text;
    UINT type = 0;
};

void ShowFrameworkMessage(const std::string& text, UINT type);
// The messages shown since the last call, oldest first.
std::vector<FrameworkMessage> TakeFrameworkMessages();

} // namespace CVCTRL
