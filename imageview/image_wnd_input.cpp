// The image view: its list of attached tools and how window messages become tool calls.
// Three patterns: broadcast (every tool with the event's bit, results ignored), chain (such
// tools in list order until one answers non-zero) and first taker (only the first such tool).
// Broadcast and chain walk the list robustly, since a tool may attach or remove tools while
// it is called. Apart from the end of a drag, tools are called only while an image is shown.
#include <algorithm>

#include "imageview/image_wnd.h"
#include "platform/window/window.h"

namespace CVCTRL {

namespace {

constexpr int kAutoScrollLimit = 80;
constexpr UINT kAutoScrollPeriod = 33;
constexpr UINT kRepeatBit = 1u << 14; // of the key flags: the key was already down

// The step toward the pointer on one axis: 0 inside, at most the limit outside.
int AutoScrollDistance(int at, int size)
{
    if (at < 0)
        return std::max(at, -kAutoScrollLimit);
    if (at >= size)
        return std::min(at - size + 1, kAutoScrollLimit);
    return 0;
}

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

} // namespace

IImageWndTool* CImageWnd::FirstTaker(int mask)
{
    for (IImageWndTool* tool : m_tools)
        if (tool->Wants(mask))
            return tool;
    return nullptr;
}

bool CImageWnd::AnyAutoScroll() const
{
    return std::any_of(m_tools.begin(), m_tools.end(), [](const IImageWndTool* t) { return t->m_autoScroll != 0; });
}

std::vector<IImageWndTool*> CImageWnd::ToolSnapshot()
{
    std::lock_guard<std::mutex> hold(m_toolsLock);
    return m_tools;
}

void CImageWnd::AddTool(IImageWndTool* tool)
{
    if (!tool || std::find(m_tools.begin(), m_tools.end(), tool) != m_tools.end())
        return;
    if (tool->m_uniqueName) {
        for (bool again = true; again;) {
            again = false;
            for (IImageWndTool* other : m_tools)
                if (other->m_name == tool->m_name) {
                    RemoveTool(other);
                    again = true;
                    break;
                }
        }
    }
    tool->Attach(this);
    {
        std::lock_guard<std::mutex> hold(m_toolsLock);
        m_tools.insert(m_tools.begin(), tool);
    }
    if (m_image && tool->Wants(kToolEventImageSet))
        tool->OnImageSet();
    if (tool->Wants(kToolEventSetCursor))
        RefreshCursor();
}

void CImageWnd::RemoveTool(IImageWndTool* tool)
{
    auto at = std::find(m_tools.begin(), m_tools.end(), tool);
    if (at == m_tools.end())
        return;
    tool->Detach();
    {
        std::lock_guard<std::mutex> hold(m_toolsLock);
        at = std::find(m_tools.begin(), m_tools.end(), tool);
        if (at != m_tools.end())
            m_tools.erase(at);
    }
    if (m_dragTool == tool)
        m_dragTool = nullptr;
    if (!tool->Wants(kToolEventProcessPreview))
        Redraw(true, false);
    else if (m_image && m_previewSource)
        RunPreviewPass();
    if (tool->Wants(kToolEventSetCursor) && mouseInside)
        RefreshCursor();
}

void CImageWnd::RemoveAllTools()
{
    std::size_t index = 0;
    while (index < m_tools.size()) {
        IImageWndTool* tool = m_tools[index];
        tool->Detach();
        if (index < m_tools.size() && m_tools[index] == tool)
            ++index;
    }
    std::lock_guard<std::mutex> hold(m_toolsLock);
    m_tools.clear();
    m_dragTool = nullptr;
}

POINT CImageWnd::CursorClientPoint()
{
    POINT p;
    platform::GetCursorPos(p);
    platform::ScreenToClient(m_hWnd, p);
    return p;
}

// The cursor for a message other than a move: a tool's, else the default handling.
void CImageWnd::RefreshCursor()
{
    if (!m_hWnd)
        return;
    const POINT point = CursorClientPoint();
    m_hCursor = 0;
    if (m_image)
        WalkTools(kToolEventSetCursor, Walk::Chain, [&](IImageWndTool* tool) { return tool->OnSetCursor(point); });
    if (m_hCursor)
        platform::SetCursor(m_hCursor);
    else
        CD2DBaseWnd::WindowProc(WM_SETCURSOR, m_hWnd, MAKELPARAM(HTCLIENT, 0));
}

void CImageWnd::EndDrag(bool left, WPARAM flags, POINT point)
{
    int release = 1;
    if (m_dragTool) {
        if (left)
            m_dragTool->OnLDragEnd(flags, point, &release);
        else
            m_dragTool->OnRDragEnd(flags, point, &release);
    }
    // While space shows the unprocessed image, the view keeps the capture.
    if (release && !(m_showOriginal && m_showOriginalByKey) && platform::GetCapture() == m_hWnd)
        platform::ReleaseCapture();
}

LRESULT CImageWnd::OnButton(UINT message, WPARAM flags, POINT point)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        m_lButtonDown = 1;
        m_dblClick = 0;
        m_pressPoint = point;
        if (m_image)
            WalkTools(kToolEventLButton, Walk::Chain,
                      [&](IImageWndTool* tool) { return tool->OnLButtonDown(flags, point); });
        break;
    case WM_LBUTTONUP:
        m_lButtonDown = 0;
        if (m_lDragging) {
            m_lDragging = 0;
            EndDrag(true, flags, point);
        } else if (point.x == m_pressPoint.x && point.y == m_pressPoint.y && !m_dblClick) {
            if (m_image)
                WalkTools(kToolEventLClick, Walk::Chain,
                          [&](IImageWndTool* tool) { return tool->OnLClick(flags, point); });
            NMIMGWND record;
            record.x = point.x;
            record.y = point.y;
            SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyImgWndLClick, &record.hdr);
        }
        if (m_image)
            WalkTools(kToolEventLButton, Walk::Chain,
                      [&](IImageWndTool* tool) { return tool->OnLButtonUp(flags, point); });
        RefreshCursor();
        m_dblClick = 0;
        break;
    case WM_LBUTTONDBLCLK:
        m_dblClick = 1;
        if (IImageWndTool* tool = m_image ? FirstTaker(kToolEventLDblClk) : nullptr)
            tool->OnLButtonDblClk(flags, point);
        break;
    case WM_RBUTTONDOWN:
        m_rButtonDown = 1;
        m_pressPoint = point;
        if (IImageWndTool* tool = m_image ? FirstTaker(kToolEventRButton) : nullptr)
            tool->OnRButtonDown(flags, point);
        break;
    case WM_RBUTTONUP:
        m_rButtonDown = 0;
        if (m_rDragging) {
            m_rDragging = 0;
            EndDrag(false, flags, point);
        } else if (point.x == m_pressPoint.x && point.y == m_pressPoint.y) {
            if (IImageWndTool* tool = m_image ? FirstTaker(kToolEventRClick) : nullptr)
                tool->OnRClick(flags, point);
            NMIMGWND record;
            record.x = point.x;
            record.y = point.y;
            SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyImgWndRClick, &record.hdr);
        }
        if (IImageWndTool* tool = m_image ? FirstTaker(kToolEventRButton) : nullptr)
            tool->OnRButtonUp(flags, point);
        RefreshCursor();
        break;
    default: break;
    }
    return 0;
}

