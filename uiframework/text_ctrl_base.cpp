#include "uiframework/text_ctrl_base.h"

#include <cmath>

#include "platform/gfx/text_flags.h"

namespace CVCTRL {

std::uint32_t CTextCtrlBase::GetDrawTextFlags()
{
    std::uint32_t flags = DT_END_ELLIPSIS;
    if (!prefix)
        flags |= DT_NOPREFIX;
    flags |= multiLine ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    return flags;
}

float CTextCtrlBase::Measure(const UI_METRICS* metrics, const char* text, platform::gfx::SizeF box, bool wantWidth)
{
    std::string own;
    if (!text) {
        own = owner && owner->m_hWnd ? owner->GetWindowText() : std::string();
        AdjustText(own);
        text = own.c_str();
    }
    if (!*text)
        return 0.0f;
    const platform::gfx::SizeF size = layoutCache.Measure(text, fontIndex, GetDrawTextFlags(), box, metrics);
    return wantWidth ? size.width : size.height;
}

int CTextCtrlBase::CalcTextWidth(const UI_METRICS* metrics, const char* text)
{
    if (!metrics)
        return 0;
    const float width = Measure(metrics, text, {65535.0f, 65535.0f}, true);
    const SIZE pad = GetHorzPadding(metrics);
    return static_cast<int>(std::ceil(width + static_cast<float>(pad.cx + pad.cy + metrics->ScaleX(1))));
}

int CTextCtrlBase::CalcTextHeight(const UI_METRICS* metrics, int width, const char* text)
{
    if (!metrics)
        return 0;
    const float height = Measure(metrics, text, {static_cast<float>(width), 65535.0f}, false);
    const SIZE pad = GetVertPadding(metrics);
    return static_cast<int>(std::ceil(height + static_cast<float>(pad.cx + pad.cy + metrics->ScaleY(1))));
}

int CTextCtrlBase::FitToText(const UI_METRICS* metrics, bool anchorStart, int minimum, int maximum)
{
    if (!owner || !owner->m_hWnd)
        return 0;
    RECT rect;
    platform::GetWindowRect(owner->m_hWnd, rect);
    const HWND parent = platform::GetParent(owner->m_hWnd);
    if (owner->GetStyle() & WS_CHILD) {
        POINT a{rect.left, rect.top}, b{rect.right, rect.bottom};
        platform::ScreenToClient(parent, a);
        platform::ScreenToClient(parent, b);
        rect = {a.x, a.y, b.x, b.y};
    }
    const int need = multiLine ? CalcTextHeight(metrics, rect.right - rect.left, nullptr)
                               : CalcTextWidth(metrics, nullptr);
    const int size = need >= minimum ? std::min(need, maximum) : minimum;
    if (multiLine) {
        if (anchorStart)
            rect.bottom = rect.top + size;
        else
            rect.top = rect.bottom - size;
    } else {
        if (anchorStart)
            rect.right = rect.left + size;
        else
            rect.left = rect.right - size;
    }
    platform::MoveWindow(owner->m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
    return size;
}

} // namespace CVCTRL
