#include "imageprocess/resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"
#include "foundation/selected_region.h"
#include "imageprocess/pixel_vectors.h"

namespace ImageProcess {
namespace {

namespace pv = pixel_vectors;

constexpr int kLanczosTaps = 7;
constexpr double kPi = 3.141592653589793;
// Columns a vertical pass handles at once: its sums stay in the first-level cache, and it
// reports progress for them together.
constexpr int kColumnBlock = 64;

// Rows of a buffer from its first row, whatever the sign of the stride (negative: the rows
// lie bottom-up from the pointer the caller gave).
struct Rows {
    const unsigned char* first;
    std::ptrdiff_t stride;
    const unsigned char* Row(std::int64_t y) const { return first + y * stride; }
};

Rows MakeRows(const unsigned char* pixels, std::int32_t height, std::int32_t stride)
{
    if (stride < 0)
        return {pixels + static_cast<std::ptrdiff_t>(height - 1) * -static_cast<std::ptrdiff_t>(stride), stride};
    return {pixels, stride};
}

// Methods 5 and 6 choose a filter per axis from its scale.
std::int32_t PassMethod(std::int32_t method, double scale)
{
    if (method == RESAMPLE_AUTO || (method == RESAMPLE_AUTO_LANCZOS && scale > 1.0))
        return scale <= 2.0 ? RESAMPLE_BILINEAR_SEPARABLE : RESAMPLE_BOX;
    return method;
}

struct BilinearPair {
    int i0, i1;
    unsigned int w0, w1;
};

BilinearPair MakeBilinearPair(double t, double scale, int length)
{
    BilinearPair pair;
    pair.i0 = static_cast<int>(std::floor(t));
    pair.i1 = pair.i0 + 1;
    // Shrinking keeps both weights between 16384 and 49152, so each output mixes its two
    // neighbours more evenly.
    const double w0 = scale <= 1.0 ? std::nearbyint((pair.i1 - t) * 65536.0)
                                   : std::nearbyint((pair.i1 - t) * 32768.0) + 16384.0;
    pair.w0 = static_cast<unsigned int>(std::clamp(w0, 0.0, 65536.0));
    pair.w1 = 65536u - pair.w0;
    if (pair.i0 < 0)
        pair.i0 += 1;
    else if (pair.i1 >= length)
        pair.i1 -= 1;
    pair.i0 = std::clamp(pair.i0, 0, length - 1);
    pair.i1 = std::clamp(pair.i1, 0, length - 1);
    return pair;
}

int LanczosWeight(double x)
{
    if (x == 0.0)
        return 1000;
    if (x >= 3.0)
        return 0;
    const double px = kPi * x;
    return static_cast<int>(std::nearbyint(1000.0 * 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px)));
}

// ---- loads and stores of eight consecutive samples as two registers of four int32 ----

template <typename Sample>
inline void Load8(const Sample* p, __m128i& lo, __m128i& hi)
{
    if constexpr (sizeof(Sample) == 1) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        lo = _mm_cvtepu8_epi32(v);
        hi = _mm_cvtepu8_epi32(_mm_srli_si128(v, 4));
    } else {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        lo = _mm_cvtepu16_epi32(v);
        hi = _mm_cvtepu16_epi32(_mm_srli_si128(v, 8));
    }
}

template <typename Sample>
inline void Store8(Sample* p, __m128i lo, __m128i hi)
{
    const __m128i words = _mm_packus_epi32(lo, hi);
    if constexpr (sizeof(Sample) == 1)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(words, words));
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), words);
}

template <typename Sample>
constexpr std::uint32_t kSampleMax = sizeof(Sample) == 1 ? 255u : 65535u;

// Box sums above this many samples could overflow 32 bits; they take a 64-bit road.
template <typename Sample>
constexpr int kBoxFastCount = sizeof(Sample) == 1 ? 8388608 : 32768;

// The box mean of a sum, as the fast road computes it: single precision times the reciprocal,
// rounded to nearest with ties to even, saturated.
template <typename Sample>
inline Sample BoxMean(std::int64_t sum, float reciprocal)
{
    const float mean = std::nearbyint(static_cast<float>(sum) * reciprocal);
    return static_cast<Sample>(std::clamp(mean, 0.0f, static_cast<float>(kSampleMax<Sample>)));
}

