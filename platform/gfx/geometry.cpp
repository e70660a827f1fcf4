#include "platform/gfx/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform::gfx {

struct GeometrySink::State {
    Outline outline;
    bool opened = false;
    bool figureOpen = false;
    bool closed = false;
    HRESULT error = S_OK; // the first misuse, reported by Close
    PointF current;
};

namespace {

bool Finite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// An elliptic arc in end-point form as cubic pieces of at most 45 degrees each; a 45-degree
// piece strays from the ellipse by about 4e-6 of the radius, far below a pixel for any shape
// that fits an image.
void AppendArc(PointF from, const ArcSegment& arc, std::vector<OutlineSegment>& out)
{
    const double x1 = from.x, y1 = from.y, x2 = arc.point.x, y2 = arc.point.y;
    if (x1 == x2 && y1 == y2)
        return; // no arc between a point and itself
    double rx = std::fabs(static_cast<double>(arc.size.width));
    double ry = std::fabs(static_cast<double>(arc.size.height));
    if (rx == 0.0 || ry == 0.0) {
        out.push_back({false, {}, {}, arc.point});
        return;
    }
    const double phi = static_cast<double>(arc.rotationAngle) * std::numbers::pi / 180.0;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);

    // The chord's half in the ellipse's own axes.
    const double hx = (x1 - x2) / 2.0, hy = (y1 - y2) / 2.0;
    const double px = cosPhi * hx + sinPhi * hy;
    const double py = -sinPhi * hx + cosPhi * hy;
    const double lambda = (px * px) / (rx * rx) + (py * py) / (ry * ry);
    if (lambda > 1.0) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double denominator = rx2 * py * py + ry2 * px * px;
    double factor = std::sqrt(std::max(0.0, (rx2 * ry2 - denominator) / denominator));
    const bool large = arc.arcSize == ArcSize::Large;
    const bool clockwise = arc.sweepDirection == SweepDirection::Clockwise;
    if (large == clockwise)
        factor = -factor;
    const double cpx = factor * rx * py / ry;
    const double cpy = -factor * ry * px / rx;
    const double cx = cosPhi * cpx - sinPhi * cpy + (x1 + x2) / 2.0;
    const double cy = sinPhi * cpx + cosPhi * cpy + (y1 + y2) / 2.0;

    const double theta1 = std::atan2((py - cpy) / ry, (px - cpx) / rx);
    const double theta2 = std::atan2((-py - cpy) / ry, (-px - cpx) / rx);
    double sweep = theta2 - theta1;
    // Angles grow clockwise on screen (y down), so a clockwise sweep is a positive one.
    if (clockwise && sweep < 0.0)
        sweep += 2.0 * std::numbers::pi;
    else if (!clockwise && sweep > 0.0)
        sweep -= 2.0 * std::numbers::pi;

    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 4.0) - 1e-9)));
    const double step = sweep / pieces;
    const double handle = 4.0 / 3.0 * std::tan(step / 4.0);
    auto pointAt = [&](double t, double& x, double& y, double& dx, double& dy) {
        const double ex = rx * std::cos(t), ey = ry * std::sin(t);
        const double ex1 = -rx * std::sin(t), ey1 = ry * std::cos(t);
        x = cx + cosPhi * ex - sinPhi * ey;
        y = cy + sinPhi * ex + cosPhi * ey;
        dx = cosPhi * ex1 - sinPhi * ey1;
        dy = sinPhi * ex1 + cosPhi * ey1;
    };
    double ax, ay, adx, ady;
    pointAt(theta1, ax, ay, adx, ady);
    ax = x1;
    ay = y1;
    for (int i = 1; i <= pieces; ++i) {
        double bx, by, bdx, bdy;
        pointAt(theta1 + step * i, bx, by, bdx, bdy);
        if (i == pieces) {
            bx = x2;
            by = y2;
        }
        OutlineSegment piece;
        piece.bezier = true;
        piece.point1 = {static_cast<float>(ax + handle * adx), static_cast<float>(ay + handle * ady)};
        piece.point2 = {static_cast<float>(bx - handle * bdx), static_cast<float>(by - handle * bdy)};
        piece.point3 = {static_cast<float>(bx), static_cast<float>(by)};
        out.push_back(piece);
        ax = bx;
        ay = by;
        adx = bdx;
        ady = bdy;
    }
}

