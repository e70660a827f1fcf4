#include "platform/appkit/edit_balloon.h"

#include <algorithm>

#include "platform/appkit/tooltip.h"
#include "platform/window/control_paint.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"

namespace platform::appkit {

namespace {

constexpr char kClassName[] = "MorvaneEditBalloon";
constexpr std::uintptr_t kShownTimer = 1;
// The tooltips' colours, the room round the text, the widest the text runs before it wraps,
// and the gap between the edit and the notice.
constexpr std::uint32_t kBackground = 0xFFFFFF;
constexpr std::uint32_t kBorder = 0x767676;
constexpr std::uint32_t kText = 0x575757;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 5;
constexpr int kMostTextWidth = 360;
constexpr int kGap = 2;

} // namespace

CEditBalloon::~CEditBalloon()
{
    if (inputWatch_)
        UnwatchThreadInput(inputWatch_);
}

void CEditBalloon::Show(HWND edit, const std::string& text)
{
    Hide();
    const HWND owner = GetAncestor(edit, GA_ROOT);
    if (text.empty() || !owner || !RegisterWndClass(kClassName, 0, IDC_ARROW))
        return;
    // Owned by the edit's window of the moment: a notice made for an earlier owner goes.
    if (m_hWnd && GetWindow(m_hWnd, GW_OWNER) != owner)
        DestroyWindow();
    if (!m_hWnd && !CreateEx(WS_EX_TRANSPARENT, kClassName, "", WS_POPUP, RECT{}, owner, 0))
        return;
    shown_ = text;
    const SIZE size = ControlPainter::MeasureText(text, GetDefaultFont(), kMostTextWidth);
    const int width = size.cx + 2 * kPaddingX, height = size.cy + 2 * kPaddingY;
    RECT below;
    GetWindowRect(edit, below);
    const RECT work = WorkAreaFromPoint({below.left, below.bottom});
    int x = std::min<int>(below.left, work.right - width);
    int y = below.bottom + kGap;
    if (y + height > work.bottom)
        y = below.top - kGap - height;
    x = std::max<int>(x, work.left);
    y = std::max<int>(y, work.top);
    MoveWindow(m_hWnd, x, y, width, height, false);
    ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    InvalidateRect(m_hWnd, nullptr, true);
    SetTimer(m_hWnd, kShownTimer, kShownMilliseconds);
    if (!inputWatch_)
        inputWatch_ = WatchThreadInput(&CEditBalloon::OnInput, this);
}

void CEditBalloon::Hide()
{
    if (inputWatch_)
        UnwatchThreadInput(inputWatch_);
    inputWatch_ = 0;
    if (shown_.empty())
        return;
    shown_.clear();
    if (m_hWnd) {
        KillTimer(m_hWnd, kShownTimer);
        ShowWindow(m_hWnd, SW_HIDE);
    }
}

void CEditBalloon::OnInput(const Message& message, void* context)
{
    if (IsTipClosingInput(message.message))
        static_cast<CEditBalloon*>(context)->Hide();
}

void CEditBalloon::Paint()
{
    ControlPainter painter(m_hWnd);
    painter.Fill(painter.Client(), kBackground);
    painter.Frame(painter.Client(), kBorder);
    ControlText how;
    how.wrap = true;
    how.valign = gfx::ParagraphAlignment::Near;
    painter.Text(shown_, InflateRect(painter.Client(), -kPaddingX, -kPaddingY), GetDefaultFont(), kText, how);
}

LRESULT CEditBalloon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
        if (wParam == kShownTimer) {
            Hide();
            return 0;
        }
        break;
    case WM_DESTROY:
        if (inputWatch_)
            UnwatchThreadInput(inputWatch_);
        inputWatch_ = 0;
        shown_.clear();
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace platform::appkit
