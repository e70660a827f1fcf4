// The alpha-mask effect: a picture multiplied by the alpha of a second one, pixel by pixel.
#include "platform/gfx/effects.h"
#include "platform/gfx/effects_internal.h"

namespace platform::gfx {

using namespace effects_internal;

const GUID kAlphaMaskEffect = {0x2C8F5B17, 0x6D40, 0x4E9A, {0xA3, 0x5E, 0x71, 0x0B, 0xC4, 0x92, 0x3F, 0x68}};

namespace {

class AlphaMaskEffect final : public Effect {
public:
    AlphaMaskEffect() : Effect(kAlphaMaskEffect, 2) {}

    std::uint32_t GetPropertyCount() const override { return 0; }
    HRESULT SetValue(std::uint32_t, const void*, std::uint32_t) override { return E_INVALIDARG; }
    HRESULT GetValue(std::uint32_t, void*, std::uint32_t) const override { return E_INVALIDARG; }
    std::uint32_t GetValueSize(std::uint32_t) const override { return 0; }

    HRESULT Prepare(int depth) override
    {
        bool hasInput = false;
        HRESULT hr = PrepareInput(depth, hasInput);
        mask_ = GetInput(1);
        if (Succeeded(hr) && mask_)
            hr = depth >= kMaximumGraphDepth ? D2DERR_CYCLIC_GRAPH : mask_->Prepare(depth + 1);
        return hr;
    }

    void Render(const RectL& rect, float* pixels, std::size_t stride) const override
    {
        const Image* input = Input();
        const RectL inside = Intersect(rect, bounds_);
        if (!input || !mask_ || IsEmpty(inside)) {
            FillTransparent(rect, pixels, stride);
            return;
        }
        input->Render(rect, pixels, stride);
        const std::size_t width = static_cast<std::size_t>(rect.right - rect.left);
        const ScratchFloats alpha(width * 4 * static_cast<std::size_t>(rect.bottom - rect.top));
        mask_->Render(rect, alpha.data(), width * 4);
        for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
            float* p = pixels + static_cast<std::size_t>(y - rect.top) * stride;
            const float* m = alpha.data() + static_cast<std::size_t>(y - rect.top) * width * 4;
            for (std::size_t i = 0; i < 4 * width; ++i)
                p[i] *= m[i | 3];
        }
    }

private:
    std::shared_ptr<Image> mask_;
};

} // namespace

namespace effects_internal {

std::shared_ptr<Effect> MakeAlphaMaskEffect() { return std::make_shared<AlphaMaskEffect>(); }

} // namespace effects_internal

} // namespace platform::gfx