void CImageWnd::OnMouseMoveMessage(WPARAM flags, POINT point)
{
    // Auto-scroll while a tool asks for it and the pointer is outside the client area.
    if (m_image) {
        m_autoScrollX = m_autoScrollY = 0;
        if (AnyAutoScroll()) {
            platform::KillTimer(m_hWnd, kImgWndAutoScrollTimer);
            const int dx = AutoScrollDistance(point.x, clientSize.cx);
            const int dy = AutoScrollDistance(point.y, clientSize.cy);
            m_autoScrollX = dx / 2;
            m_autoScrollY = dy / 2;
            if (dx != 0 || dy != 0) {
                SetScrollOffset(m_scrollX + m_autoScrollX, m_scrollY + m_autoScrollY);
                platform::SetTimer(m_hWnd, kImgWndAutoScrollTimer, kAutoScrollPeriod);
            }
        }
    } else {
        m_autoScrollX = m_autoScrollY = 0;
    }
    if (m_lButtonDown && !m_lDragging && (point.x != m_pressPoint.x || point.y != m_pressPoint.y)) {
        m_lDragging = 1;
        platform::SetCapture(m_hWnd);
        m_dragTool = nullptr;
        if (m_image)
            m_dragTool = WalkTools(kToolEventLDrag, Walk::Chain,
                                   [&](IImageWndTool* tool) { return tool->OnLDragBegin(flags, m_pressPoint); });
    }
    if (m_rButtonDown && !m_rDragging) {
        m_rDragging = 1;
        platform::SetCapture(m_hWnd);
        m_dragTool = nullptr;
        if (IImageWndTool* tool = m_image ? FirstTaker(kToolEventRDrag) : nullptr)
            if (tool->OnRDragBegin(flags, m_pressPoint))
                m_dragTool = tool;
    }
    if (m_lDragging && m_dragTool)
        m_dragTool->OnLDragMove(flags, point);
    if (m_rDragging && m_dragTool)
        m_dragTool->OnRDragMove(flags, point);
    if (m_image)
        WalkTools(kToolEventMouseMove, Walk::Broadcast, [&](IImageWndTool* tool) {
            tool->OnMouseMove(flags, point);
            return 0;
        });
    NMIMGWND record;
    record.x = point.x;
    record.y = point.y;
    SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyImgWndMouseMove, &record.hdr);
    m_hCursor = 0;
    if (m_image)
        WalkTools(kToolEventSetCursor, Walk::Chain, [&](IImageWndTool* tool) { return tool->OnSetCursor(point); });
    platform::SetCursor(m_hCursor ? m_hCursor : platform::LoadCursor(IDC_ARROW));
}

