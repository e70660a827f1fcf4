// Inside the window layer only: the X11 display backend.
#pragma once

#include <memory>
#include <string>

#include "platform/window/backend.h"

namespace platform {

// Null, with the reason, when no X display can be opened.
std::unique_ptr<WindowBackend> CreateX11Backend(std::string& error);

} // namespace platform
