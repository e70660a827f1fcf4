// The few facts the codecs themselves need from an EXIF block (a TIFF structure of
// directories): the EXIF colour space, the JPEG thumbnail of the second directory, and
// adding such a thumbnail when a JPEG is written. Everything else in the block is the
// metadata layer's; every offset is checked against the block's size.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::codecs {

// ColorSpace (40961) of the EXIF directory; 0 when absent or unreadable.
std::uint32_t ReadExifColorSpace(const std::vector<std::uint8_t>& exif);

// The JPEG bytes that the second directory points to; empty when there are none.
std::vector<std::uint8_t> ReadExifThumbnail(const std::vector<std::uint8_t>& exif);

// A copy of the block whose second directory is a new one pointing to the JPEG (an
// earlier thumbnail is dropped); an empty block becomes a minimal one. False when the
// block is unreadable or the result would be larger than `maxSize`.
bool AttachExifThumbnail(const std::vector<std::uint8_t>& exif,
                         const std::vector<std::uint8_t>& jpeg, std::size_t maxSize,
                         std::vector<std::uint8_t>& result);

} // namespace platform::codecs
