// The alpha-mask effect (a picture multiplied by the alpha of a second one, pixel by pixel)
// and the chequered backdrop effect (a picture laid over a chequered pattern).
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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
        // The mask is read from the input at each use and not kept: an input taken away lets
        // go of its pixels at once.
        const std::shared_ptr<Image> mask = GetInput(1);
        if (Succeeded(hr) && mask)
            hr = depth >= kMaximumGraphDepth ? D2DERR_CYCLIC_GRAPH : mask->Prepare(depth + 1);
        return hr;
    }

    void Render(const RectL& rect, float* pixels, std::size_t stride) const override
    {
        const Image* input = Input();
        const std::shared_ptr<Image> mask = GetInput(1);
        const RectL inside = Intersect(rect, bounds_);
        if (!input || !mask || IsEmpty(inside)) {
            FillTransparent(rect, pixels, stride);
            return;
        }
        input->Render(rect, pixels, stride);
        // The mask's alpha alone, one float per pixel, spread over the pixel's four samples.
        const std::size_t width = static_cast<std::size_t>(rect.right - rect.left);
        const ScratchFloats alpha(width * static_cast<std::size_t>(rect.bottom - rect.top));
        mask->RenderAlpha(rect, alpha.data(), width);
        for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
            float* p = pixels + static_cast<std::size_t>(y - rect.top) * stride;
            const float* m = alpha.data() + static_cast<std::size_t>(y - rect.top) * width;
            for (std::size_t x = 0; x < width; ++x, p += 4)
                _mm_storeu_ps(p, _mm_mul_ps(_mm_loadu_ps(p), _mm_set1_ps(m[x])));
        }
    }
};

class ChequerEffect final : public Effect {
public:
    ChequerEffect() : Effect(kChequerEffect, 1) {}

    std::uint32_t GetPropertyCount() const override { return 4; }
    std::uint32_t GetValueSize(std::uint32_t index) const override
    {
        static constexpr std::uint32_t sizes[4] = {4, 8, 16, 16};
        return index < 4 ? sizes[index] : 0;
    }
    HRESULT SetValue(std::uint32_t index, const void* data, std::uint32_t size) override
    {
        if (!data || index >= 4 || size != GetValueSize(index))
            return E_INVALIDARG;
        float v[4];
        std::memcpy(v, data, size);
        for (std::uint32_t i = 0; i < size / 4; ++i)
            if (!std::isfinite(v[i]))
                return E_INVALIDARG;
        if (index == kChequerCellSize && !(v[0] >= 1.0f))
            return E_INVALIDARG;
        std::memcpy(Field(index), v, size);
        MarkChanged();
        return S_OK;
    }
    HRESULT GetValue(std::uint32_t index, void* data, std::uint32_t size) const override
    {
        if (!data || index >= 4 || size < GetValueSize(index))
            return E_INVALIDARG;
        std::memcpy(data, const_cast<ChequerEffect*>(this)->Field(index), GetValueSize(index));
        return S_OK;
    }

    HRESULT Prepare(int depth) override
    {
        bool hasInput = false;
        const HRESULT hr = PrepareInput(depth, hasInput);
        changed_ = false;
        return hr;
    }

    void Render(const RectL& rect, float* pixels, std::size_t stride) const override
    {
        const Image* input = Input();
        const RectL inside = Intersect(rect, bounds_);
        if (!input || IsEmpty(inside)) {
            FillTransparent(rect, pixels, stride);
            return;
        }
        input->Render(rect, pixels, stride);
        const auto cell = static_cast<std::int64_t>(size_);
        // Where pattern index i falls: its cell, and how far into it.
        const auto cellOf = [cell](std::int64_t i) { return (i >= 0 ? i : i - cell + 1) / cell; };
        // The pattern pixel under each pixel's centre, as a wrapped pattern bitmap of 2 × 2
        // cells is read nearest-neighbour; along a row the index grows by one per pixel.
        const auto first = static_cast<std::int64_t>(std::floor(static_cast<float>(inside.left) + 0.5f - offset_[0]));
        const std::int64_t firstCell = cellOf(first), firstInto = first - firstCell * cell;
        const __m128 one = _mm_set1_ps(1.0f);
        for (std::int32_t y = inside.top; y < inside.bottom; ++y) {
            const auto row = static_cast<std::int64_t>(std::floor(static_cast<float>(y) + 0.5f - offset_[1]));
            float* p = pixels + static_cast<std::size_t>(y - rect.top) * stride +
                       static_cast<std::size_t>(inside.left - rect.left) * 4;
            std::int64_t parity = (firstCell + cellOf(row)) & 1, into = firstInto;
            // Run by run of one cell's pixels: p += (1 − alpha) × colour, four samples at once.
            for (std::int32_t x = inside.left; x < inside.right;) {
                const std::int64_t run = std::min<std::int64_t>(cell - into, inside.right - x);
                const __m128 colour = _mm_loadu_ps(parity == 0 ? light_ : dark_);
                for (std::int64_t i = 0; i < run; ++i, p += 4) {
                    const __m128 v = _mm_loadu_ps(p);
                    const __m128 keep = _mm_sub_ps(one, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
                    _mm_storeu_ps(p, _mm_add_ps(v, _mm_mul_ps(keep, colour)));
                }
                x += static_cast<std::int32_t>(run);
                into += run;
                if (into == cell) {
                    into = 0;
                    parity ^= 1;
                }
            }
        }
    }

private:
    float* Field(std::uint32_t index)
    {
        switch (index) {
        case kChequerCellSize: return &size_;
        case kChequerOffset: return offset_;
        case kChequerLightColor: return light_;
        default: return dark_;
        }
    }
    float size_ = 8.0f;
    float offset_[2] = {0.0f, 0.0f};
    float light_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float dark_[4] = {0.5f, 0.5f, 0.5f, 1.0f};
};

} // namespace

const GUID kChequerEffect = {0x5A1E93C2, 0x0B7D, 0x4F36, {0x8E, 0x21, 0xD9, 0x4C, 0x60, 0x17, 0xAB, 0x5F}};

namespace effects_internal {

std::shared_ptr<Effect> MakeAlphaMaskEffect() { return std::make_shared<AlphaMaskEffect>(); }
std::shared_ptr<Effect> MakeChequerEffect() { return std::make_shared<ChequerEffect>(); }

} // namespace effects_internal

} // namespace platform::gfx
