// Reduced JPEG decoding for thumbnails: libjpeg-turbo decodes at 1/2, 1/4 or 1/8 of the
// size in a fraction of the time, by leaving out the fine frequencies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/bitmap.h"
#include "platform/result.h"

namespace platform::codecs {

// Decodes the JPEG file in `jpeg` at the largest of the scales 1/2, 1/4 and 1/8 whose size
// (each side rounded up) is still at least minWidth × minHeight, or at full size when none
// is. Colour files give a Format24bppBGR bitmap, grey ones Format8bppGray; other files give
// WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT, damaged ones WINCODEC_ERR_BADIMAGE.
HRESULT DecodeJpegReduced(const std::vector<std::uint8_t>& jpeg, std::uint32_t minWidth, std::uint32_t minHeight,
                          std::shared_ptr<Bitmap>& bitmap);

// The scale denominator DecodeJpegReduced picks for a width × height picture.
std::uint32_t JpegReductionFor(std::uint32_t width, std::uint32_t height, std::uint32_t minWidth,
                               std::uint32_t minHeight);

} // namespace platform::codecs
