#include "imageprocess/d2d_dither_effect.h"

namespace ImageProcess::D2D {

const GUID CLSID_DitherEffect = {0xE21D587A, 0xD6DB, 0x45FA, {0xA6, 0x4F, 0x91, 0x2B, 0x86, 0xB1, 0xCB, 0x4C}};
const GUID GUID_DitherPS = {0x5D92CAEB, 0x0FED, 0x44D7, {0x8E, 0x4F, 0xB1, 0x0A, 0x88, 0x32, 0x86, 0xB4}};

namespace {

constexpr EFFECT_PROPERTY_XML kProperties[] = {
    {"Enabled", "uint32", "0", "0", "1"},
    {"OffsetInSrc", "vector2", "(0.0, 0.0)", nullptr, nullptr},
    {"SrcSize", "vector2", "(0.0, 0.0)", nullptr, nullptr},
};

} // namespace

HRESULT DitherEffect::Register(platform::gfx::Factory* factory, const PropertyBinding* bindings)
{
    return RegisterEffect(factory, CLSID_DitherEffect, "Dither", kProperties, std::size(kProperties), bindings,
                          CreateEffectImpl);
}

const PropertyBinding* DitherEffect::Bindings()
{
    static const PropertyBinding bindings[] = {
        {"Enabled", SetEnabled, GetEnabled},
        {"OffsetInSrc", SetOffsetInSrc, GetOffsetInSrc},
        {"SrcSize", SetSrcSize, GetSrcSize},
    };
    return bindings;
}

HRESULT DitherEffect::CreateEffectImpl(EffectImpl** effect) { return CreateEffectObject<DitherEffect>(effect); }

HRESULT DitherEffect::SetEnabled(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    std::uint32_t value = 0;
    const HRESULT hr = ReadPropertyValue(data, size, value);
    if (Succeeded(hr))
        EffectFrom<DitherEffect>(effect).constants.enabled = value ? 1 : 0;
    return hr;
}

HRESULT DitherEffect::GetEnabled(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                 std::uint32_t* actual)
{
    return WritePropertyValue(EffectFrom<DitherEffect>(effect).constants.enabled, data, size, actual);
}

HRESULT DitherEffect::SetOffsetInSrc(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    return ReadPropertyValue(data, size, EffectFrom<DitherEffect>(effect).constants.offsetInSrc);
}

HRESULT DitherEffect::GetOffsetInSrc(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                     std::uint32_t* actual)
{
    return WritePropertyValue(EffectFrom<DitherEffect>(effect).constants.offsetInSrc, data, size, actual);
}

HRESULT DitherEffect::SetSrcSize(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    return ReadPropertyValue(data, size, EffectFrom<DitherEffect>(effect).constants.srcSize);
}

HRESULT DitherEffect::GetSrcSize(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                 std::uint32_t* actual)
{
    return WritePropertyValue(EffectFrom<DitherEffect>(effect).constants.srcSize, data, size, actual);
}

HRESULT DitherEffect::_initialize(EffectContext* context, TransformGraph* graph)
{
    constexpr const char* kSource = "ImageProcess::D2D::DitherEffect::_initialize";
    HRESULT hr = LoadPixelShader(context, GUID_DitherPS, "Dither");
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "Load GUID_DitherPS");
    hr = graph->SetSingleTransformNode(static_cast<platform::gfx::DrawTransform*>(this));
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "SetSingleTransformNode");
    return S_OK;
}

HRESULT DitherEffect::_prepareForRender(ChangeType)
{
    const HRESULT hr = drawInfo ? drawInfo->SetPixelShaderConstantBuffer(reinterpret_cast<const std::uint8_t*>(&constants),
                                                                         sizeof constants)
                                : D2DERR_NOT_INITIALIZED;
    if (Failed(hr))
        return ReportEffectError("ImageProcess::D2D::DitherEffect::_prepareForRender", hr,
                                 "SetPixelShaderConstantBuffer");
    return S_OK;
}

HRESULT DitherEffect::SetDrawInfoHook() { return drawInfo->SetPixelShader(GUID_DitherPS); }

} // namespace ImageProcess::D2D
