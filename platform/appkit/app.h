// The application's process-wide values the class library keeps: the main window and the
// application name (the title of message boxes).
#pragma once

#include <string>

#include "platform/appkit/wnd.h"

namespace platform::appkit {

CWnd* AfxGetMainWnd();
void SetMainWnd(CWnd* window);
std::string AfxGetAppName();
void SetAppName(const std::string& name);

} // namespace platform::appkit
