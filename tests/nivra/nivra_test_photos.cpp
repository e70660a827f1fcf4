#include "tests/nivra/nivra_test_photos.h"

#include <algorithm>
#include <cmath>

#include <dlib/image_io.h>
#include <dlib/image_transforms.h>

#include "tests/support/test_support.h"

namespace nivratest {

nivra::GreyImage DetectionPhoto::View() const
{
    nivra::GreyImage view;
    view.pixels = reinterpret_cast<const std::uint8_t*>(dlib::image_data(grey));
    view.width = grey.nc();
    view.height = grey.nr();
    view.stride = dlib::width_step(grey);
    return view;
}

DetectionPhoto LoadDetectionPhoto(const std::string& fixtureName)
{
    dlib::array2d<unsigned char> photo;
    dlib::load_image(photo, testsupport::PhotoFixture(fixtureName).string());
    DetectionPhoto result;
    result.scale = 640.0 / static_cast<double>(std::min(photo.nr(), photo.nc()));
    result.grey.set_size(std::lrint(photo.nr() * result.scale), std::lrint(photo.nc() * result.scale));
    dlib::resize_image(photo, result.grey);
    return result;
}

} // namespace nivratest