void CImageWnd::OnMouseEnter(WPARAM keys, POINT point)
{
    if (m_image)
        WalkTools(kToolEventMouseEnter, Walk::Broadcast, [&](IImageWndTool* tool) {
            tool->OnMouseEnter(keys, point);
            return 0;
        });
    Redraw(true, false);
}

LRESULT CImageWnd::OnKey(UINT message, WPARAM key, LPARAM lParam)
{
    if (m_lButtonDown || m_rButtonDown)
        return 0;
    const UINT vk = static_cast<UINT>(key);
    const UINT repeat = LOWORD(static_cast<std::uintptr_t>(lParam));
    const UINT flags = HIWORD(static_cast<std::uintptr_t>(lParam));
    switch (message) {
    case WM_KEYDOWN:
        if (m_previewActive || (vk >= VK_SHIFT && vk <= VK_MENU && (flags & kRepeatBit)))
            return 0;
        if (vk == VK_SPACE && !m_showOriginal) {
            m_showOriginalByKey = 1;
            ShowOriginal(1);
            return 0;
        }
        if (m_image)
            WalkTools(kToolEventKeyDown, Walk::Chain,
                      [&](IImageWndTool* tool) { return tool->OnKeyDown(vk, repeat, flags); });
        return 0;
    case WM_KEYUP:
        if (vk == VK_SPACE && m_showOriginal) {
            ShowOriginal(0);
            return 0;
        }
        if (IImageWndTool* tool = m_image ? FirstTaker(kToolEventKeyUp) : nullptr)
            tool->OnKeyUp(vk, repeat, flags);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        const int bit = message == WM_SYSKEYDOWN ? kToolEventSysKeyDown : kToolEventSysKeyUp;
        if (IImageWndTool* tool = m_image ? FirstTaker(bit) : nullptr) {
            if (message == WM_SYSKEYDOWN)
                tool->OnSysKeyDown(vk, repeat, flags);
            else
                tool->OnSysKeyUp(vk, repeat, flags);
        }
        RefreshCursor();
        return 0;
    }
    default: return 0;
    }
}

bool CImageWnd::AnyLetterHeld()
{
    for (UINT key = 'A'; key <= 'Z'; ++key)
        if (platform::GetKeyState(key) < 0 && platform::GetAsyncKeyState(key) < 0)
            return true;
    return false;
}

void CImageWnd::OnTimerTick(std::uintptr_t id)
{
    if (id == kImgWndPreviewTimer) {
        if (AnyLetterHeld())
            return; // the next tick looks again
        platform::KillTimer(m_hWnd, kImgWndPreviewTimer);
        if (!m_showOriginal)
            RunPreviewPass();
    } else if (id == kImgWndAutoScrollTimer) {
        if (m_autoScrollX == 0 && m_autoScrollY == 0)
            platform::KillTimer(m_hWnd, kImgWndAutoScrollTimer);
        else
            SetScrollOffset(m_scrollX + m_autoScrollX, m_scrollY + m_autoScrollY);
    } else if (m_image) {
        WalkTools(kToolEventTimer, Walk::Chain, [&](IImageWndTool* tool) { return tool->OnTimer(id); });
    }
}

