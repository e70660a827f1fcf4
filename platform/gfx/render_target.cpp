#include "platform/gfx/render_target.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/gfx/effects_internal.h"
#include "platform/gfx/text_render.h"

namespace platform::gfx {

namespace {

// Curves are drawn as polygons that stray from them by at most this many pixels. Region masks
// are read back from these drawings, so the chords must not shave visible area off a shape.
constexpr double kFlatteningTolerance = 0.01;

cairo_format_t CairoFormat(BitmapFormat format) { return format == BitmapFormat::A8 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32; }

std::uint32_t RowStride(SizeU size, BitmapFormat format)
{
    return format == BitmapFormat::A8 ? (size.width + 3u) & ~3u : size.width * 4u;
}

// The inverse of an affine transform; false when it has none.
bool Invert(const Matrix3x2F& m, Matrix3x2F& inverse)
{
    const double det = double(m.m11) * m.m22 - double(m.m12) * m.m21;
    if (det == 0.0 || !std::isfinite(det))
        return false;
    inverse.m11 = float(m.m22 / det);
    inverse.m12 = float(-m.m12 / det);
    inverse.m21 = float(-m.m21 / det);
    inverse.m22 = float(m.m11 / det);
    inverse.dx = float((double(m.m21) * m.dy - double(m.m22) * m.dx) / det);
    inverse.dy = float((double(m.m12) * m.dx - double(m.m11) * m.dy) / det);
    return true;
}

// The pixel a brush shows at a brush-space coordinate along one axis, after its extend mode.
std::int64_t Extend(double at, std::int64_t size, ExtendMode mode)
{
    auto i = static_cast<std::int64_t>(std::floor(at));
    switch (mode) {
    case ExtendMode::Wrap: i %= size; return i < 0 ? i + size : i;
    case ExtendMode::Mirror: {
        std::int64_t period = i % (2 * size);
        if (period < 0)
            period += 2 * size;
        return period < size ? period : 2 * size - 1 - period;
    }
    case ExtendMode::Clamp: break;
    }
    return std::clamp<std::int64_t>(i, 0, size - 1);
}

// A cairo pattern over the brush's bitmap, placed by the brush's transform; null without a
// bitmap. The caller destroys the pattern and the surface.
cairo_pattern_t* BrushPattern(const BitmapBrush& brush, cairo_surface_t*& image)
{
    image = nullptr;
    const std::shared_ptr<TargetBitmap>& bitmap = brush.GetBitmap();
    Matrix3x2F toBitmap;
    if (!bitmap || !Invert(brush.GetTransform(), toBitmap))
        return nullptr;
    const PixelBuffer pixels = bitmap->Pixels();
    image = cairo_image_surface_create_for_data(pixels.pixels, CairoFormat(bitmap->GetFormat()),
                                                static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                                                static_cast<int>(pixels.stride));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    // Cairo extends both axes alike; the brushes drawn here never mix their modes.
    switch (brush.GetExtendModeX()) {
    case ExtendMode::Wrap: cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT); break;
    case ExtendMode::Mirror: cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT); break;
    case ExtendMode::Clamp: cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD); break;
    }
    cairo_pattern_set_filter(pattern, brush.GetInterpolationMode() == InterpolationMode::Linear ? CAIRO_FILTER_BILINEAR
                                                                                                : CAIRO_FILTER_NEAREST);
    const cairo_matrix_t m{toBitmap.m11, toBitmap.m12, toBitmap.m21, toBitmap.m22, toBitmap.dx, toBitmap.dy};
    cairo_pattern_set_matrix(pattern, &m);
    return pattern;
}

} // namespace

struct RenderTarget::Impl {
    PixelBuffer buffer;
    std::shared_ptr<void> owner;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    bool drawing = false;
    HRESULT error = S_OK;
    Matrix3x2F transform;
    AntialiasMode antialias = AntialiasMode::PerPrimitive;
    RenderTarget::AreaSource source;
    RenderTarget::AreaDrawn drawn;
    DrawingArea area;
    std::uint32_t scratch = 0; // the block of a target that has nowhere to draw
    int clips = 0;
    std::function<HRESULT()> passCheck;
    std::shared_ptr<const RenderingParams> textParams;
    PrimitiveBlend blend = PrimitiveBlend::SourceOver;

