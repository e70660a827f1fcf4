// The scale effect: nearest-neighbour or linear resampling about a centre point.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/effects.h"
#include "platform/gfx/effects_internal.h"

namespace platform::gfx {

using namespace effects_internal;

const GUID kScaleEffect = {0x0C4B7A52, 0x91E3, 0x4B8D, {0xA2, 0x6F, 0x3D, 0x15, 0xC8, 0x74, 0xE0, 0x9B}};

namespace {

struct Sample {
    std::int32_t first; // input index of the first tap, already clamped or marked outside
    std::int32_t second;
    float weight;       // of the second tap
    float keepFirst;    // 1, or 0 for a soft border's tap outside the picture
    float keepSecond;
};

class ScaleEffect final : public Effect {
public:
    ScaleEffect() : Effect(kScaleEffect, 1) {}

    std::uint32_t GetPropertyCount() const override { return 4; }

    std::uint32_t GetValueSize(std::uint32_t index) const override
    {
        return index < 2 ? 8 : (index < 4 ? 4 : 0);
    }

    HRESULT SetValue(std::uint32_t index, const void* data, std::uint32_t size) override
    {
        if (!data || index >= 4 || size != GetValueSize(index))
            return E_INVALIDARG;
        if (index < 2) {
            float v[2];
            std::memcpy(v, data, 8);
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || (index == kScaleScale && (v[0] <= 0.0f || v[1] <= 0.0f)))
                return E_INVALIDARG;
            std::memcpy(index == kScaleScale ? scale_ : center_, v, 8);
        } else {
            std::uint32_t v;
            std::memcpy(&v, data, 4);
            if (v > (index == kScaleInterpolationMode ? 5u : 1u))
                return E_INVALIDARG;
            (index == kScaleInterpolationMode ? interpolation_ : border_) = v;
        }
        MarkChanged();
        return S_OK;
    }

    HRESULT GetValue(std::uint32_t index, void* data, std::uint32_t size) const override
    {
        if (!data || index >= 4 || size < GetValueSize(index))
            return E_INVALIDARG;
        const void* from = index == kScaleScale ? static_cast<const void*>(scale_)
                           : index == kScaleCenterPoint ? static_cast<const void*>(center_)
                           : index == kScaleInterpolationMode ? static_cast<const void*>(&interpolation_)
                                                              : static_cast<const void*>(&border_);
        std::memcpy(data, from, GetValueSize(index));
        return S_OK;
    }

    HRESULT Prepare(int depth) override
    {
        bool hasInput = false;
        const HRESULT hr = PrepareInput(depth, hasInput);
        if (Failed(hr))
            return hr;
        input_ = bounds_;
        changed_ = false;
        identity_ = scale_[0] == 1.0f && scale_[1] == 1.0f;
        if (!hasInput || identity_)
            return S_OK;
        bounds_ = {static_cast<std::int32_t>(std::floor(Map(input_.left, 0))),
                   static_cast<std::int32_t>(std::floor(Map(input_.top, 1))),
                   static_cast<std::int32_t>(std::ceil(Map(input_.right, 0))),
                   static_cast<std::int32_t>(std::ceil(Map(input_.bottom, 1)))};
        return S_OK;
    }

