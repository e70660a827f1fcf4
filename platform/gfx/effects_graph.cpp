#include "platform/gfx/effects.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <memory>

#include "platform/gfx/effects_internal.h"

namespace platform::gfx {

namespace effects_internal {

void ForEachStrip(std::int32_t top, std::int32_t bottom, std::int32_t rows,
                  const std::function<void(std::int32_t, std::int32_t)>& work)
{
    if (bottom <= top)
        return;
    rows = std::max(rows, 1);
    const std::int32_t strips = (bottom - top + rows - 1) / rows;
    if (strips == 1) {
        work(top, bottom);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::int32_t>(0, strips, 1), [&](const tbb::blocked_range<std::int32_t>& r) {
        for (std::int32_t s = r.begin(); s != r.end(); ++s) {
            const std::int32_t y0 = top + s * rows;
            work(y0, std::min(bottom, y0 + rows));
        }
    });
}

std::int32_t StripRows(std::int32_t width)
{
    // About 256 KiB of float samples per strip.
    return std::clamp<std::int32_t>(16384 / std::max(width, 1), 1, 64);
}

namespace {

// Buffers larger than this are given back when their lease ends.
constexpr std::size_t kKeptScratchFloats = std::size_t{1} << 20;

struct ScratchPool {
    std::vector<std::unique_ptr<float[]>> buffers;
    std::vector<std::size_t> sizes;
    std::size_t depth = 0;
};

thread_local ScratchPool t_scratch;

} // namespace

ScratchFloats::ScratchFloats(std::size_t count)
{
    ScratchPool& pool = t_scratch;
    if (pool.depth == pool.buffers.size()) {
        pool.buffers.emplace_back();
        pool.sizes.push_back(0);
    }
    if (pool.sizes[pool.depth] < count) {
        pool.buffers[pool.depth].reset(new float[count]);
        pool.sizes[pool.depth] = count;
    }
    data_ = pool.buffers[pool.depth++].get();
}

ScratchFloats::~ScratchFloats()
{
    ScratchPool& pool = t_scratch;
    --pool.depth;
    if (pool.sizes[pool.depth] > kKeptScratchFloats) {
        pool.buffers[pool.depth].reset();
        pool.sizes[pool.depth] = 0;
    }
}

void FillTransparent(const RectL& rect, float* pixels, std::size_t stride)
{
    for (std::int32_t y = rect.top; y < rect.bottom; ++y)
        std::fill_n(pixels + static_cast<std::size_t>(y - rect.top) * stride,
                    static_cast<std::size_t>(rect.right - rect.left) * 4, 0.0f);
}

RectL Intersect(const RectL& a, const RectL& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace effects_internal

using namespace effects_internal;

void Image::RenderAlpha(const RectL& rect, float* alpha, std::size_t stride) const
{
    if (IsEmpty(rect))
        return;
    const std::size_t width = static_cast<std::size_t>(rect.right - rect.left);
    const ScratchFloats pixels(width * 4 * static_cast<std::size_t>(rect.bottom - rect.top));
    Render(rect, pixels.data(), width * 4);
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
        const float* from = pixels.data() + static_cast<std::size_t>(y - rect.top) * width * 4;
        float* to = alpha + static_cast<std::size_t>(y - rect.top) * stride;
        for (std::size_t x = 0; x < width; ++x)
            to[x] = from[4 * x + 3];
    }
}

HRESULT Effect::SetInput(std::uint32_t index, std::shared_ptr<Image> input)
{
    if (index >= inputs_.size())
        return E_INVALIDARG;
    inputs_[index] = std::move(input);
    MarkChanged();
    return S_OK;
}

std::shared_ptr<Image> Effect::GetInput(std::uint32_t index) const
{
    return index < inputs_.size() ? inputs_[index] : nullptr;
}

HRESULT Effect::SetColorContext(std::uint32_t, std::shared_ptr<ColorContext>) { return E_INVALIDARG; }

HRESULT Effect::GetColorContext(std::uint32_t, std::shared_ptr<ColorContext>& context) const
{
    context.reset();
    return E_INVALIDARG;
}

HRESULT Effect::PrepareInput(int depth, bool& hasInput)
{
    bounds_ = {};
    hasInput = false;
    if (preparing_ || depth > kMaximumGraphDepth)
        return D2DERR_CYCLIC_GRAPH;
    Image* input = inputs_.empty() ? nullptr : inputs_[0].get();
    if (!input)
        return S_OK;
    preparing_ = true;
    const HRESULT hr = input->Prepare(depth + 1);
    preparing_ = false;
    if (Failed(hr))
        return hr;
    bounds_ = input->Bounds();
    hasInput = !IsEmpty(bounds_);
    if (!hasInput)
        bounds_ = {};
    return S_OK;
}

HRESULT CreateEffect(DrawingContext&, const GUID& classId, std::shared_ptr<Effect>& effect)
{
    effect.reset();
    if (classId == kColorManagementEffect) {
        effect = MakeColorManagementEffect();
        return S_OK;
    }
    if (classId == kScaleEffect) {
        effect = MakeScaleEffect();
        return S_OK;
    }
    if (classId == kAlphaMaskEffect) {
        effect = MakeAlphaMaskEffect();
        return S_OK;
    }
    if (classId == kChequerEffect) {
        effect = MakeChequerEffect();
        return S_OK;
    }
    return MakeCustomEffect(classId, effect);
}

HRESULT GetImageBounds(Image& image, RectL& bounds)
{
    bounds = {};
    const HRESULT hr = image.Prepare(0);
    if (Succeeded(hr))
        bounds = image.Bounds();
    return hr;
}

HRESULT ReadImagePixels(Image& image, const RectL& rect, std::vector<float>& pixels)
{
    pixels.clear();
    if (IsEmpty(rect))
        return E_INVALIDARG;
    const HRESULT hr = image.Prepare(0);
    if (Failed(hr))
        return hr;
    const std::size_t stride = static_cast<std::size_t>(rect.right - rect.left) * 4;
    pixels.assign(stride * static_cast<std::size_t>(rect.bottom - rect.top), 0.0f);
    ForEachStrip(rect.top, rect.bottom, StripRows(rect.right - rect.left), [&](std::int32_t y0, std::int32_t y1) {
        image.Render({rect.left, y0, rect.right, y1}, pixels.data() + stride * static_cast<std::size_t>(y0 - rect.top),
                     stride);
    });
    return S_OK;
}

} // namespace platform::gfx
