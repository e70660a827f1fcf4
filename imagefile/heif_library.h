// libheif, opened the first time a HEIF file is read rather than by the loader at the program's
// start: most starts read none, and libheif brings its HEVC and AV1 codecs with it. Its
// functions are called through the table under their own names; while the library is missing
// every member is null and the table says it is incomplete.
#pragma once

#include <libheif/heif.h>

namespace ImageFile {

// The libheif functions the HEIF reader uses.
#define MORVANE_HEIF_FUNCTIONS(X)                                                                                      \
    X(heif_context_alloc)                                                                                              \
    X(heif_context_free)                                                                                               \
    X(heif_context_read_from_file)                                                                                     \
    X(heif_context_get_primary_image_handle)                                                                           \
    X(heif_image_handle_release)                                                                                       \
    X(heif_image_handle_get_width)                                                                                     \
    X(heif_image_handle_get_height)                                                                                    \
    X(heif_image_handle_get_luma_bits_per_pixel)                                                                       \
    X(heif_image_handle_get_number_of_thumbnails)                                                                      \
    X(heif_image_handle_get_list_of_thumbnail_IDs)                                                                     \
    X(heif_image_handle_get_thumbnail)                                                                                 \
    X(heif_image_handle_get_color_profile_type)                                                                        \
    X(heif_image_handle_get_nclx_color_profile)                                                                        \
    X(heif_image_handle_get_raw_color_profile_size)                                                                    \
    X(heif_image_handle_get_raw_color_profile)                                                                         \
    X(heif_nclx_color_profile_free)                                                                                    \
    X(heif_decoding_options_alloc)                                                                                     \
    X(heif_decoding_options_free)                                                                                      \
    X(heif_decode_image)                                                                                               \
    X(heif_image_release)                                                                                              \
    X(heif_image_get_colorspace)                                                                                       \
    X(heif_image_get_chroma_format)                                                                                    \
    X(heif_image_get_bits_per_pixel_range)                                                                             \
    X(heif_image_get_plane_readonly)                                                                                   \
    X(heif_image_get_width)                                                                                            \
    X(heif_image_get_height)

struct HeifFunctions {
#define MORVANE_HEIF_MEMBER(name) decltype(&::name) name = nullptr;
    MORVANE_HEIF_FUNCTIONS(MORVANE_HEIF_MEMBER)
#undef MORVANE_HEIF_MEMBER
    bool complete = false; // every member found
};

// The table, opening the library on the first call (any thread).
const HeifFunctions& Heif();

// The library's name the first call opens instead of the system's libheif, for a test that
// runs before the first HEIF read of its process.
void SetHeifLibraryForTesting(const char* soname);

} // namespace ImageFile
