// The tone model of RAW development: a filmic curve whose white point is solved so that a
// chosen scene level maps to full white, followed by the sRGB encoding. Development, the
// fake RAW conversion and the data-pack generator (which inverts it for the fake RAW level
// tables) all compute with these functions, so the tables and the kernels cannot drift apart.
// Header only: the generator includes it without linking the library.
//
// Arithmetic is in double precision; the curve's constants are their single-precision values.
#pragma once

#include <algorithm>
#include <cmath>

namespace ImageProcess {

// The largest white point the curve is solved for; its coefficient is 2.43.
inline constexpr double kMaxFilmicWhite = static_cast<double>(7.2416573f);

namespace filmic {
inline constexpr double A = static_cast<double>(2.51f);
inline constexpr double B = static_cast<double>(0.03f);
inline constexpr double D = static_cast<double>(0.59f);
inline constexpr double E = static_cast<double>(0.14f);
inline constexpr double P = static_cast<double>(1.4056f);
inline constexpr double Q = static_cast<double>(0.0009f);
inline constexpr double R = static_cast<double>(0.0354f);
} // namespace filmic

// F(x; c) = x (2.51 x + 0.03) / (x (c x + 0.59) + 0.14).
inline double FilmicCurve(double x, double c)
{
    using namespace filmic;
    return x * (A * x + B) / (x * (c * x + D) + E);
}

// C(w), the coefficient for which F(w; C(w)) = 1. C(1) = 1.81.
inline double FilmicWhiteCoefficient(double w)
{
    using namespace filmic;
    return ((A * w + B) * w - E - D * w) / (w * w);
}

// The scene level x at which F(x; c) = y (the positive root); 0 for y = 0.
inline double InverseFilmicCurve(double y, double c)
{
    using namespace filmic;
    if (y == 0.0)
        return 0.0;
    const double discriminant = P * y + Q - R * y - 4.0 * E * c * y * y + (D * y) * (D * y);
    return (std::sqrt(discriminant) + D * y - B) / (2.0 * (A - c * y));
}

// White point clamped to 1 .. kMaxFilmicWhite (below 1 becomes 1).
inline double ClampFilmicWhite(double w) { return std::clamp(w, 1.0, kMaxFilmicWhite); }

inline double SRGBEncode(double v) { return v >= 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v; }

inline double SRGBDecode(double v)
{
    static const double knee = 1.055 * std::pow(0.0031308, 1.0 / 2.4) - 0.055;
    return v >= knee ? std::pow((v + 0.055) / 1.055, 2.4) : v / 12.92;
}

} // namespace ImageProcess