    // An open layer: the block's pixels it covers as they were before the push (the area is
    // cleared for the layer's own drawing), and how the pop weighs the layer.
    struct Layer {
        std::int64_t left = 0, top = 0, right = 0, bottom = 0; // in the block
        std::vector<std::uint8_t> saved;
        bool hasBrush = false;
        BitmapBrush brush{nullptr, ExtendMode::Clamp, ExtendMode::Clamp, InterpolationMode::NearestNeighbor};
        Matrix3x2F deviceToUser;
        float opacity = 1.0f;
        int clipsAtPush = 0;
    };
    std::vector<Layer> layers;

    // The part of the block that drawing may reach now (the clip's extents), in block pixels.
    bool ClipInBlock(std::int64_t& left, std::int64_t& top, std::int64_t& right, std::int64_t& bottom)
    {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        cairo_restore(cr);
        left = static_cast<std::int64_t>(std::max(0.0, std::floor(x1 + area.originX)));
        top = static_cast<std::int64_t>(std::max(0.0, std::floor(y1 + area.originY)));
        right = static_cast<std::int64_t>(std::min<double>(buffer.width, std::ceil(x2 + area.originX)));
        bottom = static_cast<std::int64_t>(std::min<double>(buffer.height, std::ceil(y2 + area.originY)));
        return right > left && bottom > top;
    }

    // Lays the layer's drawing over the pixels kept at its push.
    void Compose(const Layer& layer)
    {
        cairo_surface_flush(surface);
        const std::int64_t width = layer.right - layer.left;
        const TargetBitmap* mask = layer.hasBrush ? layer.brush.GetBitmap().get() : nullptr;
        Matrix3x2F toBitmap;
        if (mask && !Invert(layer.brush.GetTransform(), toBitmap))
            mask = nullptr;
        PixelBuffer maskPixels;
        if (mask)
            maskPixels = const_cast<TargetBitmap*>(mask)->Pixels();
        for (std::int64_t y = layer.top; y < layer.bottom; ++y) {
            std::uint8_t* row = buffer.pixels + y * buffer.stride + layer.left * 4;
            const std::uint8_t* before = layer.saved.data() + (y - layer.top) * width * 4;
            for (std::int64_t x = 0; x < width; ++x) {
                float weight = layer.opacity;
                if (mask) {
                    // The pixel's centre in the layer's space, then in the brush's bitmap.
                    const PointF user = layer.deviceToUser.TransformPoint(
                        {float(layer.left + x - area.originX) + 0.5f, float(y - area.originY) + 0.5f});
                    const PointF at = toBitmap.TransformPoint(user);
                    const std::int64_t mx = Extend(at.x, maskPixels.width, layer.brush.GetExtendModeX());
                    const std::int64_t my = Extend(at.y, maskPixels.height, layer.brush.GetExtendModeY());
                    const std::uint8_t* m = maskPixels.pixels + my * maskPixels.stride;
                    const std::uint8_t alpha = mask->GetFormat() == BitmapFormat::A8 ? m[mx] : m[mx * 4 + 3];
                    weight *= alpha / 255.0f;
                }
                std::uint8_t* out = row + x * 4;
                const std::uint8_t* old = before + x * 4;
                const float keep = 1.0f - weight * out[3] / 255.0f;
                for (int k = 0; k < 4; ++k) {
                    const float v = out[k] * weight + old[k] * keep + 0.5f;
                    out[k] = static_cast<std::uint8_t>(std::min(255.0f, v));
                }
            }
        }
        cairo_surface_mark_dirty(surface);
    }

    void MakeSurface(const PixelBuffer& target)
    {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
        buffer = target;
        surface = cairo_image_surface_create_for_data(target.pixels, CAIRO_FORMAT_ARGB32, static_cast<int>(target.width),
                                                      static_cast<int>(target.height), static_cast<int>(target.stride));
        cr = cairo_create(surface);
        cairo_set_tolerance(cr, kFlatteningTolerance);
    }

    // Takes the area's current block and clips drawing to what shows of it.
    void Retarget()
    {
        DrawingArea next;
        if (!source(next) || !next.buffer.pixels || next.buffer.width == 0 || next.buffer.height == 0) {
            next = DrawingArea{};
            next.buffer = PixelBuffer{reinterpret_cast<std::uint8_t*>(&scratch), 1, 1, 4};
        }
        MakeSurface(next.buffer);
        cairo_surface_set_device_offset(surface, next.originX, next.originY);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        for (const RectF& r : next.visible)
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (next.visible.empty())
            cairo_rectangle(cr, 0, 0, 0, 0);
        cairo_clip(cr);
        area = std::move(next);
    }

