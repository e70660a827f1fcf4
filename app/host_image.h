// The pixels of a filter run at the border between the host and the program. The host gives
// 8-bit samples or 16-bit samples on its scale 0..32768, with 1 or 3 channels; the program
// works on 3-channel 16-bit images (0..65535) in its working profile. Import scales and
// converts an input block into a working image; write-back (ExchangeImage::WriteResult,
// declared with the blocks in exchange_block.h) puts only the pixels the retouch changed into
// the output block and leaves every other pixel as the plug-in put it there.
//
// The row loops are tile workers of the two-image runner (RunTiled16x16 for 16-bit blocks,
// RunTiled8x8 for 8-bit ones): the block's rows are the first image, the program's image the
// second; they touch each pixel once and allocate nothing.
#pragma once

#include <cstdint>

#include "foundation/exchange_block.h"
#include "foundation/tile_runner.h"

namespace ImageProcess::ColorProfile {
class Profile;
}

// Replaces `image` by the block's picture converted from `source` into `target`: 3 channels,
// 16 bits, blue first. False, with `image` emptied or untouched, when the block (IsValid) or
// a profile is not valid or a conversion fails. A grey block gives the grey value in all three
// channels.
bool ImportHostImageBlock(CImageDataInfo& image, const ImageProcess::ColorProfile::Profile& target,
                          const NS_PSFILTER::ExchangeImage& block, const ImageProcess::ColorProfile::Profile& source);

// Host 16-bit samples (first image: the block's rows) onto the program's scale (second image):
// v becomes 2v, and 32768 (and anything a damaged block holds above it) becomes 65535.
bool ScaleHostSamples16(std::int32_t stripNumber, TILE_JOB2* job, std::int32_t width, std::int32_t height,
                        std::int32_t channels, std::int32_t bytesPerPixel, std::int32_t stride, unsigned char* pixels,
                        std::int32_t widthB, std::int32_t heightB, std::int32_t channelsB, std::int32_t bytesPerPixelB,
                        std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX, std::int32_t offsetY,
                        void* userData, const CSelectedRegion* region, std::int32_t regionShiftX,
                        std::int32_t regionShiftY, TileProgressCallback progress);

// What the write workers compare: the reference (the host's input as imported) and the
// result, of the same geometry, addressed with the reference's stride.
struct HOST_WRITE_REFERENCE {
    const unsigned char* reference = nullptr;
    const unsigned char* result = nullptr;
    std::int32_t channels = 0;
    std::int32_t bytesPerPixel = 0;
    std::int32_t stride = 0;
};

// The write workers, named by block depth and reference depth. First image: the block's rows;
// second: the values in the block's channels and depth; user data: a HOST_WRITE_REFERENCE.
#define MORVANE_HOST_WRITE_WORKER(name)                                                                               \
    bool name(std::int32_t stripNumber, TILE_JOB2* job, std::int32_t width, std::int32_t height,                      \
              std::int32_t channels, std::int32_t bytesPerPixel, std::int32_t stride, unsigned char* pixels,          \
              std::int32_t widthB, std::int32_t heightB, std::int32_t channelsB, std::int32_t bytesPerPixelB,         \
              std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX, std::int32_t offsetY,               \
              void* userData, const CSelectedRegion* region, std::int32_t regionShiftX, std::int32_t regionShiftY,   \
              TileProgressCallback progress)
MORVANE_HOST_WRITE_WORKER(WriteChangedPixels16From16);
MORVANE_HOST_WRITE_WORKER(WriteChangedPixels16From8);
MORVANE_HOST_WRITE_WORKER(WriteChangedPixels8From16);
MORVANE_HOST_WRITE_WORKER(WriteChangedPixels8From8);
#undef MORVANE_HOST_WRITE_WORKER
