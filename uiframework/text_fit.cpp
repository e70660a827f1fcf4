#include "uiframework/text_fit.h"

#include <algorithm>

#include "platform/appkit/button.h"
#include "platform/window/combo_box.h"
#include "platform/window/window.h"
#include "uiframework/base_wnd.h"
#include "uiframework/text_ctrl_base.h"

namespace CVCTRL {

using platform::appkit::CWnd;

namespace {

constexpr int kControlFont = 5;
constexpr int kGroupFont = 6;
constexpr int kFitLimit = 65535;

platform::HFONT WindowFont(HWND window)
{
    return reinterpret_cast<platform::HFONT>(platform::SendMessage(window, WM_GETFONT, 0, 0));
}

int TextExtent(HWND window, const std::string& text, platform::HFONT font)
{
    platform::HDC dc = platform::GetDC(window);
    if (!dc)
        return 0;
    const int saved = platform::SaveDC(dc);
    if (font)
        platform::SelectObject(dc, font);
    SIZE size;
    platform::GetTextExtentPoint32(dc, text, size);
    platform::RestoreDC(dc, saved);
    platform::ReleaseDC(window, dc);
    return size.cx;
}

} // namespace

int CalcTextWidth(CWnd* window, const char* text, platform::HFONT font, int padding)
{
    if (!window || !window->m_hWnd)
        return 0;
    const std::string measured = text ? std::string(text) : window->GetWindowText();
    if (!font)
        font = WindowFont(window->m_hWnd);
    return TextExtent(window->m_hWnd, measured, font) + 2 * padding + (platform::IsWindowEnabled(window->m_hWnd) ? 1 : 0);
}

int FitWndToText(CWnd* window, int padding, bool anchorStart)
{
    if (!window || !window->m_hWnd)
        return 0;
    if (auto* textWindow = dynamic_cast<CTextCtrlBase*>(window))
        return textWindow->FitToText(GetDisplayContext(window)->metrics, anchorStart, 0, kFitLimit);
    const HWND hwnd = window->m_hWnd;
    const HWND parent = platform::GetParent(hwnd);
    platform::HFONT font = WindowFont(hwnd);
    if (!font && parent)
        font = WindowFont(parent);
    const int need = CalcTextWidth(window, nullptr, font, padding);
    RECT rect;
    platform::GetWindowRect(hwnd, rect);
    POINT topLeft{rect.left, rect.top}, bottomRight{rect.right, rect.bottom};
    RECT area{};
    if (parent && (platform::GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) {
        platform::ScreenToClient(parent, topLeft);
        platform::ScreenToClient(parent, bottomRight);
        platform::GetClientRect(parent, area);
    } else {
        area = {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    }
    const int height = bottomRight.y - topLeft.y;
    if (anchorStart) {
        const int width = std::max(0, std::min(need, area.right - topLeft.x));
        platform::MoveWindow(hwnd, topLeft.x, topLeft.y, width, height, true);
    } else {
        const int width = std::max(0, std::min(need, bottomRight.x - area.left));
        platform::MoveWindow(hwnd, bottomRight.x - width, topLeft.y, width, height, true);
    }
    return need;
}

void ApplyUIFont(CWnd* window)
{
    if (!window || !window->m_hWnd)
        return;
    const UI_METRICS* metrics = GetDisplayContext(window)->metrics;
    const auto apply = [&](HWND w) {
        const std::string cls = platform::GetClassName(w);
        const auto style = static_cast<UINT>(platform::GetWindowLongPtr(w, GWL_STYLE));
        if (cls == "ComboBox") {
            platform::SendMessage(w, WM_SETFONT, reinterpret_cast<WPARAM>(metrics->fonts[kControlFont]), 1);
            platform::SendMessage(w, CB_SETITEMHEIGHT, 0, metrics->textHeight);
        } else if (cls == "Button" && (style & BS_TYPEMASK) == BS_GROUPBOX) {
            platform::SendMessage(w, WM_SETFONT, reinterpret_cast<WPARAM>(metrics->fonts[kGroupFont]), 1);
        } else {
            platform::SendMessage(w, WM_SETFONT, reinterpret_cast<WPARAM>(metrics->fonts[kControlFont]), 1);
        }
        return true;
    };
    apply(window->m_hWnd);
    platform::EnumChildWindows(window->m_hWnd, apply);
}

int FitComboDropWidth(platform::appkit::CComboBox* combo)
{
    if (!combo || !combo->m_hWnd || !platform::IsWindow(combo->m_hWnd))
        return 0;
    const UI_METRICS* metrics = GetDisplayContext(combo)->metrics;
    RECT rect;
    platform::GetWindowRect(combo->m_hWnd, rect);
    int width = rect.right - rect.left;
    const platform::HFONT font = WindowFont(combo->m_hWnd);
    for (int i = 0, count = combo->GetCount(); i < count; ++i) {
        std::string item;
        if (combo->GetLBText(i, item))
            width = std::max(width, TextExtent(combo->m_hWnd, item, font) + metrics->gap);
    }
    combo->SetDroppedWidth(width);
    return width;
}

} // namespace CVCTRL
