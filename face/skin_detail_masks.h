// The detail masks of the skin averages, one row at a time: mask A (how much darker a skin
// pixel is than the coarse blur), B (a fine dark spot against the fine blur) and C (a reddish
// dark spot), from the sharp pixels and the two blurs. 16-bit three-channel rows, the photo's
// usual pixels, also run eight (A, B) and four (C) pixels at a time on AVX2 processors, and
// 32 (A, B) and sixteen (C) at a time on AVX-512 ones with the byte-and-word instructions.
#pragma once

#include <cstdint>

namespace skindetail {

// Mask C at a skin pixel darker than its coarse surroundings (Y < Yc), colours on the 16-bit
// scale: how much redder and more saturated than they it is; 0 where its hue is not below
// theirs or at 7282 and above.
std::uint16_t ReddishDarkness(std::uint32_t r, std::uint32_t g, std::uint32_t bl, std::int64_t Y, std::uint32_t rc,
                              std::uint32_t gc, std::uint32_t bc, std::int64_t Yc);

// Masks A and B over the pixels [from, to) of one row of 16-bit blue-green-red pixels, and
// mask C cleared there; `inside` is the region's mask row, `coarse` and `fine` the blurs' rows.
// The AVX2 form gives the same values; call it only when ImageProcess::HasAVX2Batches() holds.
void ContrastMasks16(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::uint16_t* fine,
                     const std::uint16_t* inside, std::int32_t from, std::int32_t to, std::uint16_t* rowA,
                     std::uint16_t* rowB, std::uint16_t* rowC);
void ContrastMasks16AVX2(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::uint16_t* fine,
                         const std::uint16_t* inside, std::int32_t from, std::int32_t to, std::uint16_t* rowA,
                         std::uint16_t* rowB, std::uint16_t* rowC);

// Mask C at the `count` listed pixels of one row of 16-bit blue-green-red pixels, each darker
// than the coarse blur; the AVX2 form as above.
void ReddishDarkness16(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::int32_t* pixels,
                       std::int32_t count, std::uint16_t* rowC);
void ReddishDarkness16AVX2(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::int32_t* pixels,
                           std::int32_t count, std::uint16_t* rowC);

// Masks A, B and C over the pixels [from, to) of one row of 16-bit blue-green-red pixels at
// once, sixteen and thirty-two pixels at a time with AVX-512: the values of ContrastMasks16
// and then ReddishDarkness16 at every pixel of mask A. Call it only when
// ImageProcess::HasAVX512BWBatches() holds.
void DetailMasks16AVX512(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::uint16_t* fine,
                         const std::uint16_t* inside, std::int32_t from, std::int32_t to, std::uint16_t* rowA,
                         std::uint16_t* rowB, std::uint16_t* rowC);

// Masks A, B and C over the pixels [from, to) of one row of C-channel (3 or 4) pixels of 8 or
// 16 bits, through the AVX-512 or AVX2 forms where they serve. `darker` has room for every
// pixel of the row. The masks' samples outside [from, to) are left alone.
template <typename T, int C>
void DetailMaskPixels(const T* sharp, const T* coarse, const T* fine, const std::uint16_t* inside, std::int32_t from,
                      std::int32_t to, std::uint16_t* rowA, std::uint16_t* rowB, std::uint16_t* rowC,
                      std::int32_t* darker);

} // namespace skindetail