    void Render(const RectL& rect, float* pixels, std::size_t stride) const override
    {
        const RectL inside = Intersect(rect, bounds_);
        if (!Input() || IsEmpty(inside) || identity_) {
            if (Input() && identity_)
                Input()->Render(rect, pixels, stride);
            else
                FillTransparent(rect, pixels, stride);
            return;
        }
        std::vector<Sample> columns(static_cast<std::size_t>(inside.right - inside.left));
        std::vector<Sample> rows(static_cast<std::size_t>(inside.bottom - inside.top));
        for (std::int32_t x = inside.left; x < inside.right; ++x)
            columns[x - inside.left] = Tap(x, 0);
        for (std::int32_t y = inside.top; y < inside.bottom; ++y)
            rows[y - inside.top] = Tap(y, 1);
        // The input columns the taps reach, and only the rows they read: a strongly reduced
        // picture reads a few of many rows.
        std::int32_t left = input_.right, right = input_.left;
        for (const Sample& s : columns) {
            left = std::min({left, s.first, s.second});
            right = std::max({right, s.first + 1, s.second + 1});
        }
        std::vector<std::int32_t> needed;
        needed.reserve(rows.size() * 2);
        for (const Sample& s : rows)
            needed.insert(needed.end(), {s.first, s.second});
        std::sort(needed.begin(), needed.end());
        needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
        const std::size_t sourceStride = static_cast<std::size_t>(right - left) * 4;
        const ScratchFloats input(sourceStride * needed.size());
        for (std::size_t j = 0; j < needed.size(); ++j)
            Input()->Render({left, needed[j], right, needed[j] + 1}, input.data() + j * sourceStride, sourceStride);
        const auto sourceRow = [&](std::int32_t y) {
            const auto at = std::lower_bound(needed.begin(), needed.end(), y) - needed.begin();
            return input.data() + static_cast<std::size_t>(at) * sourceStride;
        };

        FillTransparent(rect, pixels, stride);
        for (std::int32_t y = inside.top; y < inside.bottom; ++y) {
            const Sample& r = rows[y - inside.top];
            const float* row0 = sourceRow(r.first);
            const float* row1 = sourceRow(r.second);
            const float w0 = (1.0f - r.weight) * r.keepFirst, w1 = r.weight * r.keepSecond;
            float* out = pixels + static_cast<std::size_t>(y - rect.top) * stride +
                         static_cast<std::size_t>(inside.left - rect.left) * 4;
            for (const Sample& c : columns) {
                const std::size_t a = static_cast<std::size_t>(c.first - left) * 4;
                const std::size_t b = static_cast<std::size_t>(c.second - left) * 4;
                const float v0 = (1.0f - c.weight) * c.keepFirst, v1 = c.weight * c.keepSecond;
                for (int k = 0; k < 4; ++k)
                    out[k] = w0 * (v0 * row0[a + k] + v1 * row0[b + k]) + w1 * (v0 * row1[a + k] + v1 * row1[b + k]);
                out += 4;
            }
        }
    }

private:
    // Output coordinate of input coordinate v along an axis, and back.
    float Map(float v, int axis) const { return (v - center_[axis]) * scale_[axis] + center_[axis]; }
    float Unmap(float v, int axis) const { return (v - center_[axis]) / scale_[axis] + center_[axis]; }

    // The input taps of output pixel i along an axis.
    Sample Tap(std::int32_t i, int axis) const
    {
        const std::int32_t low = axis ? input_.top : input_.left;
        const std::int32_t high = (axis ? input_.bottom : input_.right) - 1;
        const float u = Unmap(static_cast<float>(i) + 0.5f, axis);
        Sample s{};
        if (interpolation_ == 0) {
            s.first = s.second = static_cast<std::int32_t>(std::floor(u));
            s.weight = 0.0f;
        } else {
            const float at = u - 0.5f;
            s.first = static_cast<std::int32_t>(std::floor(at));
            s.second = s.first + 1;
            s.weight = at - static_cast<float>(s.first);
        }
        // A hard border carries the edge pixels on; a soft one lets taps outside count as
        // transparent.
        s.keepFirst = (border_ == 1 || (s.first >= low && s.first <= high)) ? 1.0f : 0.0f;
        s.keepSecond = (border_ == 1 || (s.second >= low && s.second <= high)) ? 1.0f : 0.0f;
        s.first = std::clamp(s.first, low, high);
        s.second = std::clamp(s.second, low, high);
        return s;
    }

    float scale_[2] = {1.0f, 1.0f};
    float center_[2] = {0.0f, 0.0f};
    std::uint32_t interpolation_ = 1;
    std::uint32_t border_ = 0;
    RectL input_;
    bool identity_ = true;
};

} // namespace

namespace effects_internal {

std::shared_ptr<Effect> MakeScaleEffect() { return std::make_shared<ScaleEffect>(); }

} // namespace effects_internal

} // namespace platform::gfx
