// A photo's description without its pixels: container, pixel format, size as shown, resolution,
// colour profile and metadata, for the browser and the batch.
#pragma once

#include <string>

#include "imagefile/image_file.h"

namespace ImageFile {

// HEIF files by their brand (not available in this build: 4); every other file through
// ReadTagsWithExifTool.
ERR_CODE ReadImageFileMetadata(IMAGE_FILE_DATA& data, const std::string& path);

// Reads the description of a JPEG, TIFF, PNG or BMP file without decoding its pixels; the
// width and height are those shown, after the Orientation tag. Camera RAW files are not
// available in this build (4).
ERR_CODE ReadTagsWithExifTool(IMAGE_FILE_DATA& data, const std::string& path);

} // namespace ImageFile
