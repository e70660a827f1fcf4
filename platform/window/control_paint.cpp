#include "platform/window/control_paint.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/geometry.h"

namespace platform {

namespace {

gfx::RectF ToRectF(const RECT& r)
{
    return {float(r.left), float(r.top), float(r.right), float(r.bottom)};
}

} // namespace

gfx::ColorF ColorOf(std::uint32_t colorref)
{
    return {float(colorref & 0xFF) / 255.0f, float((colorref >> 8) & 0xFF) / 255.0f,
            float((colorref >> 16) & 0xFF) / 255.0f, 1.0f};
}

ControlPainter::ControlPainter(HWND window) : window_(window)
{
    BeginPaint(window_, paint_);
    GetClientRect(window_, client_);
    if (Failed(gfx::CreateWindowRenderTarget(window_, target_)) || !target_) {
        target_.reset();
        return;
    }
    target_->BeginDraw();
    target_->PushAxisAlignedClip(ToRectF(paint_.rcPaint), gfx::AntialiasMode::Aliased);
}

ControlPainter::~ControlPainter()
{
    if (target_) {
        target_->PopAxisAlignedClip();
        target_->EndDraw();
    }
    EndPaint(window_, paint_);
}

void ControlPainter::Fill(const RECT& rect, std::uint32_t colorref)
{
    if (target_)
        target_->FillRectangle(ToRectF(rect), gfx::SolidColorBrush(ColorOf(colorref)));
}

void ControlPainter::Frame(const RECT& rect, std::uint32_t colorref)
{
    if (!target_ || rect.right - rect.left < 1 || rect.bottom - rect.top < 1)
        return;
    const gfx::SolidColorBrush brush(ColorOf(colorref));
    const gfx::RectF r = ToRectF(rect);
    target_->FillRectangle({r.left, r.top, r.right, r.top + 1}, brush);
    target_->FillRectangle({r.left, r.bottom - 1, r.right, r.bottom}, brush);
    target_->FillRectangle({r.left, r.top, r.left + 1, r.bottom}, brush);
    target_->FillRectangle({r.right - 1, r.top, r.right, r.bottom}, brush);
}

void ControlPainter::Text(const std::string& text, const RECT& box, HFONT font, std::uint32_t colorref,
                          const ControlText& how)
{
    if (!target_ || text.empty() || box.right <= box.left || box.bottom <= box.top)
        return;
    gfx::TextLayout layout(text, TextFormatOf(font), float(box.right - box.left), float(box.bottom - box.top));
    layout.SetTextAlignment(how.align);
    layout.SetParagraphAlignment(how.valign);
    layout.SetWordWrapping(how.wrap ? gfx::WordWrapping::WholeWord : gfx::WordWrapping::NoWrap);
    if (how.ellipsis || how.path) {
        gfx::Trimming trimming;
        trimming.granularity = gfx::TrimmingGranularity::Character;
        if (how.path) {
            trimming.delimiter = U'/';
            trimming.delimiterCount = 1;
        }
        layout.SetTrimming(trimming, std::make_shared<gfx::TrimmingSign>());
    }
    // Text never spills out of its control.
    target_->PushAxisAlignedClip(ToRectF(box), gfx::AntialiasMode::Aliased);
    target_->DrawTextLayout({float(box.left), float(box.top)}, layout, gfx::SolidColorBrush(ColorOf(colorref)));
    target_->PopAxisAlignedClip();
}

void ControlPainter::Check(const RECT& box, std::uint32_t colorref)
{
    if (!target_)
        return;
    const float w = float(box.right - box.left), h = float(box.bottom - box.top);
    const float x = float(box.left), y = float(box.top);
    gfx::PathGeometry tick;
    std::shared_ptr<gfx::GeometrySink> sink;
    if (Failed(tick.Open(sink)))
        return;
    sink->BeginFigure({x + w * 0.2f, y + h * 0.5f}, gfx::FigureBegin::Hollow);
    sink->AddLine({x + w * 0.42f, y + h * 0.72f});
    sink->AddLine({x + w * 0.8f, y + h * 0.28f});
    sink->EndFigure(gfx::FigureEnd::Open);
    if (Succeeded(sink->Close()))
        target_->DrawGeometry(tick, gfx::SolidColorBrush(ColorOf(colorref)), std::max(1.5f, w / 8));
}

void ControlPainter::Arrow(const RECT& box, std::uint32_t colorref)
{
    if (!target_)
        return;
    const float cx = float(box.left + box.right) / 2, cy = float(box.top + box.bottom) / 2;
    const float half = std::max(2.0f, std::min(float(box.right - box.left), float(box.bottom - box.top)) / 4);
    gfx::PathGeometry arrow;
    std::shared_ptr<gfx::GeometrySink> sink;
    if (Failed(arrow.Open(sink)))
        return;
    sink->BeginFigure({cx - half, cy - half / 2}, gfx::FigureBegin::Filled);
    sink->AddLine({cx + half, cy - half / 2});
    sink->AddLine({cx, cy + half / 2});
    sink->EndFigure(gfx::FigureEnd::Closed);
    if (Succeeded(sink->Close()))
        target_->FillGeometry(arrow, gfx::SolidColorBrush(ColorOf(colorref)));
}

// The shield's colours (0x00BBGGRR).
constexpr std::uint32_t kShieldBlue = 0xC9622A;
constexpr std::uint32_t kShieldGold = 0x2FC0F2;
constexpr std::uint32_t kShieldOutline = 0x503020;

void ControlPainter::Shield(const RECT& box)
{
    if (!target_)
        return;
    const float x = float(box.left), y = float(box.top), w = float(box.right - box.left),
                h = float(box.bottom - box.top);
    // The outline: a flat top, straight sides down to mid height, then curving to a point.
    auto outline = [&](float inset, gfx::PathGeometry& shape) {
        std::shared_ptr<gfx::GeometrySink> sink;
        if (Failed(shape.Open(sink)))
            return false;
        const float l = x + inset, r = x + w - inset, t = y + inset, b = y + h - inset, mid = (l + r) / 2;
        sink->BeginFigure({l, t + (b - t) * 0.12f}, gfx::FigureBegin::Filled);
        sink->AddLine({mid, t});
        sink->AddLine({r, t + (b - t) * 0.12f});
        sink->AddLine({r, t + (b - t) * 0.5f});
        sink->AddLine({r - (r - l) * 0.12f, t + (b - t) * 0.72f});
        sink->AddLine({mid, b});
        sink->AddLine({l + (r - l) * 0.12f, t + (b - t) * 0.72f});
        sink->AddLine({l, t + (b - t) * 0.5f});
        sink->EndFigure(gfx::FigureEnd::Closed);
        return Succeeded(sink->Close());
    };
    gfx::PathGeometry shape;
    if (!outline(w * 0.06f, shape))
        return;
    target_->FillGeometry(shape, gfx::SolidColorBrush(ColorOf(kShieldBlue)));
    // The gold quarters: top right and bottom left.
    const float cx = x + w / 2, cy = y + h * 0.45f;
    target_->PushAxisAlignedClip({cx, y, x + w, cy}, gfx::AntialiasMode::Aliased);
    target_->FillGeometry(shape, gfx::SolidColorBrush(ColorOf(kShieldGold)));
    target_->PopAxisAlignedClip();
    target_->PushAxisAlignedClip({x, cy, cx, y + h}, gfx::AntialiasMode::Aliased);
    target_->FillGeometry(shape, gfx::SolidColorBrush(ColorOf(kShieldGold)));
    target_->PopAxisAlignedClip();
    target_->DrawGeometry(shape, gfx::SolidColorBrush(ColorOf(kShieldOutline)), std::max(1.0f, w / 14));
}

float ControlPainter::TextWidth(const std::string& text, HFONT font)
{
    if (text.empty())
        return 0.0f;
    gfx::TextLayout layout(text, TextFormatOf(font), 0.0f, 0.0f);
    layout.SetWordWrapping(gfx::WordWrapping::NoWrap);
    gfx::TextMetrics metrics;
    return Succeeded(layout.GetMetrics(metrics)) ? metrics.width : 0.0f;
}

SIZE ControlPainter::MeasureText(const std::string& text, HFONT font, int maxWidth)
{
    gfx::TextLayout layout(text.empty() ? std::string(" ") : text, TextFormatOf(font),
                           maxWidth > 0 ? float(maxWidth) : 0.0f, 0.0f);
    layout.SetWordWrapping(maxWidth > 0 ? gfx::WordWrapping::WholeWord : gfx::WordWrapping::NoWrap);
    gfx::TextMetrics metrics;
    if (Failed(layout.GetMetrics(metrics)))
        return {};
    return {static_cast<std::int32_t>(std::ceil(text.empty() ? 0.0f : metrics.width)),
            static_cast<std::int32_t>(std::ceil(metrics.height))};
}

int ControlPainter::LineHeight(HFONT font) { return MeasureText("Ag", font, 0).cy; }

} // namespace platform
