// The line filter behind the recursive Gaussian's workers: a forward and a backward run of
// the third-order recursion over groups of lines, written transposed into the pass
// destination. Included only by the SSE4.1, the AVX and the AVX-512 translation units, each
// of which instantiates it for its own instruction set; everything here has internal linkage
// so the builds never meet at link time. The AVX and AVX-512 units include it inside a region
// compiled for their set, after every other header, so that no shared inline code is built
// for them.
//
// A group fills a few vector registers, one sample of one line per lane: one line per lane
// for grey images, a line's pixel in `channels` adjacent lanes for colour ones. Lanes never
// meet, so every instruction set, whatever its width, evaluates the same double-precision
// expressions in the same order, without fused multiply-adds, and their outputs are bit for
// bit the same.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "imageprocess/recursive_gaussian.h"

namespace ImageProcess {
namespace {

// What a worker needs to filter its columns of one pass, in raw form.
struct OFGBLines {
    const unsigned char* source; // the pass source's first row
    int sourceWidth;             // the line length
    std::ptrdiff_t sourceStride;
    int firstLine;               // pass source row of destination column 0
    unsigned char* destination;  // the pass destination's first row
    std::ptrdiff_t destinationStride;
    int outputs;                 // outputs per line: the pass destination's height
    int o0;                      // first output position along a line
    int t;                       // warm-up length
    double B, b1, b2, b3;
};

// An instruction set's registers of doubles, and how packs of four 32-bit integers or floats
// (a pixel, or one sample of four lines) widen into them and narrow back, rounded to nearest
// with ties to even. `Widen` fills `Regs` registers from Regs * kLanes / 4 packs.
struct SseIsa {
    using V = __m128d;
    static constexpr int kLanes = 2;
    static V Set1(double v) { return _mm_set1_pd(v); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Load(const double* p) { return _mm_load_pd(p); }
    static void Store(double* p, V v) { _mm_store_pd(p, v); }
    template <int Regs>
    static void Widen(const __m128i* packs, V* out)
    {
        for (int q = 0; q < Regs / 2; ++q) {
            out[2 * q] = _mm_cvtepi32_pd(packs[q]);
            out[2 * q + 1] = _mm_cvtepi32_pd(_mm_unpackhi_epi64(packs[q], packs[q]));
        }
    }
    template <int Regs>
    static void Widen(const __m128* packs, V* out)
    {
        for (int q = 0; q < Regs / 2; ++q) {
            out[2 * q] = _mm_cvtps_pd(packs[q]);
            out[2 * q + 1] = _mm_cvtps_pd(_mm_movehl_ps(packs[q], packs[q]));
        }
    }
    template <int Regs>
    static void Narrow(const V* in, __m128i* packs)
    {
        for (int q = 0; q < Regs / 2; ++q)
            packs[q] = _mm_unpacklo_epi64(_mm_cvtpd_epi32(in[2 * q]), _mm_cvtpd_epi32(in[2 * q + 1]));
    }
    template <int Regs>
    static void Narrow(const V* in, __m128* packs)
    {
        for (int q = 0; q < Regs / 2; ++q)
            packs[q] = _mm_movelh_ps(_mm_cvtpd_ps(in[2 * q]), _mm_cvtpd_ps(in[2 * q + 1]));
    }
    static constexpr bool kStreamFloats = false;
};

#ifdef MORVANE_OFGB_AVX
struct AvxIsa {
    using V = __m256d;
    static constexpr int kLanes = 4;
    static V Set1(double v) { return _mm256_set1_pd(v); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Load(const double* p) { return _mm256_load_pd(p); }
    static void Store(double* p, V v) { _mm256_store_pd(p, v); }
    template <int Regs>
    static void Widen(const __m128i* packs, V* out)
    {
        for (int q = 0; q < Regs; ++q)
            out[q] = _mm256_cvtepi32_pd(packs[q]);
    }
    template <int Regs>
    static void Widen(const __m128* packs, V* out)
    {
        for (int q = 0; q < Regs; ++q)
            out[q] = _mm256_cvtps_pd(packs[q]);
    }
    template <int Regs>
    static void Narrow(const V* in, __m128i* packs)
    {
        for (int q = 0; q < Regs; ++q)
            packs[q] = _mm256_cvtpd_epi32(in[q]);
    }
    template <int Regs>
    static void Narrow(const V* in, __m128* packs)
    {
        for (int q = 0; q < Regs; ++q)
            packs[q] = _mm256_cvtpd_ps(in[q]);
    }
    // Whole-cache-line float outputs bypass the cache so the run buffer stays in it.
    static constexpr bool kStreamFloats = true;
};
#endif

#ifdef MORVANE_OFGB_AVX512
// Twice the lanes of AVX: the recursion waits on its own previous values, so more lines side
// by side keep the arithmetic units busy. The conversions round as the others do; their
// masked forms (every lane kept) only spare the compiler an undefined pass-through operand.
struct Avx512Isa {
    using V = __m512d;
    static constexpr int kLanes = 8;
    static V Set1(double v) { return _mm512_set1_pd(v); }
    static V Add(V a, V b) { return _mm512_add_pd(a, b); }
    static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V Load(const double* p) { return _mm512_load_pd(p); }
    static void Store(double* p, V v) { _mm512_store_pd(p, v); }
    template <int Regs>
    static void Widen(const __m128i* packs, V* out)
    {
        for (int q = 0; q < Regs; ++q)
            out[q] = _mm512_maskz_cvtepi32_pd(0xFF, _mm256_inserti128_si256(_mm256_castsi128_si256(packs[2 * q]), packs[2 * q + 1], 1));
    }
    template <int Regs>
    static void Widen(const __m128* packs, V* out)
    {
        for (int q = 0; q < Regs; ++q)
            out[q] = _mm512_maskz_cvtps_pd(0xFF, _mm256_insertf128_ps(_mm256_castps128_ps256(packs[2 * q]), packs[2 * q + 1], 1));
    }
    template <int Regs>
    static void Narrow(const V* in, __m128i* packs)
    {
        for (int q = 0; q < Regs; ++q) {
            const __m256i i = _mm512_maskz_cvtpd_epi32(0xFF, in[q]);
            packs[2 * q] = _mm256_castsi256_si128(i);
            packs[2 * q + 1] = _mm256_extracti128_si256(i, 1);
        }
    }
    template <int Regs>
    static void Narrow(const V* in, __m128* packs)
    {
        for (int q = 0; q < Regs; ++q) {
            const __m256 f = _mm512_maskz_cvtpd_ps(0xFF, in[q]);
            packs[2 * q] = _mm256_castps256_ps128(f);
            packs[2 * q + 1] = _mm256_extractf128_ps(f, 1);
        }
    }
    static constexpr bool kStreamFloats = true;
};
#endif

// Sample types: four samples to a pack of four int32 or floats, and back with clamping.
template <typename Sample>
struct SampleIo;

template <>
struct SampleIo<std::uint8_t> {
    using Pack = __m128i;
    static Pack LoadPixel(const std::uint8_t* p)
    {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(v));
    }
    // The four values as bytes in the low 32 bits.
    static void Store(std::uint8_t* p, Pack i, int count)
    {
        const std::uint32_t packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(i, i), i)));
        std::memcpy(p, &packed, static_cast<size_t>(count));
    }
    // Packs whose four values are all wanted, as 4 * Quads adjacent samples.
    template <int Quads>
    static void StoreAll(std::uint8_t* p, const Pack* in)
    {
        int q = 0;
        for (; q + 4 <= Quads; q += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * q),
                             _mm_packus_epi16(_mm_packus_epi32(in[q], in[q + 1]), _mm_packus_epi32(in[q + 2], in[q + 3])));
        if (q + 2 <= Quads) {
            const __m128i words = _mm_packus_epi32(in[q], in[q + 1]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 4 * q), _mm_packus_epi16(words, words));
            q += 2;
        }
        if (q < Quads)
            Store(p + 4 * q, in[q], 4);
    }
};

