// Drawing a picture of the effect graph into a target's pixels: the picture is evaluated in
// row strips on the worker threads and laid over the target's premultiplied bytes.
#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/gfx/effects_internal.h"

namespace platform::gfx::effects_internal {

namespace {

// Where target pixel X reads the picture along one axis: (1 − w) × p[X − shift] + w × p[X − shift + 1].
struct Axis {
    std::int32_t shift = 0;
    float weight = 0.0f;
};

Axis AxisFor(float offset, InterpolationMode mode)
{
    const float whole = std::floor(offset);
    const float fraction = offset - whole;
    if (mode == InterpolationMode::NearestNeighbor || fraction == 0.0f)
        return {static_cast<std::int32_t>(std::ceil(offset - 0.5f)), 0.0f};
    return {static_cast<std::int32_t>(whole) + 1, 1.0f - fraction};
}

std::uint8_t ToByte(float v)
{
    v = v * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
}

// ToByte of four pixels' sixteen samples at once, laid out blue, green, red, alpha: the same
// multiply, add, clamp and truncation in every lane.
__m128i ToBytes4(const float* source)
{
    const __m128 scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
    __m128i lanes[4];
    for (int j = 0; j < 4; ++j) {
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(source + 4 * j), scale), half);
        lanes[j] = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, zero), scale));
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(lanes[0], lanes[1]), _mm_packus_epi32(lanes[2], lanes[3]));
    return _mm_shuffle_epi8(bytes, _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15));
}

// One pixel over what is there (with `copy`, in place of it).
void CompositePixel(const float* source, std::uint8_t* target, bool copy)
{
    const float a = source[3];
    if (copy || a >= 1.0f) {
        target[0] = ToByte(source[2]);
        target[1] = ToByte(source[1]);
        target[2] = ToByte(source[0]);
        target[3] = copy ? ToByte(a) : 255;
    } else if (a > 0.0f) {
        const float keep = (1.0f - a) * (1.0f / 255.0f);
        target[0] = ToByte(source[2] + target[0] * keep);
        target[1] = ToByte(source[1] + target[1] * keep);
        target[2] = ToByte(source[0] + target[2] * keep);
        target[3] = ToByte(a + target[3] * keep);
    }
}

void Composite(const float* source, std::uint8_t* target, std::int32_t count, bool copy)
{
    // Four pixels a step: at once where all four replace what is there (a copy, or four opaque
    // pixels, whose alpha byte comes out 255 either way), else one by one.
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4, source += 16, target += 16) {
        if (copy || (source[3] >= 1.0f && source[7] >= 1.0f && source[11] >= 1.0f && source[15] >= 1.0f))
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target), ToBytes4(source));
        else
            for (int j = 0; j < 4; ++j)
                CompositePixel(source + 4 * j, target + 4 * j, false);
    }
    for (; i < count; ++i, source += 4, target += 4)
        CompositePixel(source, target, copy);
}

} // namespace

HRESULT DrawImageToPixels(const PixelBuffer& target, const Matrix3x2F& transform, Image& image, PointF offset,
                          InterpolationMode mode, bool copy)
{
    if (transform.m11 != 1.0f || transform.m12 != 0.0f || transform.m21 != 0.0f || transform.m22 != 1.0f)
        return D2DERR_UNSUPPORTED_OPERATION;
    const float ox = offset.x + transform.dx, oy = offset.y + transform.dy;
    if (!std::isfinite(ox) || !std::isfinite(oy) || std::fabs(ox) > 1e9f || std::fabs(oy) > 1e9f)
        return D2DERR_BAD_NUMBER;
    HRESULT hr = image.Prepare(0);
    if (Failed(hr))
        return hr;
    const RectL bounds = image.Bounds();
    if (IsEmpty(bounds))
        return S_OK;
    const Axis ax = AxisFor(ox, mode), ay = AxisFor(oy, mode);
    const std::int32_t reachX = ax.weight > 0.0f ? 1 : 0, reachY = ay.weight > 0.0f ? 1 : 0;
    const RectL area = Intersect({bounds.left + ax.shift - reachX, bounds.top + ay.shift - reachY,
                                  bounds.right + ax.shift, bounds.bottom + ay.shift},
                                 {0, 0, static_cast<std::int32_t>(target.width), static_cast<std::int32_t>(target.height)});
    if (IsEmpty(area))
        return S_OK;
    const std::int32_t width = area.right - area.left;
    ForEachStrip(area.top, area.bottom, StripRows(width), [&](std::int32_t y0, std::int32_t y1) {
        // The picture's pixels under the strip, one more row and column for a second tap.
        const RectL source{area.left - ax.shift, y0 - ay.shift, area.right - ax.shift + reachX,
                           y1 - ay.shift + reachY};
        const std::size_t stride = static_cast<std::size_t>(source.right - source.left) * 4;
        const ScratchFloats pixels(stride * static_cast<std::size_t>(source.bottom - source.top));
        image.Render(source, pixels.data(), stride);
        const ScratchFloats blended(reachX || reachY ? static_cast<std::size_t>(width) * 4 : 0);
        for (std::int32_t y = y0; y < y1; ++y) {
            const float* row = pixels.data() + static_cast<std::size_t>(y - y0) * stride;
            if (reachX || reachY) {
                const float* next = row + stride * static_cast<std::size_t>(reachY);
                const float wx = ax.weight, wy = ay.weight;
                for (std::int32_t i = 0; i < 4 * width; ++i) {
                    const float top = row[i] + wx * (row[i + 4 * reachX] - row[i]);
                    const float bottom = next[i] + wx * (next[i + 4 * reachX] - next[i]);
                    blended.data()[i] = top + wy * (bottom - top);
                }
                row = blended.data();
            }
            Composite(row, target.pixels + static_cast<std::size_t>(y) * target.stride +
                               static_cast<std::size_t>(area.left) * 4,
                      width, copy);
        }
    });
    return S_OK;
}

} // namespace platform::gfx::effects_internal
