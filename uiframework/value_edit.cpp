#include "uiframework/value_edit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/window/window.h"

namespace CVCTRL {

namespace {

constexpr UINT kBoxStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr UINT kInnerStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | ES_WANTRETURN | ES_AUTOHSCROLL | ES_RIGHT;
constexpr int kInnerFont = 4;
constexpr int kMaxChars = 9;
constexpr std::int64_t kFocusColor = 28;

ColorF Entry(const COLOR_SCHEME* scheme, std::int64_t index)
{
    if (!scheme || index < 0 || static_cast<std::size_t>(index) >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[static_cast<std::size_t>(index)];
}

CBaseWnd* AsBase(HWND window)
{
    return dynamic_cast<CBaseWnd*>(platform::appkit::CWnd::FromHandlePermanent(window));
}

void Repaint(HWND window)
{
    platform::InvalidateRect(window, nullptr, false);
    platform::UpdateWindow(window);
}

// What may stand in the box while the user is still typing a number: digits, at most one
// point, and a sign only in front.
bool MayBeNumber(const std::string& text)
{
    if (text.empty())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '+' || c == '-') && i > 0)
            return false;
        if (c != '+' && c != '-' && c != '.' && (c < '0' || c > '9'))
            return false;
    }
    // The points are counted from the start; a point in the first place ends the count.
    int points = 0;
    for (std::size_t at = text.find('.'); at != std::string::npos; at = text.find('.', at + 1)) {
        if (at == 0)
            break;
        ++points;
    }
    return points <= 1;
}

} // namespace

// The inner edit.

void CValueEditCtrl::NotifyBox(UINT code, VALUE_EDIT_STEP* request)
{
    SendNotify(m_hWnd, platform::GetParent(m_hWnd), code, request ? &request->hdr : nullptr);
}

void CValueEditCtrl::Repaint() { CVCTRL::Repaint(m_hWnd); }

bool CValueEditCtrl::PreTranslateMessage(platform::Message& message)
{
    if (message.message == WM_MOUSEWHEEL && m_hWnd && platform::GetFocus() == m_hWnd) {
        POINT cursor{};
        RECT rect{};
        platform::GetCursorPos(cursor);
        platform::GetWindowRect(m_hWnd, rect);
        if (cursor.x >= rect.left && cursor.x < rect.right && cursor.y >= rect.top && cursor.y < rect.bottom) {
            message.window = m_hWnd;
            platform::DispatchMessage(message);
            return true;
        }
    }
    return CEditDef::PreTranslateMessage(message);
}

LRESULT CValueEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        const LRESULT result = CEditDef::WindowProc(message, wParam, lParam);
        if (!tracking) {
            platform::TRACKMOUSEEVENT track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = m_hWnd;
            platform::TrackMouseEvent(track);
            tracking = 1;
            NotifyBox(kValueEditPointerIn);
            Repaint();
        }
        return result;
    }
    case WM_MOUSELEAVE: {
        const LRESULT result = CEditDef::WindowProc(message, wParam, lParam);
        tracking = 0;
        NotifyBox(kValueEditPointerOut);
        Repaint();
        return result;
    }
    case WM_LBUTTONDOWN:
        if (platform::GetFocus() == m_hWnd)
            return CEditDef::WindowProc(message, wParam, lParam); // the caret goes where clicked
        platform::SetFocus(m_hWnd);
        SetSel(0, -1);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            VALUE_EDIT_STEP request;
            request.up = wParam == VK_UP;
            NotifyBox(kValueEditStep, &request);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == 13 || wParam == 27) {
            NotifyBox(kValueEditCommit);
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        VALUE_EDIT_STEP request;
        request.up = static_cast<std::int16_t>(HIWORD(wParam)) > 0;
        request.byWheel = 1;
        NotifyBox(kValueEditStep, &request);
        return 0;
    }
    default: break;
    }
    return CEditDef::WindowProc(message, wParam, lParam);
}

// The box.

