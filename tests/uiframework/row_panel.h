// Shared by the slider-row tests: a panel that keeps what its controls tell it (scroll
// requests, notification codes) and takes the focus back itself as a retouch panel does.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/appkit/wnd.h"
#include "uiframework/d2d_base_wnd.h"

namespace windowtest {

struct Scroll {
    UINT code;
    int position;
    bool operator==(const Scroll&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Scroll& s)
{
    return out << "{" << s.code << ", " << s.position << "}";
}

class RowPanel : public CVCTRL::CD2DBaseWnd {
public:
    bool FocusDefaultCtrl() override
    {
        ++focusBacks;
        platform::SetFocus(m_hWnd);
        return true;
    }
    std::vector<Scroll> scrolls;
    std::vector<std::uint16_t> rawPositions;
    std::vector<UINT> notices;
    int focusBacks = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_HSCROLL) {
            scrolls.push_back({LOWORD(wParam), static_cast<std::int16_t>(HIWORD(wParam))});
            rawPositions.push_back(HIWORD(wParam));
        }
        if (message == WM_NOTIFY && lParam)
            notices.push_back(reinterpret_cast<const platform::appkit::NMHDR*>(lParam)->code);
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace windowtest
