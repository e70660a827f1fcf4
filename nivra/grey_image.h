// The library's read-only view of a grey image (one byte per pixel, rows top-down): the
// program's detection image, or one of the library's own. The view makes the image usable by
// dlib's generic image functions without a copy.
#pragma once

#include <cstdint>

#include <dlib/image_processing/generic_image.h>

namespace nivra {

struct GreyImage {
    const std::uint8_t* pixels = nullptr;
    long width = 0;
    long height = 0;
    long stride = 0; // bytes from one row to the next

    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    std::uint8_t At(long x, long y) const { return pixels[y * stride + x]; }
};

// dlib's generic image interface, found by argument-dependent lookup. dlib writes only into
// images it owns; the non-const accessor exists because its views are built from either kind.
inline long num_rows(const GreyImage& image) { return image.height; }
inline long num_columns(const GreyImage& image) { return image.width; }
inline long width_step(const GreyImage& image) { return image.stride; }
inline const void* image_data(const GreyImage& image) { return image.pixels; }
inline void* image_data(GreyImage& image) { return const_cast<std::uint8_t*>(image.pixels); }

} // namespace nivra

namespace dlib {
template <> struct image_traits<nivra::GreyImage> {
    using pixel_type = unsigned char;
};
} // namespace dlib
