#include "uiframework/base_wnd.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/app.h"
#include "platform/window/shell_window.h"
#include "platform/window/monitor.h"
#include "uiframework/base_dialog.h"
#include "uiframework/dc_swap_chain.h"
#include "uiframework/work_area.h"

namespace CVCTRL {

using platform::appkit::CWnd;

const char kBaseWndClassName[] = "MorvaneWnd";

namespace {

constexpr std::int64_t kDefaultColorIndex = 18;
constexpr int kTooltipFontIndex = 5;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT ES_MULTILINE = 0x0004;

CBaseWnd* AsBase(HWND window) { return dynamic_cast<CBaseWnd*>(CWnd::FromHandlePermanent(window)); }

bool IsChildWindow(HWND window) { return platform::GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD; }

// Rounds to nearest, ties to even.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

ColorF SchemeEntry(const COLOR_SCHEME* scheme, std::int64_t index)
{
    if (!scheme || index < 0 || static_cast<std::size_t>(index) >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[static_cast<std::size_t>(index)];
}

// The tab stops of the container, depth first.
std::vector<HWND> TabStops(HWND container)
{
    std::vector<HWND> stops;
    platform::EnumChildWindows(container, [&](HWND w) {
        const auto style = static_cast<UINT>(platform::GetWindowLongPtr(w, GWL_STYLE));
        if ((style & WS_TABSTOP) && platform::IsWindowVisible(w) && platform::IsWindowEnabled(w))
            stops.push_back(w);
        return true;
    });
    return stops;
}

} // namespace

CBaseWnd::CBaseWnd() : CTextCtrlBase(this) {}

CBaseWnd::~CBaseWnd()
{
    // The window goes while this object can still answer its last messages.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

bool CBaseWnd::CreateWnd(UINT style, const RECT& rect, const std::string& name, HWND parent, std::intptr_t id)
{
    return CreateWndEx(style, 0, rect, name, parent, id);
}

bool CBaseWnd::CreateWndEx(UINT style, UINT exStyle, const RECT& rect, const std::string& name, HWND parent,
                           std::intptr_t id)
{
    if (!(style & WS_CHILD) && !parent)
        parent = platform::GetDesktopWindow();
    created = 0;
    if (!platform::appkit::RegisterWndClass(kBaseWndClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW))
        return false;
    return CreateEx(exStyle, kBaseWndClassName, name, style, rect, parent, id);
}

bool CBaseWnd::FocusDefaultCtrl()
{
    if (CBaseWnd* parent = AsBase(platform::GetParent(m_hWnd)))
        return parent->FocusDefaultCtrl();
    return false;
}

void CBaseWnd::RecalcLayout(bool now)
{
    if (now)
        OnLayout(clientSize.cx, clientSize.cy, GetMetrics());
}

CWnd* CBaseWnd::GetTopLevelWnd()
{
    if (!topLevel) {
        HWND w = m_hWnd;
        while (w && IsChildWindow(w))
            w = platform::GetParent(w);
        topLevel = CWnd::FromHandlePermanent(w);
    }
    return topLevel;
}

ColorF CBaseWnd::GetBackgroundColor() { return SchemeEntry(GetColorScheme(), colorIndex); }

bool CBaseWnd::OnInitWindow(const UI_METRICS* /*metrics*/, const COLOR_SCHEME* /*scheme*/)
{
    CBaseWnd* parent = AsBase(platform::GetParent(m_hWnd));
    if (colorIndex == kInheritColor)
        colorIndex = parent ? parent->colorIndex : kDefaultColorIndex;
    fontIndex = parent ? parent->fontIndex : 3;
    if (acceptFiles)
        platform::DragAcceptFiles(m_hWnd, true);
    if (!toolTip.Create(this, TTS_NOPREFIX))
        return false;
    toolTip.Activate(true);
    platform::HDC desktop = platform::GetDC(0);
    toolTip.SetMaxTipWidth(platform::GetDeviceCaps(desktop, HORZRES));
    platform::ReleaseDC(0, desktop);
    return true;
}

void CBaseWnd::OnInitLayout(const UI_METRICS* /*metrics*/, const COLOR_SCHEME* /*scheme*/)
{
    // No input method is attached to windows here, so there is none to detach.
    RECT rect;
    platform::GetWindowRect(m_hWnd, rect);
    OnLayout(rect.right - rect.left, rect.bottom - rect.top, GetMetrics());
    OnAfterLayout();
}

void CBaseWnd::OnDestroyWnd()
{
    created = 0;
    mouseInside = 0;
    toolTip.DestroyWindow();
}

void CBaseWnd::DrawBackground(platform::gfx::RenderTarget* dc, int width, int height, const UI_METRICS* /*metrics*/,
                              const COLOR_SCHEME* scheme)
{
    std::shared_ptr<platform::gfx::SolidColorBrush> brush;
    ColorF color = SchemeEntry(scheme, colorIndex);
    color.a = 1.0f; // a device-context fill is opaque
    if (Succeeded(dc->CreateSolidColorBrush(color, brush)))
        dc->FillRectangle({0, 0, float(width), float(height)}, *brush);
}

bool CBaseWnd::InDisabledChain() const
{
    for (HWND w = m_hWnd; w && IsChildWindow(w); w = platform::GetParent(w))
        if (!platform::IsWindowEnabled(w))
            return true;
    return false;
}

bool CBaseWnd::ShouldVeil() { return dimWhenDisabled && InDisabledChain(); }

ColorF CBaseWnd::VeilColor()
{
    CBaseWnd* parent = AsBase(platform::GetParent(m_hWnd));
    return parent ? SchemeEntry(GetColorScheme(), parent->colorIndex) : GetBackgroundColor();
}

LRESULT CBaseWnd::OnNcCreate(WPARAM wParam, LPARAM lParam)
{
    if (IsChildWindow(m_hWnd)) {
        CWnd* topWindow = GetTopLevelWnd();
        CBaseWnd* top = dynamic_cast<CBaseWnd*>(topWindow);
        context = top ? top->GetContextInUse() : nullptr;
        if (auto* dialog = dynamic_cast<CBaseDialog*>(topWindow))
            context = &dialog->context; // framework windows inside a dialog share its context
    } else {
        if (!ownContext.monitor)
            UpdateDisplayContext(ownContext, m_hWnd);
        topLevel = this;
        context = &ownContext;
    }
    EnableNcDpiScaling(m_hWnd);
    return DefWindowProc(WM_NCCREATE, wParam, lParam);
}

LRESULT CBaseWnd::OnCreate()
{
    DISPLAY_CONTEXT* governing = GetDisplayContext(this);
    const COLOR_SCHEME* scheme = &governing->profile->colors;
    if (!OnInitWindow(governing->metrics, scheme))
        return -1;
    OnInitLayout(governing->metrics, scheme);
    SendMessage(kMsgDisplayProfileChanged, 0, reinterpret_cast<LPARAM>(governing));
    created = 1;
    return 0;
}

void CBaseWnd::OnSize(WPARAM type, int width, int height)
{
    const bool topLevelWindow = !IsChildWindow(m_hWnd);
    if (topLevelWindow && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) && clientSize.cx == 0 &&
        clientSize.cy == 0) {
        unsigned dpiX = 96, dpiY = 96;
        GetMonitorDpi(platform::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &dpiX, &dpiY);
        const UI_METRICS* inUse = GetMetrics();
        if (dpiX != inUse->dpiX || dpiY != inUse->dpiY) {
            RECT window;
            platform::GetWindowRect(m_hWnd, window);
            RECT suggested{window.left, window.top, 0, 0};
            suggested.right = window.left + RoundEven(double(width) * dpiX / inUse->dpiX);
            suggested.bottom = window.top + RoundEven(double(height) * dpiY / inUse->dpiY);
            SendMessage(WM_DPICHANGED, MAKELPARAM(std::uint16_t(dpiX), std::uint16_t(dpiY)),
                        reinterpret_cast<LPARAM>(&suggested));
            if (platform::IsZoomed(m_hWnd)) {
                platform::ShowWindow(m_hWnd, SW_RESTORE);
                platform::ShowWindow(m_hWnd, SW_MAXIMIZE);
            }
            return;
        }
    }
    clientSize = {width, height};
    if (type != SIZE_MINIMIZED && width > 0 && height > 0 && created)
        OnLayout(width, height, GetMetrics());
    if (!topLevelWindow)
        SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyChildResized, nullptr);
}

LRESULT CBaseWnd::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    const unsigned dpiX = LOWORD(wParam), dpiY = HIWORD(wParam);
    if (dpiX == ownContext.dpiX && dpiY == ownContext.dpiY)
        return 1;
    ownContext.dpiX = dpiX;
    ownContext.dpiY = dpiY;
    ownContext.metrics = GetUIMetrics(dpiX, dpiY);
    dpiChanging = 1;
    ApplyTooltipFont(this, ownContext.metrics);
    const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
    RECT before;
    platform::GetWindowRect(m_hWnd, before);
    platform::MoveWindow(m_hWnd, suggested.left, suggested.top, suggested.right - suggested.left,
                         suggested.bottom - suggested.top, true);
    if (before == suggested)
        OnLayout(clientSize.cx, clientSize.cy, GetMetrics());
    dpiChanging = 0;
    return 0;
}

