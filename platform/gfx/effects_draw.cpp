// Drawing a picture of the effect graph into a target's pixels: the picture is evaluated in
// row strips on the worker threads and laid over the target's premultiplied bytes.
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

void Composite(const float* source, std::uint8_t* target, std::int32_t count, bool copy)
{
    if (copy) {
        for (std::int32_t i = 0; i < count; ++i, source += 4, target += 4) {
            target[0] = ToByte(source[2]);
            target[1] = ToByte(source[1]);
            target[2] = ToByte(source[0]);
            target[3] = ToByte(source[3]);
        }
        return;
    }
    for (std::int32_t i = 0; i < count; ++i, source += 4, target += 4) {
        const float a = source[3];
        if (a >= 1.0f) {
            target[0] = ToByte(source[2]);
            target[1] = ToByte(source[1]);
            target[2] = ToByte(source[0]);
            target[3] = 255;
        } else if (a > 0.0f) {
            const float keep = (1.0f - a) * (1.0f / 255.0f);
            target[0] = ToByte(source[2] + target[0] * keep);
            target[1] = ToByte(source[1] + target[1] * keep);
            target[2] = ToByte(source[0] + target[2] * keep);
            target[3] = ToByte(a + target[3] * keep);
        }
    }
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
