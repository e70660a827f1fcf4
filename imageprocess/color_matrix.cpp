#include "imageprocess/color_matrix.h"

namespace ImageProcess {

namespace {

// Row-major as the formulas read (output rows, input columns); GetColorMatrix transposes into
// the column layout the kernels load.
constexpr float kRows[12][3][3] = {
    // 0: R, G, B -> Y, Cb, Cr (Rec. 601; Cb = (B - Y) / 0.886, Cr = (R - Y) / 0.701)
    {{0.299f, 0.587f, 0.114f}, {-0.33747706f, -0.6625229f, 1.0f}, {1.0f, -0.83738214f, -0.16261789f}},
    // 1: Y, Cb, Cr -> R, G, B
    {{1.0f, 0.0f, 0.70099825f}, {1.0f, -0.17206568f, -0.3570682f}, {1.0f, 0.8860008f, 0.0f}},
    // 2: XYZ -> Bradford L, M, S
    {{0.8951f, 0.2664f, -0.1614f}, {-0.7502f, 1.7135f, 0.0367f}, {0.0389f, -0.0685f, 1.0296f}},
    // 3: Bradford L, M, S -> XYZ
    {{0.9869929f, -0.14705426f, 0.15996265f},
     {0.43230525f, 0.51836026f, 0.049291227f},
     {-0.008528666f, 0.040042818f, 0.96848667f}},
    // 4: linear sRGB -> XYZ (D50)
    {{0.43602958f, 0.3850868f, 0.14306879f},
     {0.22248086f, 0.71690625f, 0.0606129f},
     {0.013929395f, 0.09710349f, 0.71410453f}},
    // 5: XYZ (D50) -> linear sRGB
    {{3.1341991f, -1.6170775f, -0.49067095f},
     {-0.9787341f, 1.9160796f, 0.03345051f},
     {0.07195165f, -0.22900446f, 1.4053777f}},
    // 6: linear sRGB -> Bradford L, M, S
    {{0.44731078f, 0.52000254f, 0.028951675f},
     {0.05462279f, 0.94309044f, 0.022737635f},
     {0.016063318f, 0.06584956f, 0.7366554f}},
    // 7: Bradford L, M, S -> linear sRGB
    {{2.398546f, -1.3187737f, -0.05356117f},
     {-0.13795756f, 1.1384859f, -0.029718611f},
     {-0.03997006f, -0.07301231f, 1.3613112f}},
    // 8: linear ProPhoto RGB -> XYZ (D50)
    {{0.79764044f, 0.13519406f, 0.031350594f},
     {0.28802776f, 0.7118866f, 0.00008565736f},
     {0.0f, 0.0f, 0.8251374f}},
    // 9: XYZ (D50) -> linear ProPhoto RGB
    {{1.3460015f, -0.25561857f, -0.051113978f},
     {-0.54458934f, 1.5081409f, 0.020534782f},
     {0.0f, 0.0f, 1.2119194f}},
    // 10: linear ProPhoto RGB -> Bradford L, M, S
    {{0.7906985f, 0.3106588f, -0.10509244f},
     {-0.10485426f, 1.1183951f, 0.0069101f},
     {0.011298312f, -0.04350518f, 0.8507751f}},
    // 11: Bradford L, M, S -> linear ProPhoto RGB
    {{1.2184247f, -0.3324845f, 0.15320702f},
     {0.11429632f, 0.8626667f, 0.0071118264f},
     {-0.010336056f, 0.048528668f, 1.1737278f}},
};

} // namespace

COLOR_MATRIX& GetColorMatrix(COLOR_MATRIX& out, std::uint32_t type)
{
    if (type >= sizeof(kRows) / sizeof(kRows[0]))
        return out;
    const auto& rows = kRows[type];
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            out.columns[column][row] = rows[row][column];
        out.columns[column][3] = 0.0f;
    }
    return out;
}

} // namespace ImageProcess
