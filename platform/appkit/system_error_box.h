// A plain error box of the desktop, for code that has no window framework of its own (a
// plug-in inside another program): zenity's error dialog when zenity is installed, waited
// for until the user closes it; else the text on standard error. The text is shown as it
// stands, never read as markup.
#pragma once

#include <string_view>

namespace platform {

void ShowSystemErrorBox(std::string_view title, std::string_view text);

} // namespace platform
