// Turning and mirroring a photo file in place. JPEG and TIFF files first try a change of
// their Orientation tag alone, which leaves the compressed picture untouched (a JPEG without
// the tag gets one added, its picture copied byte for byte); when that cannot be done, and for
// PNG and BMP files, the photo is read, turned and written again (through the photo writer,
// so a failure leaves the file as it was).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/image_data_info.h"
#include "imagefile/image_file.h"

namespace ImageFile {

// Transform types: 0 mirror left-right, 1 mirror top-bottom, 2 a quarter turn to the left,
// 3 a quarter turn to the right.
enum LosslessTransformType : int { MirrorLeftRight = 0, MirrorTopBottom = 1, TurnLeft = 2, TurnRight = 3 };

// The Orientation value that shows the picture of `current` transformed by `type`; 1 for a
// current value outside 1 to 8.
std::uint16_t TransformedOrientation(std::uint32_t current, int type);

// `progress` goes to the pixel kernels of the re-encoding road.
ERR_CODE LosslessTransform(const std::string& path, int type, TileProgressCallback progress);

} // namespace ImageFile
