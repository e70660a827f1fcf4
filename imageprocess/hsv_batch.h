// 16-bit RGB <-> HSV for runs of pixels held as separate channel arrays: the same values as
// RGBToHSV16 and HSVToRGB16 pixel by pixel, eight at a time on processors with AVX2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ImageProcess {

// The runs are whole multiples of this many pixels.
constexpr int kHSVBatch = 8;

// Whether the processor runs the eight-pixel AVX2 forms of the batch kernels.
bool HasAVX2Batches();

// Whether the processor runs the sixteen-pixel AVX-512 forms (read from the processor
// features, so tests can turn them off).
bool HasAVX512Batches();
// Whether it also runs the AVX-512 forms on 16-bit words (the byte-and-word instructions).
bool HasAVX512BWBatches();

// Channels are 0..65535. Converts `count` pixels; hue, saturation and value may not alias the
// inputs.
void RGBToHSV16Batch(const std::uint32_t* red, const std::uint32_t* green, const std::uint32_t* blue,
                     std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value, std::size_t count);
// Takes any 32-bit inputs as HSVToRGB16 does (its unsigned arithmetic included); writes the
// 16-bit results. The outputs may alias the inputs.
void HSVToRGB16Batch(const std::uint32_t* hue, const std::uint32_t* saturation, const std::uint32_t* value,
                     std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue, std::size_t count);

} // namespace ImageProcess
