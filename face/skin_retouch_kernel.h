// The vector bodies of the retouch rows, written once over an instruction set's lanes of 32-bit
// integers: a block is one pixel a lane (8 with AVX2, 16 with AVX-512), spread over its three
// or four samples by lane permutes. Included only by the AVX2 and the AVX-512 translation units,
// each inside a region compiled for its set after every other header, with its own `Isa`;
// everything here has internal linkage so the builds never meet at link time.
//
// Divisions by constants run as multiplies: x / 100 for any 32-bit x is (x * 0x51EB851F) >> 37,
// x / 3 is (x * 0xAAAAAAAB) >> 33, x / 7710 for x below 2^29 is (x * 2281736193) >> 44, and
// x / 65535 for x below 65535 * 65536 is (x + 1 + (x >> 16)) >> 16.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "face/skin_retouch_rows.h"

namespace ImageProcess {
namespace {

template <class Isa>
struct RetouchLanes {
    using V = typename Isa::V;
    using M = typename Isa::M;
    static constexpr int kLanes = Isa::kLanes;

    static V Set(std::uint32_t v) { return Isa::Set(v); }
    static V Div65535(V x) { return Isa::template Srli<16>(Isa::Add(Isa::Add(x, Set(1)), Isa::template Srli<16>(x))); }
    static V Div100(V x) { return Isa::template MulShift<0x51EB851Fu, 37>(x); }
    // Signed division by 100, truncated towards 0.
    static V SignedDiv100(V y) { return Isa::SignOf(Div100(Isa::Abs(y)), y); }

    // The permutes that give each lane of sample vector v its pixel, the lanes of the first
    // three channels, and where in a block's samples each pixel has its sample c.
    struct Layout {
        int channels;
        V index[4];
        V colour[4];
        V sampleOf[3];
        explicit Layout(int channels_) : channels(channels_)
        {
            for (int v = 0; v < channels; ++v) {
                std::int32_t pixel[kLanes], colourLane[kLanes];
                for (int l = 0; l < kLanes; ++l) {
                    const int sample = kLanes * v + l;
                    pixel[l] = sample / channels;
                    colourLane[l] = sample % channels < 3 ? -1 : 0;
                }
                index[v] = Isa::LoadInts(pixel);
                colour[v] = Isa::LoadInts(colourLane);
            }
            for (int c = 0; c < 3; ++c) {
                std::int32_t sample[kLanes];
                for (int l = 0; l < kLanes; ++l)
                    sample[l] = l * channels + c;
                sampleOf[c] = Isa::LoadInts(sample);
            }
        }
    };

    // A block's sample vectors, one after the other from `samples`.
    static void LoadBlock(const std::uint16_t* samples, int channels, V* out)
    {
        for (int v = 0; v < channels; ++v)
            out[v] = Isa::Load(samples + kLanes * v);
    }

    // The rounded mean of the first three samples of each pixel of a block.
    static V PixelMean(const V* samples, const Layout& layout)
    {
        V sum = Set(1);
        for (int c = 0; c < 3; ++c)
            sum = Isa::Add(sum, Isa::PixelSample(samples, layout.channels, layout.sampleOf[c]));
        return Isa::template MulShift<0xAAAAAAABu, 33>(sum); // x / 3 for any 32-bit x
    }

    // The edge test of one sample pair, (max - min) 65535 + min / 2 >= t min. With the threshold
    // at most 65535 neither the cap on max nor the test for min = 0 changes the outcome: past
    // 2 min the test holds either way, and at min = 0 it holds alone. Every term stays below
    // 2^32.
    static M Far(V a, V b, V threshold)
    {
        const V mn = Isa::MinU(a, b);
        const V d = Isa::Sub(Isa::MaxU(a, b), mn);
        const V lhs = Isa::Add(Isa::Sub(Isa::template Slli<16>(d), d), Isa::template Srli<1>(mn));
        return Isa::CmpGeU(lhs, Isa::Mul(threshold, mn));
    }

