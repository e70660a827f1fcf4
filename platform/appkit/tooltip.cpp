#include "platform/appkit/tooltip.h"

#include <algorithm>
#include <vector>

#include "platform/appkit/control.h"
#include "platform/window/control_paint.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"

namespace platform::appkit {

namespace {

constexpr char kClassName[] = "tooltips_class32";
constexpr std::uintptr_t kHoverTimer = 1;
constexpr std::uintptr_t kWatchTimer = 2;
// The tip's colours, the room round its text, and how far below the pointer it shows.
constexpr std::uint32_t kTipBackground = 0xFFFFFF;
constexpr std::uint32_t kTipBorder = 0x767676;
constexpr std::uint32_t kTipText = 0x575757;
constexpr int kTipPaddingX = 5;
constexpr int kTipPaddingY = 3;
constexpr int kTipBelowPointer = 20;

// The tip that shows, of whichever control: a tip that shows hides it first.
HWND g_shownTip = 0;

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

RECT TopLevelRect(HWND window)
{
    RECT rect{};
    GetWindowRect(GetAncestor(window, GA_ROOT), rect);
    return rect;
}

} // namespace

bool IsTipClosingInput(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return true;
    default: return false;
    }
}

CToolTipCtrl::~CToolTipCtrl()
{
    if (inputWatch_)
        UnwatchThreadInput(inputWatch_);
    if (m_hWnd && g_shownTip == m_hWnd)
        g_shownTip = 0;
}

