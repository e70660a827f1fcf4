// The edits of the save, resize and metadata dialogs: one that takes digits only (the size
// and quality numbers), and one the user reads but cannot type into (the example name, the
// capture-time summary). Text set by the program always goes in.
#pragma once

#include "uiframework/edit_ex.h"

namespace CVCTRL {

class CDialogEdit : public CEditEx {
public:
    // Typed characters other than 0 to 9 are refused with a beep; so are those of a paste,
    // whose digits go in.
    bool digitsOnly = false;
    // Typing, deleting, cutting and pasting are refused; the caret and the selection still
    // move, and the selection may be copied.
    bool readOnly = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace CVCTRL
