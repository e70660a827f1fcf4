// The colour-management effect. Between two matrix-and-curves RGB profiles (every built-in
// profile and most display profiles) colours go through the source curves, one 3 × 3 matrix
// and the inverted destination curves, read from the profiles by Little CMS and tabulated
// once per pair; any other pair runs through a Little CMS float transform.
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/color/builtin_profiles.h"
#include "platform/gfx/effects.h"
#include "platform/gfx/effects_internal.h"

namespace platform::gfx {

using namespace effects_internal;

const GUID kColorManagementEffect = {0x6E2B9C41, 0x3F0A, 0x4D57, {0x9B, 0x12, 0x5C, 0x7E, 0x08, 0xA1, 0x33, 0xD4}};

namespace {

constexpr std::uint32_t kIntentCount = 4;

class Pipeline {
public:
    virtual ~Pipeline() = default;
    // Converts premultiplied samples in place.
    virtual void Apply(float* rgba, std::uint32_t count) const = 0;
};

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A curve tabulated at `steps` + 1 even points of 0..1, read with linear interpolation.
struct Table {
    std::vector<float> values;
    float steps = 0.0f;

    Table(const cmsToneCurve* curve, std::uint32_t count) : values(count + 1), steps(static_cast<float>(count))
    {
        for (std::uint32_t i = 0; i <= count; ++i)
            values[i] = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(i) / steps);
    }
    float operator()(float v) const
    {
        const float x = Clamp01(v) * steps;
        const auto i = std::min(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(values.size() - 2));
        return values[i] + (x - static_cast<float>(i)) * (values[i + 1] - values[i]);
    }
};

class MatrixShaperPipeline final : public Pipeline {
public:
    MatrixShaperPipeline(const cmsToneCurve* const in[3], const double matrix[9], const cmsToneCurve* const out[3])
        : in_{Table(in[0], 4096), Table(in[1], 4096), Table(in[2], 4096)},
          out_{Table(out[0], 32768), Table(out[1], 32768), Table(out[2], 32768)}
    {
        for (int i = 0; i < 9; ++i)
            m_[i] = static_cast<float>(matrix[i]);
    }

    void Apply(float* p, std::uint32_t count) const override
    {
        for (std::uint32_t i = 0; i < count; ++i, p += 4) {
            const float a = p[3];
            if (a <= 0.0f) {
                p[0] = p[1] = p[2] = 0.0f;
                continue;
            }
            const float unpremultiply = a < 1.0f ? 1.0f / a : 1.0f;
            const float r = in_[0](p[0] * unpremultiply);
            const float g = in_[1](p[1] * unpremultiply);
            const float b = in_[2](p[2] * unpremultiply);
            p[0] = out_[0](m_[0] * r + m_[1] * g + m_[2] * b) * a;
            p[1] = out_[1](m_[3] * r + m_[4] * g + m_[5] * b) * a;
            p[2] = out_[2](m_[6] * r + m_[7] * g + m_[8] * b) * a;
        }
    }

private:
    Table in_[3];
    Table out_[3];
    float m_[9];
};

class TransformPipeline final : public Pipeline {
public:
    explicit TransformPipeline(cmsHTRANSFORM transform) : transform_(transform) {}
    ~TransformPipeline() override { cmsDeleteTransform(transform_); }

    void Apply(float* p, std::uint32_t count) const override
    {
        constexpr std::uint32_t kChunk = 256;
        float straight[kChunk * 4];
        for (std::uint32_t done = 0; done < count; done += kChunk) {
            const std::uint32_t n = std::min(kChunk, count - done);
            float* q = p + 4 * done;
            for (std::uint32_t i = 0; i < n; ++i) {
                const float a = q[4 * i + 3];
                const float unpremultiply = a > 0.0f ? 1.0f / a : 0.0f;
                for (int c = 0; c < 3; ++c)
                    straight[4 * i + c] = Clamp01(q[4 * i + c] * unpremultiply);
                straight[4 * i + 3] = a;
            }
            cmsDoTransform(transform_, straight, straight, n);
            for (std::uint32_t i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c)
                    q[4 * i + c] = Clamp01(straight[4 * i + c]) * q[4 * i + 3];
        }
    }

private:
    cmsHTRANSFORM transform_;
};

struct ProfileHandle {
    cmsHPROFILE handle;
    explicit ProfileHandle(const std::vector<std::uint8_t>& bytes)
        : handle(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())))
    {
    }
    ~ProfileHandle()
    {
        if (handle)
            cmsCloseProfile(handle);
    }
};

// The colorant matrix (rows X, Y, Z; columns red, green, blue) and curves of a profile that
// is nothing but a matrix and curves.
bool ReadMatrixShaper(cmsHPROFILE profile, double m[9], const cmsToneCurve* curves[3])
{
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile))
        return false;
    for (cmsTagSignature lut : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag, cmsSigBToA1Tag,
                                cmsSigBToA2Tag, cmsSigDToB0Tag, cmsSigBToD0Tag})
        if (cmsIsTag(profile, lut))
            return false;
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature trcs[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorants[c]));
        curves[c] = static_cast<const cmsToneCurve*>(cmsReadTag(profile, trcs[c]));
        if (!xyz || !curves[c])
            return false;
        m[c] = xyz->X;
        m[3 + c] = xyz->Y;
        m[6 + c] = xyz->Z;
    }
    return true;
}

bool Invert3x3(const double m[9], double out[9])
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (std::fabs(det) < 1e-12)
        return false;
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

