// The frontal face detector as the file the build writes: dlib's own serialisation of the
// detector it carries inside itself, behind a header with the length and a checksum. Reading
// that takes a few milliseconds where unpacking dlib's copy takes a few hundred.
#pragma once

#include <cstdint>
#include <string>

namespace nivra::detectorfile {

// The detector's serialised bytes from a file written by Wrap; false for a file that is
// missing, cut short, damaged or of another kind.
bool Read(const std::string& path, std::string& payload);

// The file's whole contents for the serialised detector.
std::string Wrap(const std::string& payload);

} // namespace nivra::detectorfile