bool CToolTipCtrl::Create(CWnd* owner, UINT style)
{
    if (!owner || !owner->m_hWnd || !RegisterWndClass(kClassName, 0, IDC_ARROW))
        return false;
    owner_ = owner->m_hWnd;
    if (!CreateEx(WS_EX_TRANSPARENT, kClassName, "", WS_POPUP | style, RECT{}, owner_, 0))
        return false;
    if (!inputWatch_)
        inputWatch_ = WatchThreadInput(&CToolTipCtrl::OnInput, this);
    return true;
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

const CToolTipCtrl::Tool* CToolTipCtrl::ToolAt(HWND window, POINT client) const
{
    for (const Tool& tool : tools_)
        if (tool.window == window && (tool.byWindow || Inside(tool.rect, client)))
            return &tool;
    return nullptr;
}

void CToolTipCtrl::ShowTip()
{
    const Tool* tool = ToolAt(hoverWindow_, hoverPoint_);
    if (!tool || !IsWindowVisible(hoverWindow_))
        return;
    // The owner may change its tools while it answers: the tool is read before it is asked.
    const std::uintptr_t id = tool->id;
    std::string text = tool->text;
    if (text.empty()) {
        NMTTDISPINFO info;
        info.hdr = NMHDR{m_hWnd, id, TTN_NEEDTEXT};
        info.flags = tool->byWindow ? TTF_IDISHWND : 0;
        platform::SendMessage(owner_, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
        text = info.text;
    }
    if (text.empty())
        return;
    if (g_shownTip && g_shownTip != m_hWnd && IsWindow(g_shownTip))
        platform::SendMessage(g_shownTip, TTM_POP, 0, 0);
    NMHDR show{m_hWnd, id, TTN_SHOW};
    platform::SendMessage(owner_, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&show));
    shown_ = text;
    POINT at = hoverPoint_;
    ClientToScreen(hoverWindow_, at);
    const SIZE textSize = ControlPainter::MeasureText(Drawn(), font_, maxWidth_ > 0 ? maxWidth_ - 2 * kTipPaddingX : 0);
    const int width = textSize.cx + 2 * kTipPaddingX, height = textSize.cy + 2 * kTipPaddingY;
    // Below the pointer; moved left at the work area's right edge, above the pointer at its
    // bottom, and never past its left or top edge.
    const RECT work = WorkAreaFromPoint(at);
    int x = std::min<int>(at.x, work.right - width);
    int y = at.y + kTipBelowPointer;
    if (y + height > work.bottom)
        y = at.y - height;
    x = std::max<int>(x, work.left);
    y = std::max<int>(y, work.top);
    MoveWindow(m_hWnd, x, y, width, height, false);
    GetWindowRect(hoverWindow_, shownWindowRect_);
    shownTopRect_ = TopLevelRect(hoverWindow_);
    ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    shownActive_ = GetActiveWindow();
    InvalidateRect(m_hWnd, nullptr, true);
    g_shownTip = m_hWnd;
    SetTimer(m_hWnd, kWatchTimer, kWatchMilliseconds);
}

void CToolTipCtrl::Hide(bool dismissed)
{
    dismissedTool_ = dismissed ? hoverTool_ : ToolKey{};
    waiting_ = false;
    KillTimer(m_hWnd, kHoverTimer);
    // A dismissed tool is watched on, to see the pointer leave it.
    if (dismissedTool_ != ToolKey{})
        SetTimer(m_hWnd, kWatchTimer, kWatchMilliseconds);
    else
        KillTimer(m_hWnd, kWatchTimer);
    if (g_shownTip == m_hWnd)
        g_shownTip = 0;
    if (!shown_.empty()) {
        shown_.clear();
        ShowWindow(m_hWnd, SW_HIDE);
    }
}

void CToolTipCtrl::OnRelayedMove(HWND window, POINT client)
{
    GetCursorPos(relayedCursor_);
    const ToolKey tool = KeyOf(ToolAt(window, client));
    const bool moved = window != hoverWindow_ || !SamePoint(client, hoverPoint_);
    hoverWindow_ = window;
    hoverPoint_ = client;
    if (tool == ToolKey{}) {
        Hide(false);
        hoverTool_ = {};
        return;
    }
    if (tool == dismissedTool_)
        return; // closed by a click or a key: quiet until the pointer left the tool
    dismissedTool_ = {};
    if (!shown_.empty() && tool == hoverTool_)
        return; // a move inside the tool keeps its tip
    if (!shown_.empty())
        Hide(false);
    hoverTool_ = tool;
    if (moved || !waiting_) {
        waiting_ = true;
        SetTimer(m_hWnd, kHoverTimer, kHoverMilliseconds);
        SetTimer(m_hWnd, kWatchTimer, kWatchMilliseconds);
    }
}

void CToolTipCtrl::Watch()
{
    if (shown_.empty() && !waiting_ && dismissedTool_ == ToolKey{}) {
        KillTimer(m_hWnd, kWatchTimer);
        return;
    }
    if (!IsWindowVisible(hoverWindow_) || IsIconic(GetAncestor(hoverWindow_, GA_ROOT))) {
        Hide(false);
        return;
    }
    POINT cursor;
    if (GetCursorPos(cursor) && !SamePoint(cursor, relayedCursor_)) {
        POINT client = cursor;
        ScreenToClient(hoverWindow_, client);
        if (WindowFromPoint(cursor) != hoverWindow_ || KeyOf(ToolAt(hoverWindow_, client)) != hoverTool_) {
            Hide(false);
            hoverTool_ = {};
            return;
        }
    }
    if (shown_.empty())
        return;
    RECT now;
    GetWindowRect(hoverWindow_, now);
    if (now != shownWindowRect_ || TopLevelRect(hoverWindow_) != shownTopRect_ || GetActiveWindow() != shownActive_)
        Hide(false);
}

void CToolTipCtrl::OnInput(const Message& message, void* context)
{
    auto* self = static_cast<CToolTipCtrl*>(context);
    if (IsTipClosingInput(message.message) && self->m_hWnd && (self->waiting_ || !self->shown_.empty()))
        self->Hide(true);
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
            Hide(false);
        return 0;
    case TTM_POP: Hide(false); return 0;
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
        if (relayed->message == WM_MOUSEMOVE)
            OnRelayedMove(relayed->window, POINT{GET_X_LPARAM(relayed->lParam), GET_Y_LPARAM(relayed->lParam)});
        else if (relayed->message >= WM_LBUTTONDOWN && relayed->message <= WM_MOUSELAST)
            Hide(true);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kHoverTimer) {
            KillTimer(m_hWnd, kHoverTimer);
            waiting_ = false;
            if (active_)
                ShowTip();
            return 0;
        }
        if (wParam == kWatchTimer) {
            Watch();
            return 0;
        }
        break;
    case WM_DESTROY:
        Hide(false);
        if (inputWatch_)
            UnwatchThreadInput(inputWatch_);
        inputWatch_ = 0;
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace platform::appkit
