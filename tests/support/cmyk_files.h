// Photo files in CMYK, as print agencies send them, made at test time: a JPEG with the
// Adobe marker that says its four components are inks, and a TIFF with separated samples.
#pragma once

#include <string>

namespace testsupport {

// An 8-bit CMYK JPEG (width × height, a smooth pattern); false when libjpeg refuses.
bool WriteCmykJpeg(const std::string& path, int width, int height);

// A CMYK TIFF of `bits` (8 or 16) per sample; false when libtiff refuses.
bool WriteCmykTiff(const std::string& path, int width, int height, int bits);

} // namespace testsupport
