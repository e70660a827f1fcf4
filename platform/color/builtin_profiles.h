// The seven built-in RGB colour profiles the program carries, by index: 0 "sRGB IEC61966-2.1",
// 1 "Adobe RGB (1998)", 2 "Display P3", 3 "ProPhoto RGB", 4 "Apple RGB", 5 "ColorMatch RGB",
// 6 "Wide Gamut RGB". Each is a display-class ICC profile with an XYZ connection space made
// from its published primaries, white point and tone curve; profiles are told apart by their
// description, which is exactly the name above. The bytes are made once, on first use, and
// never change afterwards; any thread may ask.
#pragma once

#include <cstdint>
#include <vector>

#include <lcms2.h>

namespace platform {

constexpr int kBuiltinProfileCount = 7;

// The profile's ICC bytes; an empty vector for an index outside 0..6.
const std::vector<std::uint8_t>& BuiltinProfileBytes(int index);

// The profile's description; nullptr for an index outside 0..6.
const char* BuiltinProfileDescription(int index);

// Writes an English text tag (description, copyright) into a profile under construction.
bool WriteProfileText(cmsHPROFILE profile, cmsTagSignature tag, const char* text);

} // namespace platform
