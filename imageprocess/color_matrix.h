// The fixed 3 x 3 colour matrices of the pixel kernels: YCbCr, Bradford cone space and the
// conversions between linear RGB (sRGB or the working space's ProPhoto primaries) and CIE XYZ.
#pragma once

#include <cstdint>

namespace ImageProcess {

// Three columns of four floats, each column one four-lane vector load. Column j holds the
// coefficients of input component j for outputs 0, 1 and 2; lane 3 is always 0. RGB is in the
// order R, G, B whatever order the pixels store it in.
struct alignas(16) COLOR_MATRIX {
    float columns[3][4];

    // Output component i of M applied to (a, b, c).
    float Apply(int i, float a, float b, float c) const
    {
        return columns[0][i] * a + columns[1][i] * b + columns[2][i] * c;
    }
};

// Matrix types. Each odd type is the inverse of the even type before it.
enum COLOR_MATRIX_TYPE : std::uint32_t {
    CM_RGB_TO_YCBCR = 0,
    CM_YCBCR_TO_RGB = 1,
    CM_XYZ_TO_BRADFORD = 2,
    CM_BRADFORD_TO_XYZ = 3,
    CM_SRGB_TO_XYZ_D50 = 4,
    CM_XYZ_D50_TO_SRGB = 5,
    CM_SRGB_TO_BRADFORD = 6,
    CM_BRADFORD_TO_SRGB = 7,
    CM_PROPHOTO_TO_XYZ_D50 = 8,
    CM_XYZ_D50_TO_PROPHOTO = 9,
    CM_PROPHOTO_TO_BRADFORD = 10,
    CM_BRADFORD_TO_PROPHOTO = 11,
};

// Writes the matrix of the type into out and returns out; a type above 11 leaves out as it was.
COLOR_MATRIX& GetColorMatrix(COLOR_MATRIX& out, std::uint32_t type);

} // namespace ImageProcess
