#include "batch/dialog_edits.h"

#include <string>

#include "platform/window/clipboard.h"
#include "platform/window/messages.h"
#include "platform/window/sound.h"

namespace CVCTRL {

LRESULT CDialogEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR) {
        const bool control = wParam < 32; // Backspace, Enter, Tab and the like
        if (readOnly || (digitsOnly && !control && (wParam < '0' || wParam > '9'))) {
            if (!control || readOnly)
                platform::MessageBeep(0);
            return 0;
        }
    }
    if (readOnly && message == WM_KEYDOWN && wParam == VK_DELETE)
        return 0;
    if (message == WM_KEYDOWN) {
        using platform::appkit::EditClipboardKey;
        const EditClipboardKey key = platform::appkit::ClipboardKeyOf(static_cast<UINT>(wParam));
        if (readOnly && (key == EditClipboardKey::Cut || key == EditClipboardKey::Paste)) {
            platform::MessageBeep(0);
            return 0;
        }
        if (digitsOnly && key == EditClipboardKey::Paste) {
            std::string clipboard;
            if (!platform::GetClipboardText(clipboard))
                return 0;
            const std::string line = platform::appkit::PastedText(clipboard, false);
            std::string digits;
            for (const char c : line)
                if (c >= '0' && c <= '9')
                    digits += c;
            if (digits.size() != line.size())
                platform::MessageBeep(0);
            if (!digits.empty())
                ReplaceSel(digits);
            return 0;
        }
    }
    return CEditEx::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