// ---- pass 1 and one-pass rows: one output row from one (or two) source rows ----

template <typename Sample, int C>
void HorizontalRow(const ResampleState& st, const unsigned char* source, std::int32_t sourceWidth, Sample* out,
                   std::int32_t newWidth)
{
    constexpr std::ptrdiff_t kPixel = sizeof(Sample) * C;
    if (st.identity) {
        std::memcpy(out, source, static_cast<size_t>(newWidth) * kPixel);
        return;
    }
    switch (st.method) {
    case RESAMPLE_BILINEAR_SEPARABLE:
        for (int i = 0; i < newWidth; ++i) {
            const __m128i a = pv::Load<Sample, C>(reinterpret_cast<const Sample*>(source + st.passOffsets[2 * i]));
            const __m128i b = pv::Load<Sample, C>(reinterpret_cast<const Sample*>(source + st.passOffsets[2 * i + 1]));
            const __m128i r = pv::Interpolate(a, _mm_set1_epi32(static_cast<int>(st.passWeights[2 * i])), b,
                                              _mm_set1_epi32(static_cast<int>(st.passWeights[2 * i + 1])));
            pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(i) * C, r);
        }
        break;
    case RESAMPLE_BOX:
        for (int i = 0; i < newWidth; ++i) {
            const int start = st.boxStarts[i], count = st.boxCounts[i];
            const auto* p = reinterpret_cast<const Sample*>(source) + static_cast<std::ptrdiff_t>(start) * C;
            if (count > kBoxFastCount<Sample>) {
                for (int c = 0; c < C; ++c) {
                    std::int64_t sum = 0;
                    for (int k = 0; k < count; ++k)
                        sum += p[static_cast<std::ptrdiff_t>(k) * C + c];
                    out[static_cast<std::ptrdiff_t>(i) * C + c] = BoxMean<Sample>(sum, _mm_cvtss_f32(st.boxReciprocals[i].lanes));
                }
                continue;
            }
            __m128i sum = _mm_setzero_si128();
            int k = 0;
            if constexpr (C == 3) {
                // Three-channel pixels load as four samples while the fourth still lies in the row.
                const int wide = std::min(count, sourceWidth - 1 - start);
                for (; k < wide; ++k) {
                    __m128i v;
                    if constexpr (sizeof(Sample) == 1)
                        {
                        std::int32_t bytes;
                        std::memcpy(&bytes, p + 3 * k, 4);
                        v = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
                    }
                    else
                        v = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 3 * k)));
                    sum = _mm_add_epi32(sum, v);
                }
            }
            for (; k < count; ++k)
                sum = _mm_add_epi32(sum, pv::Load<Sample, C>(p + static_cast<std::ptrdiff_t>(k) * C));
            const __m128i mean = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), st.boxReciprocals[i].lanes));
            pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(i) * C, mean);
        }
        break;
    case RESAMPLE_AUTO_LANCZOS:
        for (int i = 0; i < newWidth; ++i) {
            const int first = st.lanczosRanges[2 * i], last = st.lanczosRanges[2 * i + 1];
            const int* weights = &st.lanczosWeights[static_cast<size_t>(i) * kLanczosTaps];
            const int sum = st.lanczosSums[i];
            const auto* p = reinterpret_cast<const Sample*>(source) + static_cast<std::ptrdiff_t>(first) * C;
            for (int c = 0; c < C; ++c) {
                std::int32_t acc = 0;
                for (int j = 0; j <= last - first; ++j)
                    acc += static_cast<std::int32_t>(p[j * C + c]) * weights[j];
                out[static_cast<std::ptrdiff_t>(i) * C + c] =
                    static_cast<Sample>(std::clamp<std::int32_t>(acc / sum, 0, kSampleMax<Sample>));
            }
        }
        break;
    default:
        break;
    }
}

// ---- pass 2: output rows of a block of columns from rows of the intermediate ----

