#include "uiframework/edit_ex.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/window/window.h"

namespace CVCTRL {

namespace {

std::int32_t Clamp(long v, std::int32_t low, std::int32_t high)
{
    if (v < low)
        return low;
    if (v > high)
        return high;
    return static_cast<std::int32_t>(v);
}

} // namespace

void CEditEx::UpdateText()
{
    const std::string text = std::to_string(value);
    if (text != GetWindowText()) {
        SetWindowText(text);
        if (platform::GetFocus() == m_hWnd) {
            SetSel(0, -1);
            SendMessage(EM_SCROLLCARET);
        }
    }
    platform::UpdateWindow(m_hWnd);
}

void CEditEx::Step(int delta)
{
    value = Clamp(static_cast<long>(value) + delta, minimum, maximum);
    UpdateText();
}

bool CEditEx::PreTranslateMessage(platform::Message& message)
{
    const UINT style = GetStyle();
    if (message.message == WM_KEYDOWN && (style & ES_MULTILINE)) {
        if (message.wParam == VK_RETURN && (style & ES_WANTRETURN)) {
            SendMessage(WM_CHAR, 13, 0);
            return true;
        }
    }
    return CEditDef::PreTranslateMessage(message);
}

bool CEditEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && numeric) {
        const std::string text = GetWindowText();
        errno = 0;
        char* end = nullptr;
        const long number = std::strtol(text.c_str(), &end, 10);
        if (errno == 0)
            value = Clamp(number, minimum, maximum);
    }
    return CEditDef::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CEditEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: return CEditDef::WindowProc(message, wParam, lParam) & ~DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (numeric && (wParam == VK_UP || wParam == VK_DOWN)) {
            Step(wParam == VK_UP ? 1 : -1);
            return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        if (numeric && platform::GetFocus() == m_hWnd)
            Step(static_cast<std::int16_t>(HIWORD(wParam)) > 0 ? 1 : -1);
        break;
    default: break;
    }
    return CEditDef::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
