// Applies a metadata edit to a photo on disk through the metadata tool: each edited field goes
// into every place photo software looks for it (EXIF, the XP tags, IPTC and XMP). The tool
// works on a private copy of the photo, which replaces the photo only when every run has
// succeeded and a JPEG's EXIF block still lies in one segment, so a failed or refused edit
// leaves the photo as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imagefile/image_file.h"
#include "imagefile/metadata_edit_items.h"

namespace ImageFile {

// Called with (step, total) as the edit goes on.
using MetadataEditProgress = std::function<void(int step, int total)>;

// Writes the enabled items into the photo at `data.path`; `data.texts` gives its current
// capture time for a capture-time change. `removeFlags` (MetadataRemoveFlags) keeps the author
// and copyright (4) or location (8) fields out of the photo. The work is always done on a
// temporary copy; `temporaryCopy` is accepted for the callers' sake. ERR_OK (also when nothing
// is to change), ERR_FILE_NOT_ACCESSIBLE (photo not readable and writable, or the copy could not
// be put back), ERR_READ_METADATA (no capture time), ERR_WRITE_METADATA (the tool failed),
// ERR_METADATA_TOO_LARGE (the edited EXIF block of a JPEG outgrows one segment), ERR_UNEXPECTED
// (no temporary copy, or the changed capture time is no valid time).
ERR_CODE WriteMetadataWithExifTool(const IMAGE_FILE_DATA& data, const MetadataModifyItems& items,
                                   std::uint32_t removeFlags, bool temporaryCopy,
                                   const MetadataEditProgress& progress = {});

// The tag assignments ("-TAG=value", one argument each) of the capture time `dateTime`.
std::vector<std::string> CaptureTimeAssignments(const DATE_TIME& dateTime);

} // namespace ImageFile