template <>
struct SampleIo<std::uint16_t> {
    using Pack = __m128i;
    static Pack LoadPixel(const std::uint16_t* p)
    {
        return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    static void Store(std::uint16_t* p, Pack i, int count)
    {
        const std::uint64_t packed = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi32(i, i)));
        std::memcpy(p, &packed, static_cast<size_t>(count) * 2);
    }
    template <int Quads>
    static void StoreAll(std::uint16_t* p, const Pack* in)
    {
        int q = 0;
        for (; q + 2 <= Quads; q += 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * q), _mm_packus_epi32(in[q], in[q + 1]));
        if (q < Quads)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 4 * q), _mm_packus_epi32(in[q], in[q]));
    }
};

template <>
struct SampleIo<float> {
    using Pack = __m128;
    static Pack LoadPixel(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, Pack f, int count)
    {
        if (count == 4) {
            _mm_storeu_ps(p, f);
        } else {
            alignas(16) float values[4];
            _mm_store_ps(values, f);
            std::memcpy(p, values, static_cast<size_t>(count) * sizeof(float));
        }
    }
    template <int Quads>
    static void StoreAll(float* p, const Pack* in)
    {
        for (int q = 0; q < Quads; ++q)
            _mm_storeu_ps(p + 4 * q, in[q]);
    }
    static void Stream(float* p, Pack f) { _mm_stream_ps(p, f); }
};

