// A photo for the tests of what a save leaves untouched: the astronaut's portrait with a strip
// below it that holds every 8-bit level, alone and mixed with others, on each channel; and
// what the strip's pixels must be.
#pragma once

#include <cstdint>
#include <filesystem>

namespace testsupport {

constexpr std::uint32_t kLevelStripWidth = 512;  // each level over two columns
constexpr std::uint32_t kLevelStripBands = 8;    // colour families, one under the other
constexpr std::uint32_t kLevelStripBandRows = 8; // so that a band fills a JPEG block row
constexpr std::uint32_t kLevelStripRows = kLevelStripBands * kLevelStripBandRows;

// Blue, green and red of the strip at column x of its row `row`.
void LevelStripColour(std::uint32_t x, std::uint32_t row, std::uint8_t bgr[3]);

// Writes the astronaut (512 x 512) with the strip from row 512 on, as an 8-bit PNG with no
// colour chunks; the row where the strip starts. Fails the calling test when it cannot.
std::uint32_t WriteAstronautWithLevelStrip(const std::filesystem::path& path);

} // namespace testsupport
