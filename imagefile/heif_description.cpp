// A HEIF file's description (through the one-pixel carrier, since the imaging layer has no HEIF
// decoder) and its preview (a thumbnail the file holds, else the primary image, fitted to a box).

#include <vector>

#include "imagefile/description_reader.h"
#include "imagefile/heif_file.h"
#include "imagefile/heif_library.h"
#include "imagefile/metadata_carrier.h"
#include "imagefile/thumbnails.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/resize.h"

namespace ImageFile {

namespace {

// The tags a carrier takes from a HEIF: all but those describing the carrier itself.
const char* const kHeifCarrierExclusions[] = {"-all",          "--Orientation",    "--ImageWidth",
                                              "--ImageHeight", "--ExifImageWidth", "--ExifImageHeight",
                                              "--ColorSpace"};

bool Usable(const ImageProcess::ColorProfile::Profile& profile)
{
    return profile.GetHandle() != nullptr && profile.GetDescription()[0] != '\0';
}

ERR_CODE OpenPrimary(HeifContext& context, HeifImageHandle& handle, const std::string& path)
{
    if (!context || Heif().heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok)
        return ERR_READ_IMAGE_DATA;
    if (Heif().heif_context_get_primary_image_handle(context.get(), handle.out()).code != heif_error_Ok || !handle)
        return ERR_READ_IMAGE_DATA;
    return ERR_OK;
}

} // namespace

ERR_CODE ReadHeifDescription(IMAGE_FILE_DATA& data, const std::string& path, heif_image_handle* handle)
{
    data.Reset();
    if (path.empty() || handle == nullptr)
        return ERR_BAD_ARGUMENT;
    ImageProcess::ColorProfile::Profile profile;
    std::int32_t hdr = 0;
    if (const ERR_CODE result = ReadHeifColorProfile(handle, profile, hdr); result != ERR_OK)
        return result;
    const int width = Heif().heif_image_handle_get_width(handle);
    const int height = Heif().heif_image_handle_get_height(handle);
    const int lumaBits = Heif().heif_image_handle_get_luma_bits_per_pixel(handle);

    // The imaging layer reads no HEIF, so the description always goes through the carrier.
    TempFilePath carrier;
    const ERR_CODE made = MakeMetadataCarrier(carrier, path, lumaBits > 8, 1, Usable(profile) ? &profile : nullptr,
                                              kHeifCarrierExclusions,
                                              static_cast<int>(std::size(kHeifCarrierExclusions)));
    if (made != ERR_OK)
        return made;
    if (const ERR_CODE result = ReadTagsWithExifTool(data, carrier.path().string()); result != ERR_OK)
        return result;
    if (!data.TakeFileStamp(path))
        return ERR_FILE_NOT_ACCESSIBLE;
    data.path = path;
    data.containerFormat = GUID_ContainerFormatHeif;
    data.width = width;
    data.height = height;
    data.hdrTransfer = static_cast<std::uint32_t>(hdr);
    return ERR_OK;
}

ERR_CODE LoadHeifPreview(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                         const std::int32_t box[2])
{
    data.Reset();
    image.Empty();
    HeifContext context;
    HeifImageHandle primary;
    if (const ERR_CODE opened = OpenPrimary(context, primary, path); opened != ERR_OK)
        return opened;

    HeifImageHandle thumbnail;
    const int count = Heif().heif_image_handle_get_number_of_thumbnails(primary.get());
    if (count > 0) {
        std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
        const int listed = Heif().heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), count);
        for (int i = 0; i < listed && !thumbnail; ++i)
            if (Heif().heif_image_handle_get_thumbnail(primary.get(), ids[static_cast<std::size_t>(i)], thumbnail.out()).code !=
                heif_error_Ok)
                *thumbnail.out() = nullptr;
    }
    CImageDataInfo picture;
    if (const ERR_CODE decoded = DecodeHeifImage(thumbnail ? thumbnail.get() : primary.get(), picture);
        decoded != ERR_OK)
        return decoded;

    std::int32_t fittedWidth = picture.width, fittedHeight = picture.height;
    FitToBox(picture.width, picture.height, box[0], box[1], fittedWidth, fittedHeight);
    if (fittedWidth != picture.width || fittedHeight != picture.height) {
        CImageDataInfo fitted;
        if (!ImageProcess::ResizeImage(picture, fitted, fittedWidth, fittedHeight, ImageProcess::RESAMPLE_AUTO, nullptr))
            return ERR_OUT_OF_MEMORY;
        picture.Swap(fitted);
    }
    if (picture.channels != 3 || picture.bytesPerChannel != 1) {
        CImageDataInfo narrow;
        if (!narrow.New(picture.width, picture.height, 3, 1) || !narrow.ConvertColors(picture, 0, 0, nullptr, nullptr))
            return ERR_OUT_OF_MEMORY;
        picture.Swap(narrow);
    }
    if (const ERR_CODE described = ReadHeifDescription(data, path, primary.get()); described != ERR_OK)
        return described;
    data.width = picture.width;
    data.height = picture.height;
    image.Swap(picture);
    return ERR_OK;
}

} // namespace ImageFile
