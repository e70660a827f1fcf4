#include "uiframework/connected_ctrl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "imageprocess/d2d_factory.h"
#include "platform/gfx/factory.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/text_flags.h"
#include "platform/window/gdi_text.h"
#include "uiframework/base_wnd.h"

namespace CVCTRL {

using platform::gfx::PointF;
using platform::gfx::RectF;

namespace {

ColorF Entry(const COLOR_SCHEME* scheme, std::size_t index)
{
    if (!scheme || index >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[index];
}

bool IsChild(HWND window) { return platform::GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD; }

} // namespace

int ScaledPixel(unsigned dpi)
{
    if (dpi == 96)
        return 1;
    return std::max(1, static_cast<int>(std::lround(dpi / 96.0)));
}

void IConnectedCtrl::Connect(IConnectedCtrl* a, IConnectedCtrl* b, bool both)
{
    if (!a || !b)
        return;
    if (std::find(a->links.begin(), a->links.end(), b) == a->links.end())
        a->links.push_back(b);
    if (both && std::find(b->links.begin(), b->links.end(), a) == b->links.end())
        b->links.push_back(a);
}

void IConnectedCtrl::NotifyConnected(std::int32_t* value)
{
    if (busy)
        return;
    for (IConnectedCtrl* link : links) {
        link->busy = 1;
        link->OnConnectedNotify(this, kConnectedValueChanged, value);
        link->busy = 0;
    }
}

bool IConnectedCtrl::TakeHighlight(bool on)
{
    if (static_cast<std::int32_t>(on) == highlight)
        return false;
    highlight = on;
    return true;
}

void DrawDisabledVeil(platform::appkit::CWnd* window, platform::gfx::RenderTarget* dc, const RectF& rect,
                      const ColorF& fallback)
{
    if (!window || !dc)
        return;
    for (HWND w = window->m_hWnd; w && IsChild(w); w = platform::GetParent(w)) {
        if (platform::IsWindowEnabled(w))
            continue;
        ColorF color = fallback;
        HWND parent = platform::GetParent(window->m_hWnd);
        auto* base = dynamic_cast<CBaseWnd*>(platform::appkit::CWnd::FromHandlePermanent(parent));
        if (base)
            color = base->GetBackgroundColor();
        color.a = 0.5f;
        std::shared_ptr<platform::gfx::SolidColorBrush> brush;
        if (Succeeded(dc->CreateSolidColorBrush(color, brush)))
            dc->FillRectangle(rect, *brush);
        return;
    }
}

int DrawShadowText(platform::HDC dc, const std::string& text, const RECT& rect, std::uint32_t textColor,
                   const COLOR_SCHEME* scheme, unsigned dpi)
{
    const int s = ScaledPixel(dpi);
    const int oldMode = platform::SetBkMode(dc, TRANSPARENT);
    RECT shadow{rect.left + s, rect.top + s, rect.right + s, rect.bottom + s};
    const std::uint32_t oldColor = platform::SetTextColor(dc, ToCOLORREF(Entry(scheme, 44)));
    platform::DrawText(dc, text, shadow, DT_SINGLELINE | DT_VCENTER);
    platform::SetTextColor(dc, textColor);
    RECT box = rect;
    const int height = platform::DrawText(dc, text, box, DT_SINGLELINE | DT_VCENTER);
    platform::SetTextColor(dc, oldColor);
    platform::SetBkMode(dc, oldMode);
    return height ? height + 1 : 0;
}

void DrawHaloText(platform::gfx::RenderTarget* dc, const platform::gfx::TextLayout& layout, PointF origin,
                  platform::gfx::SolidColorBrush& brush, const ColorF& textColor, const ColorF& haloColor,
                  const UI_METRICS* metrics)
{
    const float s = static_cast<float>(ScaledPixel(metrics ? metrics->dpiX : 96));
    const float d = s * 0.7071067811865476f;
    const PointF offsets[] = {{-s, 0}, {-d, -d}, {0, -s}, {d, -d}, {s, 0}, {d, d}, {0, s}, {-d, d}};
    brush.SetColor(haloColor);
    for (const PointF& o : offsets)
        dc->DrawTextLayout({origin.x + o.x, origin.y + o.y}, layout, brush);
    brush.SetColor(textColor);
    dc->DrawTextLayout(origin, layout, brush);
}

void FillTriangle(platform::gfx::RenderTarget* dc, platform::gfx::SolidColorBrush& brush, const RectF& rect,
                  int direction)
{
    if (!(rect.right - rect.left > 0) || !(rect.bottom - rect.top > 0) || direction < 0 || direction > 3)
        return;
    const float midX = (rect.left + rect.right) / 2;
    const float midY = (rect.top + rect.bottom) / 2;
    PointF points[3];
    switch (direction) {
    case 0: points[0] = {rect.left, midY}, points[1] = {rect.right, rect.top}, points[2] = {rect.right, rect.bottom}; break;
    case 1: points[0] = {rect.right, midY}, points[1] = {rect.left, rect.bottom}, points[2] = {rect.left, rect.top}; break;
    case 2: points[0] = {midX, rect.top}, points[1] = {rect.right, rect.bottom}, points[2] = {rect.left, rect.bottom}; break;
    default: points[0] = {midX, rect.bottom}, points[1] = {rect.left, rect.top}, points[2] = {rect.right, rect.top}; break;
    }
    platform::gfx::Factory* factory = ImageProcess::D2D::CreateD2DFactory();
    std::shared_ptr<platform::gfx::PathGeometry> geometry;
    if (!factory || !Succeeded(factory->CreatePathGeometry(geometry)) || !geometry)
        return;
    const platform::gfx::AntialiasMode oldMode = dc->GetAntialiasMode();
    dc->SetAntialiasMode(platform::gfx::AntialiasMode::PerPrimitive);
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (Succeeded(geometry->Open(sink)) && sink) {
        sink->BeginFigure(points[0], platform::gfx::FigureBegin::Filled);
        sink->AddLines(points + 1, 2);
        sink->EndFigure(platform::gfx::FigureEnd::Closed);
        sink->Close();
    }
    dc->FillGeometry(*geometry, brush);
    dc->SetAntialiasMode(oldMode);
}

RECT* DrawSectionFrame(RECT* out, platform::appkit::CWnd* window, platform::gfx::RenderTarget* dc, const RECT& rect,
                       bool flat)
{
    DISPLAY_CONTEXT* context = GetDisplayContext(window);
    const COLOR_SCHEME* scheme = &context->profile->colors;
    const int si = ScaledPixel(context->dpiX);
    const int ti = ScaledPixel(context->dpiY);
    const float s = static_cast<float>(si);
    const float L = float(rect.left), T = float(rect.top), R = float(rect.right), B = float(rect.bottom);
    std::shared_ptr<platform::gfx::SolidColorBrush> brush;
    if (Succeeded(dc->CreateSolidColorBrush(Entry(scheme, 28), brush))) {
        dc->DrawRectangle({L + s / 2, T + s / 2, R - 2 * s + s / 2, B - 2 * s + s / 2}, *brush, s);
        brush->SetColor(Entry(scheme, 29));
        dc->FillRectangle({R - s, T + s, R, B}, *brush);
        dc->FillRectangle({L, B - s, R - s, B}, *brush);
        if (!flat) {
            dc->FillRectangle({L + 2 * s, T + s, R - 2 * s, T + 2 * s}, *brush);
            dc->FillRectangle({L + s, T + s, L + 2 * s, B - 3 * s}, *brush);
            brush->SetColor(Entry(scheme, 31));
            dc->FillRectangle({L + s, B - 3 * s, R - 3 * s, B - 2 * s}, *brush);
            dc->FillRectangle({R - 3 * s, T + 2 * s, R - 2 * s, B - 2 * s}, *brush);
        }
    }
    *out = RECT{rect.left + si, rect.top + ti, rect.right - 2 * si, rect.bottom - 2 * ti};
    return out;
}

void FillFrameRects(platform::appkit::CWnd* window, platform::gfx::RenderTarget* dc, int width, int height,
                    const ColorF& outer, const ColorF& inner)
{
    DISPLAY_CONTEXT* context = GetDisplayContext(window);
    const COLOR_SCHEME* scheme = &context->profile->colors;
    const float s = static_cast<float>(ScaledPixel(context->dpiX));
    const float w = float(width), h = float(height);
    std::shared_ptr<platform::gfx::SolidColorBrush> brush;
    if (!Succeeded(dc->CreateSolidColorBrush(outer, brush)))
        return;
    dc->FillRectangle({0, 0, w, h}, *brush);
    brush->SetColor(inner);
    dc->FillRectangle({s, 2 * s, w - s, h - s}, *brush);
    brush->SetColor(Entry(scheme, 29));
    dc->FillRectangle({s, 2 * s, w - s, 3 * s}, *brush);
    brush->SetColor(Entry(scheme, 31));
    dc->FillRectangle({s, h - 2 * s, w - s, h - s}, *brush);
    brush->SetColor(Entry(scheme, 28));
    dc->DrawRectangle({s / 2, s + s / 2, w - s / 2, h - s / 2}, *brush, s);
}

std::uint32_t* ToARGB(const ColorF& color, std::uint32_t* word)
{
    *word = ToARGB(color);
    return word;
}

D2DTransformScope::D2DTransformScope(platform::gfx::RenderTarget* target, const platform::gfx::Matrix3x2F& transform)
    : dc(target)
{
    saved = dc->GetTransform();
    applied = saved * transform;
    dc->SetTransform(applied);
    active = true;
}

void D2DTransformScope::Restore()
{
    if (active)
        dc->SetTransform(saved);
    active = false;
}

} // namespace CVCTRL
