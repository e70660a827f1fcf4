// A group box: a frame with a title round other controls, on the button face.
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/dialog_controls.h"

namespace CVCTRL {

class CGroupBox : public CButtonDef {
public:
    // A visible child with the group-box style, clipping its siblings and children.
    bool Create(const std::string& text, const RECT& rect, platform::appkit::CWnd* parent, std::intptr_t id);

protected:
    // Erasing fills the client area with the button face and reports it erased.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace CVCTRL