void CBaseWnd::OnPaint()
{
    platform::PAINTSTRUCT paint;
    platform::BeginPaint(m_hWnd, paint);
    RECT client;
    platform::GetClientRect(m_hWnd, client);
    RECT area = paint.rcPaint;
    if (paint.fErase || IsRectEmpty(area))
        area = client;
    CDCSwapChain& chain = CDCSwapChain::Shared();
    if (chain.Begin(m_hWnd, area)) {
        platform::gfx::RenderTarget* dc = chain.Memory();
        DrawBackground(dc, client.right, client.bottom, GetMetrics(), GetColorScheme());
        if (ShouldVeil()) {
            ColorF veil = VeilColor();
            veil.a = 128.0f / 255.0f;
            std::shared_ptr<platform::gfx::SolidColorBrush> brush;
            if (Succeeded(dc->CreateSolidColorBrush(veil, brush)))
                dc->FillRectangle({0, 0, float(client.right), float(client.bottom)}, *brush);
        }
        chain.End();
    }
    platform::EndPaint(m_hWnd, paint);
}

bool CBaseWnd::OnTab()
{
    // The parent of a focusable window; else the outermost window of the run of control
    // parents that holds this window.
    HWND container = platform::GetParent(m_hWnd);
    if (!focusable) {
        HWND w = m_hWnd;
        while (w && IsChildWindow(w) && !(platform::GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
            w = platform::GetParent(w);
        for (; w && IsChildWindow(w) && (platform::GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
             w = platform::GetParent(w))
            container = w;
    }
    const std::vector<HWND> stops = TabStops(container);
    if (stops.empty())
        return true;
    const bool back = platform::GetKeyState(VK_SHIFT) < 0;
    const HWND focus = platform::GetFocus();
    auto at = std::find(stops.begin(), stops.end(), focus);
    HWND next;
    if (at == stops.end())
        next = back ? stops.back() : stops.front();
    else if (back)
        next = at == stops.begin() ? stops.back() : *(at - 1);
    else
        next = (at + 1 == stops.end()) ? stops.front() : *(at + 1);
    platform::SetFocus(next);
    if (platform::GetClassName(next) == "Edit" && !(platform::GetWindowLongPtr(next, GWL_STYLE) & ES_MULTILINE)) {
        platform::SendMessage(next, EM_SETSEL, 0, -1);
        platform::SendMessage(next, EM_SCROLLCARET, 0, 0);
    }
    return true;
}

bool CBaseWnd::PreTranslateMessage(platform::Message& message)
{
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB)
        return OnTab();
    if (message.message == WM_MOUSEMOVE && message.window == m_hWnd) {
        if (toolTip.m_hWnd)
            toolTip.RelayEvent(message);
        if (GET_X_LPARAM(message.lParam) == lastMousePos.x && GET_Y_LPARAM(message.lParam) == lastMousePos.y)
            return true;
    }
    return CWnd::PreTranslateMessage(message);
}

LRESULT CBaseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: return OnNcCreate(wParam, lParam);
    case WM_CREATE: return OnCreate();
    case WM_SIZE: OnSize(wParam, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam))); return 0;
    case WM_DPICHANGED: return OnDpiChanged(wParam, lParam);
    case WM_WINDOWPOSCHANGED: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        if (!IsChildWindow(m_hWnd) && UpdateDisplayContext(ownContext, m_hWnd))
            NotifyDisplayProfileChanged(m_hWnd, &ownContext);
        return result;
    }
    case WM_GETMINMAXINFO: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        if (!ownContext.monitor)
            UpdateDisplayContext(ownContext, m_hWnd);
        auto* info = reinterpret_cast<platform::MINMAXINFO*>(lParam);
        const UI_METRICS* metrics = GetMetrics();
        info->ptMinTrackSize = {metrics->ScaleX(minTrackSize.x), metrics->ScaleY(minTrackSize.y)};
        info->ptMaxTrackSize = {maxTrackSize.x == INT_MAX ? INT_MAX : metrics->ScaleX(maxTrackSize.x),
                                maxTrackSize.y == INT_MAX ? INT_MAX : metrics->ScaleY(maxTrackSize.y)};
        if (!IsChildWindow(m_hWnd))
            LimitTrackSizesToWorkArea(m_hWnd, *info);
        return result;
    }
    case kMsgDeferredRedraw: {
        platform::Message dropped;
        while (platform::PeekMessage(dropped, m_hWnd, kMsgDeferredRedraw, kMsgDeferredRedraw, PM_REMOVE)) {
        }
        if (platform::IsWindowVisible(m_hWnd))
            platform::InvalidateRect(m_hWnd, nullptr, false);
        return 0;
    }
    case kMsgDpiChangeQuery:
        if (auto* out = reinterpret_cast<int*>(lParam))
            *out = dpiChanging;
        return 0;
    case kMsgDisplayProfileChanged: {
        auto* changed = reinterpret_cast<DISPLAY_CONTEXT*>(lParam);
        OnDisplayProfileChanged(changed && changed->profile ? &changed->profile->colorProfile : nullptr, changed);
        platform::InvalidateRect(m_hWnd, nullptr, true);
        return 0;
    }
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!mouseInside) {
            platform::TRACKMOUSEEVENT track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = m_hWnd;
            platform::TrackMouseEvent(track);
            mouseInside = 1;
            OnMouseEnter(wParam, point);
        }
        lastMousePos = point;
        return result;
    }
    case WM_MOUSELEAVE:
        lastMousePos = {INT_MAX, INT_MAX};
        mouseInside = 0;
        return 0;
    case WM_LBUTTONDOWN: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        if (focusable)
            platform::SetFocus(m_hWnd);
        else
            FocusDefaultCtrl();
        return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (focusable)
            platform::InvalidateRect(m_hWnd, nullptr, true);
        return DefWindowProc(message, wParam, lParam);
    case WM_ENABLE:
        if (IsChildWindow(m_hWnd))
            InvalidateTree(m_hWnd);
        return 0;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        platform::InvalidateRect(m_hWnd, nullptr, false);
        return result;
    }
    case WM_HELP: return 1;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header && header->hwndFrom == toolTip.m_hWnd && toolTip.m_hWnd) {
            if (header->code == TTN_NEEDTEXT) {
                auto* info = reinterpret_cast<platform::appkit::NMTTDISPINFO*>(lParam);
                std::uintptr_t id = header->idFrom;
                if (info->flags & TTF_IDISHWND)
                    id = static_cast<std::uintptr_t>(platform::GetWindowLongPtr(static_cast<HWND>(id), GWLP_ID));
                OnGetTooltipText(id);
                info->text = toolTipText;
                return 0;
            }
            if (header->code == TTN_SHOW) {
                toolTip.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetMetrics()->fonts[kTooltipFontIndex]), 1);
                return 0;
            }
        }
        break;
    }
    case platform::appkit::WM_CTLCOLORSTATIC: {
        const std::uint32_t background = ToCOLORREF(GetBackgroundColor());
        if (auto dc = reinterpret_cast<platform::HDC>(wParam)) {
            platform::SetBkColor(dc, background);
            platform::SetBkMode(dc, TRANSPARENT);
        }
        if (!ctlBrush || platform::appkit::BrushColor(ctlBrush) != background)
            ctlBrush = platform::appkit::CreateSolidBrush(background);
        return static_cast<LRESULT>(ctlBrush);
    }
    case WM_DROPFILES: {
        if (!acceptFiles)
            break;
        auto drop = reinterpret_cast<platform::HDROP>(wParam);
        std::vector<std::string> paths;
        const UINT count = platform::DragQueryFileCount(drop);
        for (UINT i = 0; i < count; ++i) {
            std::string path;
            if (platform::DragQueryFile(drop, i, path) && !path.empty())
                paths.push_back(path);
        }
        platform::DragFinish(drop);
        if (!paths.empty())
            OnDropFiles(paths);
        return 0;
    }
    case WM_DESTROY:
        if (created)
            OnDestroyWnd();
        ownContext.Reset();
        return DefWindowProc(message, wParam, lParam);
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool IsDpiChanging(HWND window)
{
    if (!platform::IsWindow(window))
        return false;
    CBaseWnd* base = AsBase(window);
    if (base && !IsChildWindow(window))
        return base->dpiChanging != 0;
    HWND top = window;
    while (top && IsChildWindow(top))
        top = platform::GetParent(top);
    int changing = 0;
    platform::SendMessage(top, kMsgDpiChangeQuery, 0, reinterpret_cast<LPARAM>(&changing));
    return changing != 0;
}

