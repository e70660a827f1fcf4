// How the face model turns doubles into pixel positions: to the nearest integer with ties to
// even, held inside the int32 range (a value that is not a number becomes 0), so that no
// input can make a conversion undefined.
#pragma once

#include <cmath>
#include <cstdint>

#include "face/face_geometry.h"
#include "face/face_landmarks.h"

inline std::int32_t RoundToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value);
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(r);
}

inline LandmarkPoint RoundToPoint(const CVector& v) { return {RoundToInt32(v.x), RoundToInt32(v.y)}; }

inline CVector ToVector(const LandmarkPoint& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }
