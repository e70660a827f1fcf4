// The build's conversion of the face models into the files the library reads quickly: dlib's
// landmark model into the flat file (landmark_file.h) and dlib's built-in frontal face detector
// into its serialised form (detector_file.h). Each file is written whole or not at all.
#pragma once

#include <string>

namespace nivra {

// False, with the reason, when the model cannot be read or the file not written.
bool ConvertLandmarkModel(const std::string& dlibModel, const std::string& flatFile, std::string& problem);
bool WriteDetectorFile(const std::string& file, std::string& problem);

} // namespace nivra