template <typename Sample>
void VerticalBlock(const ResampleState& st, const Rows& source, std::int32_t newHeight, unsigned char* destination,
                   std::ptrdiff_t destinationStride, std::ptrdiff_t firstSample, int samples)
{
    if (st.identity) {
        for (int j = 0; j < newHeight; ++j)
            std::memcpy(destination + j * destinationStride + firstSample * static_cast<std::ptrdiff_t>(sizeof(Sample)),
                        reinterpret_cast<const Sample*>(source.Row(j)) + firstSample, samples * sizeof(Sample));
        return;
    }
    alignas(16) std::int32_t sums[kColumnBlock * 4];
    for (int j = 0; j < newHeight; ++j) {
        Sample* out = reinterpret_cast<Sample*>(destination + j * destinationStride) + firstSample;
        switch (st.method) {
        case RESAMPLE_BILINEAR_SEPARABLE: {
            const auto* a = reinterpret_cast<const Sample*>(source.first + st.passOffsets[2 * j]) + firstSample;
            const auto* b = reinterpret_cast<const Sample*>(source.first + st.passOffsets[2 * j + 1]) + firstSample;
            const std::uint32_t w0 = st.passWeights[2 * j], w1 = st.passWeights[2 * j + 1];
            const __m128i vw0 = _mm_set1_epi32(static_cast<int>(w0)), vw1 = _mm_set1_epi32(static_cast<int>(w1));
            int s = 0;
            for (; s + 8 <= samples; s += 8) {
                __m128i alo, ahi, blo, bhi;
                Load8(a + s, alo, ahi);
                Load8(b + s, blo, bhi);
                Store8(out + s, pv::Interpolate(alo, vw0, blo, vw1), pv::Interpolate(ahi, vw0, bhi, vw1));
            }
            for (; s < samples; ++s)
                out[s] = static_cast<Sample>((a[s] * w0 + b[s] * w1 + 32768u) >> 16);
            break;
        }
        case RESAMPLE_BOX: {
            const int start = st.boxStarts[j], count = st.boxCounts[j];
            const float reciprocal = _mm_cvtss_f32(st.boxReciprocals[j].lanes);
            if (count > kBoxFastCount<Sample>) {
                for (int s = 0; s < samples; ++s) {
                    std::int64_t sum = 0;
                    for (int k = 0; k < count; ++k)
                        sum += reinterpret_cast<const Sample*>(source.Row(start + k))[firstSample + s];
                    out[s] = BoxMean<Sample>(sum, reciprocal);
                }
                break;
            }
            const auto* row = reinterpret_cast<const Sample*>(source.Row(start)) + firstSample;
            for (int s = 0; s < samples; ++s)
                sums[s] = row[s];
            for (int k = 1; k < count; ++k) {
                row = reinterpret_cast<const Sample*>(source.Row(start + k)) + firstSample;
                int s = 0;
                for (; s + 8 <= samples; s += 8) {
                    __m128i lo, hi;
                    Load8(row + s, lo, hi);
                    auto* acc = reinterpret_cast<__m128i*>(sums + s);
                    _mm_store_si128(acc, _mm_add_epi32(_mm_load_si128(acc), lo));
                    _mm_store_si128(acc + 1, _mm_add_epi32(_mm_load_si128(acc + 1), hi));
                }
                for (; s < samples; ++s)
                    sums[s] += row[s];
            }
            const __m128 vr = _mm_set1_ps(reciprocal);
            int s = 0;
            for (; s + 8 <= samples; s += 8) {
                const auto* acc = reinterpret_cast<const __m128i*>(sums + s);
                Store8(out + s, _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_load_si128(acc)), vr)),
                       _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_load_si128(acc + 1)), vr)));
            }
            for (; s < samples; ++s)
                out[s] = BoxMean<Sample>(sums[s], reciprocal);
            break;
        }
        case RESAMPLE_AUTO_LANCZOS: {
            const int first = st.lanczosRanges[2 * j], last = st.lanczosRanges[2 * j + 1];
            const int* weights = &st.lanczosWeights[static_cast<size_t>(j) * kLanczosTaps];
            const int sum = st.lanczosSums[j];
            for (int s = 0; s < samples; ++s)
                sums[s] = 0;
            for (int k = 0; k <= last - first; ++k) {
                const auto* row = reinterpret_cast<const Sample*>(source.Row(first + k)) + firstSample;
                const int w = weights[k];
                for (int s = 0; s < samples; ++s)
                    sums[s] += static_cast<std::int32_t>(row[s]) * w;
            }
            for (int s = 0; s < samples; ++s)
                out[s] = static_cast<Sample>(std::clamp<std::int32_t>(sums[s] / sum, 0, kSampleMax<Sample>));
            break;
        }
        default:
            break;
        }
    }
}

