#include "uiframework/label.h"

#include "platform/appkit/static.h"
#include "platform/gfx/text_flags.h"
#include "platform/window/window.h"

namespace CVCTRL {

namespace {

constexpr UINT kLabelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

ColorF Entry(const COLOR_SCHEME* scheme, std::size_t index)
{
    if (!scheme || index >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[index];
}

} // namespace

CLabel::CLabel(bool lines) { multiLine = lines; }

bool CLabel::Create(const std::string& text, UINT labelStyle, const RECT& rect, HWND parent, std::intptr_t id)
{
    style = labelStyle;
    if (CreateWnd((labelStyle & 0xFFFF0000u) | kLabelStyle, rect, text, parent, id))
        return true;
    style = 0;
    return false;
}

std::uint32_t CLabel::GetDrawTextFlags()
{
    if (!m_hWnd)
        return CTextCtrlBase::GetDrawTextFlags();
    std::uint32_t flags = 0;
    if (style & SS_PATHELLIPSIS)
        flags |= DT_PATH_ELLIPSIS | DT_SINGLELINE;
    if (style & SS_ENDELLIPSIS)
        flags |= DT_END_ELLIPSIS | DT_SINGLELINE;
    // Either ellipsis style also asks for the word ellipsis (together they are its style).
    if (style & (SS_PATHELLIPSIS | SS_ENDELLIPSIS))
        flags |= DT_WORD_ELLIPSIS | DT_SINGLELINE;
    flags |= multiLine ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    if ((style & 0x1F) == SS_CENTER)
        flags |= DT_CENTER;
    if ((style & 0x1F) == SS_RIGHT)
        flags |= DT_RIGHT;
    if (style & SS_NOPREFIX)
        flags |= DT_NOPREFIX;
    if (style & SS_CENTERIMAGE)
        flags |= DT_VCENTER;
    return flags;
}

void CLabel::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                            const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    const bool disabled = InDisabledChain();
    const std::string caption = GetWindowText();
    if (caption.empty() || !metrics)
        return;
    const platform::gfx::RectF box{0, 0, float(width), float(height)};
    if (disabled)
        layoutCache.DrawWithColor(dc, caption.c_str(), fontIndex, GetDrawTextFlags(), box, Entry(scheme, 43), metrics,
                                  false);
    else
        DrawTextInRectWithColor(layoutCache, dc, caption.c_str(), fontIndex, GetDrawTextFlags(), box,
                                Entry(scheme, highlight ? 42 : 41), metrics, scheme);
}

void CLabel::SetHighlight(bool on)
{
    if (!TakeHighlight(on) || !m_hWnd)
        return;
    platform::InvalidateRect(m_hWnd, nullptr, false);
    platform::UpdateWindow(m_hWnd);
}

} // namespace CVCTRL
