// The colour-management effect. Between two matrix-and-curves RGB profiles (every built-in
// profile and most display profiles) colours go through the source curves, one 3 × 3 matrix
// and the inverted destination curves, read from the profiles by Little CMS and tabulated
// once per pair; any other pair runs through a Little CMS float transform.
#include <immintrin.h>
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

    Table() = default;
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

// The inverse of a rising tabulated curve, tabulated at `count` + 1 points: Little CMS reads
// such a curve as straight lines between its 16-bit entries, so the inverse is read off those
// lines in one sweep. Reversing it through Little CMS searches the whole table for each of
// its samples, which took most of the first paint of a display with a measured profile.
// False for a parametric, falling or flat curve (Little CMS inverts those).
bool InvertRisingTable(const cmsToneCurve* curve, std::uint32_t count, Table& inverse)
{
    if (cmsGetToneCurveParametricType(curve) != 0)
        return false;
    const std::uint32_t n = cmsGetToneCurveEstimatedTableEntries(curve);
    const cmsUInt16Number* t = cmsGetToneCurveEstimatedTable(curve);
    if (n < 2 || !t || t[n - 1] <= t[0])
        return false;
    for (std::uint32_t j = 1; j < n; ++j)
        if (t[j] < t[j - 1])
            return false;
    inverse.values.resize(count + 1);
    inverse.steps = static_cast<float>(count);
    const double last = static_cast<double>(n - 1);
    std::uint32_t j = 0;
    for (std::uint32_t k = 0; k <= count; ++k) {
        const double y = 65535.0 * k / count;
        double x;
        if (y <= t[0]) {
            x = 0.0;
        } else if (y >= t[n - 1]) {
            x = 1.0;
        } else {
            while (t[j + 1] < y)
                ++j;
            // t[j] < y <= t[j + 1] here (a flat run below y is stepped over).
            x = (j + (y - t[j]) / (t[j + 1] - t[j])) / last;
        }
        inverse.values[k] = static_cast<float>(x);
    }
    return true;
}

// The three curves of a matrix-and-curves profile as the conversions read them: forward for
// a source, inverted for a destination. Made once per profile and kept (see CurvesOf).
struct ProfileCurves {
    Table forward[3];
    Table inverse[3];
    double matrix[9] = {};
    bool valid = false;
};

class MatrixShaperPipeline final : public Pipeline {
public:
    MatrixShaperPipeline(std::shared_ptr<const ProfileCurves> in, const double matrix[9],
                         std::shared_ptr<const ProfileCurves> out)
        : source_(std::move(in)), destination_(std::move(out)), in_(source_->forward), out_(destination_->inverse)
    {
        for (int i = 0; i < 9; ++i)
            m_[i] = static_cast<float>(matrix[i]);
    }

    void Apply(float* p, std::uint32_t count) const override
    {
        std::uint32_t done = 0;
        if (HasAvx2())
            done = ApplyAvx2(p, count);
        ApplyScalar(p + 4 * done, count - done);
    }

private:
    static bool HasAvx2()
    {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }

    void ApplyScalar(float* p, std::uint32_t count) const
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

    // Whole groups of eight pixels; how many pixels it did.
    std::uint32_t ApplyAvx2(float* p, std::uint32_t count) const;

    std::shared_ptr<const ProfileCurves> source_;
    std::shared_ptr<const ProfileCurves> destination_;
    const Table* in_;
    const Table* out_;
    float m_[9];
};

// Built for AVX2 whatever the rest is built for (picked at run time); without FMA, so that
// every product and sum rounds as the scalar code's.
#define AVX2_FUNCTION __attribute__((target("avx2")))

// The table read of Table::operator() on eight values at once; the same operations in the
// same order, so each lane equals the scalar result.
AVX2_FUNCTION __m256 ReadTable8(const Table& table, __m256 v)
{
    const __m256 x = _mm256_mul_ps(_mm256_max_ps(_mm256_min_ps(v, _mm256_set1_ps(1.0f)), _mm256_setzero_ps()),
                                   _mm256_set1_ps(table.steps));
    const __m256i i = _mm256_min_epi32(_mm256_cvttps_epi32(x),
                                       _mm256_set1_epi32(static_cast<int>(table.values.size() - 2)));
    const __m256 low = _mm256_i32gather_ps(table.values.data(), i, 4);
    const __m256 high = _mm256_i32gather_ps(table.values.data() + 1, i, 4);
    return _mm256_add_ps(low, _mm256_mul_ps(_mm256_sub_ps(x, _mm256_cvtepi32_ps(i)), _mm256_sub_ps(high, low)));
}

// One row of the matrix: m[k]·r + m[k + 1]·g + m[k + 2]·b.
AVX2_FUNCTION __m256 MatrixRow(const __m256* m, int k, __m256 r, __m256 g, __m256 b)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[k], r), _mm256_mul_ps(m[k + 1], g)), _mm256_mul_ps(m[k + 2], b));
}

