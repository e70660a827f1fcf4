// Inside the effect graph only: the makers of the effect kinds and the strip runner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gfx/effects.h"
#include "platform/gfx/render_target.h"

namespace platform::gfx::effects_internal {

std::shared_ptr<Effect> MakeColorManagementEffect();
std::shared_ptr<Effect> MakeScaleEffect();
std::shared_ptr<Effect> MakeAlphaMaskEffect();
std::shared_ptr<Effect> MakeChequerEffect();
// A registered custom effect, initialised; D2DERR_EFFECT_IS_NOT_REGISTERED when unknown.
HRESULT MakeCustomEffect(const GUID& classId, std::shared_ptr<Effect>& effect);

// Graphs deeper than this are taken for cycles.
constexpr int kMaximumGraphDepth = 256;

// Runs `work` (top, bottom) over rows top..bottom cut into strips of about `rows` rows,
// spread over the worker threads; returns when every strip is done.
void ForEachStrip(std::int32_t top, std::int32_t bottom, std::int32_t rows,
                  const std::function<void(std::int32_t, std::int32_t)>& work);

// The rows of one strip for pictures `width` pixels wide: small enough to stay in cache.
std::int32_t StripRows(std::int32_t width);

// Float samples for one step of a strip's work, from buffers each worker thread keeps, so
// that strips do not allocate and fault in fresh memory. Leases on a thread end in the
// reverse order of their making (as nested renders do); the contents start undefined.
class ScratchFloats {
public:
    explicit ScratchFloats(std::size_t count);
    ~ScratchFloats();
    ScratchFloats(const ScratchFloats&) = delete;
    ScratchFloats& operator=(const ScratchFloats&) = delete;
    float* data() const { return data_; }

private:
    float* data_;
};

RectL Intersect(const RectL& a, const RectL& b);
inline bool IsEmpty(const RectL& r) { return r.right <= r.left || r.bottom <= r.top; }
// Transparent black over the rect's rows of `stride` floats.
void FillTransparent(const RectL& rect, float* pixels, std::size_t stride);

// Draws the picture into 32-bit premultiplied blue-green-red-alpha pixels over what is there,
// its origin at `offset` moved by the transform (translations only); the picture's failure,
// or D2DERR_UNSUPPORTED_OPERATION for a transform that turns or scales. With `copy` the
// picture's pixels replace what is there wherever the picture reaches.
HRESULT DrawImageToPixels(const PixelBuffer& target, const Matrix3x2F& transform, Image& image, PointF offset,
                          InterpolationMode mode, bool copy = false);

} // namespace platform::gfx::effects_internal