// Four three-channel pixels (each pack holds one pixel and a spare lane) as three packs of
// twelve adjacent samples. Only moves values, so it serves integers and floats alike.
inline void PackPixels3(const __m128* f, __m128* out)
{
    // f0.rgb f1.r | f1.gb f2.rg | f2.b f3.rgb
    out[0] = _mm_blend_ps(f[0], _mm_shuffle_ps(f[1], f[1], _MM_SHUFFLE(0, 0, 0, 0)), 0x8);
    out[1] = _mm_shuffle_ps(f[1], f[2], _MM_SHUFFLE(1, 0, 2, 1));
    out[2] = _mm_blend_ps(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(f[3]), 4)),
                          _mm_shuffle_ps(f[2], f[2], _MM_SHUFFLE(2, 2, 2, 2)), 0x1);
}
inline void PackPixels3(const __m128i* i, __m128i* out)
{
    const __m128 f[4] = {_mm_castsi128_ps(i[0]), _mm_castsi128_ps(i[1]), _mm_castsi128_ps(i[2]), _mm_castsi128_ps(i[3])};
    __m128 packed[3];
    PackPixels3(f, packed);
    for (int q = 0; q < 3; ++q)
        out[q] = _mm_castps_si128(packed[q]);
}

// A group's registers per position: four, except that three-channel groups hold their
// samples densely in three (six of SSE's narrow ones), so that no lane idles.
template <class Isa>
constexpr int OFGBRegisters(int channels)
{
    return channels != 3 ? 4 : Isa::kLanes == 2 ? 6 : 3;
}
// Lines per group: one per lane for one channel, one per `channels` lanes otherwise.
template <class Isa>
constexpr int OFGBGroupLines(int channels)
{
    return OFGBRegisters<Isa>(channels) * Isa::kLanes / channels;
}

// The next few samples of every line of a one-channel group, turned so that each position's
// samples across the lines lie side by side: a handful of block loads and shuffles in place
// of one load per line and position. Eight- and 16-bit samples are held as 16-bit words,
// floats as floats; Get gives the same packs as a gather of the four lines would.
template <typename Sample, int Lines>
struct LineBlock {
    static constexpr bool kFloat = std::is_same_v<Sample, float>;
    static constexpr int kSpan = kFloat ? 4 : 8; // positions per block
    using Held = std::conditional_t<kFloat, float, std::uint16_t>;
    alignas(64) Held held[kSpan][Lines];