// ---- one-pass methods: output rows straight from the source ----

template <typename Sample, int C>
void OnePassRow(const ResampleState& st, const Rows& source, std::int32_t sourceWidth, std::int32_t sourceHeight,
                const unsigned char* sourcePixels, std::int32_t sourceStride, std::int32_t y, Sample* out,
                std::int32_t newWidth, std::int32_t newHeight, const std::vector<int>& nearestColumns)
{
    constexpr std::ptrdiff_t kPixel = sizeof(Sample) * C;
    switch (st.method) {
    case RESAMPLE_NEAREST: {
        const std::int64_t row = ((2 * std::int64_t{y} + 1) * sourceHeight) / (2 * std::int64_t{newHeight});
        const unsigned char* line = source.Row(row);
        for (int i = 0; i < newWidth; ++i)
            std::memcpy(out + static_cast<std::ptrdiff_t>(i) * C, line + nearestColumns[i] * kPixel, kPixel);
        break;
    }
    case RESAMPLE_BILINEAR_SAMPLED:
        for (int i = 0; i < newWidth; ++i) {
            Sample* pixel = out + static_cast<std::ptrdiff_t>(i) * C;
            if constexpr (sizeof(Sample) == 1)
                SampleBilinearMirror8(sourceWidth, sourceHeight, C, sourceStride, sourcePixels, st.xCentres[i],
                                      st.yCentres[y], pixel);
            else
                SampleBilinearMirror16(sourceWidth, sourceHeight, C, sourceStride, sourcePixels, st.xCentres[i],
                                       st.yCentres[y], pixel);
        }
        break;
    case RESAMPLE_BILINEAR: {
        const unsigned char* top = source.Row(st.bilinearYIndices[2 * y]);
        const unsigned char* bottom = source.Row(st.bilinearYIndices[2 * y + 1]);
        const __m128i wy0 = _mm_set1_epi32(static_cast<int>(st.bilinearYWeights[2 * y]));
        const __m128i wy1 = _mm_set1_epi32(static_cast<int>(st.bilinearYWeights[2 * y + 1]));
        for (int i = 0; i < newWidth; ++i) {
            const std::ptrdiff_t x0 = st.bilinearXIndices[2 * i] * kPixel, x1 = st.bilinearXIndices[2 * i + 1] * kPixel;
            const __m128i wx0 = _mm_set1_epi32(static_cast<int>(st.bilinearXWeights[2 * i]));
            const __m128i wx1 = _mm_set1_epi32(static_cast<int>(st.bilinearXWeights[2 * i + 1]));
            const __m128i upper = pv::Interpolate(pv::Load<Sample, C>(reinterpret_cast<const Sample*>(top + x0)), wx0,
                                                  pv::Load<Sample, C>(reinterpret_cast<const Sample*>(top + x1)), wx1);
            const __m128i lower =
                pv::Interpolate(pv::Load<Sample, C>(reinterpret_cast<const Sample*>(bottom + x0)), wx0,
                                pv::Load<Sample, C>(reinterpret_cast<const Sample*>(bottom + x1)), wx1);
            pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(i) * C, pv::Interpolate(upper, wy0, lower, wy1));
        }
        break;
    }
    default:
        break;
    }
}

