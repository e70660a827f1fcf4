// Vector shapes of the 2-D drawing layer: path geometries built through a sink (lines, cubic
// Béziers, elliptic arcs given by their end points), stroke styles, and the bounds a shape
// covers filled or stroked. Geometries come from the process-wide factory (factory.h); a
// geometry is built once, by one thread, and is read-only afterwards, so any thread may draw
// or measure it then. Nothing here depends on a drawing target.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/result.h"

namespace platform::gfx {

// Alternate is even-odd; winding fills every point the outline winds round.
enum class FillMode { Alternate, Winding };
// A hollow figure is only ever stroked, never filled.
enum class FigureBegin { Filled, Hollow };
// A filled open figure is filled as if closed by a straight edge; only its stroke stays open.
enum class FigureEnd { Open, Closed };
// As seen on screen (y down).
enum class SweepDirection { CounterClockwise, Clockwise };
enum class ArcSize { Small, Large };

struct BezierSegment {
    PointF point1; // control point after the current point
    PointF point2; // control point before the end point
    PointF point3; // end point
};

// An elliptic arc from the current point to `point`. Of the (at most) two ellipses with these
// radii and rotation through both points, and the two arcs on each, `sweepDirection` and
// `arcSize` pick one. Radii too small to span the chord grow in proportion until they do.
struct ArcSegment {
    PointF point;
    SizeF size;                 // the two radii
    float rotationAngle = 0.0f; // degrees, clockwise on screen
    SweepDirection sweepDirection = SweepDirection::Clockwise;
    ArcSize arcSize = ArcSize::Small;
};

enum class CapStyle { Flat, Square, Round, Triangle };
enum class LineJoin { Miter, Bevel, Round, MiterOrBevel };

struct StrokeStyleProperties {
    CapStyle startCap = CapStyle::Flat;
    CapStyle endCap = CapStyle::Flat;
    CapStyle dashCap = CapStyle::Flat;
    LineJoin lineJoin = LineJoin::Miter;
    float miterLimit = 10.0f;
};

// Immutable once made; shared freely between threads.
class StrokeStyle {
public:
    explicit StrokeStyle(const StrokeStyleProperties& properties) : properties_(properties) {}
    const StrokeStyleProperties& Properties() const { return properties_; }

private:
    StrokeStyleProperties properties_;
};

// A built geometry as the drawing code reads it: figures of straight and cubic segments (arcs
// are already turned into cubic pieces that follow the ellipse to well below a pixel).
struct OutlineSegment {
    bool bezier = false; // false: a straight line to point3
    PointF point1, point2, point3;
};

struct OutlineFigure {
    PointF start;
    FigureBegin begin = FigureBegin::Filled;
    FigureEnd end = FigureEnd::Open;
    std::vector<OutlineSegment> segments;
};

struct Outline {
    FillMode fillMode = FillMode::Alternate;
    std::vector<OutlineFigure> figures;
};

class Geometry {
public:
    virtual ~Geometry() = default;

    // The figures; D2DERR_WRONG_STATE until the geometry is complete.
    virtual HRESULT GetOutline(const Outline*& outline) const = 0;

    // The smallest rectangle holding the shape (every figure, hollow ones too) after the
    // transform (null: identity). A geometry without figures gives left = top = +infinity and
    // right = bottom = -infinity.
    HRESULT GetBounds(const Matrix3x2F* transform, RectF& bounds) const;
    // The bounds of the shape's outline stroked with the given width and style (null: flat
    // caps, miter joins), then transformed. Exact for round caps and joins; other styles give
    // a rectangle that holds the stroke but may be larger than it. Curves are measured
    // exactly, so the flattening tolerance is not needed; it is kept for the callers' form.
    // E_INVALIDARG for a negative or non-finite width.
    HRESULT GetWidenedBounds(float strokeWidth, const StrokeStyle* style, const Matrix3x2F* transform,
                             float flatteningTolerance, RectF& bounds) const;
};

class PathGeometry;

// Receives the figures of one path geometry. Misuse (a segment outside a figure, a figure begun
// inside another, a coordinate that is not a finite number) is remembered and reported by
// Close, which then leaves the geometry unusable.
class GeometrySink {
public:
    void SetFillMode(FillMode mode);
    void BeginFigure(PointF start, FigureBegin begin);
    void AddLine(PointF point);
    void AddLines(const PointF* points, std::uint32_t count);
    void AddBezier(const BezierSegment& bezier);
    void AddBeziers(const BezierSegment* beziers, std::uint32_t count);
    void AddArc(const ArcSegment& arc);
    void EndFigure(FigureEnd end);
    // Completes the geometry: S_OK, D2DERR_WRONG_STATE (misuse, a figure left open, a second
    // Close) or D2DERR_BAD_NUMBER (a coordinate that is not finite).
    HRESULT Close();

private:
    friend class PathGeometry;
    struct State;
    explicit GeometrySink(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void Fail(HRESULT hr);
    bool Check(PointF point);
    std::shared_ptr<State> state_;
};

class PathGeometry : public Geometry {
public:
    PathGeometry();
    ~PathGeometry() override;
    // Opens the one sink of this geometry; a second Open gives D2DERR_WRONG_STATE.
    HRESULT Open(std::shared_ptr<GeometrySink>& sink);
    HRESULT GetOutline(const Outline*& outline) const override;

private:
    std::shared_ptr<GeometrySink::State> state_;
};

} // namespace platform::gfx
