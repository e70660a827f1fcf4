#include "imageprocess/matrix_shaper_transform.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ImageProcess::ColorProfile {

namespace {

// XYZ travels between the profiles scaled into 0..1 by the largest value its 16-bit encoding holds.
constexpr double kMaxEncodableXyz = 1.0 + 32767.0 / 32768.0;

// Buckets of the output count: inputs from 2^-24 up to 2, by exponent and 14 mantissa bits,
// so that a bucket spans about two codes of any rising formula.
constexpr int kBucketShift = 9;
constexpr std::uint32_t kFirstBucket = (127u - 24u) << (23 - kBucketShift);
constexpr std::uint32_t kBuckets = ((127u + 1u) << (23 - kBucketShift)) - kFirstBucket;

constexpr cmsTagSignature kTableTags[] = {
    cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag,
    cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag, cmsSigBToD0Tag, cmsSigBToD1Tag, cmsSigBToD2Tag,
};
constexpr cmsTagSignature kCurveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};

bool IsPlainMatrixShaper(cmsHPROFILE profile)
{
    if (profile == nullptr || cmsGetColorSpace(profile) != cmsSigRgbData || cmsGetPCS(profile) != cmsSigXYZData ||
        !cmsIsMatrixShaper(profile))
        return false;
    return std::none_of(std::begin(kTableTags), std::end(kTableTags),
                        [&](cmsTagSignature tag) { return cmsIsTag(profile, tag); });
}

// Rows X, Y, Z; columns R, G, B.
bool ReadColorants(cmsHPROFILE profile, cmsMAT3& m)
{
    const auto* red = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag));
    const auto* green = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigGreenColorantTag));
    const auto* blue = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigBlueColorantTag));
    if (red == nullptr || green == nullptr || blue == nullptr)
        return false;
    _cmsVEC3init(&m.v[0], red->X, green->X, blue->X);
    _cmsVEC3init(&m.v[1], red->Y, green->Y, blue->Y);
    _cmsVEC3init(&m.v[2], red->Z, green->Z, blue->Z);
    return true;
}

// A product this close to the identity is no matrix at all.
bool NearIdentity(const cmsMAT3& m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(m.v[i].n[j] - (i == j ? 1.0 : 0.0)) < 0.00001f))
                return false;
    return true;
}

// A destination curve whose inverse gives codes these tables reproduce: a table (the inverse
// is a table too), or a rising formula whose inverse is a formula.
bool HasUsableInverse(const cmsToneCurve* curve, const cmsToneCurve* inverse)
{
    if (inverse == nullptr || !cmsIsToneCurveMonotonic(curve) || cmsIsToneCurveDescending(curve))
        return false;
    const int type = cmsGetToneCurveParametricType(curve);
    return type == 0 ? cmsGetToneCurveParametricType(inverse) == 0
                     : type >= 1 && type <= 5 && cmsGetToneCurveParametricType(inverse) == -type;
}

// Curves that evaluate alike: one object, one formula with the same parameters, or equal tables.
bool SameCurve(const cmsToneCurve* a, const cmsToneCurve* b)
{
    static constexpr int kParameters[6] = {0, 1, 3, 4, 5, 7};
    if (a == b)
        return true;
    const int type = cmsGetToneCurveParametricType(a);
    if (type != cmsGetToneCurveParametricType(b))
        return false;
    if (type >= 1 && type <= 5)
        return std::equal(cmsGetToneCurveParams(a), cmsGetToneCurveParams(a) + kParameters[type],
                          cmsGetToneCurveParams(b));
    if (type != 0)
        return false;
    const cmsUInt32Number entries = cmsGetToneCurveEstimatedTableEntries(a);
    return entries == cmsGetToneCurveEstimatedTableEntries(b) &&
           std::equal(cmsGetToneCurveEstimatedTable(a), cmsGetToneCurveEstimatedTable(a) + entries,
                      cmsGetToneCurveEstimatedTable(b));
}

// The first channel whose curve evaluates like channel c's.
int FirstAlike(const cmsToneCurve* const* curves, int c)
{
    int first = 0;
    while (first < c && !SameCurve(curves[first], curves[c]))
        ++first;
    return first;
}

// A value in 0..1 to 16 bits: + 0.5, saturated, and floored at a resolution of 2^-16, so
// that a value within 2^-17 below a whole number counts as that number.
std::uint16_t SaturateWord(double d)
{
    d += 0.5;
    if (d <= 0)
        return 0;
    if (d >= 65535.0)
        return 0xffff;
    const double shifted = (d - 32767.0) + 68719476736.0 * 1.5;
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return static_cast<std::uint16_t>((low >> 16) + 32767);
}

