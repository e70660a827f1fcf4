// The small geometry and colour helpers the face model, its regions, the reshape warps and the
// skin-colour code share: the two-dimensional vector CVector, lines through a point, barycentric
// weights, bounding boxes of landmark points, colour conversions and skin-box sliding.
//
// Image coordinates: x grows to the right, y downwards, angles run from +x towards +y, so
// turning by +pi/2 takes +x to +y (clockwise on the screen). Helpers that cannot give a sound
// answer (a zero direction, a degenerate triangle) say so and leave their outputs unwritten
// rather than produce NaN.
#pragma once

#include <cstdint>

#include "face/face_landmarks.h"

class CVector {
public:
    CVector() = default;
    CVector(double x, double y) : x(x), y(y) {}
    CVector(const CVector&) = default;
    CVector& operator=(const CVector&) = default;
    virtual ~CVector() = default;

    // Direction in [0, 2pi); exact for the four axis directions, 0 for the zero vector.
    double GetAngle() const;
    // From a length and an angle; a result within a millionth of an axis snaps onto it.
    void SetPolar(double length, double angle);
    // Turns by the angle, keeping the length.
    void Rotate(double angle);
    double Length() const;
    // The vector of length 1 along this one; false, and `unit` left alone, when this one has
    // no direction (zero, or not finite).
    bool GetUnit(CVector& unit) const;

    CVector operator+(const CVector& o) const { return {x + o.x, y + o.y}; }
    CVector operator-(const CVector& o) const { return {x - o.x, y - o.y}; }
    CVector operator-() const { return {-x, -y}; }
    CVector operator*(double k) const { return {x * k, y * k}; }
    friend CVector operator*(double k, const CVector& v) { return v * k; }

    double x = 0;
    double y = 0;
};

// The unit vector from one point towards another; false, with `unit` left alone, when the
// points coincide.
bool UnitVectorBetween(const CVector& from, const CVector& to, CVector& unit);

// The line a x + b y + c = 0 through (px, py) along the direction, with the normal (a, b)
// pointing along (dy, -dx): the sign of a x + b y + c tells the side of the directed line.
// False, with the outputs left alone, for a zero or non-finite direction.
bool CalcLineEquation(double px, double py, const CVector& direction, double& a, double& b, double& c);

// Weights of P for the corners A, B, C. False, with the weights left alone, when P lies outside
// the triangle (a sub-triangle's signed area is of the other sign and larger than the
// tolerance) or the triangle has no area.
bool BarycentricWeights(const CVector& A, const CVector& B, const CVector& C, const CVector& P, double tolerance,
                        double& weightA, double& weightB, double& weightC);

// Left, top, width and height in whole pixels, width and height counted inclusively.
struct POINTS_RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The bounding rectangle of the points, grown by half the margin on every side when the margin
// is positive. No points give an all-zero rectangle.
POINTS_RECT CalcPointsBoundingRect(const LandmarkPoint* points, int count, float margin);

// r, g, b in [0, 1]: hue in degrees [0, 360), saturation and value in [0, 1].
void RGBToHSV(double r, double g, double b, double& hue, double& saturation, double& value);
// r, g, b in [0, 1]: Y in [0, 1], U and V in [-1, 1].
void RGBToYUV(double r, double g, double b, double& Y, double& U, double& V);

// Moves each (min, max) range of the box towards the sample's range where the sample lies
// outside it, never making the range wider than 75, 60 and 60 for the three channels. Both
// hold three (min, max) pairs in channel order.
void SlideColorRange(double box[6], const double sample[6]);