    void Fail(HRESULT hr)
    {
        if (Succeeded(error))
            error = hr;
    }

    // True when a drawing call may go ahead; a call outside a pass spoils the next EndDraw.
    bool Ready()
    {
        if (!drawing) {
            Fail(D2DERR_WRONG_STATE);
            return false;
        }
        return Succeeded(error);
    }

    void ApplyState()
    {
        const cairo_matrix_t m{transform.m11, transform.m12, transform.m21, transform.m22, transform.dx, transform.dy};
        cairo_set_matrix(cr, &m);
        cairo_set_antialias(cr, antialias == AntialiasMode::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_operator(cr, blend == PrimitiveBlend::Copy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    }

    void SetSource(const SolidColorBrush& brush)
    {
        const ColorF& c = brush.GetColor();
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    }

    void SetStroke(float width, const StrokeStyle* style)
    {
        const StrokeStyleProperties p = style ? style->Properties() : StrokeStyleProperties{};
        cairo_set_line_width(cr, width);
        // One cap for both ends: the program's styles never give the two ends different caps.
        switch (p.startCap) {
        case CapStyle::Round: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
        case CapStyle::Square:
        case CapStyle::Triangle: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
        case CapStyle::Flat: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
        }
        switch (p.lineJoin) {
        case LineJoin::Round: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
        case LineJoin::Bevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
        case LineJoin::Miter:
        case LineJoin::MiterOrBevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
        }
        cairo_set_miter_limit(cr, p.miterLimit);
    }

    // Puts the geometry's figures on the cairo path; false (and a failure noted) when the
    // geometry is not usable.
    bool AddOutline(const Geometry& geometry, bool fill)
    {
        const Outline* outline = nullptr;
        if (Failed(geometry.GetOutline(outline))) {
            Fail(D2DERR_WRONG_STATE);
            return false;
        }
        cairo_new_path(cr);
        for (const OutlineFigure& figure : outline->figures) {
            if (fill && figure.begin == FigureBegin::Hollow)
                continue;
            cairo_move_to(cr, figure.start.x, figure.start.y);
            for (const OutlineSegment& s : figure.segments) {
                if (s.bezier)
                    cairo_curve_to(cr, s.point1.x, s.point1.y, s.point2.x, s.point2.y, s.point3.x, s.point3.y);
                else
                    cairo_line_to(cr, s.point3.x, s.point3.y);
            }
            if (figure.end == FigureEnd::Closed)
                cairo_close_path(cr);
        }
        cairo_set_fill_rule(cr, outline->fillMode == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                       : CAIRO_FILL_RULE_EVEN_ODD);
        return true;
    }

    bool AddEllipse(const Ellipse& e)
    {
        if (!std::isfinite(e.center.x) || !std::isfinite(e.center.y) || !std::isfinite(e.radiusX) ||
            !std::isfinite(e.radiusY)) {
            Fail(D2DERR_BAD_NUMBER);
            return false;
        }
        cairo_new_path(cr);
        if (e.radiusX == 0.0f || e.radiusY == 0.0f) {
            // A flat ellipse is the line across it: nothing to fill, a line to stroke.
            cairo_move_to(cr, e.center.x - e.radiusX, e.center.y - e.radiusY);
            cairo_line_to(cr, e.center.x + e.radiusX, e.center.y + e.radiusY);
            return true;
        }
        cairo_save(cr);
        cairo_translate(cr, e.center.x, e.center.y);
        cairo_scale(cr, std::fabs(e.radiusX), std::fabs(e.radiusY));
        cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
        cairo_close_path(cr);
        cairo_restore(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        return true;
    }

    bool AddRoundedRectangle(const RoundedRect& rr)
    {
        const RectF& r = rr.rect;
        if (!AddRectangle(r))
            return false;
        if (!std::isfinite(rr.radiusX) || !std::isfinite(rr.radiusY)) {
            cairo_new_path(cr);
            Fail(D2DERR_BAD_NUMBER);
            return false;
        }
        const double left = std::min(r.left, r.right), right = std::max(r.left, r.right);
        const double top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
        const double rx = std::min<double>(std::fabs(rr.radiusX), (right - left) / 2);
        const double ry = std::min<double>(std::fabs(rr.radiusY), (bottom - top) / 2);
        if (rx <= 0.0 || ry <= 0.0)
            return true; // a plain rectangle, already on the path
        cairo_new_path(cr);
        constexpr double pi = std::numbers::pi;
        // Each corner is a quarter of the ellipse with the two radii, clockwise from the top left.
        const double corners[4][3] = {{right - rx, top + ry, -pi / 2},
                                      {right - rx, bottom - ry, 0.0},
                                      {left + rx, bottom - ry, pi / 2},
                                      {left + rx, top + ry, pi}};
        for (const auto& c : corners) {
            cairo_save(cr);
            cairo_translate(cr, c[0], c[1]);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0.0, 0.0, 1.0, c[2], c[2] + pi / 2);
            cairo_restore(cr);
        }
        cairo_close_path(cr);
        return true;
    }

    bool AddRectangle(const RectF& r)
    {
        if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) || !std::isfinite(r.bottom)) {
            Fail(D2DERR_BAD_NUMBER);
            return false;
        }
        cairo_new_path(cr);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        return true;
    }

