#include "tests/face/test_photos.h"

#include <dlib/image_io.h>

namespace facetest {

bool LoadPhoto(const std::filesystem::path& path, CImageDataInfo& photo)
{
    dlib::array2d<dlib::rgb_pixel> pixels;
    try {
        dlib::load_image(pixels, path.string());
    } catch (...) {
        return false;
    }
    if (!photo.New(static_cast<std::int32_t>(pixels.nc()), static_cast<std::int32_t>(pixels.nr()), 3, 1))
        return false;
    for (long y = 0; y < pixels.nr(); ++y)
        for (long x = 0; x < pixels.nc(); ++x) {
            unsigned char* p = photo.GetPixelPtr(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            p[0] = pixels[y][x].blue;
            p[1] = pixels[y][x].green;
            p[2] = pixels[y][x].red;
        }
    return true;
}

} // namespace facetest
