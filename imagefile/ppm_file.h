// Binary PPM files ("P6", 8-bit samples), read without the imaging layer: the camera
// library writes embedded RAW thumbnails in this form, and users may open such files.
// The header is read strictly: the width ends with a space, the height and the maximum
// value (which must be 255) with a line feed, comment lines may come before the width and
// around the maximum value, and the samples must fill the rest of the file exactly.
#pragma once

#include <string>

#include "foundation/image_data_info.h"
#include "imagefile/image_file.h"

namespace ImageFile {

// The file opens and starts with "P6".
bool IsPPMFile(const std::string& path);

// Reads the pixels into a 3-channel 8-bit blue-green-red image.
ERR_CODE ReadPPMFile(const std::string& path, CImageDataInfo& image);

} // namespace ImageFile
