// Log-domain layers for local tone mapping: a linear 16-bit photo's luminance in the log
// encoding of table 103, an edge-keeping base layer blended from four Gaussian blurs of it
// (radii shrinking by the cube root of 100), and the medium and fine detail that remain.
#pragma once

#include "foundation/image_data_info.h"

namespace ImageProcess {

// The blur radii r0 > r1 > r2 > r3 for an image of this size.
void TmoLayerRadii(std::int32_t width, std::int32_t height, double radii[4]);

// Destination: 4 channels, 16-bit, the source's size: the log value, the base layer, then the
// medium and fine detail as signed 16-bit values (medium + fine = log value - base). The
// source is 16-bit with at least three channels in blue, green, red order (the working
// primaries). False for any other source, a failed allocation, blur or strip.
bool CreateTMOLayers(CImageDataInfo& destination, const CImageDataInfo& source);

} // namespace ImageProcess
