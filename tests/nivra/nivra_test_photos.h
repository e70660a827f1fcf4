// Photos for the face library's own tests, read with dlib (the library's own dependency) and
// enlarged or reduced so that the shorter side is 640 pixels, as the program hands them over.
#pragma once

#include <string>

#include <dlib/array2d.h>

#include "nivra/grey_image.h"

namespace nivratest {

struct DetectionPhoto {
    dlib::array2d<unsigned char> grey;
    double scale = 1; // detection image pixels per photo pixel
    nivra::GreyImage View() const;
};

DetectionPhoto LoadDetectionPhoto(const std::string& fixtureName);

} // namespace nivratest
