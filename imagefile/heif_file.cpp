#include "imagefile/heif_file.h"
#include "imagefile/heif_library.h"


#include <cstring>
#include <fstream>

#include "platform/parallel/parallel_for.h"

namespace ImageFile {

// Without the library there is no context, and every read fails as one libheif refused.
HeifContext::HeifContext() : HeifAutoPtr(Heif().complete ? Heif().heif_context_alloc() : nullptr) {}
HeifContext::~HeifContext()
{
    if (ptr != nullptr)
        Heif().heif_context_free(ptr);
}
HeifImageHandle::~HeifImageHandle()
{
    if (ptr != nullptr)
        Heif().heif_image_handle_release(ptr);
}
HeifImage::~HeifImage()
{
    if (ptr != nullptr)
        Heif().heif_image_release(ptr);
}
HeifDecodeOptions::~HeifDecodeOptions()
{
    if (ptr != nullptr)
        Heif().heif_decoding_options_free(ptr);
}
HeifNCLXProfile::~HeifNCLXProfile()
{
    if (ptr != nullptr)
        Heif().heif_nclx_color_profile_free(ptr);
}

bool IsHeifFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char head[12];
    if (!file || !file.read(head, sizeof head))
        return false;
    if (std::memcmp(head + 4, "ftyp", 4) != 0)
        return false;
    for (const char* brand : {"heic", "heix", "mif1", "avif"})
        if (std::memcmp(head + 8, brand, 4) == 0)
            return true;
    return false;
}

namespace {

// 10-bit samples widen as (v << 6) | (v >> 4), 12-bit ones as (v << 4) | (v >> 8), so the
// largest sample becomes 65535 in both.
std::uint16_t Widen(std::uint16_t v, int bits)
{
    return bits == 10 ? static_cast<std::uint16_t>((v << 6) | (v >> 4)) : static_cast<std::uint16_t>((v << 4) | (v >> 8));
}

} // namespace

ERR_CODE DecodeHeifImage(heif_image_handle* handle, CImageDataInfo& image)
{
    if (handle == nullptr)
        return ERR_BAD_ARGUMENT;
    const int width = Heif().heif_image_handle_get_width(handle);
    const int height = Heif().heif_image_handle_get_height(handle);
    const int lumaBits = Heif().heif_image_handle_get_luma_bits_per_pixel(handle);
    if (width <= 0 || height <= 0 || lumaBits <= 0)
        return ERR_READ_IMAGE_DATA;
    if (lumaBits != 8 && lumaBits != 10 && lumaBits != 12)
        return ERR_FORMAT_NOT_SUPPORTED;

    HeifDecodeOptions options;
    *options.out() = Heif().heif_decoding_options_alloc();
    HeifImage decoded;
    if (Heif().heif_decode_image(handle, decoded.out(), heif_colorspace_RGB, heif_chroma_444, options.get()).code !=
            heif_error_Ok ||
        !decoded)
        return ERR_READ_IMAGE_DATA;
    if (Heif().heif_image_get_colorspace(decoded.get()) != heif_colorspace_RGB ||
        Heif().heif_image_get_chroma_format(decoded.get()) != heif_chroma_444)
        return ERR_FORMAT_NOT_SUPPORTED;
    const int bits = Heif().heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_R);
    const int bytes = bits > 8 ? 2 : 1;
    // The planes may be larger than the handle says (coded size); never smaller.
    const int plane[3] = {heif_channel_B, heif_channel_G, heif_channel_R};
    const std::uint8_t* rows[3];
    int strides[3];
    for (int c = 0; c < 3; ++c) {
        const auto channel = static_cast<heif_channel>(plane[c]);
        rows[c] = Heif().heif_image_get_plane_readonly(decoded.get(), channel, &strides[c]);
        if (rows[c] == nullptr || Heif().heif_image_get_width(decoded.get(), channel) < width ||
            Heif().heif_image_get_height(decoded.get(), channel) < height ||
            Heif().heif_image_get_bits_per_pixel_range(decoded.get(), channel) != bits)
            return ERR_READ_IMAGE_DATA;
    }
    CImageDataInfo out;
    if (!out.New(width, height, 3, bytes))
        return ERR_OUT_OF_MEMORY;
    auto convertRow = [&](std::size_t yIndex) {
        const auto y = static_cast<std::ptrdiff_t>(yIndex);
        unsigned char* row = out.GetData() + y * out.stride;
        if (bytes == 1) {
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = rows[c][y * strides[c] + x];
        } else {
            auto* row16 = reinterpret_cast<std::uint16_t*>(row);
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    std::uint16_t v;
                    std::memcpy(&v, rows[c] + y * strides[c] + 2 * x, 2);
                    row16[x * 3 + c] = Widen(v, bits);
                }
        }
    };
    if (height > 1)
        platform::ParallelFor(0, static_cast<std::size_t>(height), convertRow);
    else
        convertRow(0);
    image.Swap(out);
    return ERR_OK;
}

ERR_CODE OpenHeifFile(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path, CImageDataInfo* alpha)
{
    data.Reset();
    image.Empty();
    if (alpha != nullptr)
        alpha->Empty();
    HeifContext context;
    if (!context || Heif().heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok)
        return ERR_READ_IMAGE_DATA;
    HeifImageHandle handle;
    if (Heif().heif_context_get_primary_image_handle(context.get(), handle.out()).code != heif_error_Ok || !handle)
        return ERR_READ_IMAGE_DATA;
    const ERR_CODE decoded = DecodeHeifImage(handle.get(), image);
    if (decoded != ERR_OK)
        return decoded;
    return ReadHeifDescription(data, path, handle.get());
}

} // namespace ImageFile
