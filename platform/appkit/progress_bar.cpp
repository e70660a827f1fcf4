#include "platform/appkit/progress_bar.h"

#include <algorithm>

#include "platform/window/control_paint.h"

namespace platform::appkit {

namespace {

// The light desktop scheme's track and frame (0x00BBGGRR).
constexpr std::uint32_t kTrack = 0xE6E6E6;
constexpr std::uint32_t kFrame = 0xBCBCBC;

} // namespace

int ProgressFillWidth(int width, std::int32_t low, std::int32_t high, std::int32_t position)
{
    if (width <= 0 || high <= low)
        return 0;
    const std::int64_t span = std::int64_t(high) - low;
    const std::int64_t at = std::clamp<std::int64_t>(std::int64_t(position) - low, 0, span);
    return static_cast<int>(at * width / span);
}

bool CProgressCtrl::Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id)
{
    if (!RegisterWndClass("msctls_progress32", 0, IDC_ARROW))
        return false;
    return CreateEx(0, "msctls_progress32", "", style, rect, parent ? parent->m_hWnd : 0, id);
}

std::int32_t CProgressCtrl::MoveTo(std::int64_t position)
{
    const std::int32_t old = position_;
    position_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, std::min(low_, high_), std::max(low_, high_)));
    if (position_ != old)
        InvalidateRect(m_hWnd, nullptr, false);
    return old;
}

void CProgressCtrl::Paint()
{
    ControlPainter painter(m_hWnd);
    const RECT client = painter.Client();
    painter.Fill(client, kTrack);
    painter.Frame(client, kFrame);
    const RECT inner = InflateRect(client, -1, -1);
    if (IsRectEmpty(inner))
        return;
    const int filled = ProgressFillWidth(inner.right - inner.left, low_, high_, position_);
    if (filled > 0)
        painter.Fill({inner.left, inner.top, inner.left + filled, inner.bottom},
                     GetSysColor(IsWindowEnabled(m_hWnd) ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
}

LRESULT CProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto int32 = [](std::uintptr_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        const LRESULT old = MAKELPARAM(static_cast<std::uint16_t>(low_), static_cast<std::uint16_t>(high_));
        if (message == PBM_SETRANGE) {
            low_ = LOWORD(static_cast<std::uintptr_t>(lParam));
            high_ = HIWORD(static_cast<std::uintptr_t>(lParam));
        } else {
            low_ = int32(wParam);
            high_ = int32(static_cast<std::uintptr_t>(lParam));
        }
        MoveTo(position_);
        InvalidateRect(m_hWnd, nullptr, false);
        return old;
    }
    case PBM_GETRANGE: return wParam ? low_ : high_;
    case PBM_SETPOS: return MoveTo(int32(wParam));
    case PBM_GETPOS: return position_;
    case PBM_DELTAPOS: return MoveTo(std::int64_t(position_) + int32(wParam));
    case PBM_SETSTEP: {
        const std::int32_t old = step_;
        step_ = int32(wParam);
        return old;
    }
    case PBM_STEPIT: {
        // Stepping past the high end starts again from the low end.
        const std::int32_t old = position_;
        std::int64_t next = std::int64_t(position_) + step_;
        if (next > high_)
            next = low_ + (next - high_);
        MoveTo(next);
        return old;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    default: return CControl::WindowProc(message, wParam, lParam);
    }
}

} // namespace platform::appkit
