// The 68 points dlib's landmark model places, as the library works with them before they become
// the program's 87 detector points, and the small vector arithmetic the conversion needs.
#pragma once

#include <array>
#include <cmath>

namespace nivra {

struct ShapePoint {
    double x = 0;
    double y = 0;
};

inline ShapePoint operator+(ShapePoint a, ShapePoint b) { return {a.x + b.x, a.y + b.y}; }
inline ShapePoint operator-(ShapePoint a, ShapePoint b) { return {a.x - b.x, a.y - b.y}; }
inline ShapePoint operator*(double k, ShapePoint a) { return {k * a.x, k * a.y}; }
inline double Distance(ShapePoint a, ShapePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
inline ShapePoint Midpoint(ShapePoint a, ShapePoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

constexpr int SHAPE_POINT_COUNT = 68;
using Shape68 = std::array<ShapePoint, SHAPE_POINT_COUNT>;

// Where the groups of the model's points start. "Left" is the image's left, as in the program.
namespace shape68 {
constexpr int JAW = 0;          // 17 points, left ear level over the chin (8) to the right
constexpr int JAW_CHIN = 8;
constexpr int LEFT_BROW = 17;   // 5 points along the brow, outer end first
constexpr int RIGHT_BROW = 22;  // 5 points, inner end first
constexpr int NOSE_BRIDGE = 27; // 4 points from between the eyes down to the tip (30)
constexpr int NOSE_TIP = 30;
constexpr int NOSE_BASE = 31;   // 5 points under the nose, left wing to right wing (33 below the tip)
constexpr int LEFT_EYE = 36;    // outer corner, upper lid outer, inner, inner corner, lower lid inner, outer
constexpr int RIGHT_EYE = 42;   // inner corner, upper lid inner, outer, outer corner, lower lid outer, inner
constexpr int OUTER_LIPS = 48;  // 12 points: left corner, upper lip to the right corner (54), lower lip back
constexpr int INNER_LIPS = 60;  // 8 points: inner left corner, upper to the inner right corner (64), lower back
} // namespace shape68

} // namespace nivra
