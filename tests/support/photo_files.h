// Small photo files for tests: written by the program's own encoders (with metadata added
// through the frame's metadata writer), decoded again, read as bytes, and tagged by ExifTool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/metadata/metadata.h"

namespace testsupport {

// Blue, green and red of the pixel at (x, y).
using PixelPattern = std::function<void(std::uint32_t x, std::uint32_t y, std::uint8_t bgr[3])>;

using FramePreparation = std::function<void(platform::codecs::FrameEncoder&)>;

// A width × height 8-bit colour photo; `prepare` sees the frame before its rows are written.
// Fails the calling test when the photo cannot be written.
void WritePhoto(const std::filesystem::path& path, platform::codecs::Container container, std::uint32_t width = 16,
                std::uint32_t height = 8, const PixelPattern& pattern = {}, const FramePreparation& prepare = {});

// A width × height 8-bit photo with an alpha channel (TIFF: unassociated alpha, LZW), every
// pixel's alpha from `alphaAt`. Fails the calling test when it cannot be written.
void WriteAlphaPhoto(const std::filesystem::path& path, platform::codecs::Container container, std::uint32_t width,
                     std::uint32_t height, const std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)>& alphaAt);
// A width × height 8-bit palette PNG (colour type 3) of `colours` palette entries, pixel
// (x, y) holding entry (x + 2y) mod colours; made byte by byte, as our encoder writes no
// palettes. Entry i is red 37i, green 91i, blue 255 - i (each mod 256).
void WritePalettePng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                     std::uint32_t colours);
// An uncompressed RGB TIFF of `pages` full-size pages (as a scanner or fax program writes);
// with `alphaAt`, RGBA pages whose unassociated alpha it gives.
void WriteTiffPages(const std::filesystem::path& path, int pages, std::uint32_t width, std::uint32_t height,
                    const std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)>& alphaAt = {});

// A preparation that adds metadata through the frame's metadata writer.
FramePreparation WithMetadata(std::function<void(platform::metadata::MetadataQueryWriter&)> fill);

// Frame 0 of the file; null when it cannot be decoded.
std::unique_ptr<platform::codecs::FrameDecoder> DecodePhoto(const std::filesystem::path& path,
                                                            platform::codecs::Container container);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A 16 × 8 JPEG holding these APP1 segments (their data, identifier first) in this order,
// right after its start marker: packets placed as no writer of ours would place them.
void WriteJpegWithApp1(const std::filesystem::path& path, const std::vector<std::vector<std::uint8_t>>& segments);
// The data of an APP1 segment holding this XMP packet.
std::vector<std::uint8_t> XmpApp1(const std::string& packet);

// Debian's ExifTool; tests that need it skip without it.
const std::filesystem::path& ExifToolPath();
bool HaveExifTool();
// Runs ExifTool with the arguments; fails the calling test unless it succeeds. Its output.
std::string RunExifTool(const std::vector<std::string>& arguments);

} // namespace testsupport
