#include "imageprocess/d2d_fill_color_threshold_effect.h"

#include <algorithm>

namespace ImageProcess::D2D {

const GUID CLSID_FillColorThresholdEffect = {
    0x2DFA96C7, 0xD161, 0x46FE, {0xA6, 0xFE, 0xA0, 0x94, 0xC4, 0xAD, 0x83, 0x4F}};
const GUID GUID_FillColorThresholdPS = {0x70C8994B, 0xE244, 0x4C63, {0xA8, 0xBA, 0xA0, 0xEF, 0x7D, 0xE8, 0xA9, 0x43}};

namespace {

constexpr EFFECT_PROPERTY_XML kProperties[] = {
    {"ThresholdLo", "float", "0.0", "0.0", "1.0"},
    {"ThresholdHi", "float", "1.0", "0.0", "1.0"},
    {"ColorLo", "vector4", "(0.0, 0.0, 0.0, 0.0)", nullptr, nullptr},
    {"ColorHi", "vector4", "(0.0, 0.0, 0.0, 0.0)", nullptr, nullptr},
};

HRESULT SetThreshold(float& field, const std::uint8_t* data, std::uint32_t size)
{
    float value = 0.0f;
    const HRESULT hr = ReadPropertyValue(data, size, value);
    if (Succeeded(hr))
        field = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    return hr;
}

FillColorThresholdEffect& Self(EffectImpl* effect) { return EffectFrom<FillColorThresholdEffect>(effect); }
const FillColorThresholdEffect& Self(const EffectImpl* effect) { return EffectFrom<FillColorThresholdEffect>(effect); }

} // namespace

HRESULT FillColorThresholdEffect::Register(platform::gfx::Factory* factory, const PropertyBinding* bindings)
{
    return RegisterEffect(factory, CLSID_FillColorThresholdEffect, "FillColorThreshold", kProperties,
                          std::size(kProperties), bindings, CreateEffectImpl);
}

const PropertyBinding* FillColorThresholdEffect::Bindings()
{
    static const PropertyBinding bindings[] = {
        {"ThresholdLo", SetThresholdLo, GetThresholdLo},
        {"ThresholdHi", SetThresholdHi, GetThresholdHi},
        {"ColorLo", SetColorLo, GetColorLo},
        {"ColorHi", SetColorHi, GetColorHi},
    };
    return bindings;
}

HRESULT FillColorThresholdEffect::CreateEffectImpl(EffectImpl** effect)
{
    return CreateEffectObject<FillColorThresholdEffect>(effect);
}

HRESULT FillColorThresholdEffect::SetThresholdLo(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    return SetThreshold(Self(effect).constants.tLo, data, size);
}

HRESULT FillColorThresholdEffect::GetThresholdLo(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                                 std::uint32_t* actual)
{
    return WritePropertyValue(Self(effect).constants.tLo, data, size, actual);
}

HRESULT FillColorThresholdEffect::SetThresholdHi(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    return SetThreshold(Self(effect).constants.tHi, data, size);
}

HRESULT FillColorThresholdEffect::GetThresholdHi(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                                 std::uint32_t* actual)
{
    return WritePropertyValue(Self(effect).constants.tHi, data, size, actual);
}

HRESULT FillColorThresholdEffect::SetColorLo(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    return ReadPropertyValue(data, size, Self(effect).constants.cLo);
}

HRESULT FillColorThresholdEffect::GetColorLo(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                             std::uint32_t* actual)
{
    return WritePropertyValue(Self(effect).constants.cLo, data, size, actual);
}

HRESULT FillColorThresholdEffect::SetColorHi(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    return ReadPropertyValue(data, size, Self(effect).constants.cHi);
}

HRESULT FillColorThresholdEffect::GetColorHi(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                             std::uint32_t* actual)
{
    return WritePropertyValue(Self(effect).constants.cHi, data, size, actual);
}

HRESULT FillColorThresholdEffect::_initialize(EffectContext* context, TransformGraph* graph)
{
    constexpr const char* kSource = "ImageProcess::D2D::FillColorThresholdEffect::_initialize";
    HRESULT hr = LoadPixelShader(context, GUID_FillColorThresholdPS, "FillColorThreshold");
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "Load GUID_FillColorThresholdPS");
    hr = graph->SetSingleTransformNode(static_cast<platform::gfx::DrawTransform*>(this));
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "SetSingleTransformNode");
    return S_OK;
}

HRESULT FillColorThresholdEffect::_prepareForRender(ChangeType)
{
    return drawInfo ? drawInfo->SetPixelShaderConstantBuffer(reinterpret_cast<const std::uint8_t*>(&constants),
                                                             sizeof constants)
                    : D2DERR_NOT_INITIALIZED;
}

HRESULT FillColorThresholdEffect::SetDrawInfoHook() { return drawInfo->SetPixelShader(GUID_FillColorThresholdPS); }

} // namespace ImageProcess::D2D