template <typename Sample, int C>
void RunStrip(const ResampleState& st, const TILE_JOB2& job, TileProgressCallback progress)
{
    const IntRect& strip = job.strip;
    const Rows source = MakeRows(job.pixelsB, job.heightB, job.strideB);
    unsigned char* const a = job.pixels;
    const std::ptrdiff_t strideA = job.stride;

    if (st.vertical) {
        const int stripWidth = strip.right - strip.left;
        for (int x = strip.left; x < strip.right; x += kColumnBlock) {
            const int end = std::min(strip.right, x + kColumnBlock);
            VerticalBlock<Sample>(st, source, job.height, a, strideA, static_cast<std::ptrdiff_t>(x) * C, (end - x) * C);
            if (progress != nullptr)
                for (int column = x; column < end; ++column)
                    progress(static_cast<std::uint32_t>(stripWidth + column - strip.left),
                             static_cast<std::uint32_t>(2 * stripWidth));
        }
        return;
    }

    const bool twoPass = st.method == RESAMPLE_BILINEAR_SEPARABLE || st.method == RESAMPLE_BOX ||
                         st.method == RESAMPLE_AUTO_LANCZOS || st.identity;
    const int stripHeight = strip.bottom - strip.top;
    std::vector<int> nearestColumns;
    if (st.method == RESAMPLE_NEAREST && !twoPass) {
        nearestColumns.resize(static_cast<size_t>(job.width));
        for (int i = 0; i < job.width; ++i)
            nearestColumns[i] = static_cast<int>(((2 * std::int64_t{i} + 1) * job.widthB) / (2 * std::int64_t{job.width}));
    }
    for (int y = strip.top; y < strip.bottom; ++y) {
        Sample* out = reinterpret_cast<Sample*>(a + y * strideA);
        if (twoPass)
            HorizontalRow<Sample, C>(st, source.Row(y), job.widthB, out, job.width);
        else
            OnePassRow<Sample, C>(st, source, job.widthB, job.heightB, job.pixelsB, job.strideB, y, out, job.width,
                                  job.height, nearestColumns);
        if (progress != nullptr)
            progress(static_cast<std::uint32_t>(y - strip.top),
                     static_cast<std::uint32_t>(twoPass ? 2 * stripHeight : stripHeight));
    }
}

template <typename Sample>
bool ResampleRows(TILE_JOB2* job, void* userData, TileProgressCallback progress)
{
    const ResampleState& st = *static_cast<const ResampleState*>(userData);
    switch (job->channels) {
    case 1: RunStrip<Sample, 1>(st, *job, progress); break;
    case 3: RunStrip<Sample, 3>(st, *job, progress); break;
    case 4: RunStrip<Sample, 4>(st, *job, progress); break;
    default: break;
    }
    return true;
}

