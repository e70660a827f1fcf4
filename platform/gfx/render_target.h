// A drawing target over a block of 32-bit pixels in memory: blue, green, red, alpha bytes in
// that order with premultiplied alpha, rows top to bottom, any stride that is a multiple of
// 4 and holds a row. Drawing happens between BeginDraw and EndDraw; EndDraw reports the first
// failure of the pass (a call outside a pass, a geometry that is not complete, a drawing error)
// and leaves every finished pixel in the block. Shapes are anti-aliased unless switched off:
// an edge pixel receives the share of its area the shape covers. A target belongs to one
// thread; the block must outlive it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/effect_impl.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/types.h"
#include "platform/result.h"

namespace platform::gfx {

class TextLayout;
class Image;
enum class InterpolationMode : std::uint32_t;

struct PixelBuffer {
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
};

// Where a target whose pixels move between passes draws (a window's part of its top-level
// window's back buffer): asked for at every BeginDraw and size query.
struct DrawingArea {
    PixelBuffer buffer;          // the whole block
    std::int32_t originX = 0;    // where the target's (0, 0) falls in the block
    std::int32_t originY = 0;
    SizeU size;                  // the target's size
    std::vector<RectF> visible;  // target coordinates; drawing elsewhere is dropped
    std::shared_ptr<void> keep;  // holds the block while it is drawn into
};

enum class AntialiasMode { PerPrimitive, Aliased };

struct RenderingParams;

// How a drawing meets what is there: laid over it, or replacing it (colour and alpha) where
// the drawing covers.
enum class PrimitiveBlend { SourceOver, Copy };

// What SaveDrawingState keeps: the transform, the anti-aliasing mode, the primitive blend and
// the text rendering parameters.
class DrawingStateBlock {
public:
    Matrix3x2F transform;
    AntialiasMode antialias = AntialiasMode::PerPrimitive;
    PrimitiveBlend blend = PrimitiveBlend::SourceOver;
    std::shared_ptr<const RenderingParams> textParams;
};

// A rectangle with elliptic corners; radii beyond half the rectangle's size are taken as half.
struct RoundedRect {
    RectF rect;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
};

// How a bitmap brush paints beyond its bitmap's edges.
enum class ExtendMode { Clamp, Wrap, Mirror };

// What a target bitmap holds per pixel: premultiplied blue, green, red, alpha bytes, or one
// alpha byte (an alpha-only bitmap, for masks: straight and premultiplied are the same).
enum class BitmapFormat { Bgra, A8 };

// The pixels of a compatible target or of a bitmap made from memory, which bitmap brushes,
// layers and DrawBitmap read. Rows are width × 4 bytes (BGRA) or the width rounded up to a
// multiple of 4 (A8). The target and its brushes share them.
class TargetBitmap {
public:
    explicit TargetBitmap(SizeU size, BitmapFormat format = BitmapFormat::Bgra);
    SizeU GetPixelSize() const { return size_; }
    BitmapFormat GetFormat() const { return format_; }
    PixelBuffer Pixels() { return {pixels_.data(), size_.width, size_.height, stride_}; }
    // Rows of the bitmap's own layout into `rect` (null: the whole bitmap). E_INVALIDARG for
    // null data, a rectangle outside the bitmap or a stride shorter than its rows.
    HRESULT CopyFromMemory(const RectL* rect, const void* data, std::uint32_t stride);

private:
    SizeU size_;
    BitmapFormat format_;
    std::uint32_t stride_;
    std::vector<std::uint8_t> pixels_;
};

// Paints with a bitmap laid from the origin of the space it is drawn in (the target's
// transform applies, after the brush's own), repeated, mirrored or clamped beyond its edges
// along each axis. An alpha-only bitmap paints black of its alpha.
class BitmapBrush {
public:
    BitmapBrush(std::shared_ptr<TargetBitmap> bitmap, ExtendMode extendX, ExtendMode extendY,
                InterpolationMode interpolation)
        : bitmap_(std::move(bitmap)), extendX_(extendX), extendY_(extendY), interpolation_(interpolation)
    {
    }
    const std::shared_ptr<TargetBitmap>& GetBitmap() const { return bitmap_; }
    void SetBitmap(std::shared_ptr<TargetBitmap> bitmap) { bitmap_ = std::move(bitmap); }
    ExtendMode GetExtendModeX() const { return extendX_; }
    ExtendMode GetExtendModeY() const { return extendY_; }
    void SetExtendModes(ExtendMode x, ExtendMode y)
    {
        extendX_ = x;
        extendY_ = y;
    }
    InterpolationMode GetInterpolationMode() const { return interpolation_; }
    // Moves the bitmap within the space it is drawn in (brush space to that space).
    void SetTransform(const Matrix3x2F& transform) { transform_ = transform; }
    const Matrix3x2F& GetTransform() const { return transform_; }

private:
    std::shared_ptr<TargetBitmap> bitmap_;
    ExtendMode extendX_;
    ExtendMode extendY_;
    InterpolationMode interpolation_;
    Matrix3x2F transform_;
};

// A layer: until its pop, drawing goes into a transparent layer over `contentBounds` (in the
// space of the transform at the push), which the pop then lays over what was there, each
// pixel weighted by the opacity brush's alpha at its centre (nearest pixel; null: no brush)
// and by the opacity.
struct LayerParameters {
    RectF contentBounds;
    const BitmapBrush* opacityBrush = nullptr;
    AntialiasMode maskAntialias = AntialiasMode::Aliased;
    float opacity = 1.0f;
};

class BitmapRenderTarget;

class SolidColorBrush {
public:
    explicit SolidColorBrush(const ColorF& color) : color_(color) {}
    void SetColor(const ColorF& color) { color_ = color; }
    const ColorF& GetColor() const { return color_; }

private:
    ColorF color_;
};

class RenderTarget {
public:
    // Made by the factory. `owner` (may be null) is kept alive as long as the target: the
    // holder of the pixel block.
    explicit RenderTarget(const PixelBuffer& target, std::shared_ptr<void> owner = nullptr);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    SizeU GetPixelSize() const;