bool RedrawWnd(HWND window, bool updateNow, const RECT* rect, bool defer)
{
    if (!platform::IsWindow(window))
        return false;
    if (defer)
        return platform::PostMessage(window, kMsgDeferredRedraw, 0, 0);
    if (platform::IsWindowVisible(window)) {
        platform::InvalidateRect(window, rect, false);
        if (updateNow)
            platform::UpdateWindow(window);
    }
    return true;
}

void InvalidateTree(HWND window)
{
    std::vector<HWND> all;
    platform::EnumChildWindows(window, [&](HWND w) {
        all.push_back(w);
        return true;
    });
    for (HWND w : all)
        platform::InvalidateRect(w, nullptr, true);
    platform::InvalidateRect(window, nullptr, true);
}

void NotifyDisplayProfileChanged(HWND window, DISPLAY_CONTEXT* context)
{
    std::vector<HWND> all;
    platform::EnumChildWindows(window, [&](HWND w) {
        all.push_back(w);
        return true;
    });
    for (HWND w : all)
        platform::PostMessage(w, kMsgDisplayProfileChanged, 0, reinterpret_cast<LPARAM>(context));
    platform::PostMessage(window, kMsgDisplayProfileChanged, 0, reinterpret_cast<LPARAM>(context));
}

int ShowTranslucent(HWND window)
{
    if (!platform::IsWindow(window))
        return 0;
    int before = 0;
    if (platform::IsWindowVisible(window)) {
        std::uint8_t alpha = 255;
        before = platform::GetLayeredWindowAttributes(window, alpha) ? (alpha * 100 + 127) / 255 : 100;
    }
    const auto exStyle = static_cast<UINT>(platform::GetWindowLongPtr(window, GWL_EXSTYLE));
    platform::SetWindowLongPtr(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    platform::SetLayeredWindowAttributes(window, 179, LWA_ALPHA);
    const bool maximise = platform::GetWindowLongPtr(window, GWL_STYLE) & WS_MAXIMIZE;
    platform::ShowWindow(window, maximise ? SW_MAXIMIZE : SW_SHOW);
    return before;
}

LRESULT SendNotify(HWND from, HWND to, UINT code, platform::appkit::NMHDR* header)
{
    platform::appkit::NMHDR own;
    if (!header)
        header = &own;
    const auto id = platform::GetWindowLongPtr(from, GWLP_ID);
    header->hwndFrom = from;
    header->idFrom = static_cast<std::uintptr_t>(id);
    header->code = code;
    return platform::SendMessage(to, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(header));
}

DISPLAY_CONTEXT* GetDisplayContext(CWnd* window)
{
    for (HWND w = window ? window->m_hWnd : 0; w && w != platform::GetDesktopWindow(); w = platform::GetParent(w)) {
        if (CBaseWnd* base = AsBase(w))
            return base->GetContextInUse();
        if (auto* dialog = dynamic_cast<CBaseDialog*>(CWnd::FromHandlePermanent(w)))
            return &dialog->context;
    }
    if (auto* main = dynamic_cast<CBaseWnd*>(platform::appkit::AfxGetMainWnd()))
        return main->GetContextInUse();
    static auto* fallback = new DISPLAY_CONTEXT; // the primary monitor at 96 DPI
    return fallback;
}

void ApplyTooltipFont(CWnd* window, const UI_METRICS* metrics)
{
    if (!window || !metrics)
        return;
    auto apply = [&](HWND w) {
        if (CBaseWnd* base = AsBase(w); base && base->toolTip.m_hWnd)
            base->toolTip.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(metrics->fonts[kTooltipFontIndex]), 1);
        return true;
    };
    apply(window->m_hWnd);
    platform::EnumChildWindows(window->m_hWnd, apply);
}

} // namespace CVCTRL