bool CValueEdit::Create(int x, int y, int width, HWND parent, std::intptr_t id)
{
    return CreateWndEx(kBoxStyle, WS_EX_CONTROLPARENT, {x, y, x + width, y + 16}, "", parent, id);
}

bool CValueEdit::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    const RECT inner{client.left + 1, client.top + 1, std::max(client.left + 1, client.right - 1),
                     std::max(client.top + 1, client.bottom - 1)};
    if (!editCtrl.Create(kInnerStyle, inner, this, kValueEditInnerId))
        return false;
    if (metrics)
        editCtrl.SetFont(metrics->fonts[kInnerFont], false);
    editCtrl.LimitText(kMaxChars);
    UpdateText();
    return true;
}

void CValueEdit::OnLayout(int width, int height, const UI_METRICS* metrics)
{
    if (!editCtrl.m_hWnd || !metrics)
        return;
    const int s = ScaledPixel(metrics->dpiX);
    platform::MoveWindow(editCtrl.m_hWnd, s, s, std::max(0, width - 2 * s), std::max(0, height - 2 * s), true);
    editCtrl.SetFont(metrics->fonts[kInnerFont], true);
}

void CValueEdit::ExchangeText(bool save)
{
    if (save)
        text = editCtrl.GetWindowText();
    else
        editCtrl.SetWindowText(text);
}

void CValueEdit::UpdateText()
{
    char formatted[64];
    if (decimals > 0)
        std::snprintf(formatted, sizeof formatted, "%.*f", std::min(decimals, 9), double(value) / scale);
    else
        std::snprintf(formatted, sizeof formatted, "%d", value);
    text = (minimum < 0 && value > 0) ? std::string("+") + formatted : std::string(formatted);
    if (editCtrl.m_hWnd) {
        updatingText = 1;
        ExchangeText(false);
        platform::UpdateWindow(editCtrl.m_hWnd);
        updatingText = 0;
        editCtrl.SetSel(0, -1);
        editCtrl.SendMessage(EM_SCROLLCARET);
    }
    NotifyConnected(&value);
}

void CValueEdit::OnTextChanged()
{
    ExchangeText(true);
    if (updatingText || !MayBeNumber(text))
        return; // the user is still typing
    errno = 0;
    const double number = std::strtod(text.c_str(), nullptr);
    if (number == 0.0 && errno != 0)
        return;
    // Clamped while still a double, so a number far above the range gives the maximum.
    const double scaled = std::nearbyint(number * scale);
    value = static_cast<std::int32_t>(std::clamp(scaled, double(minimum), double(maximum)));
    NotifyConnected(&value);
    SendNotify(m_hWnd, platform::GetParent(m_hWnd), kValueEditChanged, nullptr);
}

void CValueEdit::OnStep(const VALUE_EDIT_STEP& request)
{
    const std::int64_t amount = request.byWheel ? step : 1;
    std::int64_t next = std::clamp<std::int64_t>(std::int64_t(value) + (request.up ? amount : -amount), minimum, maximum);
    if (std::int64_t(value) * next < 0) // a step never crosses zero
        next = 0;
    value = static_cast<std::int32_t>(next);
    UpdateText();
    SendNotify(m_hWnd, platform::GetParent(m_hWnd), kValueEditChanged, nullptr);
}

