#include "platform/appkit/edit.h"

#include <algorithm>

namespace platform::appkit {

bool CEdit::Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id)
{
    if (!RegisterWndClass("Edit", CS_DBLCLKS, IDC_IBEAM))
        return false;
    return CreateEx(0, "Edit", "", style, rect, parent ? parent->m_hWnd : 0, id);
}

void CEdit::GetSel(int& start, int& end) const
{
    const auto packed = static_cast<std::uintptr_t>(const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, 0, 0));
    start = LOWORD(packed);
    end = HIWORD(packed);
}

void CEdit::Notify(UINT code)
{
    const HWND parent = platform::GetParent(m_hWnd);
    if (parent)
        platform::SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(MAKELPARAM(std::uint16_t(GetDlgCtrlID()), std::uint16_t(code))),
                              static_cast<LPARAM>(m_hWnd));
}

void CEdit::Replace(const std::string& with)
{
    std::string text = GetWindowText();
    const std::size_t from = std::min({selStart_, selEnd_, text.size()});
    const std::size_t to = std::min(std::max(selStart_, selEnd_), text.size());
    std::string insert = with;
    const std::size_t room = limit_ > text.size() - (to - from) ? limit_ - (text.size() - (to - from)) : 0;
    if (insert.size() > room)
        insert.resize(room);
    if (insert.empty() && from == to)
        return;
    text.replace(from, to - from, insert);
    selStart_ = selEnd_ = from + insert.size();
    DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&text));
    InvalidateRect(m_hWnd, nullptr, false);
    Notify(EN_CHANGE);
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool multiLine = GetStyle() & ES_MULTILINE;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS | (multiLine ? DLGC_WANTALLKEYS : 0);
    case EM_GETSEL:
        return MAKELPARAM(std::uint16_t(std::min<std::size_t>(selStart_, 0xFFFF)),
                          std::uint16_t(std::min<std::size_t>(selEnd_, 0xFFFF)));
    case EM_SETSEL: {
        const std::size_t size = GetWindowText().size();
        const auto start = static_cast<std::intptr_t>(wParam), end = static_cast<std::intptr_t>(lParam);
        selStart_ = start < 0 ? size : std::min<std::size_t>(std::size_t(start), size);
        selEnd_ = end < 0 ? size : std::min<std::size_t>(std::size_t(end), size);
        return 0;
    }
    case EM_SCROLLCARET: scrolled_ = true; return 1;
    case EM_LIMITTEXT: limit_ = wParam ? std::size_t(wParam) : 0x7FFFFFFE; return 0;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        selStart_ = selEnd_ = 0;
        InvalidateRect(m_hWnd, nullptr, false);
        Notify(EN_CHANGE);
        return result;
    }
    case WM_CHAR:
        if (wParam == 8) {
            if (selStart_ == selEnd_ && selStart_ > 0)
                --selStart_;
            Replace("");
        } else if (wParam == 13) {
            if (multiLine && (GetStyle() & ES_WANTRETURN))
                Replace("\n");
        } else if (wParam >= 32 && wParam < 128) {
            Replace(std::string(1, static_cast<char>(wParam)));
        }
        return 0;
    case WM_KEYDOWN: {
        const std::size_t size = GetWindowText().size();
        switch (wParam) {
        case VK_LEFT: selStart_ = selEnd_ = (std::min(selStart_, selEnd_) > 0 && selStart_ == selEnd_) ? selEnd_ - 1 : std::min(selStart_, selEnd_); return 0;
        case VK_RIGHT: selStart_ = selEnd_ = std::min(size, selStart_ == selEnd_ ? selEnd_ + 1 : std::max(selStart_, selEnd_)); return 0;
        case VK_HOME: selStart_ = selEnd_ = 0; return 0;
        case VK_END: selStart_ = selEnd_ = size; return 0;
        case VK_DELETE:
            if (selStart_ == selEnd_ && selEnd_ < size)
                ++selEnd_;
            Replace("");
            return 0;
        default: break;
        }
        break;
    }
    case WM_SETFOCUS: InvalidateRect(m_hWnd, nullptr, false); Notify(EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: InvalidateRect(m_hWnd, nullptr, false); Notify(EN_KILLFOCUS); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace platform::appkit