void CImageWnd::OnSizeChanged(int cx, int cy)
{
    if (m_image) {
        const int centerX = m_centerX, centerY = m_centerY;
        if (m_zoomMode == kZoomFit || m_zoomMode == kZoomFill) {
            m_prevScale = m_scale;
            UpdateScale();
        }
        UpdateView();
        CenterOnImagePoint(centerX, centerY);
        WalkTools(kToolEventSize, Walk::Broadcast, [&](IImageWndTool* tool) {
            tool->OnSize(cx, cy);
            return 0;
        });
        platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    LayoutTags();
}

void CImageWnd::OnKillFocus(HWND newFocus)
{
    if (focusable)
        platform::InvalidateRect(m_hWnd, nullptr, false);
    if (newFocus == m_hWnd)
        return;
    if (platform::GetCapture() == m_hWnd)
        platform::ReleaseCapture(); // WM_CAPTURECHANGED follows
    else
        OnCaptureChanged(newFocus);
}

void CImageWnd::OnCaptureChanged(HWND newCapture)
{
    if (newCapture == m_hWnd)
        return;
    const POINT point = CursorClientPoint();
    if (m_lButtonDown && m_image)
        WalkTools(kToolEventLButton, Walk::Chain,
                  [&](IImageWndTool* tool) { return tool->OnLButtonUp(MK_LBUTTON, point); });
    if (m_rButtonDown && m_image)
        WalkTools(kToolEventRButton, Walk::Chain,
                  [&](IImageWndTool* tool) { return tool->OnRButtonUp(MK_RBUTTON, point); });
    m_lButtonDown = m_rButtonDown = 0;
    if (m_showOriginal)
        ShowOriginal(0);
    int scratch = 1;
    if (m_lDragging) {
        m_lDragging = 0;
        if (m_dragTool)
            m_dragTool->OnLDragEnd(0, point, &scratch);
    } else if (m_rDragging) {
        m_rDragging = 0;
        if (m_dragTool)
            m_dragTool->OnRDragEnd(0, point, &scratch);
    }
    if (m_image)
        WalkTools(kToolEventCaptureLost, Walk::Broadcast, [&](IImageWndTool* tool) {
            tool->OnCaptureLost(newCapture);
            return 0;
        });
}

LRESULT CImageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CAPTURECHANGED: OnCaptureChanged(static_cast<HWND>(lParam)); return 0;
    case WM_SETCURSOR: {
        if (HIWORD(static_cast<std::uintptr_t>(lParam)) == WM_MOUSEMOVE)
            return 1; // the move handler sets the cursor
        const POINT point = CursorClientPoint();
        m_hCursor = 0;
        if (m_image)
            WalkTools(kToolEventSetCursor, Walk::Chain,
                      [&](IImageWndTool* tool) { return tool->OnSetCursor(point); });
        if (m_hCursor) {
            platform::SetCursor(m_hCursor);
            return 1;
        }
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        CD2DBaseWnd::WindowProc(message, wParam, lParam); // focus on a left press
        return OnButton(message, wParam, PointOf(lParam));
    case WM_MOUSEWHEEL: {
        if (m_lButtonDown || m_rButtonDown)
            return 0;
        const auto delta = static_cast<std::int16_t>(HIWORD(wParam));
        const POINT screen = PointOf(lParam);
        const WPARAM keys = LOWORD(wParam);
        if (m_image)
            WalkTools(kToolEventMouseWheel, Walk::Chain,
                      [&](IImageWndTool* tool) { return tool->OnMouseWheel(keys, delta, screen); });
        return 1;
    }
    case WM_MOUSEMOVE:
        CD2DBaseWnd::WindowProc(message, wParam, lParam); // leave tracking, the enter call
        OnMouseMoveMessage(wParam, PointOf(lParam));
        return 0;
    case WM_MOUSELEAVE:
        CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (m_image)
            WalkTools(kToolEventMouseLeave, Walk::Broadcast, [](IImageWndTool* tool) {
                tool->OnMouseLeave();
                return 0;
            });
        Redraw(true, false);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        CD2DBaseWnd::WindowProc(message, wParam, lParam);
        return OnKey(message, wParam, lParam);
    case WM_TIMER:
        CD2DBaseWnd::WindowProc(message, wParam, lParam);
        OnTimerTick(wParam);
        return 0;
    case WM_SIZE:
        CD2DBaseWnd::WindowProc(message, wParam, lParam);
        OnSizeChanged(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_KILLFOCUS: OnKillFocus(static_cast<HWND>(wParam)); return 0;
    case kMsgPreviewShown: {
        platform::Message more;
        while (platform::PeekMessage(more, m_hWnd, kMsgPreviewShown, kMsgPreviewShown, PM_REMOVE)) {
        }
        InvalidatePreviewChange();
        return 0;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

void CImageWnd::SetViewCursor(HCURSOR cursor)
{
    m_hCursor = cursor;
    if (mouseInside && cursor)
        platform::SetCursor(cursor);
}

} // namespace CVCTRL
