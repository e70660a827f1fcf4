// The one-pixel TIFF carrier: for files whose tags the imaging layer cannot read itself (camera
// RAW, HEIF), the metadata tool copies the tags into a tiny TIFF in the temp folder, which the
// imaging layer then describes. The carrier is deleted with its holder.
#pragma once

#include <string>

#include "imagefile/image_file.h"
#include "imagefile/program_paths.h"
#include "imageprocess/color_profile.h"

namespace ImageFile {

// Writes the carrier (1 x 1, three channels of 2 bytes with `sixteenBit`, else 1; TIFF with
// `compression` (1 LZW, 2 ZIP), quality 98, 96 per inch, no metadata, padding, no thumbnail,
// `profile` or sRGB) and copies the tags of `source` into it, leaving out `excludedTags`
// (ExifTool arguments). -1 when the carrier cannot be written, 7 when the copy fails.
ERR_CODE MakeMetadataCarrier(TempFilePath& carrier, const std::string& source, bool sixteenBit, int compression,
                             const ImageProcess::ColorProfile::Profile* profile, const char* const* excludedTags,
                             int excludedCount);

} // namespace ImageFile