std::uint16_t CodeOf(const cmsToneCurve* inverse, float x)
{
    return SaturateWord(static_cast<double>(cmsEvalToneCurveFloat(inverse, x)) * 65535.0);
}

// Finite floats in order as integers: -FLT_MAX .. FLT_MAX is -kLargestKey .. kLargestKey.
constexpr std::int64_t kLargestKey = 0x7F7FFFFF;

std::int64_t KeyOf(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x80000000u) != 0 ? -static_cast<std::int64_t>(bits & 0x7FFFFFFFu) : std::int64_t{bits};
}

float FloatOf(std::int64_t key)
{
    const std::uint32_t bits = key >= 0 ? static_cast<std::uint32_t>(key) : 0x80000000u | static_cast<std::uint32_t>(-key);
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The smallest input of every code, from the forward curve's estimate of it: a gallop from
// the estimate brackets it and halving finds it.
std::vector<float> Thresholds(const cmsToneCurve* forward, const cmsToneCurve* inverse)
{
    std::vector<float> thresholds(65537);
    thresholds[0] = -std::numeric_limits<float>::infinity();
    std::int64_t below = -kLargestKey - 1; // an input under the previous code's threshold
    for (int k = 1; k <= 65535; ++k) {
        if (below >= kLargestKey) {
            thresholds[k] = std::numeric_limits<float>::infinity(); // the codes above the curve's last
            continue;
        }
        const auto reaches = [&](std::int64_t key) { return CodeOf(inverse, FloatOf(key)) >= k; };
        std::int64_t estimate = KeyOf(cmsEvalToneCurveFloat(forward, (static_cast<float>(k) - 0.5f) / 65535.0f));
        estimate = std::clamp(estimate, below + 1, kLargestKey);
        std::int64_t lo = below, hi = kLargestKey + 1; // lo does not reach k; hi does (or lies past the end)
        if (reaches(estimate)) {
            hi = estimate;
            for (std::int64_t step = 1; hi - step > lo; step *= 2) {
                if (!reaches(hi - step)) {
                    lo = hi - step;
                    break;
                }
                hi -= step;
            }
        } else {
            lo = estimate;
            for (std::int64_t step = 1; lo + step <= kLargestKey; step *= 2) {
                if (reaches(lo + step)) {
                    hi = lo + step;
                    break;
                }
                lo += step;
            }
        }
        while (hi - lo > 1) {
            const std::int64_t middle = lo + (hi - lo) / 2;
            (reaches(middle) ? hi : lo) = middle;
        }
        thresholds[k] = hi > kLargestKey ? std::numeric_limits<float>::infinity() : FloatOf(hi);
        below = hi - 1;
    }
    thresholds[65536] = std::numeric_limits<float>::infinity();
    return thresholds;
}

} // namespace

MatrixShaperTransform::~MatrixShaperTransform()
{
    for (int c = 0; c < 3; ++c)
        for (cmsToneCurve* curve : {sourceCurves[c], destinationCurves[c], inverseCurves[c]})
            if (curve != nullptr)
                cmsFreeToneCurve(curve);
}

std::unique_ptr<MatrixShaperTransform> MatrixShaperTransform::Create(cmsHPROFILE source, cmsHPROFILE destination)
{
    cmsMAT3 toXyz, fromXyz, inverse;
    if (!IsPlainMatrixShaper(source) || !IsPlainMatrixShaper(destination) || !ReadColorants(source, toXyz) ||
        !ReadColorants(destination, fromXyz) || !_cmsMAT3inverse(&fromXyz, &inverse))
        return nullptr;

    std::unique_ptr<MatrixShaperTransform> transform(new MatrixShaperTransform);
    for (int c = 0; c < 3; ++c) {
        const auto* from = static_cast<const cmsToneCurve*>(cmsReadTag(source, kCurveTags[c]));
        const auto* to = static_cast<const cmsToneCurve*>(cmsReadTag(destination, kCurveTags[c]));
        if (from == nullptr || to == nullptr)
            return nullptr;
        transform->sourceCurves[c] = cmsDupToneCurve(from);
        transform->destinationCurves[c] = cmsDupToneCurve(to);
        transform->inverseCurves[c] = cmsReverseToneCurve(to);
        if (transform->sourceCurves[c] == nullptr || transform->destinationCurves[c] == nullptr ||
            !HasUsableInverse(to, transform->inverseCurves[c]))
            return nullptr;
    }
    for (int c = 0; c < 3; ++c) {
        transform->sourceAlike[c] = FirstAlike(transform->sourceCurves, c);
        transform->destinationAlike[c] = FirstAlike(transform->destinationCurves, c);
    }

    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            toXyz.v[i].n[j] *= 1.0 / kMaxEncodableXyz;
            inverse.v[i].n[j] *= kMaxEncodableXyz;
        }
    cmsMAT3 product;
    _cmsMAT3per(&product, &inverse, &toXyz);
    if (NearIdentity(product))
        _cmsMAT3identity(&product);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            transform->matrix[i][j] = product.v[i].n[j];
    return transform;
}

