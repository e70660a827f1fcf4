#include "uiframework/base_dialog.h"

#include <cmath>

#include "foundation/diagnostics.h"
#include "platform/window/gdi.h"
#include "platform/window/monitor.h"
#include "uiframework/base_wnd.h"

namespace CVCTRL {

using platform::appkit::CWnd;

namespace {

constexpr int kTooltipFontIndex = 5;

// Rounds to nearest, ties to even.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

CBaseDialog::CBaseDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

void CBaseDialog::RelayoutNow()
{
    if (!m_hWnd || !platform::IsWindow(m_hWnd))
        return;
    RECT client;
    platform::GetClientRect(m_hWnd, client);
    OnLayout(client.right, client.bottom, context.metrics);
    platform::InvalidateRect(m_hWnd, nullptr, false);
}

bool CBaseDialog::RestoreWindowSize()
{
    if (!m_hWnd)
        return false;
    RECT rect;
    platform::GetWindowRect(m_hWnd, rect);
    if (placementWidth <= 0 && placementHeight <= 0) {
        platform::SetWindowPos(m_hWnd, 0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                               SWP_NOZORDER);
        return false;
    }
    HWND parent = GetParentWnd() ? GetParentWnd()->m_hWnd : platform::GetWindow(m_hWnd, GW_OWNER);
    const HMONITOR monitor = platform::MonitorFromWindow(parent ? parent : m_hWnd, MONITOR_DEFAULTTONEAREST);
    unsigned dpiX = 96, dpiY = 96;
    GetMonitorDpi(monitor, &dpiX, &dpiY);
    platform::MONITORINFOEX info;
    platform::GetMonitorInfo(monitor, info);
    const RECT& work = info.rcWork;
    restoringPlacement = 1;
    // Both sizes follow the horizontal DPI, as they were stored.
    const int width = std::min(RoundEven(double(placementWidth) * dpiX / 96.0), work.right - work.left);
    const int height = std::min(RoundEven(double(placementHeight) * dpiX / 96.0), work.bottom - work.top);
    platform::SetWindowPos(m_hWnd, 0, work.left, work.top, width, height, SWP_NOZORDER);
    CenterWindow();
    if (placementMaximized)
        platform::ShowWindow(m_hWnd, SW_MAXIMIZE);
    platform::ShowWindow(m_hWnd, SW_SHOW);
    restoringPlacement = 0;
    return true;
}

int CBaseDialog::OnInitDialog()
{
    const int result = CDialog::OnInitDialog();
    if (toolTip.Create(this, 0)) {
        toolTip.Activate(true);
        platform::HDC desktop = platform::GetDC(0);
        toolTip.SetMaxTipWidth(platform::GetDeviceCaps(desktop, HORZRES));
        platform::ReleaseDC(0, desktop);
    }
    return result;
}

bool CBaseDialog::PreTranslateMessage(platform::Message& message)
{
    if (message.message == WM_MOUSEMOVE && toolTip.m_hWnd)
        toolTip.RelayEvent(message);
    return CDialog::PreTranslateMessage(message);
}

LRESULT CBaseDialog::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    const unsigned dpiX = LOWORD(wParam), dpiY = HIWORD(wParam);
    const bool changed = dpiX != context.dpiX || dpiY != context.dpiY;
    if (changed) {
        context.dpiX = dpiX;
        context.dpiY = dpiY;
        context.metrics = GetUIMetrics(dpiX, dpiY);
    }
    DebugPrint("[CBaseDialog::OnDPIChanged] DPI-X: %d, DPI-Y: %d.\n", static_cast<int>(context.dpiX),
               static_cast<int>(context.dpiY));
    if (!changed)
        return 0;
    dpiChanging = 1;
    ApplyTooltipFont(this, context.metrics);
    const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
    RECT before;
    platform::GetWindowRect(m_hWnd, before);
    platform::MoveWindow(m_hWnd, suggested.left, suggested.top, suggested.right - suggested.left,
                         suggested.bottom - suggested.top, true);
    if (before == suggested)
        RelayoutNow();
    dpiChanging = 0;
    return 0;
}

void CBaseDialog::OnWindowPosChanged()
{
    if (UpdateDisplayContext(context, m_hWnd))
        NotifyDisplayProfileChanged(m_hWnd, &context);
    if (restoringPlacement || !platform::IsWindowVisible(m_hWnd))
        return;
    placementMaximized = context.zoomed;
    if (platform::IsZoomed(m_hWnd) || platform::IsIconic(m_hWnd))
        return;
    RECT rect;
    platform::GetWindowRect(m_hWnd, rect);
    // Single precision, all four with the horizontal DPI.
    const float toStored = 96.0f / static_cast<float>(context.dpiX);
    const auto stored = [&](int v) { return static_cast<std::int32_t>(std::nearbyint(static_cast<float>(v) * toStored)); };
    placementLeft = stored(rect.left);
    placementTop = stored(rect.top);
    placementWidth = stored(rect.right - rect.left);
    placementHeight = stored(rect.bottom - rect.top);
}

LRESULT CBaseDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        if (!context.monitor)
            UpdateDisplayContext(context, m_hWnd);
        EnableNcDpiScaling(m_hWnd);
        return CDialog::WindowProc(message, wParam, lParam);
    case WM_DPICHANGED: return OnDpiChanged(wParam, lParam);
    case kMsgDpiChangeQuery:
        if (lParam)
            *reinterpret_cast<int*>(lParam) = dpiChanging;
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        OnWindowPosChanged();
        return result;
    }
    case WM_GETMINMAXINFO: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        if (!context.monitor)
            UpdateDisplayContext(context, m_hWnd);
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        if (wParam != SIZE_MINIMIZED && platform::GetWindow(m_hWnd, GW_CHILD))
            RelayoutNow();
        return result;
    }
    case WM_NOTIFY:
        if (lParam && toolTip.m_hWnd) {
            const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            if (header->hwndFrom == toolTip.m_hWnd && header->code == TTN_SHOW && context.metrics)
                toolTip.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(context.metrics->fonts[kTooltipFontIndex]), 1);
        }
        break;
    case WM_DESTROY: context.Reset(); break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void SetDialogClientSize(CWnd* dialog, int width, int height)
{
    if (!dialog || !dialog->m_hWnd || !platform::IsWindow(dialog->m_hWnd))
        return;
    const HWND window = dialog->m_hWnd;
    const HMONITOR monitor = platform::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    RECT rect, client;
    platform::GetWindowRect(window, rect);
    platform::GetClientRect(window, client);
    const int cx = (rect.left + rect.right - 1) / 2, cy = (rect.top + rect.bottom - 1) / 2;
    RECT next{rect.left, rect.top, rect.right + width - client.right, rect.bottom + height - client.bottom};
    if (platform::MonitorFromRect(next, MONITOR_DEFAULTTONEAREST) != monitor) {
        const int w = next.right - next.left, h = next.bottom - next.top;
        const int left = static_cast<int>(std::floor(cx - (w - 1) / 2.0));
        const int top = static_cast<int>(std::floor(cy - (h - 1) / 2.0));
        next = {left, top, left + w, top + h};
    }
    platform::MoveWindow(window, next.left, next.top, next.right - next.left, next.bottom - next.top, true);
}

} // namespace CVCTRL