    void NoteCairoStatus()
    {
        const cairo_status_t status = cairo_status(cr);
        if (status == CAIRO_STATUS_SUCCESS)
            return;
        Fail(status == CAIRO_STATUS_NO_MEMORY ? E_OUTOFMEMORY : D2DERR_BAD_NUMBER);
    }

    void Fill(const SolidColorBrush& brush)
    {
        SetSource(brush);
        cairo_fill(cr);
        NoteCairoStatus();
    }

    void Stroke(const SolidColorBrush& brush, float width, const StrokeStyle* style)
    {
        if (!std::isfinite(width) || width < 0.0f) {
            cairo_new_path(cr);
            Fail(D2DERR_BAD_NUMBER);
            return;
        }
        SetSource(brush);
        SetStroke(width, style);
        cairo_stroke(cr);
        NoteCairoStatus();
    }
};

RenderTarget::RenderTarget(const PixelBuffer& target, std::shared_ptr<void> owner) : impl_(std::make_unique<Impl>())
{
    impl_->buffer = target;
    impl_->owner = std::move(owner);
    impl_->surface = cairo_image_surface_create_for_data(target.pixels, CAIRO_FORMAT_ARGB32,
                                                         static_cast<int>(target.width),
                                                         static_cast<int>(target.height),
                                                         static_cast<int>(target.stride));
    impl_->cr = cairo_create(impl_->surface);
    cairo_set_tolerance(impl_->cr, kFlatteningTolerance);
}

RenderTarget::RenderTarget(AreaSource source, AreaDrawn drawn) : impl_(std::make_unique<Impl>())
{
    impl_->source = std::move(source);
    impl_->drawn = std::move(drawn);
    impl_->MakeSurface(PixelBuffer{reinterpret_cast<std::uint8_t*>(&impl_->scratch), 1, 1, 4});
}

RenderTarget::~RenderTarget()
{
    cairo_destroy(impl_->cr);
    cairo_surface_destroy(impl_->surface);
}

SizeU RenderTarget::GetPixelSize() const
{
    if (impl_->source) {
        DrawingArea now;
        return impl_->source(now) ? now.size : SizeU{};
    }
    return {impl_->buffer.width, impl_->buffer.height};
}

