#include "platform/window/x11_backend.h"

namespace platform {

std::unique_ptr<WindowBackend> CreateX11Backend(std::string& error)
{
    error = "not yet";
    return nullptr;
}

} // namespace platform
