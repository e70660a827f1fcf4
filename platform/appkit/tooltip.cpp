#include "platform/appkit/tooltip.h"

#include <algorithm>
#include <vector>

#include "platform/appkit/control.h"
#include "platform/window/control_paint.h"

namespace platform::appkit {

namespace {

constexpr char kClassName[] = "tooltips_class32";
constexpr std::uintptr_t kHoverTimer = 1;
// The tip's colours, the room round its text, and how far below the pointer it shows.
constexpr std::uint32_t kTipBackground = 0xFFFFFF;
constexpr std::uint32_t kTipBorder = 0x767676;
constexpr std::uint32_t kTipText = 0x575757;
constexpr int kTipPaddingX = 5;
constexpr int kTipPaddingY = 3;
constexpr int kTipBelowPointer = 20;

} // namespace

bool CToolTipCtrl::Create(CWnd* owner, UINT style)
{
    if (!owner || !owner->m_hWnd || !RegisterWndClass(kClassName, 0, IDC_ARROW))
        return false;
    owner_ = owner->m_hWnd;
    return CreateEx(0, kClassName, "", WS_POPUP | style, RECT{}, owner_, 0);
}

bool CToolTipCtrl::AddTool(CWnd* window, const std::string& text)
{
    if (!m_hWnd || !window || !window->m_hWnd)
        return false;
    tools_.push_back(Tool{window->m_hWnd, static_cast<std::uintptr_t>(window->m_hWnd), RECT{}, text, true});
    return true;
}

bool CToolTipCtrl::AddTool(CWnd* owner, const std::string& text, const RECT& rect, std::uintptr_t id)
{
    if (!m_hWnd || !owner || !owner->m_hWnd)
        return false;
    std::erase_if(tools_, [&](const Tool& tool) { return !tool.byWindow && tool.window == owner->m_hWnd && tool.id == id; });
    tools_.push_back(Tool{owner->m_hWnd, id, rect, text, false});
    return true;
}

bool CToolTipCtrl::SetToolRect(CWnd* owner, std::uintptr_t id, const RECT& rect)
{
    if (!owner)
        return false;
    for (Tool& tool : tools_)
        if (!tool.byWindow && tool.window == owner->m_hWnd && tool.id == id) {
            tool.rect = rect;
            return true;
        }
    return false;
}

void CToolTipCtrl::ShowTip()
{
    for (const Tool& tool : tools_) {
        if (tool.window != hoverWindow_)
            continue;
        if (!tool.byWindow && !(hoverPoint_.x >= tool.rect.left && hoverPoint_.x < tool.rect.right &&
                                hoverPoint_.y >= tool.rect.top && hoverPoint_.y < tool.rect.bottom))
            continue;
        std::string text = tool.text;
        if (text.empty()) {
            NMTTDISPINFO info;
            info.hdr = NMHDR{m_hWnd, tool.id, TTN_NEEDTEXT};
            info.flags = tool.byWindow ? TTF_IDISHWND : 0;
            platform::SendMessage(owner_, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
            text = info.text;
        }
        if (text.empty())
            return;
        NMHDR show{m_hWnd, tool.id, TTN_SHOW};
        platform::SendMessage(owner_, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&show));
        shown_ = text;
        POINT at = hoverPoint_;
        ClientToScreen(hoverWindow_, at);
        const SIZE size = ControlPainter::MeasureText(Drawn(), font_, maxWidth_ > 0 ? maxWidth_ - 2 * kTipPaddingX : 0);
        MoveWindow(m_hWnd, at.x, at.y + kTipBelowPointer, size.cx + 2 * kTipPaddingX, size.cy + 2 * kTipPaddingY, false);
        ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        InvalidateRect(m_hWnd, nullptr, true);
        return;
    }
}

std::string CToolTipCtrl::Drawn() const
{
    return (GetStyle() & TTS_NOPREFIX) ? shown_ : StripMnemonics(shown_);
}

void CToolTipCtrl::Paint()
{
    ControlPainter painter(m_hWnd);
    painter.Fill(painter.Client(), kTipBackground);
    painter.Frame(painter.Client(), kTipBorder);
    ControlText how;
    how.wrap = maxWidth_ > 0;
    how.valign = gfx::ParagraphAlignment::Near;
    painter.Text(Drawn(), InflateRect(painter.Client(), -kTipPaddingX, -kTipPaddingY), font_, kTipText, how);
}

LRESULT CToolTipCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case TTM_ACTIVATE:
        active_ = wParam != 0;
        if (!active_)
            ShowWindow(m_hWnd, SW_HIDE);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        const int old = maxWidth_;
        maxWidth_ = static_cast<int>(lParam);
        return old;
    }
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case TTM_RELAYEVENT: {
        const auto* relayed = reinterpret_cast<const Message*>(lParam);
        if (!relayed || !active_)
            return 0;
        if (relayed->message == WM_MOUSEMOVE) {
            const POINT point{GET_X_LPARAM(relayed->lParam), GET_Y_LPARAM(relayed->lParam)};
            if (relayed->window != hoverWindow_ || point.x != hoverPoint_.x || point.y != hoverPoint_.y) {
                if (!shown_.empty()) {
                    shown_.clear();
                    ShowWindow(m_hWnd, SW_HIDE);
                }
                hoverWindow_ = relayed->window;
                hoverPoint_ = point;
                SetTimer(m_hWnd, kHoverTimer, kHoverMilliseconds);
            }
        } else if (relayed->message >= WM_LBUTTONDOWN && relayed->message <= WM_MOUSELAST) {
            KillTimer(m_hWnd, kHoverTimer);
            shown_.clear();
            ShowWindow(m_hWnd, SW_HIDE);
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kHoverTimer) {
            KillTimer(m_hWnd, kHoverTimer);
            if (active_)
                ShowTip();
            return 0;
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace platform::appkit
