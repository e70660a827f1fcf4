#include "tests/support/level_strip.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace testsupport {

void LevelStripColour(std::uint32_t x, std::uint32_t row, std::uint8_t bgr[3])
{
    const auto v = static_cast<std::uint8_t>((x / 2) & 0xFF);
    const auto w = static_cast<std::uint8_t>(255 - v);
    // Grey, each channel alone, and mixes that move two channels against each other.
    const auto half = static_cast<std::uint8_t>(v / 2);
    const std::uint8_t bands[kLevelStripBands][3] = {
        {v, v, v}, {0, 0, v}, {0, v, 0}, {v, 0, 0}, {w, v, 40}, {v, 90, w}, {30, w, v}, {v, half, 255},
    };
    const std::uint8_t* colour = bands[(row / kLevelStripBandRows) % kLevelStripBands];
    for (int k = 0; k < 3; ++k)
        bgr[k] = colour[k];
}

std::uint32_t WriteAstronautWithLevelStrip(const std::filesystem::path& path)
{
    constexpr std::uint32_t kSide = 512;
    const auto frame = DecodePhoto(PhotoFixture("astronaut.png"), platform::codecs::Container::Png);
    std::uint32_t width = 0, height = 0;
    platform::PixelFormat format{};
    EXPECT_TRUE(frame && Succeeded(frame->GetSize(width, height)) && Succeeded(frame->GetPixelFormat(format)));
    EXPECT_TRUE(width == kSide && height == kSide && format == platform::PixelFormat::Format24bppBGR);
    std::vector<std::uint8_t> photo(std::size_t{kSide} * kSide * 3);
    EXPECT_TRUE(frame && Succeeded(frame->CopyPixels(nullptr, kSide * 3, static_cast<std::uint32_t>(photo.size()),
                                                     photo.data())));
    WritePhoto(path, platform::codecs::Container::Png, kSide, kSide + kLevelStripRows,
               [&](std::uint32_t x, std::uint32_t y, std::uint8_t bgr[3]) {
                   if (y >= kSide)
                       return LevelStripColour(x, y - kSide, bgr);
                   for (std::size_t k = 0; k < 3; ++k)
                       bgr[k] = photo[(std::size_t{y} * kSide + x) * 3 + k];
               });
    return kSide;
}

} // namespace testsupport
