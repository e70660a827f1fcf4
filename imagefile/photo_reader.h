// Reading photo files into image buffers: the reader of everything the imaging layer decodes
// (JPEG, TIFF, PNG, BMP), the camera RAW loaders, and the rule that picks a reader by the kind
// of file (RAW by name; HEIF and PPM by content; everything else through the imaging layer).
// Results are ImageFile::ERR_CODE values; paths are UTF-8.
#pragma once

#include <string>

#include "foundation/image_data_info.h"
#include "imagefile/image_file.h"

namespace ImageFile {

// Reads the photo turned upright by its Orientation into `image` (channel order 1 blue first,
// 0 red first) and describes it in `data`. With an alpha output a photo's alpha goes there;
// without one the image keeps a fourth channel. A file the imaging layer cannot take gives
// 3 (not identified) or 4 (not supported).
ERR_CODE LoadImageFile(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path, int channelOrder,
                       CImageDataInfo* alpha);

// Camera RAW files: the linear camera image (16-bit, red first, the camera's colours, described
// with the working profile, the development numbers and the camera's preview), and the image
// developed and rendered into the working encoding. Throw NoTempFolder without a temp folder.
ERR_CODE LoadRawFile(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path);
ERR_CODE LoadRawFileDeveloped(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path);


// The reading rule by kind, blue first: RAW names are developed, HEIF files go to the HEIF reader, PPM files go to the PPM reader, everything else to LoadImageFile.
ERR_CODE LoadPhotoByKind(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                         CImageDataInfo* alpha);

} // namespace ImageFile