template <typename Sample>
bool ResampleBuffer(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                    std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t newWidth,
                    std::int32_t newHeight, unsigned char* destinationPixels, std::size_t destinationBytes,
                    std::int32_t method, TileProgressCallback progress)
{
    constexpr std::int64_t kSample = sizeof(Sample);
    if (destinationPixels == nullptr || destinationBytes == 0 || newWidth <= 0 || newHeight <= 0 ||
        destinationBytes % static_cast<std::size_t>(newHeight) != 0)
        return false;
    const std::size_t destinationStride = destinationBytes / static_cast<std::size_t>(newHeight);
    if (channels != 1 && channels != 3 && channels != 4)
        return false;
    const std::int64_t rowBytes = kSample * channels * newWidth;
    if (destinationStride < static_cast<std::size_t>(rowBytes) ||
        destinationStride > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    if (sourcePixels == nullptr || sourceWidth <= 0 || sourceHeight <= 0 ||
        std::abs(std::int64_t{sourceStride}) < kSample * channels * sourceWidth)
        return false;
    if (method < RESAMPLE_NEAREST || method > RESAMPLE_AUTO_LANCZOS)
        return false;
    const auto stride = static_cast<std::int32_t>(destinationStride);
    const std::int64_t pixelBytes = kSample * channels;

    const Rows source = MakeRows(sourcePixels, sourceHeight, sourceStride);
    if (newWidth == sourceWidth && newHeight == sourceHeight) {
        for (int y = 0; y < sourceHeight; ++y)
            std::memcpy(destinationPixels + static_cast<std::ptrdiff_t>(y) * stride, source.Row(y),
                        static_cast<size_t>(pixelBytes * sourceWidth));
        return true;
    }

    ResampleState st;
    st.scaleX = static_cast<double>(sourceWidth) / newWidth;
    st.scaleY = static_cast<double>(sourceHeight) / newHeight;
    st.offsetX = (st.scaleX - 1.0) * 0.5;
    st.offsetY = (st.scaleY - 1.0) * 0.5;
    st.method = method;
    if (!st.xCentres.resize(static_cast<size_t>(newWidth)) || !st.yCentres.resize(static_cast<size_t>(newHeight)))
        return false;
    for (int i = 0; i < newWidth; ++i)
        st.xCentres[i] = i * st.scaleX + st.offsetX;
    for (int j = 0; j < newHeight; ++j)
        st.yCentres[j] = j * st.scaleY + st.offsetY;

    const auto run = sizeof(Sample) == 1 ? RunTiled8x8 : RunTiled16x16;
    const TileWorker2 worker = sizeof(Sample) == 1 ? ResampleRows8 : ResampleRows16;
    auto* const source0 = const_cast<unsigned char*>(sourcePixels); // the runner hands it on, never writes it

    const bool twoPass = method == RESAMPLE_BILINEAR_SEPARABLE || method == RESAMPLE_BOX ||
                         method == RESAMPLE_AUTO || method == RESAMPLE_AUTO_LANCZOS;
    if (!twoPass) {
        if (!ResampleState::BuildWeights(sourceWidth, sourceHeight, newWidth, newHeight, stride,
                                         static_cast<std::int32_t>(pixelBytes), st))
            return false;
        return run(worker, true, newWidth, newHeight, channels, stride, destinationPixels, sourceWidth, sourceHeight,
                   channels, sourceStride, source0, 0, 0, &st, nullptr, 0, 0, progress);
    }

    // Pass 2 reads the intermediate, or the source itself when the width keeps its length (pass
    // 1 would copy it); pass 1 writes straight into the destination when the height keeps its.
    sse_array<unsigned char> intermediate;
    const unsigned char* passSource = sourcePixels;
    std::int32_t passStride = sourceStride;
    if (newWidth != sourceWidth) {
        st.vertical = false;
        st.method = PassMethod(method, st.scaleX);
        if (!ResampleState::BuildWeights(sourceWidth, sourceHeight, newWidth, newHeight, stride,
                                         static_cast<std::int32_t>(pixelBytes), st))
            return false;
        unsigned char* target = destinationPixels;
        if (newHeight != sourceHeight) {
            if (!intermediate.resize(static_cast<size_t>(sourceHeight) * destinationStride))
                return false;
            target = intermediate.data();
        }
        if (!run(worker, true, newWidth, sourceHeight, channels, stride, target, sourceWidth, sourceHeight, channels,
                 sourceStride, source0, 0, 0, &st, nullptr, 0, 0, progress))
            return false;
        if (newHeight == sourceHeight)
            return true;
        passSource = intermediate.data();
        passStride = stride;
    }

    st.vertical = true;
    st.method = PassMethod(method, st.scaleY);
    if (!ResampleState::BuildWeights(sourceWidth, sourceHeight, newWidth, newHeight, passStride,
                                     static_cast<std::int32_t>(pixelBytes), st))
        return false;
    return run(worker, false, newWidth, newHeight, channels, stride, destinationPixels, newWidth, sourceHeight,
               channels, passStride, const_cast<unsigned char*>(passSource), 0, 0, &st, nullptr, 0, 0, progress);
}

} // namespace

