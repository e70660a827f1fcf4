#include "platform/appkit/static.h"

#include <algorithm>

#include "platform/window/control_paint.h"

namespace platform::appkit {

bool CStatic::Create(const std::string& text, UINT style, const RECT& rect, CWnd* parent, std::intptr_t id)
{
    if (!RegisterWndClass("Static", 0, IDC_ARROW))
        return false;
    return CreateEx(0, "Static", text, style, rect, parent ? parent->m_hWnd : 0, id);
}

void CStatic::Paint()
{
    ControlPainter painter(m_hWnd);
    HDC dc = GetDC(m_hWnd);
    SelectObject(dc, font_ ? font_ : GetDefaultFont());
    const HBRUSH brush = CtlColorStatic(m_hWnd, dc);
    painter.Fill(painter.Client(), BrushColor(brush));
    const UINT style = GetStyle();
    const UINT kind = style & SS_TYPEMASK;
    ControlText how;
    how.align = kind == SS_CENTER  ? gfx::TextAlignment::Center
                : kind == SS_RIGHT ? gfx::TextAlignment::Trailing
                                   : gfx::TextAlignment::Leading;
    how.valign = (style & SS_CENTERIMAGE) ? gfx::ParagraphAlignment::Center : gfx::ParagraphAlignment::Near;
    how.ellipsis = style & SS_ENDELLIPSIS;
    how.path = style & SS_PATHELLIPSIS;
    how.wrap = kind != SS_LEFTNOWORDWRAP && !how.ellipsis && !how.path && !(style & SS_CENTERIMAGE);
    const std::string text = (style & SS_NOPREFIX) ? GetWindowText() : StripMnemonics(GetWindowText());
    const std::uint32_t color = IsWindowEnabled(m_hWnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    if (GetBkMode(dc) == OPAQUE) {
        // The text's cell takes the background colour, as far as the text reaches.
        const SIZE extent = ControlPainter::MeasureText(text, GetCurrentFont(dc), how.wrap ? painter.Client().right : 0);
        RECT cell = painter.Client();
        const int width = std::min<int>(extent.cx, cell.right);
        cell.left = how.align == gfx::TextAlignment::Leading    ? 0
                    : how.align == gfx::TextAlignment::Trailing ? cell.right - width
                                                                : (cell.right - width) / 2;
        cell.right = cell.left + width;
        if (how.valign == gfx::ParagraphAlignment::Center)
            cell.top = (cell.bottom - extent.cy) / 2;
        cell.bottom = cell.top + extent.cy;
        painter.Fill(cell, GetBkColor(dc));
    }
    painter.Text(text, painter.Client(), GetCurrentFont(dc), color, how);
    ReleaseDC(m_hWnd, dc);
}

LRESULT CStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return CControl::WindowProc(message, wParam, lParam);
    }
}

} // namespace platform::appkit
