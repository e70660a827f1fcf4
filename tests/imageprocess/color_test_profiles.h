// Small profiles built on the spot for the colour tests.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace colortest {

// An sRGB-like display profile whose description is `description` (no description tag when
// null), of the given device class.
cmsHPROFILE MakeRgbProfile(const char* description, cmsProfileClassSignature deviceClass = cmsSigDisplayClass);
// A grey profile (gamma 2.2) with a description: Little CMS refuses RGB transforms into it.
cmsHPROFILE MakeGreyProfile(const char* description);
std::vector<std::uint8_t> ProfileBytes(cmsHPROFILE profile); // closes the profile
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace colortest
