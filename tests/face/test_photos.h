// Photos for the face tests and benchmarks as the program holds them: 8-bit blue, green, red
// image buffers, read with dlib (the face library's own dependency).
#pragma once

#include <filesystem>

#include <dlib/image_io.h>

#include "foundation/image_data_info.h"

namespace facetest {

// False when the file cannot be read as a photo.
inline bool LoadPhoto(const std::filesystem::path& path, CImageDataInfo& photo)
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
