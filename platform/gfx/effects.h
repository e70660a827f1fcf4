// The effect graph: pictures computed on the processor from bitmaps through chains of
// effects, over premultiplied float RGBA, evaluated in row strips on all cores when drawn.
//
// An Image is anything an effect can take as input: a Bitmap (pixels uploaded from an imaging
// bitmap) or an Effect (its output). Effects are made on a drawing context by class id: the
// two built-in ones below, or a custom effect registered from its XML description with its
// property bindings and creation function (effect_impl.h). Creating a class that is not
// registered fails with D2DERR_EFFECT_IS_NOT_REGISTERED, so callers create, else register and
// create again. Properties are read and written by index, in the order of the description.
// A graph belongs to the thread of its drawing context; drawing it spreads the pixel work
// over worker threads and returns when it is done.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/effect_impl.h"
#include "platform/gfx/types.h"
#include "platform/imaging/bitmap.h"
#include "platform/imaging/color_context.h"

namespace platform::gfx {

class Factory;

enum class InterpolationMode : std::uint32_t { NearestNeighbor = 0, Linear = 1 };

class Image {
public:
    virtual ~Image() = default;

    // The drawing code's side (effects_render.h): Prepare runs on the caller's thread and
    // brings the graph up to date; Render may then run on many threads at once, writing the
    // premultiplied samples of `rect` (transparent outside the bounds) into rows of `stride`
    // floats.
    virtual HRESULT Prepare(int depth) = 0;
    virtual RectL Bounds() const = 0;
    virtual void Render(const RectL& rect, float* pixels, std::size_t stride) const = 0;
    // The alpha Render would write for `rect`, one float per pixel in rows of `stride`
    // floats: for a picture used only as a mask. By default the picture is rendered and its
    // alpha taken.
    virtual void RenderAlpha(const RectL& rect, float* alpha, std::size_t stride) const;
};

struct MappedRect {
    std::uint32_t pitch = 0;
    std::uint8_t* bits = nullptr;
};

// Pixels a drawing uses: 8- or 16-bit or float samples, premultiplied, the bitmap at (0, 0).
class Bitmap : public Image {
public:
    Bitmap(SizeU size, PixelFormat format);
    ~Bitmap() override;
    SizeU GetPixelSize() const { return size_; }
    PixelFormat GetPixelFormat() const { return format_; }
    // Rows of the bitmap's own layout into `rect` (null: the whole bitmap). E_INVALIDARG for
    // null data, a rectangle outside the bitmap or a stride shorter than its rows.
    HRESULT CopyFromMemory(const RectL* rect, const void* data, std::uint32_t stride);
    // The bitmap's own rows for the caller to write in place, in its layout (rows of `pitch`
    // bytes), valid while the bitmap lives and is not drawn; what is written shows in the next
    // drawing.
    HRESULT Map(MappedRect& mapped);
    // Runs `write` (top, bottom) over the rows of `rect` cut into strips, side by side on the
    // drawing layer's worker threads (the ones that draw it), for the caller to write those
    // rows in place as through Map; returns when every strip is written. E_INVALIDARG for an
    // empty rectangle or one outside the bitmap.
    HRESULT WriteRows(const RectL& rect, const std::function<void(std::int32_t, std::int32_t)>& write);
    // As WriteRows, but each band of rows is written when a drawing first reads it, on the
    // thread that reads it, so that its pixels are still in that processor's cache when read.
    // FlushRows writes the bands no drawing read; the caller flushes once drawn, and `write`
    // must work until then. Map, CopyFromMemory and WriteRows flush first.
    HRESULT DeferRows(const RectL& rect, std::function<void(std::int32_t, std::int32_t)> write);
    void FlushRows();

    HRESULT Prepare(int depth) override;
    RectL Bounds() const override;
    void Render(const RectL& rect, float* pixels, std::size_t stride) const override;
    // An alpha-only bitmap's bytes are read as they are.
    void RenderAlpha(const RectL& rect, float* alpha, std::size_t stride) const override;

private:
    friend HRESULT CreateBitmapFromWicBitmap(DrawingContext&, const std::shared_ptr<platform::BitmapSource>&,
                                             const PixelFormat*, std::shared_ptr<Bitmap>&);
    struct DeferredRows;
    // Writes the deferred bands that meet rows [top, bottom) and are not written yet.
    void WriteDeferred(std::int32_t top, std::int32_t bottom) const;