void MatrixShaperTransform::BuildTables() const
{
    for (int c = 0; c < 3; ++c) {
        if (sourceAlike[c] != c)
            continue;
        inputValues[c].resize(65536);
        for (int v = 0; v < 65536; ++v)
            inputValues[c][v] = cmsEvalToneCurveFloat(sourceCurves[c], static_cast<float>(v) / 65535.0f);
    }

    for (int c = 0; c < 3; ++c) {
        if (destinationAlike[c] != c)
            continue;
        OutputCode& code = outputCodes[c];
        if (cmsGetToneCurveParametricType(inverseCurves[c]) == 0) {
            // The inverse reads its input as the 16-bit word of input x 65535.
            code.byWord.resize(65536);
            for (int w = 0; w < 65536; ++w)
                code.byWord[w] = CodeOf(inverseCurves[c], static_cast<float>(w) / 65535.0f);
            continue;
        }
        code.thresholds = Thresholds(destinationCurves[c], inverseCurves[c]);
        code.firstCodes.resize(kBuckets);
        std::uint32_t count = 0;
        for (std::uint32_t bucket = 0; bucket < kBuckets; ++bucket) {
            const std::uint32_t bits = (bucket + kFirstBucket) << kBucketShift;
            float start;
            std::memcpy(&start, &bits, sizeof start);
            while (count < 65535 && code.thresholds[count + 1] <= start)
                ++count;
            code.firstCodes[bucket] = static_cast<std::uint16_t>(count);
        }
    }
}

std::uint16_t MatrixShaperTransform::OutputCode::Encode(float x) const
{
    if (!byWord.empty())
        return byWord[SaturateWord(static_cast<double>(x) * 65535.0)];
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint32_t bucket = (bits >> kBucketShift) - kFirstBucket;
    std::uint32_t code;
    if (bucket < kBuckets)
        code = firstCodes[bucket];
    else
        code = static_cast<std::uint32_t>(std::upper_bound(thresholds.begin() + 1, thresholds.end() - 1, x) -
                                          (thresholds.begin() + 1));
    while (x >= thresholds[code + 1])
        ++code;
    return static_cast<std::uint16_t>(code);
}

void MatrixShaperTransform::Run(const std::uint16_t* source, std::uint16_t* destination, std::uint32_t pixels,
                                int channels) const
{
    std::call_once(built, [this] { BuildTables(); });
    const float* red = inputValues[sourceAlike[0]].data();
    const float* green = inputValues[sourceAlike[1]].data();
    const float* blue = inputValues[sourceAlike[2]].data();
    const OutputCode& redCode = outputCodes[destinationAlike[0]];
    const OutputCode& greenCode = outputCodes[destinationAlike[1]];
    const OutputCode& blueCode = outputCodes[destinationAlike[2]];
    for (std::uint32_t i = 0; i < pixels; ++i) {
        const std::uint16_t* s = source + static_cast<std::size_t>(i) * channels;
        std::uint16_t* d = destination + static_cast<std::size_t>(i) * channels;
        const float in[3] = {red[s[2]], green[s[1]], blue[s[0]]};
        const std::uint16_t alpha = channels == 4 ? s[3] : 0;
        float out[3];
        for (int r = 0; r < 3; ++r) {
            // Summed from zero in this order, as the reference evaluation does.
            double sum = 0.0;
            sum += static_cast<double>(in[0]) * matrix[r][0];
            sum += static_cast<double>(in[1]) * matrix[r][1];
            sum += static_cast<double>(in[2]) * matrix[r][2];
            out[r] = static_cast<float>(sum);
        }
        d[2] = redCode.Encode(out[0]);
        d[1] = greenCode.Encode(out[1]);
        d[0] = blueCode.Encode(out[2]);
        if (channels == 4)
            d[3] = alpha;
    }
}

} // namespace ImageProcess::ColorProfile
