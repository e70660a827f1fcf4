#include "imagefile/description_reader.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <unistd.h>

#include "foundation/com_init.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/heif_file.h"
#include "imagefile/heif_library.h"
#include "imagefile/metadata_carrier.h"
#include "imagefile/photo_reader.h"
#include "imagefile/raw_decoder.h"

namespace ImageFile {

namespace {

// The tags a RAW carrier takes: all but the sizes and colour space of the carrier itself.
const char* const kRawCarrierExclusions[] = {"-all", "--ImageWidth", "--ImageHeight", "--ExifImageWidth",
                                             "--ExifImageHeight", "--ColorSpace"};

// Describes the file at `path` (the photo itself, or a RAW file's carrier) without decoding
// it; `raw` keeps the size the RAW description already holds.
ERR_CODE DescribeFrame(IMAGE_FILE_DATA& data, const std::string& path, bool raw)
{
    GS_COM::CComAutoInit apartment;
    platform::ImagingFactory* factory = &platform::ImagingFactory::Instance();
    OPENED_FRAME opened;
    if (const int result = OpenPhotoFrame(path, factory, opened); result != ERR_OK)
        return static_cast<ERR_CODE>(result);
    const std::shared_ptr<platform::codecs::FrameDecoder>& frame = opened.frame;
    const GUID container = opened.container;
    // The frame stands for its bitmap: its size and format are known without decoding it.
    if (!IsSupportedContainerFormat(container) || !IsSupportedPixelFormat(frame->Format()))
        return ERR_FORMAT_NOT_SUPPORTED;
    data.containerFormat = container;
    data.pixelFormat = frame->Format();
    if (!raw) {
        if (frame->Width() == 0 || frame->Height() == 0)
            return ERR_FORMAT_NOT_SUPPORTED;
        data.width = static_cast<std::int32_t>(frame->Width());
        data.height = static_cast<std::int32_t>(frame->Height());
        if (ReadFrameOrientation(frame.get()) >= 5)
            std::swap(data.width, data.height);
    }
    if (!data.ReadFrameInfo(factory, frame.get(), frame.get()))
        return ERR_READ_METADATA;
    return ERR_OK;
}

} // namespace

ERR_CODE ReadImageFileMetadata(IMAGE_FILE_DATA& data, const std::string& path)
{
    if (!IsHeifFile(path))
        return ReadTagsWithExifTool(data, path);
    data.Reset();
    HeifContext context;
    HeifImageHandle handle;
    if (!context || Heif().heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok ||
        Heif().heif_context_get_primary_image_handle(context.get(), handle.out()).code != heif_error_Ok || !handle)
        return ERR_READ_IMAGE_DATA;
    return ReadHeifDescription(data, path, handle.get());
}

ERR_CODE ReadTagsWithExifTool(IMAGE_FILE_DATA& data, const std::string& path)
{
    data.Reset();
    if (path.empty())
        return ERR_BAD_ARGUMENT;
    platform::FileStamp stamp;
    if (!IsReadableFile(path, stamp))
        return ERR_FILE_NOT_ACCESSIBLE;
    data.SetFileStamp(stamp);
    data.path = path;
    if (!IsRawFileName(path))
        return DescribeFrame(data, path, false);

    RAW_BASE_INFO info;
    if (!LibRawBaseInfo(path, &info))
        return ERR_FORMAT_NOT_SUPPORTED; // not a RAW file this decoder reads: never an empty success
    data.isRaw = 1;
    data.width = info.width;
    data.height = info.height;
    std::copy(info.multipliers, info.multipliers + 4, data.rawNumbers);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            data.rawNumbers[4 + r * 3 + c] = info.camXyz[r][c];
    TempFilePath carrier;
    if (const ERR_CODE made = MakeMetadataCarrier(carrier, path, true, 2, nullptr, kRawCarrierExclusions,
                                                  static_cast<int>(std::size(kRawCarrierExclusions)));
        made != ERR_OK)
        return made;
    const platform::FileStamp rawStamp = data.FileStamp();
    if (const ERR_CODE result = DescribeFrame(data, carrier.path().string(), true); result != ERR_OK)
        return result;
    data.containerFormat = GUID_ContainerFormatCameraRaw;
    data.pixelFormat = GUID_WICPixelFormatNull;
    data.profile.Close();
    data.path = path;
    data.SetFileStamp(rawStamp);
    return ERR_OK;
}

} // namespace ImageFile
