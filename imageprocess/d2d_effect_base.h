// The frame every custom display effect stands on: one object with one reference count that
// is at once the effect implementation and its single draw transform (one input, one pixel
// shader, every pixel kept in place), the registration description built from one template,
// the pixel shaders looked up among the program's shader resources, and the shape of the
// property set and get functions the registrations bind.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/gfx/effect_impl.h"
#include "platform/gfx/effects.h"
#include "platform/gfx/factory.h"
#include "platform/result.h"

namespace ImageProcess::D2D {

using platform::gfx::ChangeType;
using platform::gfx::DrawInfo;
using platform::gfx::EffectContext;
using platform::gfx::EffectImpl;
using platform::gfx::EffectInterface;
using platform::gfx::PropertyBinding;
using platform::gfx::RectL;
using platform::gfx::TransformGraph;

class IUnknownImpl {
protected:
    std::uint32_t refCount = 1;
};

class BaseEffect : public EffectImpl {
public:
    // E_INVALIDARG for a null argument; keeps the context and runs _initialize.
    HRESULT Initialize(EffectContext* context, TransformGraph* graph) override;
    HRESULT PrepareForRender(ChangeType changeType) override;
    // E_INVALIDARG for null, else _setGraph.
    HRESULT SetGraph(TransformGraph* graph) override;

protected:
    virtual HRESULT _initialize(EffectContext* context, TransformGraph* graph) = 0;
    virtual HRESULT _prepareForRender(ChangeType changeType) = 0;
    virtual HRESULT _setGraph(TransformGraph*) { return E_NOTIMPL; }

    EffectContext* effectContext = nullptr;
};

class BasePixelVertexEffect : public IUnknownImpl, public BaseEffect, public platform::gfx::DrawTransform {
public:
    std::uint32_t AddRef() override;
    // The last release deletes the effect.
    std::uint32_t Release() override;
    HRESULT QueryInterface(EffectInterface id, void** object) override;

    std::uint32_t GetInputCount() const override { return 1; }
    HRESULT MapOutputRectToInputRects(const RectL* outputRect, RectL* inputRects, std::uint32_t count) const override;
    HRESULT MapInputRectsToOutputRect(const RectL* inputRects, const RectL* inputOpaqueSubRects, std::uint32_t count,
                                      RectL* outputRect, RectL* outputOpaqueSubRect) override;
    HRESULT MapInvalidRect(std::uint32_t inputIndex, RectL invalidInputRect, RectL* invalidOutputRect) const override;
    // E_INVALIDARG for null; keeps it and runs SetDrawInfoHook.
    HRESULT SetDrawInfo(DrawInfo* info) override;

    const RectL& InputRect() const { return inputRect; }
    std::uint32_t ReferenceCount() const { return refCount; }

protected:
    virtual ~BasePixelVertexEffect() = default;
    // Sets the effect's pixel shader on the draw information.
    virtual HRESULT SetDrawInfoHook() = 0;

    RectL inputRect;
    DrawInfo* drawInfo = nullptr;
};

// Reports "Error: 0x%.8X. Source: <what>" under the source and returns the code.
HRESULT ReportEffectError(const char* source, HRESULT hr, const char* what);

// Hands the shader resource "shader_<name>_ps" to the context under the shader id; the
// lookup's failure when the program has no such resource, E_INVALIDARG for a null context.
HRESULT LoadPixelShader(EffectContext* context, const GUID& shaderId, const std::string& effectName);

// One property as the registration description gives it; null limits are left out.
struct EFFECT_PROPERTY_XML {
    const char* name;
    const char* type;
    const char* defaultValue;
    const char* minValue;
    const char* maxValue;
};

// The registration description of an effect with one input "source" and the properties.
std::string BuildEffectXml(const char* effectName, const EFFECT_PROPERTY_XML* properties, std::size_t count);

// Registers the effect's class on the factory; E_INVALIDARG for a null factory or bindings.
HRESULT RegisterEffect(platform::gfx::Factory* factory, const GUID& classId, const char* effectName,
                       const EFFECT_PROPERTY_XML* properties, std::size_t count, const PropertyBinding* bindings,
                       platform::gfx::EffectFactoryFunction create);

// The shape of the property functions: a set needs exactly the value's size (E_INVALIDARG
// otherwise); a get reports the size in `actual` when given, and with a buffer of a non-zero
// size copies the value or, when the buffer is smaller, fails with
// STRSAFE_E_INSUFFICIENT_BUFFER.
template <class T>
HRESULT ReadPropertyValue(const std::uint8_t* data, std::uint32_t size, T& value)
{
    if (!data || size != sizeof(T))
        return E_INVALIDARG;
    std::memcpy(&value, data, sizeof(T));
    return S_OK;
}

template <class T>
HRESULT WritePropertyValue(const T& value, std::uint8_t* data, std::uint32_t size, std::uint32_t* actual)
{
    if (actual)
        *actual = sizeof(T);
    if (data && size != 0) {
        if (size < sizeof(T))
            return STRSAFE_E_INSUFFICIENT_BUFFER;
        std::memcpy(data, &value, sizeof(T));
    }
    return S_OK;
}

// The concrete effect behind the implementation pointer a property function receives.
template <class Effect>
Effect& EffectFrom(EffectImpl* effect)
{
    return static_cast<Effect&>(static_cast<BaseEffect&>(*effect));
}
template <class Effect>
const Effect& EffectFrom(const EffectImpl* effect)
{
    return static_cast<const Effect&>(static_cast<const BaseEffect&>(*effect));
}

// Makes the effect for the graph: E_OUTOFMEMORY and null when it cannot be allocated.
template <class Effect>
HRESULT CreateEffectObject(EffectImpl** effect)
{
    if (!effect)
        return E_INVALIDARG;
    Effect* made = new (std::nothrow) Effect();
    *effect = made ? static_cast<EffectImpl*>(static_cast<BaseEffect*>(made)) : nullptr;
    return made ? S_OK : E_OUTOFMEMORY;
}

} // namespace ImageProcess::D2D
