#include "uiframework/group_box.h"

#include "platform/window/gdi.h"
#include "platform/window/gdi_text.h"

namespace CVCTRL {

bool CGroupBox::Create(const std::string& text, const RECT& rect, platform::appkit::CWnd* parent, std::intptr_t id)
{
    return CButtonDef::Create(text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_GROUPBOX, rect,
                              parent, id);
}

LRESULT CGroupBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        platform::HDC dc = platform::GetDC(m_hWnd);
        RECT client;
        platform::GetClientRect(m_hWnd, client);
        platform::FillSolidRect(dc, client, platform::GetSysColor(COLOR_BTNFACE));
        platform::ReleaseDC(m_hWnd, dc);
        return 1;
    }
    return CButtonDef::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