    // Positions [p, p + kSpan) of every line, clamped to [0, last].
    void Fill(const Sample* const* lines, int p, int last)
    {
        if (p < 0 || p + kSpan - 1 > last) {
            for (int i = 0; i < kSpan; ++i) {
                const int at = std::clamp(p + i, 0, last);
                for (int l = 0; l < Lines; ++l)
                    held[i][l] = static_cast<Held>(lines[l][at]);
            }
            return;
        }
        if constexpr (kFloat) {
            for (int l = 0; l < Lines; l += 4) {
                __m128 r0 = _mm_loadu_ps(lines[l] + p), r1 = _mm_loadu_ps(lines[l + 1] + p);
                __m128 r2 = _mm_loadu_ps(lines[l + 2] + p), r3 = _mm_loadu_ps(lines[l + 3] + p);
                _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                _mm_store_ps(&held[0][l], r0);
                _mm_store_ps(&held[1][l], r1);
                _mm_store_ps(&held[2][l], r2);
                _mm_store_ps(&held[3][l], r3);
            }
        } else {
            for (int l = 0; l < Lines; l += 8) {
                __m128i r[8];
                for (int j = 0; j < 8; ++j) {
                    if constexpr (sizeof(Sample) == 1)
                        r[j] = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lines[l + j] + p)));
                    else
                        r[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[l + j] + p));
                }
                // Three rounds of interleaving turn 8 lines of 8 positions into 8 positions of 8 lines.
                __m128i a[8], b[8];
                for (int j = 0; j < 4; ++j) {
                    a[2 * j] = _mm_unpacklo_epi16(r[2 * j], r[2 * j + 1]);
                    a[2 * j + 1] = _mm_unpackhi_epi16(r[2 * j], r[2 * j + 1]);
                }
                for (int h = 0; h < 2; ++h)
                    for (int j = 0; j < 2; ++j) {
                        b[4 * h + 2 * j] = _mm_unpacklo_epi32(a[4 * h + j], a[4 * h + j + 2]);
                        b[4 * h + 2 * j + 1] = _mm_unpackhi_epi32(a[4 * h + j], a[4 * h + j + 2]);
                    }
                for (int j = 0; j < 4; ++j) {
                    _mm_store_si128(reinterpret_cast<__m128i*>(&held[2 * j][l]), _mm_unpacklo_epi64(b[j], b[j + 4]));
                    _mm_store_si128(reinterpret_cast<__m128i*>(&held[2 * j + 1][l]), _mm_unpackhi_epi64(b[j], b[j + 4]));
                }
            }
        }
    }

    // Lines [4q, 4q + 4) at the block's position i.
    auto Get(int i, int q) const
    {
        if constexpr (kFloat)
            return _mm_load_ps(&held[i][4 * q]);
        else
            return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&held[i][4 * q])));
    }
};

