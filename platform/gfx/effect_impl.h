// What a custom effect implements and what the effect graph hands it. A custom effect is one
// draw transform with one input and one pixel shader: a C++ function run over rows of
// premultiplied float RGBA samples (see PixelShader). The graph makes the implementation
// through the creation function given at registration (effects.h), calls Initialize once,
// then SetDrawInfo on the transform node it was given, then PrepareForRender before each
// drawing that follows a change. Objects the graph hands over (context, graph, draw
// information) live as long as the effect object that made the implementation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/result.h"
#include "platform/system/guid.h"

namespace platform::gfx {

// A rectangle of whole pixels; right and bottom are exclusive.
struct RectL {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

inline bool operator==(const RectL& a, const RectL& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The interfaces an implementation object may be asked for.
enum class EffectInterface { Unknown, EffectImpl, DrawTransform, Transform, TransformNode };

// Reference counting and interface lookup, shared by every interface of an implementation.
class EffectUnknown {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    // Adds a reference on success; E_NOINTERFACE (and null) for what the object is not.
    virtual HRESULT QueryInterface(EffectInterface id, void** object) = 0;

protected:
    ~EffectUnknown() = default;
};

// A one-dimensional table of floats sampled with linear filtering and clamped at its ends,
// like a texture read by texture coordinate: coordinate u reads the table at u × size − 0.5.
class ResourceTexture {
public:
    explicit ResourceTexture(std::uint32_t size) : texels_(size, 0.0f) {}
    // E_INVALIDARG for null data or a count other than the texture's size.
    HRESULT Update(const float* data, std::uint32_t count);
    std::uint32_t Size() const { return static_cast<std::uint32_t>(texels_.size()); }
    const float* Texels() const { return texels_.data(); }

    float Sample(float u) const
    {
        const float last = static_cast<float>(texels_.size() - 1);
        float x = u * static_cast<float>(texels_.size()) - 0.5f;
        x = x < 0.0f ? 0.0f : (x > last ? last : x);
        const auto i = static_cast<std::uint32_t>(x);
        const std::uint32_t next = i + 1 < texels_.size() ? i + 1 : i;
        const float f = x - static_cast<float>(i);
        return texels_[i] + f * (texels_[next] - texels_[i]);
    }

private:
    std::vector<float> texels_;
};

// The only kind of resource texture the effects use: one dimension, one float channel.
struct ResourceTextureProperties {
    std::uint32_t extent = 0;
    std::uint32_t channels = 1;
    bool linearFilter = true;
    bool clamp = true;
};

constexpr std::uint32_t kShaderTextureSlots = 4;

// One row of a pixel shader's work. The shader reads each sample (premultiplied red, green,
// blue, alpha) and writes its result in place. The first sample's scene position is the
// centre of its pixel in the effect's own output, its texture coordinate the centre of the
// input pixel it was read from; both grow by 1 per sample along the row.
struct ShaderRow {
    float* pixels = nullptr;
    std::uint32_t count = 0;
    float sceneX = 0.0f;
    float sceneY = 0.0f;
    float texX = 0.0f;
    float texY = 0.0f;
    const std::uint8_t* constants = nullptr;
    std::uint32_t constantSize = 0;
    const ResourceTexture* const* textures = nullptr; // kShaderTextureSlots entries, null where unset
};

// A pixel shader. It may run on several rows at once from different threads.
using PixelShader = void (*)(const ShaderRow& row);

class DrawTransform;

// The effect's own graph: a custom effect puts its one transform node in it.
class TransformGraph {
public:
    // The node gains a reference; E_INVALIDARG for null, E_NOINTERFACE for a node that is
    // not a draw transform.
    HRESULT SetSingleTransformNode(EffectUnknown* node);
    DrawTransform* Node() const { return node_; }
    ~TransformGraph();

private:
    DrawTransform* node_ = nullptr;
};

// What the effect tells the graph about its drawing: the shader, its constants, its textures.
class DrawInfo {
public:
    // E_INVALIDARG for a shader id that no context has loaded.
    HRESULT SetPixelShader(const GUID& shaderId);
    // A copy of the bytes; E_INVALIDARG for null data with a non-zero size.
    HRESULT SetPixelShaderConstantBuffer(const std::uint8_t* data, std::uint32_t size);
    // Slot 0 is the input; E_INVALIDARG for slot 0 or beyond the last slot.
    HRESULT SetResourceTexture(std::uint32_t slot, const std::shared_ptr<ResourceTexture>& texture);

    PixelShader Shader() const { return shader_; }
    const std::vector<std::uint8_t>& Constants() const { return constants_; }
    const ResourceTexture* const* Textures() const { return textureTable_; }

private:
    PixelShader shader_ = nullptr;
    std::vector<std::uint8_t> constants_;
    std::shared_ptr<ResourceTexture> textures_[kShaderTextureSlots];
    const ResourceTexture* textureTable_[kShaderTextureSlots] = {};
};

// The services an effect gets at Initialize.
class EffectContext {
public:
    // Makes the shader known under the id, for every effect of the process. E_INVALIDARG for
    // a null shader.
    HRESULT LoadPixelShader(const GUID& shaderId, PixelShader shader);
    // E_INVALIDARG for anything but one channel of at least one texel, filtered linearly and
    // clamped, or for data of another size.
    HRESULT CreateResourceTexture(const ResourceTextureProperties& properties, const float* data,
                                  std::uint32_t count, std::shared_ptr<ResourceTexture>& texture);
};

// The shader loaded under an id, or null.
PixelShader FindLoadedPixelShader(const GUID& shaderId);

enum class ChangeType : std::uint32_t { None = 0, Properties = 1, Context = 2, Graph = 3 };

// The implementation interface of a custom effect.
class EffectImpl : public EffectUnknown {
public:
    virtual HRESULT Initialize(EffectContext* context, TransformGraph* graph) = 0;
    virtual HRESULT PrepareForRender(ChangeType changeType) = 0;
    virtual HRESULT SetGraph(TransformGraph* graph) = 0;

protected:
    ~EffectImpl() = default;
};

// A transform node that draws with a pixel shader.
class DrawTransform : public EffectUnknown {
public:
    virtual std::uint32_t GetInputCount() const = 0;
    virtual HRESULT MapOutputRectToInputRects(const RectL* outputRect, RectL* inputRects, std::uint32_t count) const = 0;
    virtual HRESULT MapInputRectsToOutputRect(const RectL* inputRects, const RectL* inputOpaqueSubRects,
                                              std::uint32_t count, RectL* outputRect, RectL* outputOpaqueSubRect) = 0;
    virtual HRESULT MapInvalidRect(std::uint32_t inputIndex, RectL invalidInputRect, RectL* invalidOutputRect) const = 0;
    virtual HRESULT SetDrawInfo(DrawInfo* drawInfo) = 0;

protected:
    ~DrawTransform() = default;
};

// Property access handed over at registration, one pair per property: set checks the size
// and stores, get reports the size in `actual` (when given) and copies into the buffer.
using PropertySetFunction = HRESULT (*)(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
using PropertyGetFunction = HRESULT (*)(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                        std::uint32_t* actual);

struct PropertyBinding {
    const char* propertyName = nullptr;
    PropertySetFunction setFunction = nullptr;
    PropertyGetFunction getFunction = nullptr;
};

// Makes an implementation object with one reference; E_OUTOFMEMORY and null when it cannot.
using EffectFactoryFunction = HRESULT (*)(EffectImpl** effect);

} // namespace platform::gfx
