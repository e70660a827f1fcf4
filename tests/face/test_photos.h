// Photos for the face tests as the program holds them: 8-bit blue, green, red image buffers.
#pragma once

#include <string>

#include "foundation/image_data_info.h"

namespace facetest {

// Reads a fixture photo; false when it cannot be read.
bool LoadPhoto(const std::string& fixtureName, CImageDataInfo& photo);

} // namespace facetest
