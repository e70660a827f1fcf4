// The Dither display effect: the last colour step of every renderer, which spreads the
// rounding of high-depth colours to 8-bit screen levels with a noise fixed to the picture.
#pragma once

#include "imageprocess/d2d_effect_base.h"
#include "imageprocess/d2d_shaders.h"

namespace ImageProcess::D2D {

extern const GUID CLSID_DitherEffect;
extern const GUID GUID_DitherPS;

// Property indices, in registration order.
enum DITHER_PROP : std::uint32_t { DITHER_PROP_ENABLED = 0, DITHER_PROP_OFFSET_IN_SRC = 1, DITHER_PROP_SRC_SIZE = 2 };

class DitherEffect : public BasePixelVertexEffect {
public:
    // Registers "Dither" with its three properties; the bindings are one per property, in
    // index order (Bindings gives the effect's own).
    static HRESULT Register(platform::gfx::Factory* factory, const PropertyBinding* bindings);
    static const PropertyBinding* Bindings();
    static HRESULT CreateEffectImpl(EffectImpl** effect);

    static HRESULT SetEnabled(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetEnabled(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size, std::uint32_t* actual);
    static HRESULT SetOffsetInSrc(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetOffsetInSrc(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size,
                                  std::uint32_t* actual);
    static HRESULT SetSrcSize(EffectImpl* effect, const std::uint8_t* data, std::uint32_t size);
    static HRESULT GetSrcSize(const EffectImpl* effect, std::uint8_t* data, std::uint32_t size, std::uint32_t* actual);

    // The property fields, laid out as the shader's constant buffer.
    DITHER_CONSTANTS constants{};

protected:
    HRESULT _initialize(EffectContext* context, TransformGraph* graph) override;
    HRESULT _prepareForRender(ChangeType changeType) override;
    HRESULT SetDrawInfoHook() override;
};

} // namespace ImageProcess::D2D
