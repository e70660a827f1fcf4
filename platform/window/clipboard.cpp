#include "platform/window/clipboard.h"

#include <utility>

#include "platform/window/backend.h"

namespace platform {

bool SetClipboardText(const std::string& text) { return Backend().SetClipboardText(text); }

bool GetClipboardText(std::string& text, bool* cut)
{
    std::string got;
    if (!Backend().GetClipboardText(got))
        return false;
    const bool longer = got.size() > kClipboardTextMost;
    if (longer) {
        std::size_t end = kClipboardTextMost; // before the character that crosses the limit
        while (end > 0 && (static_cast<unsigned char>(got[end]) & 0xC0) == 0x80)
            --end;
        got.resize(end);
    }
    if (cut)
        *cut = longer;
    text = std::move(got);
    return true;
}

} // namespace platform
