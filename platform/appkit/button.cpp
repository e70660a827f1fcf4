#include "platform/appkit/button.h"

#include <algorithm>
#include <cmath>

#include "platform/window/control_paint.h"

namespace platform::appkit {

namespace {

// Colours of the light desktop scheme the system controls are drawn in.
constexpr std::uint32_t kButtonBorder = 0xADADAD;
constexpr std::uint32_t kButtonPushed = 0xF7E4CC;
constexpr std::uint32_t kBoxBorder = 0x333333;
constexpr std::uint32_t kGroupLine = 0xDCDCDC;
// The check box's square and the gap before its text at 96 DPI.
constexpr int kCheckBoxSide = 13;
constexpr int kCheckBoxGap = 4;
// Where a group box's title starts, and the room round it.
constexpr int kGroupTitleIndent = 8;
constexpr int kGroupTitlePadding = 2;

int Scale(int value, HWND window)
{
    return static_cast<int>(std::lround(value * double(GetDpiForWindow(window)) / 96.0));
}

} // namespace

bool CButton::Create(const std::string& text, UINT style, const RECT& rect, CWnd* parent, std::intptr_t id)
{
    if (!RegisterWndClass("Button", CS_DBLCLKS, IDC_ARROW))
        return false;
    return CreateEx(0, "Button", text, style, rect, parent ? parent->m_hWnd : 0, id);
}

void CButton::SetPushed(bool pushed)
{
    if (pushed_ == pushed)
        return;
    pushed_ = pushed;
    InvalidateRect(m_hWnd, nullptr, true);
}

void CButton::Click()
{
    if (Kind() == BS_GROUPBOX || !IsWindowEnabled(m_hWnd))
        return;
    if (Kind() == BS_AUTOCHECKBOX) {
        check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        InvalidateRect(m_hWnd, nullptr, true);
    }
    NotifyParent(BN_CLICKED);
}

void CButton::Paint()
{
    ControlPainter painter(m_hWnd);
    const RECT client = painter.Client();
    const UINT style = GetStyle();
    const bool enabled = IsWindowEnabled(m_hWnd);
    const std::string text = StripMnemonics(GetWindowText());
    HFONT font = font_ ? font_ : GetDefaultFont();
    ControlText how;
    const UINT horizontal = style & BS_CENTER, vertical = style & BS_VCENTER;
    how.valign = vertical == BS_TOP ? gfx::ParagraphAlignment::Near
                 : vertical == BS_BOTTOM ? gfx::ParagraphAlignment::Far
                                         : gfx::ParagraphAlignment::Center;
    if (Kind() == BS_PUSHBUTTON || Kind() == BS_DEFPUSHBUTTON) {
        how.align = horizontal == BS_LEFT    ? gfx::TextAlignment::Leading
                    : horizontal == BS_RIGHT ? gfx::TextAlignment::Trailing
                                             : gfx::TextAlignment::Center;
        painter.Fill(client, pushed_ ? kButtonPushed : GetSysColor(COLOR_BTNFACE));
        const bool marked = enabled && (focused_ || Kind() == BS_DEFPUSHBUTTON);
        painter.Frame(client, marked ? GetSysColor(COLOR_HIGHLIGHT) : kButtonBorder);
        RECT box = InflateRect(client, -Scale(4, m_hWnd), -Scale(2, m_hWnd));
        if (shield_) {
            // The shield stands before the text; the two are centred together.
            const int side = std::min<int>(Scale(16, m_hWnd), box.bottom - box.top);
            const int gap = Scale(4, m_hWnd);
            const int textWidth = static_cast<int>(std::ceil(ControlPainter::TextWidth(text, font)));
            const int left = std::max<int>(box.left, (box.left + box.right - side - gap - textWidth) / 2);
            const int top = (box.top + box.bottom - side) / 2;
            painter.Shield({left, top, left + side, top + side});
            box.left = left + side + gap;
            how.align = gfx::TextAlignment::Leading;
        }
        painter.Text(text, box, font, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT), how);
        return;
    }
    HDC dc = GetDC(m_hWnd);
    SelectObject(dc, font);
    const HBRUSH brush = CtlColorStatic(m_hWnd, dc);
    const std::uint32_t textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    font = GetCurrentFont(dc);
    ReleaseDC(m_hWnd, dc);
    painter.Fill(client, BrushColor(brush));
    if (Kind() == BS_GROUPBOX) {
        const int line = ControlPainter::LineHeight(font);
        painter.Frame({client.left, client.top + line / 2, client.right, client.bottom}, kGroupLine);
        if (text.empty())
            return;
        const int indent = Scale(kGroupTitleIndent, m_hWnd), pad = Scale(kGroupTitlePadding, m_hWnd);
        const int width = ControlPainter::MeasureText(text, font, 0).cx;
        const RECT title{client.left + indent, client.top,
                         std::min<int>(client.right - indent, client.left + indent + width + 2 * pad), client.top + line};
        painter.Fill(title, BrushColor(brush));
        how.valign = gfx::ParagraphAlignment::Near;
        painter.Text(text, {title.left + pad, title.top, title.right - pad, title.bottom}, font, textColor, how);
        return;
    }
    // A check box: the square, then the text.
    const int side = Scale(kCheckBoxSide, m_hWnd);
    const int top = how.valign == gfx::ParagraphAlignment::Near  ? client.top
                    : how.valign == gfx::ParagraphAlignment::Far ? client.bottom - side
                                                                  : (client.top + client.bottom - side) / 2;
    const RECT square{client.left, top, client.left + side, top + side};
    painter.Fill(square, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    painter.Frame(square, enabled ? kBoxBorder : GetSysColor(COLOR_BTNSHADOW));
    if (check_ == BST_CHECKED)
        painter.Check(square, enabled ? kBoxBorder : GetSysColor(COLOR_BTNSHADOW));
    how.align = horizontal == BS_RIGHT ? gfx::TextAlignment::Trailing
                : horizontal == BS_CENTER ? gfx::TextAlignment::Center
                                          : gfx::TextAlignment::Leading;
    painter.Text(text, {square.right + Scale(kCheckBoxGap, m_hWnd), client.top, client.right, client.bottom}, font,
                 textColor, how);
}

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool group = Kind() == BS_GROUPBOX;
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE:
        if (group)
            return DLGC_STATIC;
        if (IsCheckBox())
            return DLGC_BUTTON;
        return DLGC_BUTTON | (Kind() == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_GETCHECK: return IsCheckBox() ? static_cast<LRESULT>(check_) : 0;
    case BM_SETCHECK:
        if (IsCheckBox() && check_ != wParam) {
            check_ = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
            InvalidateRect(m_hWnd, nullptr, true);
        }
        return 0;
    case BM_GETSTATE:
        return static_cast<LRESULT>(IsCheckBox() ? check_ : 0) | (pushed_ ? BST_PUSHED : 0) |
               (focused_ ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(wParam != 0); return 0;
    case BM_CLICK: Click(); return 0;
    case BCM_SETSHIELD:
        if (shield_ != (wParam != 0)) {
            shield_ = wParam != 0;
            InvalidateRect(m_hWnd, nullptr, true);
        }
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (group)
            return 0;
        SetFocus(m_hWnd);
        SetCapture(m_hWnd);
        SetPushed(true);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == m_hWnd) {
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT client;
            GetClientRect(m_hWnd, client);
            SetPushed(at.x >= client.left && at.x < client.right && at.y >= client.top && at.y < client.bottom);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == m_hWnd) {
            const bool click = pushed_;
            ReleaseCapture();
            SetPushed(false);
            if (click)
                Click();
        }
        return 0;
    case WM_CAPTURECHANGED: SetPushed(false); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !group) {
            SetPushed(true);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && pushed_) {
            SetPushed(false);
            Click();
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused_ = message == WM_SETFOCUS;
        if (!focused_)
            SetPushed(false);
        InvalidateRect(m_hWnd, nullptr, true);
        if (GetStyle() & BS_NOTIFY)
            NotifyParent(focused_ ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    default: break;
    }
    return CControl::WindowProc(message, wParam, lParam);
}

} // namespace platform::appkit
