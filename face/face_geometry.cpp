#include "face/face_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;
// SetPolar snaps onto an axis when the other component is this small against it.
constexpr double AXIS_SNAP = 1e-6;

double Area(const CVector& a, const CVector& b, const CVector& c)
{
    return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

} // namespace

double CVector::GetAngle() const
{
    // The axis directions without a division, so that they come out exact.
    if (y == 0 && x > 0)
        return 0;
    if (x == 0 && y > 0)
        return PI / 2;
    if (y == 0 && x < 0)
        return PI;
    if (x == 0 && y < 0)
        return 3 * PI / 2;
    if (x == 0 && y == 0)
        return 0;
    if (x > 0 && y > 0)
        return std::atan(y / x);
    if (x < 0)
        return std::atan(y / x) + PI;
    return std::atan(y / x) + 2 * PI;
}

void CVector::SetPolar(double length, double angle)
{
    if (length == 0) {
        x = y = 0;
        return;
    }
    x = length * std::cos(angle);
    y = length * std::sin(angle);
    if (x == 0 && y == 0)
        return;
    // cos(pi/2) is not 0 in doubles: without the snap a quarter turn leaves a tiny x behind.
    const double size = std::abs(length);
    if (std::abs(x) <= AXIS_SNAP * std::abs(y)) {
        x = 0;
        y = y >= 0 ? size : -size;
    } else if (std::abs(y) <= AXIS_SNAP * std::abs(x)) {
        x = x >= 0 ? size : -size;
        y = 0;
    }
}

void CVector::Rotate(double angle) { SetPolar(Length(), GetAngle() + angle); }

double CVector::Length() const { return std::hypot(x, y); }

bool CVector::GetUnit(CVector& unit) const
{
    const double length = Length();
    if (!(length > 0) || !std::isfinite(length))
        return false;
    unit = CVector(x / length, y / length);
    return true;
}

bool UnitVectorBetween(const CVector& from, const CVector& to, CVector& unit) { return (to - from).GetUnit(unit); }

bool CalcLineEquation(double px, double py, const CVector& direction, double& a, double& b, double& c)
{
    const double dx = direction.x, dy = direction.y;
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0))
        return false;
    if (dx == 0) {
        a = dy > 0 ? 1 : -1;
        b = 0;
        c = dy > 0 ? -px : px;
        return true;
    }
    const double slope = dy / dx;
    if (dx > 0) {
        a = slope;
        b = -1;
        c = py - slope * px;
    } else {
        a = -slope;
        b = 1;
        c = slope * px - py;
    }
    return true;
}

bool BarycentricWeights(const CVector& A, const CVector& B, const CVector& C, const CVector& P, double tolerance,
                        double& weightA, double& weightB, double& weightC)
{
    const double whole = Area(A, B, C);
    if (whole == 0 || !std::isfinite(whole))
        return false;
    const double opposite = Area(A, B, P);
    const double forA = Area(P, B, C);
    const double forB = Area(A, P, C);
    auto outside = [&](double part) { return part * whole < 0 && std::abs(part) > tolerance; };
    if (outside(opposite) || outside(forA) || outside(forB))
        return false;
    weightA = std::max(0.0, forA / whole);
    weightB = std::max(0.0, forB / whole);
    weightC = 1 - weightA - weightB;
    return true;
}

POINTS_RECT CalcPointsBoundingRect(const LandmarkPoint* points, int count, float margin)
{
    POINTS_RECT rect;
    if (points == nullptr || count <= 0)
        return rect;
    std::int32_t minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    if (margin > 0) {
        const float half = margin / 2;
        rect.left = static_cast<std::int32_t>(std::floor(static_cast<float>(minX) - half));
        rect.top = static_cast<std::int32_t>(std::floor(static_cast<float>(minY) - half));
        rect.width = static_cast<std::int32_t>(std::ceil(static_cast<float>(maxX) + half)) - rect.left + 1;
        rect.height = static_cast<std::int32_t>(std::ceil(static_cast<float>(maxY) + half)) - rect.top + 1;
    } else {
        rect = {minX, minY, maxX - minX + 1, maxY - minY + 1};
    }
    return rect;
}

void RGBToHSV(double r, double g, double b, double& hue, double& saturation, double& value)
{
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    value = high;
    if (high == low) {
        hue = 0;
        saturation = 0;
        return;
    }
    const double span = high - low;
    saturation = span / high;
    double h;
    if (high == r)
        h = (g - b) / span;
    else if (high == g)
        h = (b - r) / span + 2;
    else
        h = (r - g) / span + 4;
    hue = 60 * h;
    if (hue < 0)
        hue += 360;
    else if (hue >= 360)
        hue -= 360;
}

void RGBToYUV(double r, double g, double b, double& Y, double& U, double& V)
{
    Y = std::clamp(0.299 * r + 0.587 * g + 0.114 * b, 0.0, 1.0);
    U = std::clamp((-0.14714 * r - 0.28886 * g + 0.436 * b) / 0.436, -1.0, 1.0);
    V = std::clamp((0.615 * r - 0.51499 * g - 0.10001 * b) / 0.615, -1.0, 1.0);
}

void SlideColorRange(double box[6], const double sample[6])
{
    static constexpr double maxWidth[3] = {75, 60, 60};
    for (int channel = 0; channel < 3; ++channel) {
        double& low = box[2 * channel];
        double& high = box[2 * channel + 1];
        const double sampleLow = sample[2 * channel];
        const double sampleHigh = sample[2 * channel + 1];
        if (sampleLow <= low) {
            low = std::min(low, sampleLow);
            high = std::min(high, low + maxWidth[channel]);
        } else if (sampleHigh >= high) {
            high = std::max(high, sampleHigh);
            low = std::max(low, high - maxWidth[channel]);
        }
    }
}