    SizeU size_;
    PixelFormat format_;
    std::uint32_t bytesPerPixel_;
    std::vector<std::uint8_t> pixels_;
    std::unique_ptr<DeferredRows> deferred_;
};

// A colour space for colour management: an ICC profile's bytes.
class ColorContext {
public:
    explicit ColorContext(std::vector<std::uint8_t> profile) : profile_(std::move(profile)) {}
    const std::vector<std::uint8_t>& ProfileBytes() const { return profile_; }

private:
    std::vector<std::uint8_t> profile_;
};

// A bitmap holding a copy of the source's pixels. Sources of 32bppPBGRA, 32bppPRGBA,
// 64bppPRGBA and 128bppPRGBAFloat are taken; `format` (null: the source's own) may name
// another layout of the same size, and the bytes are then read in that layout.
// D2DERR_UNSUPPORTED_PIXEL_FORMAT for other sources, E_INVALIDARG for a format of another
// size, the source's failure when it cannot be read.
HRESULT CreateBitmapFromWicBitmap(DrawingContext& context, const std::shared_ptr<platform::BitmapSource>& source,
                                  const PixelFormat* format, std::shared_ptr<Bitmap>& bitmap);

// The profile of an imaging colour context (an EXIF colour space gives its built-in profile);
// the context's failure when it has none, E_INVALIDARG for a profile that is not RGB.
HRESULT CreateColorContextFromWicColorContext(DrawingContext& context, const platform::ColorContext& wicContext,
                                              std::shared_ptr<ColorContext>& colorContext);

class Effect : public Image, public std::enable_shared_from_this<Effect> {
public:
    const GUID& ClassId() const { return classId_; }
    std::uint32_t GetInputCount() const { return static_cast<std::uint32_t>(inputs_.size()); }
    // E_INVALIDARG for an index beyond the inputs. A null input empties it: an effect with an
    // empty input draws nothing.
    HRESULT SetInput(std::uint32_t index, std::shared_ptr<Image> input);
    std::shared_ptr<Image> GetInput(std::uint32_t index) const;

    virtual std::uint32_t GetPropertyCount() const = 0;
    // Sizes and failures are the property's own (custom effects: its bindings'); E_INVALIDARG
    // for an index beyond the properties.
    virtual HRESULT SetValue(std::uint32_t index, const void* data, std::uint32_t size) = 0;
    virtual HRESULT GetValue(std::uint32_t index, void* data, std::uint32_t size) const = 0;
    // 0 for an index beyond the properties.
    virtual std::uint32_t GetValueSize(std::uint32_t index) const = 0;
    // Colour-context properties; E_INVALIDARG for other properties.
    virtual HRESULT SetColorContext(std::uint32_t index, std::shared_ptr<ColorContext> context);
    virtual HRESULT GetColorContext(std::uint32_t index, std::shared_ptr<ColorContext>& context) const;

    template <class T>
        requires(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>)
    HRESULT SetValue(std::uint32_t index, const T& value)
    {
        return SetValue(index, &value, sizeof value);
    }
    template <class T>
        requires(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>)
    HRESULT GetValue(std::uint32_t index, T& value) const
    {
        return GetValue(index, &value, sizeof value);
    }

    // The implementation object of a custom effect (no reference added); null for built-ins.
    virtual EffectImpl* GetImplementation() const { return nullptr; }