AVX2_FUNCTION std::uint32_t MatrixShaperPipeline::ApplyAvx2(float* p, std::uint32_t count) const
{
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    __m256 m[9];
    for (int k = 0; k < 9; ++k)
        m[k] = _mm256_set1_ps(m_[k]);
    std::uint32_t i = 0;
    for (; i + 8 <= count; i += 8, p += 32) {
        // Eight pixels as four registers of red, green, blue and alpha: four loads and a
        // transpose, the lanes holding pixels 0, 2, 4, 6, 1, 3, 5, 7 (every step below works
        // lane by lane, and the store puts them back in place).
        const __m256 v0 = _mm256_loadu_ps(p), v1 = _mm256_loadu_ps(p + 8);
        const __m256 v2 = _mm256_loadu_ps(p + 16), v3 = _mm256_loadu_ps(p + 24);
        const __m256 t0 = _mm256_unpacklo_ps(v0, v1), t1 = _mm256_unpackhi_ps(v0, v1);
        const __m256 t2 = _mm256_unpacklo_ps(v2, v3), t3 = _mm256_unpackhi_ps(v2, v3);
        const __m256 red = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 green = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 blue = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 a = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 unpremultiply = _mm256_blendv_ps(one, _mm256_div_ps(one, a), _mm256_cmp_ps(a, one, _CMP_LT_OQ));
        const __m256 r = ReadTable8(in_[0], _mm256_mul_ps(red, unpremultiply));
        const __m256 g = ReadTable8(in_[1], _mm256_mul_ps(green, unpremultiply));
        const __m256 b = ReadTable8(in_[2], _mm256_mul_ps(blue, unpremultiply));
        // Transparent pixels come out black, whatever their colour was.
        const __m256 shown = _mm256_cmp_ps(a, zero, _CMP_GT_OQ);
        const __m256 R = _mm256_and_ps(_mm256_mul_ps(ReadTable8(out_[0], MatrixRow(m, 0, r, g, b)), a), shown);
        const __m256 G = _mm256_and_ps(_mm256_mul_ps(ReadTable8(out_[1], MatrixRow(m, 3, r, g, b)), a), shown);
        const __m256 B = _mm256_and_ps(_mm256_mul_ps(ReadTable8(out_[2], MatrixRow(m, 6, r, g, b)), a), shown);
        // Back to red, green, blue, alpha per pixel, each pixel in its own place.
        const __m256 u0 = _mm256_unpacklo_ps(R, G), u1 = _mm256_unpackhi_ps(R, G);
        const __m256 u2 = _mm256_unpacklo_ps(B, a), u3 = _mm256_unpackhi_ps(B, a);
        _mm256_storeu_ps(p, _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm256_storeu_ps(p + 8, _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(3, 2, 3, 2)));
        _mm256_storeu_ps(p + 16, _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm256_storeu_ps(p + 24, _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(3, 2, 3, 2)));
    }
    return i;
}

#undef AVX2_FUNCTION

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

// The curves of the profile with these bytes, made on first use and kept for the process:
// every view, renderer and profile pair that converts from or into it shares them. Invalid
// for a profile that is not nothing but a matrix and curves. Called under the pipeline lock.
std::shared_ptr<const ProfileCurves> CurvesOf(const std::vector<std::uint8_t>& bytes, cmsHPROFILE profile)
{
    // Ordered by size, then bytes: profiles of one size are rare, and their bytes differ early.
    struct BytesLess {
        bool operator()(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const
        {
            if (a.size() != b.size())
                return a.size() < b.size();
            return !a.empty() && std::memcmp(a.data(), b.data(), a.size()) < 0;
        }
    };
    static std::map<std::vector<std::uint8_t>, std::shared_ptr<const ProfileCurves>, BytesLess> kept;
    if (const auto found = kept.find(bytes); found != kept.end())
        return found->second;
    auto curves = std::make_shared<ProfileCurves>();
    const cmsToneCurve* trc[3];
    if (ReadMatrixShaper(profile, curves->matrix, trc)) {
        curves->valid = true;
        for (int c = 0; c < 3 && curves->valid; ++c) {
            curves->forward[c] = Table(trc[c], 4096);
            if (InvertRisingTable(trc[c], 32768, curves->inverse[c]))
                continue;
            cmsToneCurve* reversed = cmsReverseToneCurveEx(4096, trc[c]);
            curves->valid = reversed != nullptr;
            if (reversed) {
                curves->inverse[c] = Table(reversed, 32768);
                cmsFreeToneCurve(reversed);
            }
        }
    }
    kept.emplace(bytes, curves);
    return curves;
}

std::unique_ptr<Pipeline> MakeMatrixShaper(const std::vector<std::uint8_t>& sourceBytes, cmsHPROFILE source,
                                           const std::vector<std::uint8_t>& destinationBytes, cmsHPROFILE destination)
{
    const std::shared_ptr<const ProfileCurves> from = CurvesOf(sourceBytes, source);
    const std::shared_ptr<const ProfileCurves> to = CurvesOf(destinationBytes, destination);
    double mdInverse[9], m[9];
    if (!from->valid || !to->valid || !Invert3x3(to->matrix, mdInverse))
        return nullptr;
    const double* ms = from->matrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[3 * r + c] = mdInverse[3 * r] * ms[c] + mdInverse[3 * r + 1] * ms[3 + c] + mdInverse[3 * r + 2] * ms[6 + c];
    return std::make_unique<MatrixShaperPipeline>(from, m, to);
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
        made = MakeMatrixShaper(source, from.handle, destination, to.handle);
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