// Filters lines [k, k + n) of the pass (n at most the group size) into destination columns
// [k, k + n). `buffer` holds (outputs + t + 3) entries of the group's registers, 64-byte aligned.
template <class Isa, typename Sample, int Channels>
void OFGBFilterGroup(const OFGBLines& d, int k, int n, double* buffer)
{
    using V = typename Isa::V;
    constexpr int kRegs = OFGBRegisters<Isa>(Channels); // registers per entry
    constexpr int kDoubles = kRegs * Isa::kLanes;
    constexpr int kQuads = kDoubles / 4;                // groups of four doubles per entry
    constexpr bool kGrey = Channels == 1;
    constexpr int kGroup = OFGBGroupLines<Isa>(Channels); // lines per group

    const Sample* lines[kGroup];
    for (int i = 0; i < kGroup; ++i) {
        const int line = d.firstLine + k + std::min(i, n - 1); // missing lines repeat the last one
        lines[i] = reinterpret_cast<const Sample*>(d.source + line * d.sourceStride);
    }

    const int last = d.sourceWidth - 1;
    using Io = SampleIo<Sample>;
    using Pack = typename Io::Pack;
    // Positions come in order, so one-channel groups read their lines a block at a time.
    using Block = LineBlock<Sample, kGroup>;
    [[maybe_unused]] Block block;
    int blockStart = std::numeric_limits<int>::min() / 2;
    const auto load = [&](int p, V* x) {
        Pack packs[kQuads];
        if constexpr (kGrey) {
            if (p - blockStart >= Block::kSpan) {
                block.Fill(lines, p, last);
                blockStart = p;
            }
            for (int q = 0; q < kQuads; ++q)
                packs[q] = block.Get(p - blockStart, q);
        } else if constexpr (Channels == 3) {
            const std::ptrdiff_t at = std::clamp(p, 0, last);
            Pack pixels[kGroup];
            for (int q = 0; q < kGroup; ++q)
                pixels[q] = Io::LoadPixel(lines[q] + at * 3);
            for (int q = 0; q < kGroup / 4; ++q)
                PackPixels3(pixels + 4 * q, packs + 3 * q);
        } else {
            const std::ptrdiff_t at = std::clamp(p, 0, last);
            for (int q = 0; q < kQuads; ++q)
                packs[q] = Io::LoadPixel(lines[q] + at * Channels);
        }
        Isa::template Widen<kRegs>(packs, x);
    };

    const V B = Isa::Set1(d.B), b1 = Isa::Set1(d.b1), b2 = Isa::Set1(d.b2), b3 = Isa::Set1(d.b3);
    const int o0 = d.o0;
    const int o1 = o0 + d.outputs;
    const int s = std::max(o0 - d.t - 3, -3);
    const int e = o1 + d.t + 3;

    // Forward run. The first three positions lie before o0 and only seed the recursion.
    V w1[kRegs], w2[kRegs], w3[kRegs], x[kRegs];
    load(s, w3);
    load(s + 1, w2);
    load(s + 2, w1);
    for (int p = s + 3; p < e; ++p) {
        load(p, x);
        V w[kRegs];
        for (int r = 0; r < kRegs; ++r)
            w[r] = Isa::Add(Isa::Add(Isa::Add(Isa::Mul(B, x[r]), Isa::Mul(b1, w1[r])), Isa::Mul(b2, w2[r])),
                            Isa::Mul(b3, w3[r]));
        if (p >= o0) {
            double* entry = buffer + static_cast<std::ptrdiff_t>(p - o0) * kDoubles;
            for (int r = 0; r < kRegs; ++r)
                Isa::Store(entry + r * Isa::kLanes, w[r]);
        }
        for (int r = 0; r < kRegs; ++r) {
            w3[r] = w2[r];
            w2[r] = w1[r];
            w1[r] = w[r];
        }
    }

    // Backward run: the last three forward values start it; outputs from o1 - 1 down to o0.
    const auto entryAt = [&](int p) { return buffer + static_cast<std::ptrdiff_t>(p - o0) * kDoubles; };
    V y1[kRegs], y2[kRegs], y3[kRegs];
    for (int r = 0; r < kRegs; ++r) {
        y1[r] = Isa::Load(entryAt(e - 3) + r * Isa::kLanes); // y(p + 1) for p = e - 4
        y2[r] = Isa::Load(entryAt(e - 2) + r * Isa::kLanes);
        y3[r] = Isa::Load(entryAt(e - 1) + r * Isa::kLanes);
    }
    constexpr size_t kPixelBytes = sizeof(Sample) * Channels;
    constexpr std::ptrdiff_t kGroupBytes = static_cast<std::ptrdiff_t>(kPixelBytes) * kGroup;
    constexpr int kPrefetchAhead = 16;
    unsigned char* const column = d.destination + static_cast<std::ptrdiff_t>(k) * kPixelBytes;
    const bool full = n == kGroup;
    bool stream = false;
    if constexpr (Isa::kStreamFloats && std::is_same_v<Sample, float> && Channels != 3)
        stream = full && (reinterpret_cast<std::uintptr_t>(column) % 16) == 0 && (d.destinationStride % 16) == 0;

    for (int p = e - 4; p >= o0; --p) {
        const double* entry = entryAt(p);
        V y[kRegs];
        for (int r = 0; r < kRegs; ++r)
            y[r] = Isa::Add(Isa::Add(Isa::Add(Isa::Mul(B, Isa::Load(entry + r * Isa::kLanes)), Isa::Mul(b1, y1[r])),
                                     Isa::Mul(b2, y2[r])),
                            Isa::Mul(b3, y3[r]));
        for (int r = 0; r < kRegs; ++r) {
            y3[r] = y2[r];
            y2[r] = y1[r];
            y1[r] = y[r];
        }
        if (p >= o1)
            continue;

        Sample* out = reinterpret_cast<Sample*>(column + static_cast<std::ptrdiff_t>(p - o0) * d.destinationStride);
        // Every output lands in another row: fetch a row some steps ahead so the write meets it in cache.
        if (p - o0 >= kPrefetchAhead) {
            const unsigned char* ahead = reinterpret_cast<const unsigned char*>(out) - kPrefetchAhead * d.destinationStride;
            _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + kGroupBytes - 1), _MM_HINT_T0);
        }
        Pack packs[kQuads];
        Isa::template Narrow<kRegs>(y, packs);
        // The group's lines are adjacent pixels of one row, their samples side by side.
        if constexpr (std::is_same_v<Sample, float> && Isa::kStreamFloats) {
            if (stream) {
                for (int q = 0; q < kQuads; ++q)
                    Io::Stream(out + 4 * q, packs[q]);
                continue;
            }
        }
        if (full) {
            Io::template StoreAll<kQuads>(out, packs);
            continue;
        }
        const int samples = n * Channels;
        for (int q = 0; q < kQuads && 4 * q < samples; ++q)
            Io::Store(out + 4 * q, packs[q], std::min(4, samples - 4 * q));
    }
    if (stream)
        _mm_sfence();
}

