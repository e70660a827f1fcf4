#include "imageprocess/d2d_raw_exposure_effect.h"

#include <algorithm>
#include <cmath>

namespace ImageProcess::D2D {

const GUID CLSID_RawExposureEffect = {0x4BB9903B, 0x2C98, 0x41A3, {0x82, 0x5D, 0xD3, 0x6C, 0x32, 0x0E, 0x42, 0x25}};
const GUID GUID_RawExposurePS = {0x6E7C8700, 0xBB7E, 0x4AEE, {0xA7, 0x5F, 0x7A, 0x6F, 0xF7, 0x51, 0xC1, 0x95}};

namespace {

constexpr EFFECT_PROPERTY_XML kProperties[] = {
    {"Enabled", "uint32", "0", "0", "1"},
    {"IsFakeRaw", "uint32", "0", "0", "1"},
    {"ExpMul", "float", "1.0", "0.0", nullptr},
    {"RawMax", "float", "1.0", "0.0", "1.0"},
};

constexpr const char* kUpdateSource = "ImageProcess::D2D::RawExposureEffect::updateRes";

HRESULT SetFlag(std::uint32_t& field, const std::uint8_t* data, std::uint32_t size)
{
    std::uint32_t value = 0;
    const HRESULT hr = ReadPropertyValue(data, size, value);
    if (Succeeded(hr))
        field = value ? 1 : 0;
    return hr;
}

} // namespace

HRESULT RawExposureEffect::Register(platform::gfx::Factory* factory, const PropertyBinding* bindings)
{
    return RegisterEffect(factory, CLSID_RawExposureEffect, "RawExposure", kProperties, std::size(kProperties),
                          bindings, CreateEffectImpl);
}

const PropertyBinding* RawExposureEffect::Bindings()
{
    static const PropertyBinding bindings[] = {
        {"Enabled", SetEnabled, GetEnabled},
        {"IsFakeRaw", SetIsFakeRaw, GetIsFakeRaw},
        {"ExpMul", SetExpMul, GetExpMul},
        {"RawMax", SetRawMax, GetRawMax},
    };
    return bindings;
}

HRESULT RawExposureEffect::CreateEffectImpl(EffectImpl** effect)
{
    return CreateEffectObject<RawExposureEffect>(effect);
}

HRESULT RawExposureEffect::SetEnabled(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    return SetFlag(EffectFrom<RawExposureEffect>(effect).constants.enabled, data, size);
}

HRESULT RawExposureEffect::GetEnabled(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                      std::uint32_t* actual)
{
    return WritePropertyValue(EffectFrom<RawExposureEffect>(effect).constants.enabled, data, size, actual);
}

HRESULT RawExposureEffect::SetIsFakeRaw(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    return SetFlag(EffectFrom<RawExposureEffect>(effect).constants.isFakeRaw, data, size);
}

HRESULT RawExposureEffect::GetIsFakeRaw(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                        std::uint32_t* actual)
{
    return WritePropertyValue(EffectFrom<RawExposureEffect>(effect).constants.isFakeRaw, data, size, actual);
}

HRESULT RawExposureEffect::SetExpMul(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    float value = 0.0f;
    HRESULT hr = ReadPropertyValue(data, size, value);
    if (Failed(hr))
        return hr;
    RawExposureEffect& self = EffectFrom<RawExposureEffect>(effect);
    self.constants.expMul = value >= 1e-12f ? value : 1e-12f;
    return self.updateRes();
}

HRESULT RawExposureEffect::GetExpMul(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                     std::uint32_t* actual)
{
    return WritePropertyValue(EffectFrom<RawExposureEffect>(effect).constants.expMul, data, size, actual);
}

HRESULT RawExposureEffect::SetRawMax(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size)
{
    float value = 0.0f;
    HRESULT hr = ReadPropertyValue(data, size, value);
    if (Failed(hr))
        return hr;
    RawExposureEffect& self = EffectFrom<RawExposureEffect>(effect);
    self.rawMax = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    return self.updateRes();
}

HRESULT RawExposureEffect::GetRawMax(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                     std::uint32_t* actual)
{
    return WritePropertyValue(EffectFrom<RawExposureEffect>(effect).rawMax, data, size, actual);
}

double RawExposureEffect::WhitePoint(float expMul, float rawMax)
{
    return std::clamp(static_cast<double>(expMul) * rawMax, 1.0, kToneCurveWhite);
}

std::vector<float> RawExposureEffect::ToneCurve(float expMul, float rawMax)
{
    const double w = WhitePoint(expMul, rawMax);
    const double e = ((2.51 * w + 0.03) * w - 0.14 - 0.59 * w) / (w * w);
    std::vector<float> curve(kCurveTexels);
    for (std::uint32_t i = 0; i < kCurveTexels; ++i) {
        const double x = static_cast<double>(expMul) * i / 8192.0;
        curve[i] = static_cast<float>(x * (2.51 * x + 0.03) / ((e * x + 0.59) * x + 0.14));
    }
    return curve;
}

std::vector<float> RawExposureEffect::DisplayCurve()
{
    std::vector<float> curve(kCurveTexels);
    for (std::uint32_t j = 0; j < kCurveTexels; ++j) {
        const double x = j / 8192.0;
        curve[j] = static_cast<float>(x < 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055);
    }
    return curve;
}

HRESULT RawExposureEffect::updateRes()
{
    if (!m_txACESLut || !m_txGammaLut)
        return S_OK;
    const std::vector<float> tone = ToneCurve(constants.expMul, rawMax);
    HRESULT hr = m_txACESLut->Update(tone.data(), kCurveTexels);
    if (Failed(hr))
        return ReportEffectError(kUpdateSource, hr, "Update m_txACESLut");
    const std::vector<float> display = DisplayCurve();
    hr = m_txGammaLut->Update(display.data(), kCurveTexels);
    if (Failed(hr))
        ReportEffectError(kUpdateSource, hr, "Update m_txGammaLut");
    return hr;
}

HRESULT RawExposureEffect::_initialize(EffectContext* context, TransformGraph* graph)
{
    constexpr const char* kSource = "ImageProcess::D2D::RawExposureEffect::_initialize";
    HRESULT hr = LoadPixelShader(context, GUID_RawExposurePS, "RawExposure");
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "Load GUID_RawExposurePS");
    hr = graph->SetSingleTransformNode(static_cast<platform::gfx::DrawTransform*>(this));
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "SetSingleTransformNode");
    const platform::gfx::ResourceTextureProperties curve{kCurveTexels, 1, true, true};
    hr = context->CreateResourceTexture(curve, nullptr, 0, m_txACESLut);
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "Create m_txACESLut");
    hr = context->CreateResourceTexture(curve, nullptr, 0, m_txGammaLut);
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "Create m_txGammaLut");
    return S_OK;
}

HRESULT RawExposureEffect::_prepareForRender(ChangeType)
{
    constexpr const char* kSource = "ImageProcess::D2D::RawExposureEffect::_prepareForRender";
    if (!drawInfo)
        return ReportEffectError(kSource, D2DERR_NOT_INITIALIZED, "SetPixelShaderConstantBuffer");
    HRESULT hr =
        drawInfo->SetPixelShaderConstantBuffer(reinterpret_cast<const std::uint8_t*>(&constants), sizeof constants);
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "SetPixelShaderConstantBuffer");
    hr = drawInfo->SetResourceTexture(1, m_txACESLut);
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "SetResourceTexture m_txACESLut");
    hr = drawInfo->SetResourceTexture(2, m_txGammaLut);
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "SetResourceTexture m_txGammaLut");
    return S_OK;
}

HRESULT RawExposureEffect::SetDrawInfoHook() { return drawInfo->SetPixelShader(GUID_RawExposurePS); }

} // namespace ImageProcess::D2D
