#include "tests/imagefile/heif_fixture.h"

#include <libheif/heif.h>

#include <cstring>
#include <initializer_list>

namespace testsupport {

namespace {

heif_image* RampImage(int width, int height, int bits)
{
    heif_image* image = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_444, &image).code != heif_error_Ok)
        return nullptr;
    for (auto channel : {heif_channel_R, heif_channel_G, heif_channel_B}) {
        heif_image_add_plane(image, channel, width, height, bits);
        int stride = 0;
        std::uint8_t* plane = heif_image_get_plane(image, channel, &stride);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int v = RampSample(x, width, bits);
                if (bits > 8) {
                    const auto sample = static_cast<std::uint16_t>(v);
                    std::memcpy(plane + y * stride + 2 * x, &sample, 2);
                } else {
                    plane[y * stride + x] = static_cast<std::uint8_t>(v);
                }
            }
    }
    return image;
}

} // namespace

bool WriteHeif(const std::string& path, const HEIF_FIXTURE& f)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    heif_image* image = ok ? RampImage(f.width, f.height, f.bits) : nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    if (image != nullptr) {
        heif_encoder_set_lossless(encoder, 1);
        options->image_orientation = static_cast<heif_orientation>(f.orientation);
        options->macOS_compatibility_workaround_no_nclx_profile = f.noColourDescription ? 1 : 0;
        if (!f.icc.empty()) {
            heif_image_set_raw_color_profile(image, "prof", f.icc.data(), f.icc.size());
        } else if (f.primaries != 0) {
            heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
            heif_nclx_color_profile_set_color_primaries(nclx, static_cast<std::uint16_t>(f.primaries));
            heif_nclx_color_profile_set_transfer_characteristics(nclx, static_cast<std::uint16_t>(f.transfer));
            heif_nclx_color_profile_set_matrix_coefficients(nclx, 0);
            nclx->full_range_flag = f.fullRange ? 1 : 0;
            heif_image_set_nclx_color_profile(image, nclx);
            heif_nclx_color_profile_free(nclx);
        }
        heif_image_handle* handle = nullptr;
        ok = heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok;
        if (ok && f.thumbnail) {
            heif_image_handle* thumb = nullptr;
            ok = heif_context_encode_thumbnail(context, image, handle, encoder, options, 16, &thumb).code == heif_error_Ok;
            if (thumb != nullptr)
                heif_image_handle_release(thumb);
        }
        if (handle != nullptr)
            heif_image_handle_release(handle);
        ok = ok && heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
        heif_image_release(image);
    } else {
        ok = false;
    }
    heif_encoding_options_free(options);
    if (encoder != nullptr)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

} // namespace testsupport
