// Photos for the face tests and benchmarks as the program holds them: 8-bit blue, green, red
// image buffers, read with dlib (the face library's own dependency). The reader is compiled
// once, in tests/support/test_photos.cpp (library morvane_testphotos).
#pragma once

#include <filesystem>

#include "foundation/image_data_info.h"

namespace facetest {

// False when the file cannot be read as a photo.
bool LoadPhoto(const std::filesystem::path& path, CImageDataInfo& photo);

} // namespace facetest
