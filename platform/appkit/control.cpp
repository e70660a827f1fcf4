#include "platform/appkit/control.h"

#include "platform/window/window.h"

namespace platform::appkit {

LRESULT CControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(m_hWnd, nullptr, true);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        InvalidateRect(m_hWnd, nullptr, true);
        return result;
    }
    case WM_ENABLE: InvalidateRect(m_hWnd, nullptr, true); return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CControl::NotifyParent(UINT code)
{
    const HWND parent = platform::GetParent(m_hWnd);
    if (parent)
        platform::SendMessage(parent, WM_COMMAND,
                              static_cast<WPARAM>(MAKELPARAM(std::uint16_t(GetDlgCtrlID()), std::uint16_t(code))),
                              static_cast<LPARAM>(m_hWnd));
}

HBRUSH CtlColorStatic(HWND control, HDC dc)
{
    const HWND parent = platform::GetParent(control);
    const HBRUSH answer = parent ? static_cast<HBRUSH>(platform::SendMessage(
                                       parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), static_cast<LPARAM>(control)))
                                 : 0;
    if (answer)
        return answer;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

std::string StripMnemonics(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        shown += text[i];
    }
    return shown;
}

} // namespace platform::appkit