// Filters the columns [c0, c1) of a pass destination group by group.
template <class Isa, typename Sample>
void OFGBFilterColumns(const OFGBLines& d, int channels, int c0, int c1, double* buffer)
{
    const int group = channels == 1 ? OFGBGroupLines<Isa>(1) : channels == 3 ? OFGBGroupLines<Isa>(3) : OFGBGroupLines<Isa>(4);
    for (int k = c0; k < c1; k += group) {
        const int n = std::min(group, c1 - k);
        switch (channels) {
        case 1: OFGBFilterGroup<Isa, Sample, 1>(d, k, n, buffer); break;
        case 3: OFGBFilterGroup<Isa, Sample, 3>(d, k, n, buffer); break;
        default: OFGBFilterGroup<Isa, Sample, 4>(d, k, n, buffer); break;
        }
    }
}

// The body of every worker: the strip's columns of the pass destination, or the pieces it
// takes of them, with the thread's run buffer for all of them.
template <class Isa, typename Sample>
bool OFGBRunStrip(const TILE_JOB& job, std::int32_t height, std::int32_t channels, std::int32_t stride,
                  unsigned char* pixels, const void* userData)
{
    const OFGB_PASS_DATA& pass = *static_cast<const OFGB_PASS_DATA*>(userData);
    OFGBLines d;
    d.source = pass.source->GetData();
    d.sourceWidth = pass.source->width;
    d.sourceStride = pass.source->stride;
    d.firstLine = std::max(0, pass.rectangle.top - pass.t);
    d.destination = pixels;
    d.destinationStride = stride;
    d.outputs = height;
    d.o0 = pass.rectangle.left;
    d.t = pass.t;
    d.B = pass.B;
    d.b1 = pass.b1;
    d.b2 = pass.b2;
    d.b3 = pass.b3;

    const size_t entries = static_cast<size_t>(d.outputs) + static_cast<size_t>(d.t) + 3;
    const OFGBRunBuffer buffer(entries * static_cast<size_t>(OFGBRegisters<Isa>(channels) * Isa::kLanes) * sizeof(double));
    if (buffer.Data() == nullptr)
        return false;
    if (pass.columns == nullptr) {
        OFGBFilterColumns<Isa, Sample>(d, channels, job.strip.left, job.strip.right, buffer.Data());
        return true;
    }
    for (std::int32_t from = 0, to = 0; pass.columns->Take(from, to);)
        OFGBFilterColumns<Isa, Sample>(d, channels, from, to, buffer.Data());
    return true;
}

} // namespace
} // namespace ImageProcess

// Defines one worker of the pass (the strip's columns, the pass data as user data).
#define MORVANE_OFGB_DEFINE_WORKER(name, Isa, Sample)                                                                 \
    bool ImageProcess::name(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t height, std::int32_t channels,  \
                            std::int32_t, std::int32_t stride, unsigned char* pixels, void* userData,               \
                            const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)               \
    {                                                                                                               \
        return OFGBRunStrip<Isa, Sample>(*job, height, channels, stride, pixels, userData);                         \
    }
