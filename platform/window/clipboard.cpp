#include "platform/window/clipboard.h"

#include "platform/window/backend.h"

namespace platform {

bool SetClipboardText(const std::string& text) { return Backend().SetClipboardText(text); }

bool GetClipboardText(std::string& text) { return Backend().GetClipboardText(text); }

} // namespace platform
