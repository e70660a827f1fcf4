// The save options record: what the user chose for a saved photo (container, depth, JPEG
// quality, TIFF compression, resolution, metadata to leave out, thumbnail, output profile)
// and the names Save As proposes. A plain record, copied by value; the profile is borrowed.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/wic_format_ids.h"
#include "imageprocess/color_profile.h"

namespace CVCTRL {

struct SAVE_OPTIONS {
    GUID container = GUID_ContainerFormatJpeg;
    bool sixteenBit = false;       // 16 bits per channel (a 48-bit frame), else 8 (24-bit)
    std::int32_t quality = 98;     // JPEG, 1 to 100
    std::int32_t compression = 2;  // TIFF: 0 none, 1 LZW, 2 ZIP
    double resolution = 96.0;      // pixels per resolutionUnit
    std::int32_t resolutionUnit = 8; // 8 per inch, 4 per centimetre
    std::int32_t removeMetadata = 0; // ImageFile::MetadataRemoveFlags
    bool removeAllMetadata = false;
    bool metadataPadding = true;
    bool embedThumbnail = true;
    const ImageProcess::ColorProfile::Profile* profile = nullptr; // null: sRGB
    std::string prefix;
    std::string suffix;
    std::int32_t width = 1;
    std::int32_t height = 1;
};

} // namespace CVCTRL