std::unique_ptr<Pipeline> MakeMatrixShaper(cmsHPROFILE source, cmsHPROFILE destination)
{
    double ms[9], md[9], mdInverse[9], m[9];
    const cmsToneCurve* in[3];
    const cmsToneCurve* out[3];
    if (!ReadMatrixShaper(source, ms, in) || !ReadMatrixShaper(destination, md, out) || !Invert3x3(md, mdInverse))
        return nullptr;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[3 * r + c] = mdInverse[3 * r] * ms[c] + mdInverse[3 * r + 1] * ms[3 + c] + mdInverse[3 * r + 2] * ms[6 + c];
    cmsToneCurve* reversed[3] = {};
    bool ok = true;
    for (int c = 0; c < 3; ++c)
        ok = (reversed[c] = cmsReverseToneCurveEx(4096, out[c])) != nullptr && ok;
    std::unique_ptr<Pipeline> pipeline;
    if (ok) {
        const cmsToneCurve* const inverted[3] = {reversed[0], reversed[1], reversed[2]};
        pipeline = std::make_unique<MatrixShaperPipeline>(in, m, inverted);
    }
    for (cmsToneCurve* curve : reversed)
        if (curve)
            cmsFreeToneCurve(curve);
    return pipeline;
}

// Null (and success) when nothing is to be done; null and false when no conversion can be made.
bool MakePipeline(const std::vector<std::uint8_t>& source, const std::vector<std::uint8_t>& destination,
                  std::uint32_t intent, std::shared_ptr<const Pipeline>& pipeline)
{
    pipeline.reset();
    if (source == destination)
        return true;
    using Key = std::tuple<std::vector<std::uint8_t>, std::vector<std::uint8_t>, std::uint32_t>;
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<const Pipeline>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    Key key{source, destination, intent};
    if (const auto found = cache.find(key); found != cache.end()) {
        pipeline = found->second;
        return true;
    }
    const ProfileHandle from(source), to(destination);
    if (!from.handle || !to.handle)
        return false;
    std::unique_ptr<Pipeline> made;
    if (intent != INTENT_ABSOLUTE_COLORIMETRIC)
        made = MakeMatrixShaper(from.handle, to.handle);
    if (!made) {
        cmsHTRANSFORM transform = cmsCreateTransform(from.handle, TYPE_RGBA_FLT, to.handle, TYPE_RGBA_FLT, intent,
                                                     cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
        if (!transform)
            return false;
        made = std::make_unique<TransformPipeline>(transform);
    }
    pipeline = std::shared_ptr<const Pipeline>(std::move(made));
    cache.emplace(std::move(key), pipeline);
    return true;
}

class ColorManagementEffect final : public Effect {
public:
    ColorManagementEffect() : Effect(kColorManagementEffect, 1) {}

    std::uint32_t GetPropertyCount() const override { return 4; }

    HRESULT SetValue(std::uint32_t index, const void* data, std::uint32_t size) override
    {
        if ((index != kColorManagementSourceIntent && index != kColorManagementDestinationIntent) || !data ||
            size != 4)
            return E_INVALIDARG;
        std::uint32_t intent;
        std::memcpy(&intent, data, 4);
        if (intent >= kIntentCount)
            return E_INVALIDARG;
        intents_[index == kColorManagementSourceIntent ? 0 : 1] = intent;
        MarkChanged();
        return S_OK;
    }

    HRESULT GetValue(std::uint32_t index, void* data, std::uint32_t size) const override
    {
        if ((index != kColorManagementSourceIntent && index != kColorManagementDestinationIntent) || !data ||
            size < 4)
            return E_INVALIDARG;
        std::memcpy(data, &intents_[index == kColorManagementSourceIntent ? 0 : 1], 4);
        return S_OK;
    }

    std::uint32_t GetValueSize(std::uint32_t index) const override
    {
        return index < 4 ? (index % 2 ? 4 : sizeof(ColorContext*)) : 0;
    }

    HRESULT SetColorContext(std::uint32_t index, std::shared_ptr<ColorContext> context) override
    {
        if (index != kColorManagementSourceContext && index != kColorManagementDestinationContext)
            return E_INVALIDARG;
        contexts_[index / 2] = std::move(context);
        MarkChanged();
        return S_OK;
    }

    HRESULT GetColorContext(std::uint32_t index, std::shared_ptr<ColorContext>& context) const override
    {
        context.reset();
        if (index != kColorManagementSourceContext && index != kColorManagementDestinationContext)
            return E_INVALIDARG;
        context = contexts_[index / 2];
        return S_OK;
    }

    HRESULT Prepare(int depth) override
    {
        bool hasInput = false;
        const HRESULT hr = PrepareInput(depth, hasInput);
        if (Failed(hr) || !changed_)
            return hr;
        const std::vector<std::uint8_t>& srgb = platform::BuiltinProfileBytes(0);
        if (!MakePipeline(contexts_[0] ? contexts_[0]->ProfileBytes() : srgb,
                          contexts_[1] ? contexts_[1]->ProfileBytes() : srgb, intents_[1], pipeline_))
            return E_FAIL;
        changed_ = false;
        return S_OK;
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
        if (!pipeline_)
            return;
        for (std::int32_t y = inside.top; y < inside.bottom; ++y)
            pipeline_->Apply(pixels + static_cast<std::size_t>(y - rect.top) * stride +
                                 static_cast<std::size_t>(inside.left - rect.left) * 4,
                             static_cast<std::uint32_t>(inside.right - inside.left));
    }

private:
    std::shared_ptr<ColorContext> contexts_[2];
    std::uint32_t intents_[2] = {0, 0};
    std::shared_ptr<const Pipeline> pipeline_;
};

} // namespace

namespace effects_internal {

std::shared_ptr<Effect> MakeColorManagementEffect() { return std::make_shared<ColorManagementEffect>(); }

} // namespace effects_internal

} // namespace platform::gfx
