// Drawing helpers shared by the face's region builders: a path built by the caller and filled
// into a region, and an opaque black off-screen canvas on which the caller draws in white.
// Failures are reported under the caller's name as "Error: 0x%.8X. Source: %s" with the step.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "face/face_landmarks.h"
#include "foundation/selected_region.h"
#include "foundation/wic_wrappers.h"
#include "imageprocess/region_drawing.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/render_target.h"
#include "platform/system/point.h"

namespace facedraw {

using PathBuilder = std::function<void(platform::gfx::GeometrySink&)>;
using ImageProcess::CanvasPainter;

// Makes a path geometry (the steps reported on failure are `createStep` and `openStep`), lets
// `build` fill its sink and fills the closed sink into the region; the region changes only when
// every step worked.
bool FillPathIntoRegion(const char* source, CSelectedRegion& region, const PathBuilder& build,
                        const char* createStep = "create curve", const char* openStep = "open curve");

// A region drawn as two halves of the face: the target becomes their sum, or a move of the one
// half that holds a mask, or empty when neither does. The halves are left empty.
void SumHalves(CSelectedRegion& target, CSelectedRegion& left, CSelectedRegion& right);

// What SumHalves and then MinimumInPlace(target, skin) give, in one pass over the halves' box
// within the skin's and one copy of what is left, without building the sum first. The halves
// are left empty.
void SumHalvesOnSkin(CSelectedRegion& target, CSelectedRegion& left, CSelectedRegion& right,
                     const CSelectedRegion& skin);

// The off-screen canvas the builders draw on.
using ImageProcess::PaintCanvas;

// The points moved to their pixel centres.
std::vector<platform::gfx::PointF> PixelCentres(const LandmarkPoint* points, int count);
// The points as the drawing code's integer points.
std::vector<POINT> ToPoints(const LandmarkPoint* points, int count);

} // namespace facedraw
