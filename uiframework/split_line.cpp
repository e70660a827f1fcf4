#include "uiframework/split_line.h"

#include <memory>

namespace CVCTRL {

namespace {

constexpr UINT kLineStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr std::intptr_t kNoId = -1;

ColorF Entry(const COLOR_SCHEME* scheme, std::size_t index)
{
    if (!scheme || index >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[index];
}

// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window)
{
    RECT r{};
    platform::GetWindowRect(window, r);
    if (HWND parent = platform::GetParent(window)) {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        platform::ScreenToClient(parent, a);
        platform::ScreenToClient(parent, b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    return r;
}

// Two halves of the box: entry 32 (dark) first, entry 29 (light) second.
void FillHalves(platform::gfx::RenderTarget* dc, const platform::gfx::RectF& first,
                const platform::gfx::RectF& second, const COLOR_SCHEME* scheme)
{
    std::shared_ptr<platform::gfx::SolidColorBrush> brush;
    if (!Succeeded(dc->CreateSolidColorBrush(Entry(scheme, 32), brush)))
        return;
    dc->FillRectangle(first, *brush);
    brush->SetColor(Entry(scheme, 29));
    dc->FillRectangle(second, *brush);
}

} // namespace

bool CSplitLine::Create(int top, HWND parent)
{
    return CreateWndEx(kLineStyle, 0, RECT{0, top, 1, top + 1}, "SplitLine", parent, kNoId);
}

bool CSplitLine::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    LayoutSplitLine(this, nullptr);
    return true;
}

void CSplitLine::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    const float w = float(width), h = float(height), half = h / 2.0f;
    FillHalves(dc, {0, 0, w, half}, {0, half, w, h}, scheme);
}

bool CSplitVLine::Create(HWND parent, int height, int x, int y)
{
    if (height == 0) {
        CWnd* parentWnd = CWnd::FromHandlePermanent(parent);
        height = GetDisplayContext(parentWnd)->metrics->rowHeight;
    }
    lineHeight = height;
    return CreateWndEx(kLineStyle, 0, RECT{x, y, x + 1, y + height}, "SplitVLine", parent, kNoId);
}

void CSplitVLine::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                 const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    const float w = float(width), h = float(height), half = w / 2.0f;
    FillHalves(dc, {0, 0, half, h}, {half, 0, w, h}, scheme);
}

int LayoutSplitLine(CSplitLine* line, const int* top)
{
    if (!line || !line->m_hWnd)
        return 0;
    const UI_METRICS* m = line->GetMetrics();
    RECT client{};
    platform::GetClientRect(platform::GetParent(line->m_hWnd), client);
    const RECT current = RectInParent(line->m_hWnd);
    const int y = top ? *top : current.top;
    const int x = client.left + line->leftInset;
    const int width = client.right - line->rightInset - x;
    const int height = m->lineWidth;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (x == current.left && y == current.top)
        flags |= SWP_NOMOVE;
    if (width == current.right - current.left && height == current.bottom - current.top)
        flags |= SWP_NOSIZE;
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        platform::SetWindowPos(line->m_hWnd, 0, x, y, width, height, flags);
    return y + m->lineWidth;
}

int PlaceSplitVLine(CSplitVLine* line, int x, int y)
{
    if (!line || !line->m_hWnd)
        return 0;
    const UI_METRICS* m = line->GetMetrics();
    platform::SetWindowPos(line->m_hWnd, 0, x, y, m->lineWidth, line->lineHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    return x + m->lineWidth;
}

} // namespace CVCTRL