bool ResampleState::BuildWeights(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t newWidth,
                                 std::int32_t newHeight, std::int32_t rowStride, std::int32_t offsetUnit,
                                 ResampleState& st)
{
    st.identity = false;
    if (st.method == RESAMPLE_BILINEAR) {
        if (!st.bilinearXWeights.resize(2 * static_cast<size_t>(newWidth)) ||
            !st.bilinearXIndices.resize(2 * static_cast<size_t>(newWidth)) ||
            !st.bilinearYWeights.resize(2 * static_cast<size_t>(newHeight)) ||
            !st.bilinearYIndices.resize(2 * static_cast<size_t>(newHeight)))
            return false;
        for (int i = 0; i < newWidth; ++i) {
            const BilinearPair p = MakeBilinearPair(st.xCentres[i], st.scaleX, sourceWidth);
            st.bilinearXIndices[2 * i] = p.i0;
            st.bilinearXIndices[2 * i + 1] = p.i1;
            st.bilinearXWeights[2 * i] = p.w0;
            st.bilinearXWeights[2 * i + 1] = p.w1;
        }
        for (int j = 0; j < newHeight; ++j) {
            const BilinearPair p = MakeBilinearPair(st.yCentres[j], st.scaleY, sourceHeight);
            st.bilinearYIndices[2 * j] = p.i0;
            st.bilinearYIndices[2 * j + 1] = p.i1;
            st.bilinearYWeights[2 * j] = p.w0;
            st.bilinearYWeights[2 * j + 1] = p.w1;
        }
        return true;
    }
    if (st.method != RESAMPLE_BILINEAR_SEPARABLE && st.method != RESAMPLE_BOX && st.method != RESAMPLE_AUTO_LANCZOS)
        return true;

    const bool vertical = st.vertical;
    const int length = vertical ? sourceHeight : sourceWidth;
    const int outputs = vertical ? newHeight : newWidth;
    const double scale = vertical ? st.scaleY : st.scaleX;
    const double* centres = vertical ? st.yCentres.data() : st.xCentres.data();
    // An axis that keeps its length maps every position to itself under all three filters.
    st.identity = length == outputs;

    switch (st.method) {
    case RESAMPLE_BILINEAR_SEPARABLE: {
        if (!st.passWeights.resize(2 * static_cast<size_t>(outputs)) ||
            !st.passOffsets.resize(2 * static_cast<size_t>(outputs)))
            return false;
        const int unit = vertical ? rowStride : offsetUnit;
        for (int i = 0; i < outputs; ++i) {
            const BilinearPair p = MakeBilinearPair(centres[i], scale, length);
            st.passWeights[2 * i] = p.w0;
            st.passWeights[2 * i + 1] = p.w1;
            st.passOffsets[2 * i] = p.i0 * unit;
            st.passOffsets[2 * i + 1] = p.i1 * unit;
        }
        return true;
    }
    case RESAMPLE_BOX: {
        if (!st.boxStarts.resize(static_cast<size_t>(outputs)) || !st.boxCounts.resize(static_cast<size_t>(outputs)) ||
            !st.boxReciprocals.resize(static_cast<size_t>(outputs)))
            return false;
        const double half = scale * 0.5;
        for (int i = 0; i < outputs; ++i) {
            int start = i, count = 1;
            if (!st.identity) {
                const double t = centres[i];
                start = static_cast<int>(std::nearbyint(t - half));
                const int end = static_cast<int>(std::floor(t + half));
                count = std::max(end, start) - start + 1;
                // The centre formula keeps boxes inside; the clamps only guard against rounding.
                start = std::clamp(start, 0, length - 1);
                count = std::clamp(count, 1, length - start);
            }
            st.boxStarts[i] = start;
            st.boxCounts[i] = count;
            st.boxReciprocals[i].lanes = _mm_set1_ps(1.0f / static_cast<float>(count));
        }
        return true;
    }
    default: { // Lanczos-3
        st.taps = kLanczosTaps;
        if (!st.lanczosWeights.resize(static_cast<size_t>(outputs) * kLanczosTaps) ||
            !st.lanczosSums.resize(static_cast<size_t>(outputs)) ||
            !st.lanczosRanges.resize(2 * static_cast<size_t>(outputs)))
            return false;
        for (int i = 0; i < outputs; ++i) {
            const double t = centres[i];
            const int c = static_cast<int>(std::nearbyint(t));
            int first = std::max(0, c - 3);
            int last = std::min(length - 1, c + 3);
            if (first > last)
                first = last = std::clamp(c, 0, length - 1);
            int* weights = &st.lanczosWeights[static_cast<size_t>(i) * kLanczosTaps];
            std::fill(weights, weights + kLanczosTaps, 0);
            int sum = 0;
            for (int j = first; j <= last; ++j) {
                weights[j - first] = LanczosWeight(std::fabs(t - j));
                sum += weights[j - first];
            }
            if (sum <= 0) {
                // Cannot happen with the centre formula (the nearest tap alone outweighs the
                // rest); kept so that no table can divide by zero.
                std::fill(weights, weights + kLanczosTaps, 0);
                first = last = std::clamp(c, 0, length - 1);
                weights[0] = sum = 1000;
            }
            st.lanczosSums[i] = sum;
            st.lanczosRanges[2 * i] = first;
            st.lanczosRanges[2 * i + 1] = last;
        }
        return true;
    }
    }
}

