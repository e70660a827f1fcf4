// Plain records of the 2-D drawing layer: points, sizes, rectangles, colours and the 3 × 2
// transform. Coordinates are pixels (every target runs at 96 DPI, so one unit is one pixel)
// with y growing downward; a pixel's centre sits at (x + 0.5, y + 0.5).
#pragma once

#include <cstdint>

namespace platform::gfx {

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

struct SizeF {
    float width = 0.0f;
    float height = 0.0f;
};

struct SizeU {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Right and bottom are the far edges; a rectangle with left > right holds nothing.
struct RectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Straight (not premultiplied) colour components, 0 to 1.
struct ColorF {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

struct Ellipse {
    PointF center;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
};

// An affine transform in the row-vector convention: (x, y, 1) × M, so
// x' = x m11 + y m21 + dx and y' = x m12 + y m22 + dy. In the product A × B, A acts first.
struct Matrix3x2F {
    float m11 = 1.0f, m12 = 0.0f;
    float m21 = 0.0f, m22 = 1.0f;
    float dx = 0.0f, dy = 0.0f;

    static Matrix3x2F Identity() { return {}; }
    static Matrix3x2F Translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
    static Matrix3x2F Scale(float x, float y) { return {x, 0.0f, 0.0f, y, 0.0f, 0.0f}; }

    bool IsIdentity() const
    {
        return m11 == 1.0f && m12 == 0.0f && m21 == 0.0f && m22 == 1.0f && dx == 0.0f && dy == 0.0f;
    }
    PointF TransformPoint(PointF p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
};

inline Matrix3x2F operator*(const Matrix3x2F& a, const Matrix3x2F& b)
{
    return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,
            a.m21 * b.m11 + a.m22 * b.m21, a.m21 * b.m12 + a.m22 * b.m22,
            a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

} // namespace platform::gfx
