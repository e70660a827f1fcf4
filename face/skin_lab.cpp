#include "face/skin_lab.h"

#include <algorithm>
#include <cmath>

namespace ImageProcess {

void LabToEncodedRGB(float L, float a, float b, const LAB_CONVERSION_INFO& lab, const std::uint16_t* encode,
                     std::uint16_t rgb[3])
{
    const float fy = L * 0.00862069f + 0.13793103f;
    const float fx = fy + a * 0.002f;
    const float fz = fy - b * 0.005f;
    auto inverse = [](float f) {
        const float cube = f * f * f;
        return cube > 0.008856452f ? cube : 0.12841855f * f - 0.017712904f;
    };
    float xyz[3] = {inverse(fx), L > 8.0f ? fy * fy * fy : L * 0.0011070565f, inverse(fz)};
    for (int i = 0; i < 3; ++i)
        xyz[i] = std::clamp(xyz[i] * lab.whiteScale[i], 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        const float linear = lab.xyzToRgb[0][i] * xyz[0] + lab.xyzToRgb[1][i] * xyz[1] + lab.xyzToRgb[2][i] * xyz[2];
        const auto level = static_cast<std::uint32_t>(std::nearbyint(std::clamp(linear, 0.0f, 1.0f) * 65535.0f));
        rgb[i] = encode[level];
    }
}

} // namespace ImageProcess
