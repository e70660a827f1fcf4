// Small DNG files made at test time, so the RAW tests need no camera files: a 16-bit RGGB
// mosaic with the tags a RAW decoder needs, and optionally a second directory with a preview.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct DNG_FIXTURE {
    int width = 64;
    int height = 48;
    // The linear scene colour (red, green, blue, 0..1 of the white level) at a pixel.
    std::function<void(int x, int y, double rgb[3])> scene;
    std::uint16_t black = 0;
    std::uint16_t white = 65535;
    double neutral[3] = {0.5, 1.0, 0.7}; // AsShotNeutral: camera response to white
    std::uint16_t orientation = 1;
    std::string make = "Morvane";
    std::string model = "Test Camera";
    enum PREVIEW { NO_PREVIEW, RGB_PREVIEW, JPEG_PREVIEW } preview = NO_PREVIEW;
};

// Writes the DNG; false when libtiff refuses.
bool WriteDng(const std::string& path, const DNG_FIXTURE& fixture);

} // namespace testsupport