    RectL Bounds() const override { return bounds_; }

protected:
    Effect(const GUID& classId, std::uint32_t inputCount) : classId_(classId), inputs_(inputCount) {}
    // Prepares the inputs and sets the bounds to input 0's; false (bounds empty) without it.
    HRESULT PrepareInput(int depth, bool& hasInput);
    const Image* Input() const { return inputs_.empty() ? nullptr : inputs_[0].get(); }
    // Changes wait for the next drawing: a changed effect is prepared again.
    void MarkChanged() { changed_ = true; }
    bool changed_ = true;
    RectL bounds_;

private:
    GUID classId_;
    std::vector<std::shared_ptr<Image>> inputs_;
    bool preparing_ = false;
};

HRESULT CreateEffect(DrawingContext& context, const GUID& classId, std::shared_ptr<Effect>& effect);

// Colour management from a source to a destination colour space. Properties: 0 source
// colour context, 1 source rendering intent (uint32), 2 destination colour context,
// 3 destination rendering intent (uint32; 0 perceptual, 1 relative colorimetric, 2 saturation,
// 3 absolute colorimetric). A missing context means sRGB. Colours are taken out of
// premultiplied form, converted, clamped to 0..1 and premultiplied again.
extern const GUID kColorManagementEffect;
constexpr std::uint32_t kColorManagementSourceContext = 0;
constexpr std::uint32_t kColorManagementSourceIntent = 1;
constexpr std::uint32_t kColorManagementDestinationContext = 2;
constexpr std::uint32_t kColorManagementDestinationIntent = 3;

// Scaling about a centre point. Properties: 0 scale (two floats, above 0; default 1, 1),
// 1 centre point (two floats; default 0, 0), 2 interpolation (uint32: 0 nearest neighbour,
// 1 to 5 linear; default 1), 3 border (uint32: 0 soft, the picture fades out at its edges;
// 1 hard, edge pixels carry on; default 0). The output covers the scaled picture's whole pixels.
extern const GUID kScaleEffect;
constexpr std::uint32_t kScaleScale = 0;
constexpr std::uint32_t kScaleCenterPoint = 1;
constexpr std::uint32_t kScaleInterpolationMode = 2;
constexpr std::uint32_t kScaleBorderMode = 3;

// A picture multiplied, component by component, by the alpha of a mask: input 0 the picture,
// input 1 the mask (an A8Unorm bitmap, or any picture's alpha). No properties; the output has
// the picture's bounds and is transparent where either input is missing.
extern const GUID kAlphaMaskEffect;

// The picture laid over a chequered pattern of two opaque colours (premultiplied, four
// floats each), where it is transparent: the pattern is read as a wrapped bitmap of 2 × 2
// square cells, light at its top left, nearest-neighbour at each pixel's centre. Properties:
// 0 cell size (float, at least 1; default 8), 1 offset (two floats: where the pattern's top
// left sits in the output; default 0, 0), 2 light colour (default white), 3 dark colour
// (default mid grey). The output has the picture's bounds.
extern const GUID kChequerEffect;
constexpr std::uint32_t kChequerCellSize = 0;
constexpr std::uint32_t kChequerOffset = 1;
constexpr std::uint32_t kChequerLightColor = 2;
constexpr std::uint32_t kChequerDarkColor = 3;

// Registers a custom effect from its XML description (the root element Effect with the
// DisplayName property, an Inputs element of Input elements, and Property elements each with
// name, type and nested DisplayName, Default and optional Min and Max). Types: bool, int32,
// uint32, float, vector2, vector3, vector4. Each binding names a property of the description;
// a property without a binding is kept by the effect object. A class id registered already
// stays as it was. E_INVALIDARG for a null factory function, XML that does not read or a
// binding that names no property; the registry is unchanged then.
HRESULT RegisterEffectFromString(Factory& factory, const GUID& classId, const std::string& xml,
                                 std::span<const PropertyBinding> bindings, EffectFactoryFunction create);
// D2DERR_EFFECT_IS_NOT_REGISTERED when it is not.
HRESULT UnregisterEffect(Factory& factory, const GUID& classId);

enum class PropertyType { Bool, Int32, UInt32, Float, Vector2, Vector3, Vector4 };

struct EffectPropertyInfo {
    std::string name;
    PropertyType type = PropertyType::Float;
    std::vector<std::uint8_t> defaultValue; // the property's size; empty when not given
    std::vector<std::uint8_t> minValue;
    std::vector<std::uint8_t> maxValue;
};

struct RegisteredEffectInfo {
    std::string displayName;
    std::vector<std::string> inputs;
    std::vector<EffectPropertyInfo> properties;
};

// What the registry read from a class's description; D2DERR_EFFECT_IS_NOT_REGISTERED when absent.
HRESULT GetRegisteredEffectInfo(const GUID& classId, RegisteredEffectInfo& info);

// Evaluates the picture over `rect` into premultiplied red, green, blue, alpha floats, rows
// of rect's width (for tests and tools that read pixels back). The graph's failure, if any.
HRESULT ReadImagePixels(Image& image, const RectL& rect, std::vector<float>& pixels);
// The picture's extent, after bringing the graph up to date.
HRESULT GetImageBounds(Image& image, RectL& bounds);

} // namespace platform::gfx
