// The RawExposure display effect: the image view's exposure preview, which turns linear
// pictures into display values through an exposure factor, a filmic tone curve that keeps
// hues, and the sRGB transfer curve. Its output has the first and third channels exchanged
// and alpha 1 whether or not it is enabled: the view feeds it blue-green-red pixels.
#pragma once

#include <memory>
#include <vector>

#include "imageprocess/d2d_effect_base.h"
#include "imageprocess/d2d_shaders.h"

namespace ImageProcess::D2D {

extern const GUID CLSID_RawExposureEffect;
extern const GUID GUID_RawExposurePS;

enum RAW_EXPOSURE_PROP : std::uint32_t {
    RAW_EXPOSURE_PROP_ENABLED = 0,
    RAW_EXPOSURE_PROP_IS_FAKE_RAW = 1,
    RAW_EXPOSURE_PROP_EXP_MUL = 2,
    RAW_EXPOSURE_PROP_RAW_MAX = 3,
};

constexpr std::uint32_t kCurveTexels = 8193;
// Where the tone curve reaches 1 at most: its white point.
constexpr double kToneCurveWhite = 7.2416573;

class RawExposureEffect : public BasePixelVertexEffect {
public:
    static HRESULT Register(platform::gfx::Factory* factory, const PropertyBinding* bindings);
    static const PropertyBinding* Bindings();
    static HRESULT CreateEffectImpl(EffectImpl** effect);

    static HRESULT SetEnabled(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetEnabled(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size, std::uint32_t* actual);
    static HRESULT SetIsFakeRaw(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetIsFakeRaw(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                std::uint32_t* actual);
    static HRESULT SetExpMul(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetExpMul(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size, std::uint32_t* actual);
    static HRESULT SetRawMax(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetRawMax(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size, std::uint32_t* actual);

    // The curve's white point for the settings: ExpMul × RawMax within 1 .. kToneCurveWhite.
    static double WhitePoint(float expMul, float rawMax);
    // The tone curve of the settings, kCurveTexels entries over inputs 0 .. 1.
    static std::vector<float> ToneCurve(float expMul, float rawMax);
    // The sRGB encoding, kCurveTexels entries over 0 .. 1.
    static std::vector<float> DisplayCurve();

    // Refills both curve textures from ExpMul and RawMax; textures not made yet are filled
    // when the effect is initialised and its properties set.
    HRESULT updateRes();

    RAW_EXPOSURE_CONSTANTS constants{0, 0, 1.0f};
    float rawMax = 1.0f;
    std::shared_ptr<platform::gfx::ResourceTexture> m_txACESLut;
    std::shared_ptr<platform::gfx::ResourceTexture> m_txGammaLut;

protected:
    HRESULT _initialize(EffectContext* context, TransformGraph* graph) override;
    HRESULT _prepareForRender(ChangeType changeType) override;
    HRESULT SetDrawInfoHook() override;
};

} // namespace ImageProcess::D2D