void RenderTarget::BeginDraw()
{
    if (impl_->drawing) {
        impl_->Fail(D2DERR_WRONG_STATE);
        return;
    }
    impl_->drawing = true;
    if (cairo_status(impl_->cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(impl_->cr);
        impl_->cr = cairo_create(impl_->surface);
        cairo_set_tolerance(impl_->cr, kFlatteningTolerance);
    }
    if (impl_->source)
        impl_->Retarget();
    // The block may have been written by others since the last pass.
    cairo_surface_mark_dirty(impl_->surface);
    impl_->ApplyState();
}

HRESULT RenderTarget::EndDraw()
{
    if (impl_->drawing && !impl_->layers.empty()) {
        impl_->Fail(D2DERR_WRONG_STATE);
        while (!impl_->layers.empty()) {
            impl_->Compose(impl_->layers.back());
            impl_->layers.pop_back();
        }
    }
    if (impl_->drawing && impl_->clips > 0) {
        impl_->Fail(D2DERR_WRONG_STATE);
        while (impl_->clips > 0) {
            cairo_restore(impl_->cr);
            --impl_->clips;
        }
        impl_->ApplyState();
    }
    HRESULT result = impl_->drawing ? impl_->error : D2DERR_WRONG_STATE;
    if (impl_->drawing)
        cairo_surface_flush(impl_->surface);
    if (Succeeded(result) && cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS)
        result = E_FAIL;
    if (impl_->drawing && Succeeded(result) && impl_->passCheck)
        result = impl_->passCheck();
    const bool passed = impl_->drawing && Succeeded(result);
    impl_->drawing = false;
    impl_->error = S_OK;
    if (passed && impl_->drawn)
        impl_->drawn(impl_->area);
    return result;
}

void RenderTarget::SetPassCheck(std::function<HRESULT()> check) { impl_->passCheck = std::move(check); }

void RenderTarget::SaveDrawingState(DrawingStateBlock& block) const
{
    block.transform = impl_->transform;
    block.antialias = impl_->antialias;
    block.blend = impl_->blend;
    block.textParams = impl_->textParams;
}

void RenderTarget::RestoreDrawingState(const DrawingStateBlock& block)
{
    impl_->transform = block.transform;
    impl_->antialias = block.antialias;
    impl_->blend = block.blend;
    impl_->textParams = block.textParams;
    impl_->ApplyState();
}

void RenderTarget::SetTextRenderingParams(std::shared_ptr<const RenderingParams> params)
{
    impl_->textParams = std::move(params);
}

std::shared_ptr<const RenderingParams> RenderTarget::GetTextRenderingParams() const { return impl_->textParams; }

void RenderTarget::PushAxisAlignedClip(const RectF& rect, AntialiasMode mode)
{
    if (!impl_->drawing) {
        impl_->Fail(D2DERR_WRONG_STATE);
        return;
    }
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    ++impl_->clips;
    cairo_new_path(cr);
    cairo_set_antialias(cr, mode == AntialiasMode::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_clip(cr);
    impl_->ApplyState(); // drawing keeps the target's own anti-aliasing
}

void RenderTarget::PopAxisAlignedClip()
{
    if (!impl_->drawing || impl_->clips == 0) {
        impl_->Fail(D2DERR_WRONG_STATE);
        return;
    }
    cairo_restore(impl_->cr);
    --impl_->clips;
    impl_->ApplyState();
}

void RenderTarget::Clear(const ColorF& color)
{
    if (!impl_->Ready())
        return;
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_paint(cr);
    cairo_restore(cr);
    impl_->NoteCairoStatus();
}

void RenderTarget::SetTransform(const Matrix3x2F& m)
{
    for (float v : {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}) {
        if (!std::isfinite(v)) {
            impl_->Fail(D2DERR_BAD_NUMBER);
            return;
        }
    }
    impl_->transform = m;
    impl_->ApplyState();
}

Matrix3x2F RenderTarget::GetTransform() const { return impl_->transform; }

void RenderTarget::SetAntialiasMode(AntialiasMode mode)
{
    impl_->antialias = mode;
    impl_->ApplyState();
}

AntialiasMode RenderTarget::GetAntialiasMode() const { return impl_->antialias; }

void RenderTarget::SetPrimitiveBlend(PrimitiveBlend blend)
{
    impl_->blend = blend;
    impl_->ApplyState();
}

PrimitiveBlend RenderTarget::GetPrimitiveBlend() const { return impl_->blend; }

HRESULT RenderTarget::CreateSolidColorBrush(const ColorF& color, std::shared_ptr<SolidColorBrush>& brush)
{
    brush = std::make_shared<SolidColorBrush>(color);
    return S_OK;
}

void RenderTarget::FillGeometry(const Geometry& geometry, const SolidColorBrush& brush)
{
    if (impl_->Ready() && impl_->AddOutline(geometry, true))
        impl_->Fill(brush);
}

void RenderTarget::DrawGeometry(const Geometry& geometry, const SolidColorBrush& brush, float strokeWidth,
                                const StrokeStyle* style)
{
    if (impl_->Ready() && impl_->AddOutline(geometry, false))
        impl_->Stroke(brush, strokeWidth, style);
}

void RenderTarget::FillRectangle(const RectF& rect, const SolidColorBrush& brush)
{
    if (impl_->Ready() && impl_->AddRectangle(rect))
        impl_->Fill(brush);
}

void RenderTarget::DrawRectangle(const RectF& rect, const SolidColorBrush& brush, float strokeWidth,
                                 const StrokeStyle* style)
{
    if (impl_->Ready() && impl_->AddRectangle(rect))
        impl_->Stroke(brush, strokeWidth, style);
}

void RenderTarget::FillRectangle(const RectF& rect, const BitmapBrush& brush)
{
    if (!impl_->Ready() || !impl_->AddRectangle(rect))
        return;
    cairo_surface_t* image = nullptr;
    cairo_pattern_t* pattern = BrushPattern(brush, image);
    if (!pattern) {
        cairo_new_path(impl_->cr);
        impl_->Fail(E_INVALIDARG);
        return;
    }
    cairo_set_source(impl_->cr, pattern);
    cairo_fill(impl_->cr);
    impl_->NoteCairoStatus();
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(image);
}

void RenderTarget::DrawBitmap(const TargetBitmap& bitmap, const RectF& destination, float opacity,
                              InterpolationMode mode, const RectF* source)
{
    if (!impl_->Ready() || !impl_->AddRectangle(destination))
        return;
    const SizeU size = bitmap.GetPixelSize();
    const RectF from = source ? *source : RectF{0, 0, float(size.width), float(size.height)};
    const float dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    const float sw = from.right - from.left, sh = from.bottom - from.top;
    if (!std::isfinite(opacity) || !std::isfinite(sw) || !std::isfinite(sh) || !std::isfinite(from.left) ||
        !std::isfinite(from.top)) {
        cairo_new_path(impl_->cr);
        impl_->Fail(D2DERR_BAD_NUMBER);
        return;
    }
    if (!(dw > 0) || !(dh > 0) || !(sw > 0) || !(sh > 0)) {
        cairo_new_path(impl_->cr);
        return;
    }
    const PixelBuffer pixels = const_cast<TargetBitmap&>(bitmap).Pixels();
    cairo_surface_t* image = cairo_image_surface_create_for_data(pixels.pixels, CairoFormat(bitmap.GetFormat()),
                                                                 static_cast<int>(pixels.width),
                                                                 static_cast<int>(pixels.height),
                                                                 static_cast<int>(pixels.stride));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    cairo_pattern_set_filter(pattern, mode == InterpolationMode::Linear ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // User space to bitmap pixels: the destination onto the source part.
    const double sx = double(sw) / dw, sy = double(sh) / dh;
    const cairo_matrix_t m{sx, 0, 0, sy, from.left - destination.left * sx, from.top - destination.top * sy};
    cairo_pattern_set_matrix(pattern, &m);
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_clip(cr); // the destination rectangle, on the path
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0f, 1.0f));
    cairo_restore(cr);
    impl_->NoteCairoStatus();
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(image);
}

void RenderTarget::PushLayer(const LayerParameters& parameters)
{
    if (!impl_->Ready())
        return;
    const RectF& b = parameters.contentBounds;
    Impl::Layer layer;
    if (!std::isfinite(b.left) || !std::isfinite(b.top) || !std::isfinite(b.right) || !std::isfinite(b.bottom) ||
        !std::isfinite(parameters.opacity) || !Invert(impl_->transform, layer.deviceToUser)) {
        impl_->Fail(D2DERR_BAD_NUMBER);
        return;
    }
    layer.opacity = std::clamp(parameters.opacity, 0.0f, 1.0f);
    layer.clipsAtPush = impl_->clips;
    if (parameters.opacityBrush && parameters.opacityBrush->GetBitmap()) {
        layer.hasBrush = true;
        layer.brush = *parameters.opacityBrush;
    }
    // The bounds as the device sees them, within what drawing may reach.
    const PointF corners[4] = {impl_->transform.TransformPoint({b.left, b.top}),
                               impl_->transform.TransformPoint({b.right, b.top}),
                               impl_->transform.TransformPoint({b.left, b.bottom}),
                               impl_->transform.TransformPoint({b.right, b.bottom})};
    float x1 = corners[0].x, y1 = corners[0].y, x2 = x1, y2 = y1;
    for (const PointF& p : corners) {
        x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    }
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    if (impl_->ClipInBlock(left, top, right, bottom)) {
        layer.left = std::max<std::int64_t>(left, static_cast<std::int64_t>(std::floor(x1)) + impl_->area.originX);
        layer.top = std::max<std::int64_t>(top, static_cast<std::int64_t>(std::floor(y1)) + impl_->area.originY);
        layer.right = std::min<std::int64_t>(right, static_cast<std::int64_t>(std::ceil(x2)) + impl_->area.originX);
        layer.bottom = std::min<std::int64_t>(bottom, static_cast<std::int64_t>(std::ceil(y2)) + impl_->area.originY);
    }
    const PixelBuffer& whole = impl_->buffer;
    if (layer.right > layer.left && layer.bottom > layer.top) {
        const std::size_t rowBytes = static_cast<std::size_t>(layer.right - layer.left) * 4;
        layer.saved.resize(rowBytes * static_cast<std::size_t>(layer.bottom - layer.top));
        cairo_surface_flush(impl_->surface);
        for (std::int64_t y = layer.top; y < layer.bottom; ++y) {
            std::uint8_t* row = whole.pixels + y * whole.stride + layer.left * 4;
            std::memcpy(layer.saved.data() + static_cast<std::size_t>(y - layer.top) * rowBytes, row, rowBytes);
            std::memset(row, 0, rowBytes);
        }
        cairo_surface_mark_dirty(impl_->surface);
    } else {
        layer.left = layer.right = layer.top = layer.bottom = 0;
    }
    // Drawing outside the bounds is dropped, as a layer holds nothing there.
    cairo_save(impl_->cr);
    ++impl_->clips;
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
    cairo_clip(impl_->cr);
    impl_->ApplyState();
    impl_->layers.push_back(std::move(layer));
}

void RenderTarget::PopLayer()
{
    if (!impl_->drawing || impl_->layers.empty() || impl_->clips != impl_->layers.back().clipsAtPush + 1) {
        impl_->Fail(D2DERR_WRONG_STATE);
        return;
    }
    cairo_restore(impl_->cr);
    --impl_->clips;
    impl_->ApplyState();
    if (impl_->layers.back().right > impl_->layers.back().left)
        impl_->Compose(impl_->layers.back());
    impl_->layers.pop_back();
}

void RenderTarget::FillRoundedRectangle(const RoundedRect& rect, const SolidColorBrush& brush)
{
    if (impl_->Ready() && impl_->AddRoundedRectangle(rect))
        impl_->Fill(brush);
}

void RenderTarget::DrawRoundedRectangle(const RoundedRect& rect, const SolidColorBrush& brush, float strokeWidth,
                                        const StrokeStyle* style)
{
    if (impl_->Ready() && impl_->AddRoundedRectangle(rect))
        impl_->Stroke(brush, strokeWidth, style);
}

HRESULT RenderTarget::CreateCompatibleRenderTarget(SizeF size, std::shared_ptr<BitmapRenderTarget>& target)
{
    target.reset();
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 1.0f || size.height < 1.0f ||
        size.width > 65536.0f || size.height > 65536.0f)
        return E_INVALIDARG;
    const SizeU pixels{static_cast<std::uint32_t>(std::ceil(size.width)),
                       static_cast<std::uint32_t>(std::ceil(size.height))};
    try {
        target = std::make_shared<BitmapRenderTarget>(std::make_shared<TargetBitmap>(pixels));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT RenderTarget::CreateBitmap(SizeU size, BitmapFormat format, const void* data, std::uint32_t stride,
                                   std::shared_ptr<TargetBitmap>& bitmap)
{
    bitmap.reset();
    if (size.width == 0 || size.height == 0 || size.width > 65536 || size.height > 65536)
        return E_INVALIDARG;
    try {
        auto made = std::make_shared<TargetBitmap>(size, format);
        if (data) {
            if (HRESULT hr = made->CopyFromMemory(nullptr, data, stride); Failed(hr))
                return hr;
        }
        bitmap = std::move(made);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT RenderTarget::CreateBitmapBrush(const std::shared_ptr<TargetBitmap>& bitmap, ExtendMode extendX,
                                        ExtendMode extendY, InterpolationMode interpolation,
                                        std::shared_ptr<BitmapBrush>& brush)
{
    brush.reset();
    if (!bitmap)
        return E_INVALIDARG;
    brush = std::make_shared<BitmapBrush>(bitmap, extendX, extendY, interpolation);
    return S_OK;
}

TargetBitmap::TargetBitmap(SizeU size, BitmapFormat format)
    : size_(size), format_(format), stride_(RowStride(size, format)), pixels_(std::size_t(stride_) * size.height, 0)
{
}

HRESULT TargetBitmap::CopyFromMemory(const RectL* rect, const void* data, std::uint32_t stride)
{
    const RectL whole{0, 0, static_cast<std::int32_t>(size_.width), static_cast<std::int32_t>(size_.height)};
    const RectL area = rect ? *rect : whole;
    if (!data || area.right <= area.left || area.bottom <= area.top || area.left < 0 || area.top < 0 ||
        area.right > whole.right || area.bottom > whole.bottom)
        return E_INVALIDARG;
    const std::size_t pixelBytes = format_ == BitmapFormat::A8 ? 1 : 4;
    const std::size_t rowBytes = static_cast<std::size_t>(area.right - area.left) * pixelBytes;
    if (stride < rowBytes)
        return E_INVALIDARG;
    const auto* from = static_cast<const std::uint8_t*>(data);
    for (std::int32_t y = area.top; y < area.bottom; ++y, from += stride)
        std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(area.left) * pixelBytes,
                    from, rowBytes);
    return S_OK;
}

BitmapRenderTarget::BitmapRenderTarget(const std::shared_ptr<TargetBitmap>& bitmap)
    : RenderTarget(bitmap->Pixels(), bitmap), bitmap_(bitmap)
{
}

HRESULT BitmapRenderTarget::GetBitmap(std::shared_ptr<TargetBitmap>& bitmap) const
{
    bitmap = bitmap_;
    return S_OK;
}

void RenderTarget::FillEllipse(const Ellipse& ellipse, const SolidColorBrush& brush)
{
    if (!impl_->Ready() || !impl_->AddEllipse(ellipse))
        return;
    if (ellipse.radiusX == 0.0f || ellipse.radiusY == 0.0f) {
        cairo_new_path(impl_->cr);
        return;
    }
    impl_->Fill(brush);
}

void RenderTarget::DrawEllipse(const Ellipse& ellipse, const SolidColorBrush& brush, float strokeWidth,
                               const StrokeStyle* style)
{
    if (impl_->Ready() && impl_->AddEllipse(ellipse))
        impl_->Stroke(brush, strokeWidth, style);
}

void RenderTarget::DrawTextLayout(PointF origin, const TextLayout& layout, const SolidColorBrush& brush)
{
    if (!impl_->Ready())
        return;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) {
        impl_->Fail(D2DERR_BAD_NUMBER);
        return;
    }
    impl_->SetSource(brush);
    RenderTextLayout(impl_->cr, layout, origin);
    impl_->NoteCairoStatus();
}

void RenderTarget::DrawImage(Image& image, PointF offset, InterpolationMode mode)
{
    if (!impl_->Ready())
        return;
    // The picture lands only inside the clip (the pushed clips and what shows of the target),
    // in the target's own place of the block.
    cairo_save(impl_->cr);
    cairo_identity_matrix(impl_->cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(impl_->cr, &x1, &y1, &x2, &y2);
    cairo_restore(impl_->cr);
    const PixelBuffer& whole = impl_->buffer;
    const auto left = static_cast<std::int64_t>(std::max(0.0, std::floor(x1 + impl_->area.originX)));
    const auto top = static_cast<std::int64_t>(std::max(0.0, std::floor(y1 + impl_->area.originY)));
    const auto right = static_cast<std::int64_t>(std::min<double>(whole.width, std::ceil(x2 + impl_->area.originX)));
    const auto bottom = static_cast<std::int64_t>(std::min<double>(whole.height, std::ceil(y2 + impl_->area.originY)));
    if (right <= left || bottom <= top)
        return;
    const PixelBuffer part{whole.pixels + top * whole.stride + left * 4, static_cast<std::uint32_t>(right - left),
                           static_cast<std::uint32_t>(bottom - top), whole.stride};
    const PointF moved{offset.x + static_cast<float>(impl_->area.originX - left),
                       offset.y + static_cast<float>(impl_->area.originY - top)};
    cairo_surface_flush(impl_->surface);
    const HRESULT hr = effects_internal::DrawImageToPixels(part, impl_->transform, image, moved, mode,
                                                           impl_->blend == PrimitiveBlend::Copy);
    cairo_surface_mark_dirty(impl_->surface);
    if (Failed(hr))
        impl_->Fail(hr);
}

} // namespace platform::gfx
