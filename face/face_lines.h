// Straight lines of the plane for the face fits: a line through a point along a direction or
// through two points, its signed value at a point, distances, feet of perpendiculars and the
// crossing of two lines. A line made from a zero direction is unusable; crossings with it, or
// of parallel lines, come out as (0, 0), which callers treat as "no point".
#pragma once

#include <cmath>

#include "face/face_geometry.h"

struct FaceLine {
    double a = 0, b = 0, c = 0;
    bool usable = false;

    static FaceLine Along(const CVector& point, const CVector& direction)
    {
        FaceLine line;
        line.usable = CalcLineEquation(point.x, point.y, direction, line.a, line.b, line.c);
        return line;
    }
    static FaceLine Through(const CVector& p, const CVector& q) { return Along(p, q - p); }

    double ValueAt(const CVector& p) const { return a * p.x + b * p.y + c; }
    double DistanceTo(const CVector& p) const { return usable ? std::abs(ValueAt(p)) / std::hypot(a, b) : 0.0; }
    // The foot of the perpendicular from p; p itself on an unusable line.
    CVector Foot(const CVector& p) const
    {
        if (!usable)
            return p;
        const double k = ValueAt(p) / (a * a + b * b);
        return {p.x - k * a, p.y - k * b};
    }
};

// Where the two lines cross; false, with `at` left alone, for parallel or unusable lines.
inline bool CrossLinesAt(const FaceLine& l1, const FaceLine& l2, CVector& at)
{
    const double det = l1.a * l2.b - l2.a * l1.b;
    if (!l1.usable || !l2.usable || det == 0)
        return false;
    at = {(l1.b * l2.c - l2.b * l1.c) / det, (l2.a * l1.c - l1.a * l2.c) / det};
    return true;
}

// Where the two lines cross; (0, 0) for parallel or unusable lines.
inline CVector CrossLines(const FaceLine& l1, const FaceLine& l2)
{
    CVector at;
    CrossLinesAt(l1, l2, at);
    return at;
}