    // The three edge masks of a row, each blur read once for all three.
    static void Edges(const SKIN_EDGE_ROW& row, std::int32_t blocks)
    {
        const int channels = row.channels;
        const Layout layout(channels);
        const V thresholds[3] = {Set(row.thresholds[0]), Set(row.thresholds[1]), Set(row.thresholds[2])};
        for (std::int32_t block = 0; block < blocks; ++block) {
            const std::ptrdiff_t px = static_cast<std::ptrdiff_t>(block) * kLanes;
            M far[3][4];
            for (int v = 0; v < channels; ++v) {
                const std::ptrdiff_t i = px * channels + kLanes * v;
                V b[4];
                for (int j = 0; j < 4; ++j)
                    b[j] = Isa::Load(row.blurs[j] + i);
                for (int k = 0; k < 3; ++k)
                    far[k][v] = Far(b[k], b[k + 1], thresholds[k]);
            }
            for (int k = 0; k < 3; ++k)
                Isa::Store(row.masks[k] + px, Isa::PixelAny(far[k], channels, layout.sampleOf[0]));
        }
    }

    static V AddBand(std::int32_t low, std::int32_t high, V d, V edge)
    {
        // The faded magnitude rounds half up for a band above 0 and half down (held at 0) below.
        const V half = Set(32767);
        const V first = SignedDiv100(Isa::Add(Isa::Mul(Set(static_cast<std::uint32_t>(low)), d), Set(50)));
        const V m = Isa::Mul(Isa::Abs(first), Isa::Sub(Set(65535), edge));
        const V rounded = Isa::Select(Isa::CmpGt(Set(0), first), Isa::Sub(Isa::MaxU(m, half), half), Isa::Add(m, half));
        V add = Isa::SignOf(Div65535(rounded), first);
        if (high != 0)
            add = Isa::Add(add, SignedDiv100(Isa::Add(Isa::Mul(Set(static_cast<std::uint32_t>(high)), d), Set(50))));
        return add;
    }

    static void Smooth(const SKIN_SMOOTH_CONSTANTS& k, const SKIN_SMOOTH_ROW& row, std::int32_t blocks)
    {
        const int channels = row.channels;
        const Layout layout(channels);
        const V smoothing = Set(k.smoothing), keep = Set(65535u - k.smoothing);
        const V full = Set(65535), half = Set(32767), dark = Set(7710), zero = Set(0);
        const V fine = Set(static_cast<std::uint32_t>(k.fine));
        for (std::int32_t block = 0; block < blocks; ++block) {
            const std::ptrdiff_t px = static_cast<std::ptrdiff_t>(block) * kLanes;
            const V e1 = Isa::Load(row.e1 + px), e2 = Isa::Load(row.e2 + px), e3 = Isa::Load(row.e3 + px);
            const V a = Isa::Load(row.amount + px);
            // With three channels fully inside the region the blend by it gives back its input.
            const bool whole = channels == 3 && !Isa::Any(Isa::Sub(full, a));
            V b4[4] = {};
            LoadBlock(row.b4 + px * channels, channels, b4);
            // Below the dark level the base leans on B4.
            const V j = Isa::MinI(PixelMean(b4, layout), dark);
            const bool dim = Isa::Any(Isa::Sub(dark, j));
            for (int v = 0; v < channels; ++v) {
                const std::ptrdiff_t i = px * channels + kLanes * v;
                const V E1 = Isa::Permute(e1, layout.index[v]), E2 = Isa::Permute(e2, layout.index[v]);
                const V E3 = Isa::Permute(e3, layout.index[v]);
                const V A = Isa::And(Isa::Permute(a, layout.index[v]), layout.colour[v]);
                const V B1 = Isa::Load(row.b1 + i), B2 = Isa::Load(row.b2 + i), B3 = Isa::Load(row.b3 + i);
                const V B4 = b4[v], S = Isa::Load(row.source + i);
                const V t1 = Div65535(Isa::Add(Isa::Add(Isa::Mul(B1, Isa::Sub(full, E1)), Isa::Mul(B2, E1)), half));
                const V t2 = Div65535(Isa::Add(Isa::Add(Isa::Mul(t1, Isa::Sub(full, E2)), Isa::Mul(B3, E2)), half));
                const V xv = Div65535(Isa::Add(Isa::Add(Isa::Mul(t2, Isa::Sub(full, E3)), Isa::Mul(B4, E3)), half));
                V base = xv;
                if (dim) {
                    const V J = Isa::Permute(j, layout.index[v]);
                    const V leaned = Isa::template MulShift<2281736193u, 44>(
                        Isa::Add(Isa::Add(Isa::Mul(xv, J), Isa::Mul(B4, Isa::Sub(dark, J))), Set(3855)));
                    base = Isa::Select(Isa::CmpGt(dark, J), leaned, xv);
                }
                V u = Isa::Add(base, AddBand(k.coarseLow, k.coarseHigh, Isa::Sub(B2, B1), E1));
                u = Isa::Add(u, AddBand(k.mediumLow, k.mediumHigh, Isa::Sub(B4, B3), E3));
                u = Isa::Add(u, SignedDiv100(Isa::Add(Isa::Mul(fine, Isa::Sub(S, B4)), Set(50))));
                const V clamped = Isa::MinI(Isa::MaxI(u, zero), full);
                const V r = Div65535(Isa::Add(Isa::Add(Isa::Mul(clamped, smoothing), Isa::Mul(S, keep)), half));
                Isa::Store(row.out + i,
                           whole ? r : Div65535(Isa::Add(Isa::Add(Isa::Mul(r, A), Isa::Mul(S, Isa::Sub(full, A))), half)));
                Isa::Store(row.base + i, base);
            }
        }
    }

    static V ToneCurve(const std::uint16_t* curve, V weight, std::int32_t amount, std::int32_t factor,
                       bool shadowRounding, V w)
    {
        const V a = Set(static_cast<std::uint32_t>(std::abs(amount)));
        const V f = Set(static_cast<std::uint32_t>(factor));
        const V looked = Isa::LookUp(curve, w);
        const V blend = Div65535(Isa::Add(Isa::Add(Isa::Mul(looked, weight), Isa::Mul(w, Isa::Sub(Set(65535), weight))),
                                          Set(32767)));
        const V sum = Isa::Add(Isa::Mul(blend, a), Isa::Mul(w, f));
        const bool hundredths = (amount > 0) != shadowRounding;
        return hundredths ? Div100(Isa::Add(sum, Set(50))) : Div100(Isa::template Srli<1>(Isa::Add(sum, Set(100))));
    }

    static V Contrast(const SKIN_TONE_CONSTANTS& k, V v, V m)
    {
        if (k.contrast == 0)
            return v;
        const V full = Set(65535), zero = Set(0);
        const V darker = Isa::template Srli<15>(Isa::Add(Isa::Mul(v, m), Set(16384)));
        const V lighter =
            Isa::Sub(full, Isa::template Srli<15>(Isa::Add(Isa::Mul(Isa::Sub(full, v), Isa::Sub(full, m)), Set(16384))));
        const V o = Isa::Select(Isa::CmpGt(Set(32768), m), darker, lighter);
        const V amount = Set(static_cast<std::uint32_t>(std::abs(k.contrast)));
        const V factor = Set(static_cast<std::uint32_t>(k.contrastFactor));
        if (k.contrast > 0)
            return Div100(Isa::Add(Isa::Add(Isa::Mul(o, amount), Isa::Mul(v, factor)), Set(50)));
        const V t = Isa::Add(Isa::Add(Isa::Mul(v, factor), Isa::Mul(amount, Isa::Sub(Isa::Add(v, v), o))), Set(100));
        const V w = Isa::MinI(Div100(Isa::template Srli<1>(t)), full);
        return Isa::ZeroWhere(Isa::CmpGt(zero, t), w); // below 0: 0
    }