    void BeginDraw();
    // D2DERR_WRONG_STATE without a pass or after misuse within it; D2DERR_BAD_NUMBER for a
    // coordinate or transform that is not finite; E_OUTOFMEMORY when drawing ran out of memory.
    HRESULT EndDraw();

    // Sets every pixel to the colour, whatever the transform.
    void Clear(const ColorF& color);
    void SetTransform(const Matrix3x2F& transform);
    Matrix3x2F GetTransform() const;
    void SetAntialiasMode(AntialiasMode mode);
    AntialiasMode GetAntialiasMode() const;
    void SetPrimitiveBlend(PrimitiveBlend blend);
    PrimitiveBlend GetPrimitiveBlend() const;

    void SaveDrawingState(DrawingStateBlock& block) const;
    void RestoreDrawingState(const DrawingStateBlock& block);
    // Text drawn afterwards follows these parameters (null: the target's defaults).
    void SetTextRenderingParams(std::shared_ptr<const RenderingParams> params);
    std::shared_ptr<const RenderingParams> GetTextRenderingParams() const;
    // Drawing is clipped to the rectangle (under the transform's translation and scale) until
    // the matching pop; clips nest. A pop without a push, or a pass ending with a clip still
    // pushed, is a misuse that fails EndDraw.
    void PushAxisAlignedClip(const RectF& rect, AntialiasMode mode);
    void PopAxisAlignedClip();

