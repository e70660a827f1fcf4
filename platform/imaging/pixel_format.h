// Pixel formats of the imaging stand-in, named after the imaging component's formats the
// program was written against, with their bits per pixel and channel counts. Channel order
// is in the name (BGR: blue first in memory); a "P" before the channels marks premultiplied
// alpha; "Float" formats hold 32-bit floats per channel; "Indexed" formats hold palette indices.
#pragma once

#include <cstdint>

#include "platform/result.h"

namespace platform {

enum class PixelFormat : std::uint16_t {
    Null = 0,
    Format1bppIndexed,
    Format2bppIndexed,
    Format4bppIndexed,
    Format8bppIndexed,
    FormatBlackWhite,
    Format2bppGray,
    Format4bppGray,
    Format8bppGray,
    Format16bppGray,
    Format32bppGrayFloat,
    Format16bppBGR555,
    Format16bppBGR565,
    Format24bppBGR,
    Format24bppRGB,
    Format32bppBGR,
    Format32bppBGRA,
    Format32bppPBGRA,
    Format32bppRGBA,
    Format32bppPRGBA,
    Format32bppCMYK,
    Format48bppRGB,
    Format48bppBGR,
    Format64bppRGBA,
    Format64bppPRGBA,
    Format64bppBGRA,
    Format64bppPBGRA,
    Format96bppRGBFloat,
    Format128bppRGBAFloat,
    Format128bppPRGBAFloat,
};

// E_INVALIDARG for Null (outputs untouched); WINCODEC_ERR_COMPONENTNOTFOUND for a value
// that names no format (outputs 0).
HRESULT GetPixelFormatInfo(PixelFormat format, std::uint32_t& bitsPerPixel, std::uint32_t& channelCount);

// "32bppPBGRA" and so on; "Null" for Null and unknown values.
const char* PixelFormatName(PixelFormat format);

// Test hook: how many lookups GetPixelFormatInfo has answered (callers that cache show
// themselves by not adding to it).
std::uint64_t PixelFormatInfoLookups();

} // namespace platform
