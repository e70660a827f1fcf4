// CubicSpline: the natural cubic spline through three knots, used for RAW tone curves.
// Callers evaluate it themselves: on segment i (x[i] <= t < x[i + 1]) the value is
// a[i] + b[i] u + c[i] u^2 + d[i] u^3 with u = t - x[i].
#pragma once

#include <cstdint>
#include <vector>

class CubicSpline {
public:
    using Array = std::vector<double>;

    CubicSpline() = default;
    virtual ~CubicSpline() = default;
    // The raw pointers point into this object's own arrays.
    CubicSpline(const CubicSpline&) = delete;
    CubicSpline& operator=(const CubicSpline&) = delete;

    // Three knots with strictly increasing positions; false (nothing changed) otherwise.
    bool Create(const double* knotX, const double* knotY);

    std::int32_t segmentCount = 0;
    Array x;  // 3 knot positions
    Array y;  // 3 knot values
    Array a;  // per segment: the value at its start
    Array b;  // per segment: first-order coefficient
    Array c;  // per segment: second-order coefficient
    Array d;  // per segment: third-order coefficient
    Array h;  // per segment: its width
    Array M;  // the second derivative at each knot

    // The data of the eight arrays above, in the same order, refreshed by Create.
    double* pX = nullptr;
    double* pY = nullptr;
    double* pA = nullptr;
    double* pB = nullptr;
    double* pC = nullptr;
    double* pD = nullptr;
    double* pH = nullptr;
    double* pM = nullptr;
};
