// Photo information texts: ready-made display texts (camera and exposure values, dates,
// location, lens, author and caption fields) built from a photo's metadata and from what the
// metadata tool reads of its XMP. The builder is IMAGE_FILE_DATA::BuildInfoTexts.
#pragma once

#include <string>

#include "foundation/com_prop_variant.h"

namespace ImageFile {

// Hands the metadata tool the request that the texts of the photo at `path` will make
// (ExifToolReadTagsAhead), for a read that is about to start: the texts are then built
// without waiting for the tool's start-up. False when the request could not be handed over.
bool AskToolForInfoTextsAhead(const std::string& path);

// Degrees of a GPS latitude or longitude: three unsigned rationals (degrees, minutes,
// seconds); a term whose denominator is 0 counts nothing; 0 for any other value.
double GpsRationalsToDegrees(const GS_COM::CPropVariant& value);

} // namespace ImageFile
