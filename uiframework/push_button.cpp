#include "uiframework/push_button.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/appkit/menu.h"
#include "platform/gfx/text_flags.h"
#include "uiframework/text_layout_cache.h"
#include "uiframework/connected_ctrl.h"

namespace CVCTRL {

using platform::gfx::RectF;

namespace {

constexpr UINT kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

ColorF Entry(const COLOR_SCHEME* scheme, std::size_t index)
{
    if (!scheme || index >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[index];
}

CBaseWnd* AsBase(HWND window)
{
    return dynamic_cast<CBaseWnd*>(platform::appkit::CWnd::FromHandlePermanent(window));
}

void Fill(platform::gfx::RenderTarget* dc, platform::gfx::SolidColorBrush& brush, const ColorF& color,
          const RectF& rect)
{
    brush.SetColor(color);
    dc->FillRectangle(rect, brush);
}

} // namespace

CBaseButton::CBaseButton(bool hover) : hoverFill(hover) {}

bool CBaseButton::Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id)
{
    return CreateWndEx(kButtonStyle, 0, rect, text, parent, id);
}

bool CBaseButton::FocusDefaultCtrl()
{
    if (focusTarget && focusTarget->m_hWnd) {
        platform::SetFocus(focusTarget->m_hWnd);
        return true;
    }
    if (CBaseWnd* parent = AsBase(platform::GetParent(m_hWnd)))
        return parent->FocusDefaultCtrl();
    return false;
}

void CBaseButton::OnLayout(int width, int height, const UI_METRICS* /*metrics*/)
{
    if (toolTip.m_hWnd)
        toolTip.SetToolRect(this, 1, RECT{0, 0, width, height});
}

void CBaseButton::OnMouseEnter(WPARAM /*keys*/, POINT /*point*/) { platform::InvalidateRect(m_hWnd, nullptr, false); }

void CBaseButton::SetToolTipText(CBaseWnd* window, const std::string& text)
{
    if (!window)
        return;
    window->toolTipText = text;
    RECT client{};
    platform::GetClientRect(window->m_hWnd, client);
    if (window->toolTip.m_hWnd)
        window->toolTip.AddTool(window, text, client, 1);
}

std::uint32_t CBaseButton::GetDrawTextFlags()
{
    std::uint32_t flags = DT_CENTER | DT_END_ELLIPSIS;
    if (!prefix)
        flags |= DT_NOPREFIX;
    flags |= multiLine ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    return flags;
}

ColorF CBaseButton::ParentBackground()
{
    CBaseWnd* parent = AsBase(platform::GetParent(m_hWnd));
    return parent ? parent->GetBackgroundColor() : GetBackgroundColor();
}

void CBaseButton::Press()
{
    pressState = 1;
    if (platform::IsWindowVisible(m_hWnd)) {
        platform::InvalidateRect(m_hWnd, nullptr, false);
        platform::UpdateWindow(m_hWnd);
    }
    platform::SetCapture(m_hWnd);
}

void CBaseButton::SendCommand()
{
    const auto id = static_cast<std::uint16_t>(GetDlgCtrlID());
    platform::SendMessage(platform::GetParent(m_hWnd), WM_COMMAND, static_cast<WPARAM>(id),
                          static_cast<LPARAM>(m_hWnd));
}

LRESULT CBaseButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam); // takes or passes the focus
        Press();
        return result;
    }
    case WM_LBUTTONDBLCLK:
        // The second press of a double click: its release sends the command, as any press's.
        Press();
        return 0;
    case WM_LBUTTONUP: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        const bool pressed = pressState == 1;
        if (pressed) {
            pressState = 0;
            platform::ReleaseCapture();
            platform::InvalidateRect(m_hWnd, nullptr, false);
        }
        FocusDefaultCtrl();
        RECT client{};
        platform::GetClientRect(m_hWnd, client);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Only a release that ends this button's own press runs the command.
        if (pressed && point.x >= client.left && point.x < client.right && point.y >= client.top &&
            point.y < client.bottom)
            SendCommand();
        return result;
    }
    case WM_CAPTURECHANGED:
        pressState = 0;
        platform::InvalidateRect(m_hWnd, nullptr, false);
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    case WM_RBUTTONDOWN: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        platform::appkit::NMHDR header;
        header.hwndFrom = m_hWnd;
        header.idFrom = static_cast<std::uintptr_t>(GetDlgCtrlID());
        header.code = kNotifyRightClick;
        platform::SendMessage(platform::GetParent(m_hWnd), WM_NOTIFY, header.idFrom,
                              reinterpret_cast<LPARAM>(&header));
        return result;
    }
    case WM_MOUSEMOVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (handCursor)
            platform::SetCursor(platform::LoadCursor(IDC_HAND));
        return result;
    }
    case WM_SETCURSOR:
        if (!handCursor)
            return CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (HIWORD(static_cast<std::uintptr_t>(lParam)) != WM_MOUSEMOVE)
            platform::SetCursor(platform::LoadCursor(IDC_HAND));
        return 1;
    case WM_MOUSELEAVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        lastMousePos = {INT_MAX, INT_MAX};
        mouseInside = 0;
        platform::InvalidateRect(m_hWnd, nullptr, false);
        return result;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

void CBaseButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                 const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    disabledLook = InDisabledChain() ? 1 : 0;
    pressedLook = pressState == 1;
    if (!brush)
        return;
    const float s = static_cast<float>(ScaledPixel(metrics ? metrics->dpiX : 96));
    const float w = float(width), h = float(height);
    Fill(dc, *brush, ParentBackground(),
         {float(update.left), float(update.top), float(update.right), float(update.bottom)});
    if (pressedFill && pressedLook) {
        if (disabledLook) {
            brush->SetColor(Entry(scheme, 43));
            dc->DrawRectangle({s / 2, s / 2, w - s / 2, h - s / 2}, *brush, s);
        } else {
            Fill(dc, *brush, Entry(scheme, 41), {0, 0, w, h});
        }
    }
    if (hoverFill && mouseInside)
        Fill(dc, *brush, Entry(scheme, 35), {0, 0, w, h});
}

CPushButton::CPushButton() : CBaseButton(false) { dimWhenDisabled = 1; }

LRESULT CPushButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONUP: {
        RECT client{};
        platform::GetClientRect(m_hWnd, client);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Like the command, the menu answers only the release of the button's own press.
        if (dropMenu && pressState == 1 && point.x >= client.left && point.x < client.right &&
            point.y >= client.top && point.y < client.bottom)
            ShowDropMenu();
        break;
    }
    case WM_CAPTURECHANGED:
        if (menuOpen_)
            return 0; // the menu took the pointer; the press ends with the release after it
        break;
    default: break;
    }
    return CBaseButton::WindowProc(message, wParam, lParam);
}

void CPushButton::ShowDropMenu()
{
    const HWND parent = platform::GetParent(m_hWnd);
    platform::appkit::CMenu menu;
    menu.CreatePopupMenu();
    platform::SendMessage(parent, kMsgDropMenuFill, 0, reinterpret_cast<LPARAM>(&menu));
    if (menu.GetMenuItemCount() > 0) {
        RECT rect{};
        platform::GetWindowRect(m_hWnd, rect);
        menuOpen_ = true;
        const int chosen =
            menu.TrackPopupMenu(TPM_VERPOSANIMATION | TPM_RETURNCMD | TPM_RIGHTALIGN, rect.right, rect.bottom, this);
        menuOpen_ = false;
        if (chosen > 0)
            platform::SendMessage(parent, kMsgDropMenuChosen, static_cast<WPARAM>(chosen), 0);
    }
    menu.DestroyMenu();
}

SIZE CPushButton::GetHorzPadding(const UI_METRICS* metrics)
{
    const int margin = metrics ? metrics->dialogMargin : 8;
    if (!dropMenu)
        return {margin, margin};
    return {margin, (metrics ? metrics->ScaleX(8) + metrics->gap : 12)};
}

void CPushButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                 const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CBaseButton::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !metrics)
        return;
    const int si = ScaledPixel(metrics->dpiX);
    const float s = float(si), w = float(width), h = float(height);
    const float halfH = float(height / 2);
    Fill(dc, *brush, ParentBackground(), {0, 0, w, h});
    Fill(dc, *brush, Entry(scheme, 38), {s, s, w - s, halfH});
    Fill(dc, *brush, Entry(scheme, 39), {s, halfH, w - s, h - s});

    RectF text{s, 0, w - s, h - 2 * s};
    const float arrow = float(metrics->ScaleX(8));
    const float gap = float(metrics->gap);
    const float arrowX = w - s - arrow - gap;
    const float arrowY = float((height - 2 * si - metrics->ScaleX(8)) / 2 + si);
    if (dropMenu)
        text.right -= gap;

    const RectF face{s, s, w - s, h - s};
    ColorF textColor;
    if (disabledLook) {
        Fill(dc, *brush, Entry(scheme, 36), face);
        textColor = Entry(scheme, 41);
    } else if (pressedLook) {
        Fill(dc, *brush, Entry(scheme, 35), face);
        textColor = Entry(scheme, 42);
        text = {text.left + s, text.top + s, text.right + s, text.bottom + s};
    } else if (mouseInside) {
        Fill(dc, *brush, Entry(scheme, 34), face);
        textColor = Entry(scheme, 42);
    } else {
        textColor = Entry(scheme, 41);
    }
    const std::string caption = GetWindowText();
    if (!caption.empty())
        layoutCache.DrawWithColor(dc, caption.c_str(), fontIndex, GetDrawTextFlags(), text, textColor, metrics, false);
    if (dropMenu) {
        brush->SetColor(textColor);
        FillTriangle(dc, *brush, {arrowX, arrowY, arrowX + arrow, arrowY + arrow}, 3);
    }
    if (!disabledLook) {
        Fill(dc, *brush, Entry(scheme, 29), {2 * s, s, w - s, 2 * s});
        Fill(dc, *brush, Entry(scheme, 29), {s, s, 2 * s, h - 2 * s});
        Fill(dc, *brush, Entry(scheme, 31), {s, h - 2 * s, w - 2 * s, h - s});
        Fill(dc, *brush, Entry(scheme, 31), {w - 2 * s, 2 * s, w - s, h - s});
    }
    // At one pixel the outline stops short of the last column and row.
    const float outerW = si == 1 ? w - 1 : w, outerH = si == 1 ? h - 1 : h;
    brush->SetColor(Entry(scheme, 28));
    dc->DrawRectangle({s / 2, s / 2, outerW - s / 2, outerH - s / 2}, *brush, s);
}