void CValueEdit::OnFocusChange(bool focused)
{
    std::int64_t wanted = kFocusColor;
    if (!focused) {
        CBaseWnd* parent = AsBase(platform::GetParent(m_hWnd));
        wanted = parent ? parent->colorIndex : colorIndex;
    }
    if (wanted != colorIndex) {
        colorIndex = wanted;
        platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    if (focused)
        editCtrl.SetSel(0, -1);
    else
        UpdateText(); // the typed text gives way to the formatted value
    Repaint(m_hWnd);
    SendNotify(m_hWnd, platform::GetParent(m_hWnd), focused ? kValueEditFocused : kValueEditLeft, nullptr);
}

LRESULT CValueEdit::OnEditColors(platform::HDC dc)
{
    const COLOR_SCHEME* scheme = GetColorScheme();
    const ColorF own = GetBackgroundColor();
    normalBrush = platform::appkit::CreateSolidBrush(ToCOLORREF(own));
    platform::appkit::HBRUSH chosen = normalBrush;
    std::uint32_t textColor, background = ToCOLORREF(own);
    if (!platform::IsWindowEnabled(m_hWnd)) {
        textColor = ToCOLORREF(Entry(scheme, 43));
    } else if (platform::GetFocus() == editCtrl.m_hWnd) {
        if (!focusBrush)
            focusBrush = platform::appkit::CreateSolidBrush(ToCOLORREF(Entry(scheme, 23)));
        textColor = ToCOLORREF(Entry(scheme, 0));
        background = ToCOLORREF(Entry(scheme, 23));
        chosen = focusBrush;
    } else if (highlight) {
        if (!highlightBrush)
            highlightBrush = platform::appkit::CreateSolidBrush(ToCOLORREF(Entry(scheme, 22)));
        textColor = ToCOLORREF(Entry(scheme, 42));
        background = ToCOLORREF(Entry(scheme, 22));
        chosen = highlightBrush;
    } else {
        textColor = ToCOLORREF(Entry(scheme, 41));
    }
    if (dc) {
        platform::SetTextColor(dc, textColor);
        platform::SetBkColor(dc, background);
        if (const UI_METRICS* metrics = GetMetrics())
            platform::SelectObject(dc, metrics->fonts[kInnerFont]);
    }
    return static_cast<LRESULT>(chosen);
}

int CValueEdit::OnConnectedNotify(IConnectedCtrl* /*sender*/, int code, void* data)
{
    if (code != kConnectedValueChanged || !data)
        return 0;
    const std::int32_t given = std::clamp(*static_cast<std::int32_t*>(data), minimum, maximum);
    if (given != value) {
        value = given;
        UpdateText();
    }
    return 0;
}

void CValueEdit::SetHighlight(bool on)
{
    if (!TakeHighlight(on) || !m_hWnd)
        return;
    Repaint(m_hWnd);
    if (editCtrl.m_hWnd)
        Repaint(editCtrl.m_hWnd);
}

void CValueEdit::HighlightRow(bool on)
{
    SetHighlight(on);
    for (IConnectedCtrl* link : links)
        link->SetHighlight(on);
}

LRESULT CValueEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (static_cast<HWND>(lParam) == editCtrl.m_hWnd && editCtrl.m_hWnd) {
            switch (HIWORD(wParam)) {
            case EN_CHANGE: OnTextChanged(); return 0;
            case EN_SETFOCUS: OnFocusChange(true); return 0;
            case EN_KILLFOCUS: OnFocusChange(false); return 0;
            default: return 0;
            }
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (!header || !editCtrl.m_hWnd || header->hwndFrom != editCtrl.m_hWnd)
            break;
        switch (header->code) {
        case kValueEditPointerIn: HighlightRow(true); return 0;
        case kValueEditPointerOut: HighlightRow(false); return 0;
        case kValueEditStep: OnStep(*reinterpret_cast<const VALUE_EDIT_STEP*>(lParam)); return 0;
        case kValueEditCommit: FocusDefaultCtrl(); return 0; // leaving the box commits it
        default: return 0;
        }
    }
    case platform::appkit::WM_CTLCOLOREDIT: return OnEditColors(reinterpret_cast<platform::HDC>(wParam));
    case WM_SETCURSOR:
        platform::SetCursor(platform::LoadCursor(platform::GetFocus() == editCtrl.m_hWnd && editCtrl.m_hWnd ? IDC_IBEAM
                                                                                                              : IDC_HAND));
        return 1;
    case WM_ENABLE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (editCtrl.m_hWnd)
            platform::InvalidateRect(editCtrl.m_hWnd, nullptr, true);
        return result;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
