// The FillColorThreshold display effect: the image view's clipping warning, which paints
// pixels above the high threshold in one marker colour and those below the low one in another.
#pragma once

#include "imageprocess/d2d_effect_base.h"
#include "imageprocess/d2d_shaders.h"

namespace ImageProcess::D2D {

extern const GUID CLSID_FillColorThresholdEffect;
extern const GUID GUID_FillColorThresholdPS;

enum FILL_COLOR_THRESHOLD_PROP : std::uint32_t {
    FILL_COLOR_THRESHOLD_PROP_THRESHOLD_LO = 0,
    FILL_COLOR_THRESHOLD_PROP_THRESHOLD_HI = 1,
    FILL_COLOR_THRESHOLD_PROP_COLOR_LO = 2,
    FILL_COLOR_THRESHOLD_PROP_COLOR_HI = 3,
};

class FillColorThresholdEffect : public BasePixelVertexEffect {
public:
    static HRESULT Register(platform::gfx::Factory* factory, const PropertyBinding* bindings);
    static const PropertyBinding* Bindings();
    static HRESULT CreateEffectImpl(EffectImpl** effect);

    static HRESULT SetThresholdLo(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetThresholdLo(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                  std::uint32_t* actual);
    static HRESULT SetThresholdHi(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetThresholdHi(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                  std::uint32_t* actual);
    static HRESULT SetColorLo(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetColorLo(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size, std::uint32_t* actual);
    static HRESULT SetColorHi(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetColorHi(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size, std::uint32_t* actual);

    // ColorLo, ColorHi, ThresholdLo, ThresholdHi, laid out as the shader's constant buffer.
    FILL_COLOR_THRESHOLD_CONSTANTS constants{{0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f, 1.0f};

protected:
    HRESULT _initialize(EffectContext* context, TransformGraph* graph) override;
    HRESULT _prepareForRender(ChangeType changeType) override;
    HRESULT SetDrawInfoHook() override;
};

} // namespace ImageProcess::D2D
