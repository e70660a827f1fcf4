// Lossless turns and mirrors of image buffers: each output pixel is a byte copy of exactly one
// input pixel, so they are exact for every format. The kernels take raw buffers (a negative
// source stride means bottom-up rows) and run a row worker through the tile runner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/tile_runner.h"

namespace ImageProcess {

// Quarter turn (clockwise or counter-clockwise) into a destination of source height × source
// width; its stride is destinationBytes / source width and must hold a row.
bool RotateImage90_16(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                      std::int32_t sourceStride, const unsigned char* sourcePixels, unsigned char* destinationPixels,
                      std::size_t destinationBytes, bool clockwise, TileProgressCallback progress);
bool RotateImage90_8(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                     std::int32_t sourceStride, const unsigned char* sourcePixels, unsigned char* destinationPixels,
                     std::size_t destinationBytes, bool clockwise, TileProgressCallback progress);

// Half turn into a destination of the source's size; its stride is destinationBytes / source
// height. Progress goes to the batch progress function (see SetBatchProgressFunction).
bool RotateImage180_16(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                       std::int32_t sourceStride, const unsigned char* sourcePixels, unsigned char* destinationPixels,
                       std::size_t destinationBytes);
bool RotateImage180_8(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                      std::int32_t sourceStride, const unsigned char* sourcePixels, unsigned char* destinationPixels,
                      std::size_t destinationBytes);

// Mirrors in place: vertically (rows change order, padding included) or horizontally. The
// buffer holds |stride| × height bytes (byteSize) and may have a tight stride: a horizontal
// mirror writes exactly each pixel's bytes. A failure leaves the buffer unchanged.
bool FlipImage16(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                 unsigned char* pixels, std::size_t byteSize, bool vertical, TileProgressCallback progress);
bool FlipImage8(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                unsigned char* pixels, std::size_t byteSize, bool vertical, TileProgressCallback progress);

// The batch's progress function reaches the half-turn kernels through this relay: the batch
// installs CVCTRL::CBatchProcessDlg::ReportItemProgress while it runs and removes it (null)
// afterwards. With none installed the reports go nowhere. Safe to call from any thread.
using BatchProgressFunction = void (*)(std::int32_t position, std::int32_t range);
void SetBatchProgressFunction(BatchProgressFunction function);

// The workers (TileWorker2; image A the destination, B the source, the direction flag as user
// data).
std::remove_pointer_t<TileWorker2> Rotate90Rows16, Rotate90Rows8, Rotate180Rows16, Rotate180Rows8, FlipRows16,
    FlipRows8;

} // namespace ImageProcess
