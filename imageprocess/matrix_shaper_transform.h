// The 16-bit conversion between two RGB profiles made of three curves and a matrix (both
// working spaces and the built-in profiles are), computed from lookup tables instead of
// Little CMS's per-pixel evaluation, with exactly the samples Little CMS's unprecalculated
// transform of the same pair gives.
//
// That transform evaluates, per pixel, the source curves on sample / 65535, one 3 x 3 matrix
// (the source's colorants, the inverse of the destination's, and the XYZ encoding's scale
// multiplied into one) in double precision rounded to single, and the destination's inverse
// curves, rounded to 16 bits. The source curve of a 16-bit sample is a table of 65536 values.
// The inverse curve of a rising formula gives a rising code of its single-precision input, so
// it is the number of thresholds at or below the input: the smallest input of every code,
// found once by search, and a table over the input's leading bits that starts the count close
// to its end.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ImageProcess::ColorProfile {

class MatrixShaperTransform {
public:
    MatrixShaperTransform(const MatrixShaperTransform&) = delete;
    MatrixShaperTransform& operator=(const MatrixShaperTransform&) = delete;
    ~MatrixShaperTransform();

    // Null unless both profiles are RGB with an XYZ connection, three curves and colorants
    // and no table tags, and every curve of the destination is one rising formula whose
    // inverse Little CMS writes as a formula too. The tables are built on the first Run.
    static std::unique_ptr<MatrixShaperTransform> Create(cmsHPROFILE source, cmsHPROFILE destination);

    // Converts pixels of three (B, G, R) or four (alpha last, copied) 16-bit samples; the
    // buffers may be the same.
    void Run(const std::uint16_t* source, std::uint16_t* destination, std::uint32_t pixels, int channels) const;

private:
    MatrixShaperTransform() = default;
    void BuildTables() const;

    // Rows are output channels R, G, B; columns input channels.
    double matrix[3][3] = {};
    // By channel R, G, B: the source curves, the destination's curves and their inverses, and
    // the first channel whose source (destination) curve is the same, which shares its table.
    cmsToneCurve* sourceCurves[3] = {};
    cmsToneCurve* destinationCurves[3] = {};
    cmsToneCurve* inverseCurves[3] = {};
    int sourceAlike[3] = {};
    int destinationAlike[3] = {};

    // The code of a destination channel: a tabulated inverse reads its input as 16 bits, so
    // a table by those 16 bits; a formula counts thresholds.
    struct OutputCode {
        std::vector<std::uint16_t> byWord;
        std::vector<float> thresholds;         // [k]: smallest input of code k; [0] -inf, [65536] +inf
        std::vector<std::uint16_t> firstCodes; // by the input's leading bits: the code at the bucket's start
        std::uint16_t Encode(float x) const;
    };
    mutable std::once_flag built;
    mutable std::vector<float> inputValues[3]; // 65536 values of each distinct source curve
    mutable OutputCode outputCodes[3];         // one for each distinct destination curve
};

} // namespace ImageProcess::ColorProfile
