// The target colours of the red and yellow reduction, eight pixels at a time with AVX2: the
// bulk of a run, before the four-wide and pixel-by-pixel forms of the reduction take the rest,
// in the same single-precision steps, so the values are the same whichever form runs.
#pragma once

#include <cstdint>

#include "imageprocess/lab_conversion.h"

namespace ImageProcess {

// The reference colour: lightness Lr, chroma w and its unit direction (ja, jb).
struct SKIN_REFERENCE {
    float Lr, w, ja, jb;
};

// The two targets of the first pixels of `n` Lab colours as the fixed point stores them
// (lightness L* x 655.35 and a*, b* x 163.835, read back as floats): the pixel's own chroma
// and the reference chroma, both on the reference hue, the second deeper for pixels darker
// than the reference. Returns how many pixels it did: whole blocks of eight, 0 without AVX2.
std::int32_t SkinLabTargetBlocks(const SKIN_REFERENCE& k, const float* Ls, const float* as, const float* bs,
                                 std::int32_t n, float* lightness, float* a1, float* b1, float* a2, float* b2);

// The encoded-curve indices (red, green, blue) of the first pixels of `n` Lab colours:
// LabToEncodedRGB before its table lookup. Returns how many it did, as above.
std::int32_t SkinEncodedLevelBlocks(const LAB_CONVERSION_INFO& lab, const float* Ls, const float* as,
                                    const float* bs, std::int32_t n, std::int32_t* red, std::int32_t* green,
                                    std::int32_t* blue);

} // namespace ImageProcess