    HRESULT CreateSolidColorBrush(const ColorF& color, std::shared_ptr<SolidColorBrush>& brush);
    // A transparent target of the size (whole pixels, rounded up) that draws into a bitmap of
    // its own, for bitmap brushes. E_INVALIDARG for a size below one pixel or not finite.
    HRESULT CreateCompatibleRenderTarget(SizeF size, std::shared_ptr<BitmapRenderTarget>& target);
    // A bitmap of the size and format from rows in memory (null data: zeroed). E_INVALIDARG
    // for an empty size or a stride shorter than a row.
    HRESULT CreateBitmap(SizeU size, BitmapFormat format, const void* data, std::uint32_t stride,
                         std::shared_ptr<TargetBitmap>& bitmap);
    // E_INVALIDARG without a bitmap.
    HRESULT CreateBitmapBrush(const std::shared_ptr<TargetBitmap>& bitmap, ExtendMode extendX, ExtendMode extendY,
                              InterpolationMode interpolation, std::shared_ptr<BitmapBrush>& brush);

    // Filled figures of the geometry in its fill mode; hollow figures are skipped.
    void FillGeometry(const Geometry& geometry, const SolidColorBrush& brush);
    // The outline of every figure, closed figures with a closing edge. A null style strokes
    // with flat caps and miter joins (limit 10).
    void DrawGeometry(const Geometry& geometry, const SolidColorBrush& brush, float strokeWidth = 1.0f,
                      const StrokeStyle* style = nullptr);
    void FillRectangle(const RectF& rect, const SolidColorBrush& brush);
    void DrawRectangle(const RectF& rect, const SolidColorBrush& brush, float strokeWidth = 1.0f,
                       const StrokeStyle* style = nullptr);
    // Paints the rectangle with the brush's bitmap.
    void FillRectangle(const RectF& rect, const BitmapBrush& brush);
    // The source part of the bitmap (null: all of it) stretched over the destination, at the
    // opacity. An alpha-only bitmap draws black of its alpha.
    void DrawBitmap(const TargetBitmap& bitmap, const RectF& destination, float opacity, InterpolationMode mode,
                    const RectF* source = nullptr);
    // Layers nest with the clips: a pop must match the latest push of its kind, and a pass
    // ending with a layer still pushed fails EndDraw.
    void PushLayer(const LayerParameters& parameters);
    void PopLayer();
    void FillRoundedRectangle(const RoundedRect& rect, const SolidColorBrush& brush);
    void DrawRoundedRectangle(const RoundedRect& rect, const SolidColorBrush& brush, float strokeWidth = 1.0f,
                              const StrokeStyle* style = nullptr);
    void FillEllipse(const Ellipse& ellipse, const SolidColorBrush& brush);
    void DrawEllipse(const Ellipse& ellipse, const SolidColorBrush& brush, float strokeWidth = 1.0f,
                     const StrokeStyle* style = nullptr);
    // The layout's text with its box's top-left corner at the origin; the text sits in the box
    // as the layout's alignments say. Text that neither wraps nor is trimmed may run past the
    // box: nothing is clipped.
    void DrawTextLayout(PointF origin, const TextLayout& layout, const SolidColorBrush& brush);
    // A picture of the effect graph (effects.h) laid over the target source-over, its origin
    // at `offset` moved by the transform, which may only translate here.
    void DrawImage(Image& image, PointF offset, InterpolationMode mode);

protected:
    // A target over a moving area: `source` gives it (false: nothing to draw into, every
    // drawing is dropped); `drawn` hears of each pass that ended well.
    using AreaSource = std::function<bool(DrawingArea&)>;
    using AreaDrawn = std::function<void(const DrawingArea&)>;
    RenderTarget(AreaSource source, AreaDrawn drawn);
    // Asked at each EndDraw of a pass that went well: a failure it returns becomes the
    // pass's result (what a lost device reports), and the pass is not shown.
    void SetPassCheck(std::function<HRESULT()> check);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A target made by CreateCompatibleRenderTarget: what it draws stays in its bitmap.
class BitmapRenderTarget : public RenderTarget {
public:
    explicit BitmapRenderTarget(const std::shared_ptr<TargetBitmap>& bitmap);
    HRESULT GetBitmap(std::shared_ptr<TargetBitmap>& bitmap) const;

private:
    std::shared_ptr<TargetBitmap> bitmap_;
};

} // namespace platform::gfx
