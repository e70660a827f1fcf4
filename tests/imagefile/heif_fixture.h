// Small HEIF files made at test time with libheif's own encoder: a horizontal ramp at 8, 10
// or 12 bits, optionally with an NCLX colour description, a rotation, or an ICC profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct HEIF_FIXTURE {
    int width = 64;
    int height = 48;
    int bits = 8;
    // NCLX: 0 leaves libheif's default description.
    int primaries = 0;
    int transfer = 0;
    bool fullRange = true;
    bool noColourDescription = false; // write neither NCLX nor ICC
    std::vector<std::uint8_t> icc;    // an ICC profile instead of NCLX
    int orientation = 1;              // EXIF-style code, written as a rotation
    bool thumbnail = false;           // add a 16-pixel-wide thumbnail
};

// The sample at column x of a ramp from 0 to the largest value of `bits`.
inline int RampSample(int x, int width, int bits) { return x * ((1 << bits) - 1) / (width - 1); }

bool WriteHeif(const std::string& path, const HEIF_FIXTURE& fixture);

} // namespace testsupport