struct Box {
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    void Add(double x, double y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

struct DPoint {
    double x, y;
};

DPoint Apply(const Matrix3x2F* m, PointF p)
{
    if (!m)
        return {p.x, p.y};
    return {p.x * static_cast<double>(m->m11) + p.y * static_cast<double>(m->m21) + m->dx,
            p.x * static_cast<double>(m->m12) + p.y * static_cast<double>(m->m22) + m->dy};
}

// Where one coordinate of a cubic has its extremes inside (0, 1).
template <typename Visit>
void CubicExtremes(double p0, double p1, double p2, double p3, Visit visit)
{
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    const double b = 2.0 * (p0 - 2.0 * p1 + p2);
    const double c = p1 - p0;
    auto consider = [&](double t) {
        if (t > 0.0 && t < 1.0)
            visit(t);
    };
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            consider(-c / b);
        return;
    }
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0)
        return;
    const double root = std::sqrt(disc);
    consider((-b + root) / (2.0 * a));
    consider((-b - root) / (2.0 * a));
}

DPoint CubicAt(DPoint p0, DPoint p1, DPoint p2, DPoint p3, double t)
{
    const double s = 1.0 - t;
    const double w0 = s * s * s, w1 = 3.0 * s * s * t, w2 = 3.0 * s * t * t, w3 = t * t * t;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

Box OutlineBox(const Outline& outline, const Matrix3x2F* m)
{
    Box box;
    for (const OutlineFigure& figure : outline.figures) {
        DPoint current = Apply(m, figure.start);
        box.Add(current.x, current.y);
        for (const OutlineSegment& segment : figure.segments) {
            const DPoint end = Apply(m, segment.point3);
            if (segment.bezier) {
                const DPoint c1 = Apply(m, segment.point1), c2 = Apply(m, segment.point2);
                auto visit = [&](double t) {
                    const DPoint p = CubicAt(current, c1, c2, end, t);
                    box.Add(p.x, p.y);
                };
                CubicExtremes(current.x, c1.x, c2.x, end.x, visit);
                CubicExtremes(current.y, c1.y, c2.y, end.y, visit);
            }
            box.Add(end.x, end.y);
            current = end;
        }
    }
    return box;
}

RectF ToRect(const Box& box)
{
    return {static_cast<float>(box.left), static_cast<float>(box.top), static_cast<float>(box.right),
            static_cast<float>(box.bottom)};
}

} // namespace

HRESULT Geometry::GetBounds(const Matrix3x2F* transform, RectF& bounds) const
{
    const Outline* outline = nullptr;
    if (const HRESULT hr = GetOutline(outline); Failed(hr))
        return hr;
    bounds = ToRect(OutlineBox(*outline, transform));
    return S_OK;
}

HRESULT Geometry::GetWidenedBounds(float strokeWidth, const StrokeStyle* style, const Matrix3x2F* transform,
                                   float /*flatteningTolerance*/, RectF& bounds) const
{
    if (!std::isfinite(strokeWidth) || strokeWidth < 0.0f)
        return E_INVALIDARG;
    const Outline* outline = nullptr;
    if (const HRESULT hr = GetOutline(outline); Failed(hr))
        return hr;
    Box box = OutlineBox(*outline, transform);
    if (box.left > box.right) {
        bounds = ToRect(box);
        return S_OK;
    }
    // The stroke of a round pen is the outline swept by a disc, whose box is the outline's box
    // grown by the disc's. Corners that reach further (miters, square caps) grow it more.
    const StrokeStyleProperties properties = style ? style->Properties() : StrokeStyleProperties{};
    double reach = strokeWidth / 2.0;
    if (properties.lineJoin == LineJoin::Miter || properties.lineJoin == LineJoin::MiterOrBevel)
        reach *= std::max(1.0, static_cast<double>(properties.miterLimit));
    for (CapStyle cap : {properties.startCap, properties.endCap, properties.dashCap})
        if (cap == CapStyle::Square)
            reach = std::max(reach, strokeWidth / 2.0 * std::numbers::sqrt2);
    // The disc under the transform is an ellipse; these are its half extents.
    double growX = reach, growY = reach;
    if (transform) {
        growX = reach * std::hypot(static_cast<double>(transform->m11), static_cast<double>(transform->m21));
        growY = reach * std::hypot(static_cast<double>(transform->m12), static_cast<double>(transform->m22));
    }
    box.left -= growX;
    box.right += growX;
    box.top -= growY;
    box.bottom += growY;
    bounds = ToRect(box);
    return S_OK;
}

