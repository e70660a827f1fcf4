#include "batch/dialog_edits.h"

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
    return CEditEx::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
