// A host window for sub-panel tests: it counts the close requests its panels send it and
// agrees to each.
#pragma once

#include "uiframework/base_wnd.h"
#include "uiframework/sub_panel.h"

class CloseRequestHost : public CVCTRL::CBaseWnd {
public:
    int closeRequests = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CVCTRL::kMsgCloseRequest) {
            ++closeRequests;
            return 1;
        }
        return CBaseWnd::WindowProc(message, wParam, lParam);
    }
};