CTextPushButton::CTextPushButton() : CBaseButton(false) {}

std::uint32_t CTextPushButton::GetDrawTextFlags()
{
    if (!m_hWnd)
        return CBaseButton::GetDrawTextFlags();
    const auto style = static_cast<UINT>(platform::GetWindowLongPtr(m_hWnd, GWL_STYLE));
    std::uint32_t flags = DT_END_ELLIPSIS | DT_SINGLELINE;
    const UINT horizontal = style & 0x300, vertical = style & 0xC00;
    flags |= horizontal == 0x100 ? DT_LEFT : horizontal == 0x200 ? DT_RIGHT : DT_CENTER;
    flags |= vertical == 0x400 ? DT_TOP : vertical == 0x800 ? DT_BOTTOM : DT_VCENTER;
    return flags;
}

void CTextPushButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                     const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CBaseButton::FillBackground(dc, width, height, update, metrics, scheme);
    const std::string caption = GetWindowText();
    if (caption.empty() || !metrics)
        return;
    const RectF box{0, 0, float(width), float(height)};
    const std::uint32_t flags = GetDrawTextFlags();
    const char* text = caption.c_str();
    if (disabledLook)
        layoutCache.DrawWithColor(dc, text, fontIndex, flags, box, Entry(scheme, 43), metrics, false);
    else if (linkStyle)
        layoutCache.DrawWithColor(dc, text, fontIndex, flags, box, Entry(scheme, 45), metrics, true);
    else if (pressedLook)
        DrawTextInRectWithColor(layoutCache, dc, text, fontIndex, flags, {1, 1, box.right + 1, box.bottom + 1},
                                Entry(scheme, 42), metrics, scheme);
    else
        DrawTextInRectWithColor(layoutCache, dc, text, fontIndex, flags, box, Entry(scheme, mouseInside ? 42 : 41),
                                metrics, scheme);
}

CCustomPushButton::CCustomPushButton(int glyphShape) : CBaseButton(false), glyph(glyphShape) {}

bool CCustomPushButton::Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id)
{
    if (!CBaseButton::Create(text, rect, parent, id))
        return false;
    if (!text.empty())
        SetToolTipText(this, text);
    return true;
}

void CCustomPushButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                       const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CBaseButton::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !metrics)
        return;
    const int si = ScaledPixel(metrics->dpiX);
    const float s = float(si);
    const float shift = pressedLook ? s : 0.0f;
    brush->SetColor(Entry(scheme, mouseInside ? 42 : 41));
    if (glyph == 0 || glyph == 1) {
        const int e = metrics->ScaleX(2), m = 7 * e;
        const float x = float((width - m - 2 * si) / 2) + shift, y = float((height - m - 2 * si) / 2) + shift;
        dc->FillRectangle({x + s, y + s + 3 * e, x + s + m, y + s + 4 * e}, *brush);
        if (glyph == 0)
            dc->FillRectangle({x + s + 3 * e, y + s, x + s + 4 * e, y + s + m}, *brush);
    } else if (glyph == 2 || glyph == 3) {
        const int m = 3 * std::min(width, height) / 5, k = 3 * m / 4;
        const float x = float((width - m) / 2) + shift, y = float((height - k) / 2) + shift;
        FillTriangle(dc, *brush, {x, y, x + m, y + float(k)}, glyph);
    }
    if (disabledLook)
        DrawDisabledVeil(this, dc, {0, 0, float(width), float(height)}, Entry(scheme, 18));
}

} // namespace CVCTRL
