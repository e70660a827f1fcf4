#include "imagefile/metadata_carrier.h"

#include <cstring>

#include "foundation/files.h"
#include "imagefile/exiftool_driver.h"
#include "imagefile/metadata.h"
#include "imagefile/photo_writer.h"
#include "imagefile/save_options.h"

namespace ImageFile {

ERR_CODE MakeMetadataCarrier(TempFilePath& carrier, const std::string& source, bool sixteenBit, int compression,
                             const ImageProcess::ColorProfile::Profile* profile, const char* const* excludedTags,
                             int excludedCount)
{
    std::filesystem::path path;
    if (!GetUniqueFileName(path, RequireTempFolder(), ".tif"))
        return ERR_UNEXPECTED;
    carrier.Reset(path);
    CImageDataInfo pixel;
    if (!pixel.New(1, 1, 3, sixteenBit ? 2 : 1))
        return ERR_UNEXPECTED;
    std::memset(pixel.GetData(), 0, static_cast<std::size_t>(pixel.stride));

    CVCTRL::SAVE_OPTIONS options;
    options.container = GUID_ContainerFormatTiff;
    options.sixteenBit = sixteenBit;
    options.quality = 98;
    options.compression = compression;
    options.resolution = 96.0;
    options.resolutionUnit = 8;
    options.removeAllMetadata = true;
    options.metadataPadding = true;
    options.embedThumbnail = false;
    options.profile = profile != nullptr && profile->IsValid() ? profile : nullptr;
    const METADATA empty;
    if (SaveImageFile(pixel, empty, options, path.string(), std::string()) != ERR_OK)
        return ERR_UNEXPECTED;
    if (!ExifToolCopyTags(source, path, excludedTags, excludedCount))
        return ERR_READ_METADATA;
    return ERR_OK;
}

} // namespace ImageFile