void GeometrySink::Fail(HRESULT hr)
{
    if (Succeeded(state_->error))
        state_->error = hr;
}

bool GeometrySink::Check(PointF point)
{
    if (state_->closed)
        return false;
    if (!state_->figureOpen) {
        Fail(D2DERR_WRONG_STATE);
        return false;
    }
    if (!Finite(point)) {
        Fail(D2DERR_BAD_NUMBER);
        return false;
    }
    return true;
}

void GeometrySink::SetFillMode(FillMode mode)
{
    if (!state_->closed)
        state_->outline.fillMode = mode;
}

void GeometrySink::BeginFigure(PointF start, FigureBegin begin)
{
    if (state_->closed)
        return;
    if (state_->figureOpen) {
        Fail(D2DERR_WRONG_STATE);
        return;
    }
    if (!Finite(start)) {
        Fail(D2DERR_BAD_NUMBER);
        return;
    }
    state_->figureOpen = true;
    state_->current = start;
    OutlineFigure figure;
    figure.start = start;
    figure.begin = begin;
    state_->outline.figures.push_back(std::move(figure));
}

void GeometrySink::AddLine(PointF point)
{
    if (!Check(point))
        return;
    state_->outline.figures.back().segments.push_back({false, {}, {}, point});
    state_->current = point;
}

void GeometrySink::AddLines(const PointF* points, std::uint32_t count)
{
    for (std::uint32_t i = 0; points && i < count; ++i)
        AddLine(points[i]);
}

void GeometrySink::AddBezier(const BezierSegment& bezier)
{
    if (!Check(bezier.point1) || !Check(bezier.point2) || !Check(bezier.point3))
        return;
    state_->outline.figures.back().segments.push_back({true, bezier.point1, bezier.point2, bezier.point3});
    state_->current = bezier.point3;
}

void GeometrySink::AddBeziers(const BezierSegment* beziers, std::uint32_t count)
{
    for (std::uint32_t i = 0; beziers && i < count; ++i)
        AddBezier(beziers[i]);
}

void GeometrySink::AddArc(const ArcSegment& arc)
{
    if (!Check(arc.point))
        return;
    if (!std::isfinite(arc.size.width) || !std::isfinite(arc.size.height) || !std::isfinite(arc.rotationAngle)) {
        Fail(D2DERR_BAD_NUMBER);
        return;
    }
    AppendArc(state_->current, arc, state_->outline.figures.back().segments);
    state_->current = arc.point;
}

void GeometrySink::EndFigure(FigureEnd end)
{
    if (state_->closed)
        return;
    if (!state_->figureOpen) {
        Fail(D2DERR_WRONG_STATE);
        return;
    }
    state_->outline.figures.back().end = end;
    state_->figureOpen = false;
}

HRESULT GeometrySink::Close()
{
    if (state_->closed)
        return D2DERR_WRONG_STATE;
    state_->closed = true;
    if (state_->figureOpen)
        Fail(D2DERR_WRONG_STATE);
    if (Failed(state_->error))
        state_->outline.figures.clear();
    return state_->error;
}

PathGeometry::PathGeometry() : state_(std::make_shared<GeometrySink::State>()) {}

PathGeometry::~PathGeometry() = default;

HRESULT PathGeometry::Open(std::shared_ptr<GeometrySink>& sink)
{
    if (state_->opened)
        return D2DERR_WRONG_STATE;
    state_->opened = true;
    sink.reset(new GeometrySink(state_));
    return S_OK;
}

HRESULT PathGeometry::GetOutline(const Outline*& outline) const
{
    if (!state_->closed || Failed(state_->error))
        return D2DERR_WRONG_STATE;
    outline = &state_->outline;
    return S_OK;
}

} // namespace platform::gfx
