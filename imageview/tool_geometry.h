// What the image tools share when they turn image positions into client pixels and back:
// one rounding rule (to nearest, halves away from zero), the view's mapping in both
// directions and the DPI scaling of lengths given at 96 DPI.
#pragma once

#include <cstdint>

#include "imageview/image_wnd.h"
#include "platform/system/point.h"

namespace CVCTRL::IMGWND_TOOL {

// To the nearest integer, halves away from zero, held inside the int32 range; not a number
// gives 0.
std::int32_t RoundToPixel(double value);

// The view's image-to-client mapping of one coordinate pair, computed in double precision,
// narrowed to single precision and rounded.
POINT ImageToClient(const CImageWnd& view, double x, double y);
// The client-to-image mapping, rounded.
POINT ClientToImage(const CImageWnd& view, POINT client);
// The point held inside the view's client rectangle (0 … width − 1, 0 … height − 1).
POINT ClampToClient(const CImageWnd& view, POINT client);

// The DPI of the UI metrics of the view's display context; 96 without a window.
unsigned ToolDpi(const CImageWnd* view);
// A length given at 96 DPI: unchanged at 96, else round(dpi × length / 96).
int ScaleLength(int length, unsigned dpi);

} // namespace CVCTRL::IMGWND_TOOL