bool ResampleRows8(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, unsigned char*,
                   std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                   TileProgressCallback progress)
{
    return ResampleRows<std::uint8_t>(job, userData, progress);
}

bool ResampleRows16(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    unsigned char*, std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t,
                    std::int32_t, TileProgressCallback progress)
{
    return ResampleRows<std::uint16_t>(job, userData, progress);
}

bool ResampleBuffer8(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                     std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t newWidth,
                     std::int32_t newHeight, unsigned char* destinationPixels, std::size_t destinationBytes,
                     std::int32_t method, TileProgressCallback progress)
{
    return ResampleBuffer<std::uint8_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, newWidth,
                                        newHeight, destinationPixels, destinationBytes, method, progress);
}

bool ResampleBuffer16(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                      std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t newWidth,
                      std::int32_t newHeight, unsigned char* destinationPixels, std::size_t destinationBytes,
                      std::int32_t method, TileProgressCallback progress)
{
    return ResampleBuffer<std::uint16_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, newWidth,
                                         newHeight, destinationPixels, destinationBytes, method, progress);
}

bool ResizeImage(const CImageDataInfo& source, CImageDataInfo& destination, std::int32_t newWidth,
                 std::int32_t newHeight, std::int32_t method, TileProgressCallback progress)
{
    CFunctionTimeCost timing("ImageProcess::ResizeImage");
    if (&source == &destination || !source.IsValid(true) || newWidth <= 0 || newHeight <= 0)
        return false;
    // Float images are never resized by the program; refusing them beats producing bytes.
    if (source.bytesPerChannel != 1 && source.bytesPerChannel != 2)
        return false;
    if (method < RESAMPLE_NEAREST || method > RESAMPLE_AUTO_LANCZOS)
        return false;
    if (!destination.New(newWidth, newHeight, source.channels, source.bytesPerChannel))
        return false;
    const auto kernel = source.bytesPerChannel == 2 ? ResampleBuffer16 : ResampleBuffer8;
    return kernel(source.width, source.height, source.channels, source.stride, source.GetData(), newWidth, newHeight,
                  destination.GetData(), static_cast<std::size_t>(destination.stride) * newHeight, method, progress);
}

} // namespace ImageProcess

bool CSelectedRegion::Scale(CSelectedRegion& destination, double factor) const
{
    if (!IsValid() || !std::isfinite(factor) || factor <= 0.0)
        return false;
    const double left = std::floor(x * factor), top = std::floor(y * factor);
    const double right = std::ceil(x * factor + mask.width * factor);
    const double bottom = std::ceil(y * factor + mask.height * factor);
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
    if (std::fabs(left) > kLimit || std::fabs(top) > kLimit || right - left > kLimit || bottom - top > kLimit)
        return false;
    CSelectedRegionMask scaled;
    if (!ImageProcess::ResizeImage(mask, scaled, static_cast<std::int32_t>(right - left),
                                   static_cast<std::int32_t>(bottom - top), ImageProcess::RESAMPLE_AUTO, nullptr) ||
        !scaled.IsValid(true))
        return false;
    destination.x = static_cast<std::int32_t>(left);
    destination.y = static_cast<std::int32_t>(top);
    destination.mask.Swap(scaled);
    return true;
}