    // Whether a tone curve of weight 0 gives back what it is given: when its slider and factor
    // add up to the divisor of its mix.
    static bool Neutral(std::int32_t amount, std::int32_t factor, bool shadowRounding)
    {
        const bool hundredths = (amount > 0) != shadowRounding;
        return std::abs(amount) + factor == (hundredths ? 100 : 200);
    }

    static void Tone(const SKIN_TONE_CONSTANTS& k, const SKIN_TONE_ROW& row, std::int32_t blocks)
    {
        const int channels = row.channels;
        const bool shadowNeutral = Neutral(k.shadow, k.shadowFactor, true);
        const bool highlightNeutral = Neutral(k.highlight, k.highlightFactor, false);
        const Layout layout(channels);
        const V full = Set(65535), zero = Set(0);
        const V shadowFrom = Set(static_cast<std::uint32_t>(k.lower + 40959));
        const V highlightFrom = Set(static_cast<std::uint32_t>(k.upper - 40960));
        for (std::int32_t block = 0; block < blocks; ++block) {
            const std::ptrdiff_t px = static_cast<std::ptrdiff_t>(block) * kLanes;
            // Where the tone region is 0 the samples stay, and a tone curve of weight 0 gives
            // back what it is given: blocks without either skip that work.
            const V tone = Isa::Load(row.tone + px);
            if (!Isa::Any(tone))
                continue;
            const bool whole = channels == 3 && !Isa::Any(Isa::Sub(full, tone)); // as in Smooth
            std::uint16_t* samples = row.samples + px * channels;
            V p[4] = {};
            LoadBlock(samples, channels, p);
            const V mean = PixelMean(p, layout);
            V shadowWeight = zero, highlightWeight = zero;
            if (k.shadow != 0 || k.highlight != 0) {
                // The curve indices by lanes (as SkinShadowWeight and SkinHighlightWeight give
                // them); the table look-ups one pixel at a time cost less than gathers here.
                V base[4] = {};
                LoadBlock(row.base + px * channels, channels, base);
                const V green = Isa::PixelSample(base, channels, layout.sampleOf[1]);
                alignas(64) std::int32_t at[2][kLanes];
                Isa::StoreInts(at[0], Isa::MinI(Isa::MaxI(Isa::Sub(shadowFrom, green), zero), full));
                Isa::StoreInts(at[1], Isa::MinI(Isa::MaxI(Isa::Sub(green, highlightFrom), zero), full));
                alignas(32) std::uint16_t weights[2][kLanes];
                for (int l = 0; l < kLanes; ++l) {
                    weights[0][l] = k.weightCurve[at[0][l]];
                    weights[1][l] = k.weightCurve[at[1][l]];
                }
                if (k.shadow != 0)
                    shadowWeight = Isa::Load(weights[0]);
                if (k.highlight != 0)
                    highlightWeight = Isa::Load(weights[1]);
            }
            const bool shadows = k.shadow != 0 && (!shadowNeutral || Isa::Any(shadowWeight));
            const bool highlights = k.highlight != 0 && (!highlightNeutral || Isa::Any(highlightWeight));
            for (int v = 0; v < channels; ++v) {
                V w = Contrast(k, p[v], Isa::Permute(mean, layout.index[v]));
                if (shadows)
                    w = ToneCurve(k.shadowCurve, Isa::Permute(shadowWeight, layout.index[v]), k.shadow, k.shadowFactor,
                                  true, w);
                if (highlights)
                    w = ToneCurve(k.highlightCurve, Isa::Permute(highlightWeight, layout.index[v]), k.highlight,
                                  k.highlightFactor, false, w);
                if (whole) {
                    Isa::Store(samples + kLanes * v, w);
                    continue;
                }
                const V b = Isa::And(Isa::Permute(tone, layout.index[v]), layout.colour[v]);
                Isa::Store(samples + kLanes * v,
                           Div65535(Isa::Add(Isa::Add(Isa::Mul(p[v], Isa::Sub(full, b)), Isa::Mul(w, b)), Set(32767))));
            }
        }
    }
};

} // namespace
} // namespace ImageProcess
