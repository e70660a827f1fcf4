// Region drawing: vector shapes (polygons, ellipses, outlines of smooth curves) become region
// masks by being filled white on black, anti-aliased, onto an off-screen canvas as large as
// the shape's box, and read back as 16-bit coverage; the anti-aliased edge becomes the mask's
// soft edge. Shapes are in image pixels; integer points stand for their pixel centres
// (x + 0.5, y + 0.5), except for ellipses, whose rectangle is taken at its pixel edges. The
// region's position is the canvas's top-left corner in the image.
//
// Smooth curves through points are chains of cubic Béziers whose handles lie on the line
// through each point's neighbours, their length scaled by 1 − tension (0.7 for open outlines,
// 0.5 for closed ones unless a caller says otherwise); the same curves can be stroked on any
// render target (the face-point tool draws landmark outlines with them).
//
// Everything a call makes (geometry, canvas, render target, curve scratch) belongs to that
// call, so any thread may draw regions while another draws curves. Failures of the drawing or
// imaging layers are reported once under the function's name with the failing step.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/selected_region.h"
#include "foundation/wic_wrappers.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/render_target.h"
#include "platform/system/point.h"

// One point of a smooth curve with its two Bézier handles.
struct CURVE_HANDLE_ENTRY {
    platform::gfx::PointF point;
    platform::gfx::PointF inHandle;  // the control point before the point
    platform::gfx::PointF outHandle; // the control point after it
};

// Receives the segments of smooth curves; its entry list is scratch for the curves added
// through it. One builder per call, never shared.
struct CURVE_BUILDER {
    platform::gfx::GeometrySink* sink = nullptr;
    std::vector<CURVE_HANDLE_ENTRY> entries;
};

namespace ImageProcess {

using CanvasPainter = std::function<void(platform::gfx::RenderTarget&, const platform::gfx::SolidColorBrush&)>;

// A width × height 32-bit canvas cleared to opaque black, drawn on by `paint` with a white
// brush under the transform (aliased or anti-aliased). Steps "Create canvas bitmap",
// "CreateWicBitmapRenderTarget" and "EndDraw" are reported under `source`.
bool PaintCanvas(const char* source, std::int32_t width, std::int32_t height,
                 const platform::gfx::Matrix3x2F& transform, bool aliased, const CanvasPainter& paint,
                 CWICBitmap& canvas);

// The region becomes a mask of the canvas's size at (x, y) from the first byte of each pixel
// (0 → 0, 255 → 65535, b → b × 257).
bool GetRegionFromBitmap(std::int32_t x, std::int32_t y, CWICBitmap& canvas, CSelectedRegion& region);

// Fills the geometry (in its fill mode) onto a canvas of its box widened by half a pixel and
// reads it back. The region is emptied first, so it is empty after a failure.
bool CreateRegionFromPath(CSelectedRegion& region, const platform::gfx::Geometry& geometry);

// The following leave the region as it was when they fail.

// The filled polygon through the points (even-odd filling).
bool GenerateRegionFromPolygon(CSelectedRegion& region, const POINT* points, std::int32_t count);

// The area enclosed by an open smooth curve through A followed by an open smooth curve
// through B, closed by a straight edge from B's last point to A's first. B is expected to
// start where A ends: B's curve starts from A's last point, B's first point only shapes B's
// first handle.
bool GenerateRegionFromTwoConnectedCurves(CSelectedRegion& region, const POINT* pointsA, std::int32_t countA,
                                          const POINT* pointsB, std::int32_t countB, float tensionA, float tensionB);

// The filled ellipse touching the rectangle's outer pixel edges; the mask has a one-pixel
// margin on every side.
bool GenerateRegionFromEllipse(CSelectedRegion& region, const platform::PixelRect& rectangle);

} // namespace ImageProcess

// The handles of point c between p and q for the handle factor f (1 − tension): both lie on
// the line through c parallel to p → q, at f times the distance of c from p (before) and from
// q (after) measured along that line. With p and q at one place the handles sit on c.
void ComputeSmoothCurveHandles(CURVE_HANDLE_ENTRY& entry, platform::gfx::PointF p, platform::gfx::PointF c,
                               platform::gfx::PointF q, float factor);

// Adds the Bézier segments of a smooth curve through the points to the builder's sink; the
// caller has begun the figure at the first point and ends it afterwards. An open curve's
// first and last segments have their outer handle on the end point; a closed curve adds the
// segment back to the first point. Two points give a straight line, fewer give nothing.
void BuildSmoothCurveSegments(CURVE_BUILDER& builder, const platform::gfx::PointF* points, std::int32_t count,
                              bool closed, float tension);

// Strokes an open (DrawSmoothCurveF) or closed (DrawSmoothCurveGeometry) smooth curve through
// the points with round caps and joins. Nothing is reported; what can be drawn is drawn.
void DrawSmoothCurveF(platform::gfx::RenderTarget* target, const platform::gfx::SolidColorBrush* brush,
                      float strokeWidth, const platform::gfx::PointF* points, std::int32_t count, float tension);
void DrawSmoothCurveGeometry(platform::gfx::RenderTarget* target, const platform::gfx::SolidColorBrush* brush,
                             float strokeWidth, const platform::gfx::PointF* points, std::int32_t count,
                             float tension);
// An open smooth curve of tension 0.7 through the pixel centres of the points.
void DrawSmoothCurve(platform::gfx::RenderTarget* target, const platform::gfx::SolidColorBrush* brush,
                     float strokeWidth, const POINT* points, std::int32_t count);
