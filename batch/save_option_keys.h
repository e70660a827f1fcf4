// The user's save options in the settings: the keys "save_format" to
// "save_remove_all_metadata" under the settings element, beside the name of the output colour
// profile. Reading never fails: unknown texts and missing elements fall back to fixed values.
#pragma once

#include <string>

#include "imagefile/save_options.h"

class TiXmlElement;

namespace CVCTRL {

// Appends the keys in their order; "save_color_space" only for a name that is not empty.
void WriteSaveOptions(TiXmlElement* settings, const SAVE_OPTIONS& options, const std::string& colorSpace);

// Reads the keys into the record and the name. The name is resolved against the profile lists
// at once: the record's output profile is the profile of that name, or null when there is none.
void ReadSaveOptions(const TiXmlElement* settings, SAVE_OPTIONS& options, std::string& colorSpace);

} // namespace CVCTRL
