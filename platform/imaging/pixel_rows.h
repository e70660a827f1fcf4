// Rows of pixels in any format of the imaging stand-in, read into and written from one
// common form: four floats per pixel (red, green, blue, alpha) in 0..1, with a flag saying
// whether the colours are premultiplied by alpha. Integer samples map their full range to
// 0..1; float samples are taken as they stand, with no change of tone curve. Internal to
// platform/imaging.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imaging/pixel_format.h"

namespace platform::imaging_detail {

// Formats that can be read, and written, through the common form (palette formats and
// CMYK cannot; sub-byte and 16-bit packed formats can only be read).
bool CanReadRow(PixelFormat format);
bool CanWriteRow(PixelFormat format);
bool IsPremultiplied(PixelFormat format);

// The bits of a palette format's index (1, 2, 4 or 8); 0 for every other format.
int IndexBits(PixelFormat format);

// Reads `count` pixels from `row` into 4 × count floats.
void ReadRow(PixelFormat format, const std::uint8_t* row, std::uint32_t count, float* rgba);
// Reads `count` indices of a palette format through `palette` (0xAARRGGBB entries, as the
// codecs give them); an index past the palette reads opaque black.
void ReadIndexedRow(PixelFormat format, const std::uint8_t* row, std::uint32_t count, const std::uint32_t* palette,
                    std::size_t paletteSize, float* rgba);
// Writes 4 × count floats (premultiplied or not, as `premultiplied` says) as `format`.
void WriteRow(PixelFormat format, const float* rgba, bool premultiplied, std::uint32_t count, std::uint8_t* row);

// Formats whose pixels are whole samples of one size: the sample size in bytes (1, 2, or 4
// for float) and the samples per pixel. False for sub-byte, packed and palette formats.
bool SampleLayout(PixelFormat format, std::uint32_t& sampleBytes, std::uint32_t& samplesPerPixel);

} // namespace platform::imaging_detail
