#include "imagefile/description_reader.h"

#include <utility>

#include <unistd.h>

#include "foundation/com_init.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/photo_reader.h"

namespace ImageFile {

ERR_CODE ReadImageFileMetadata(IMAGE_FILE_DATA& data, const std::string& path)
{
    if (!LooksLikeHeifFile(path))
        return ReadTagsWithExifTool(data, path);
    // The HEIF decoder is not part of this build.
    data.Reset();
    return ERR_FORMAT_NOT_SUPPORTED;
}

ERR_CODE ReadTagsWithExifTool(IMAGE_FILE_DATA& data, const std::string& path)
{
    data.Reset();
    if (path.empty())
        return ERR_BAD_ARGUMENT;
    if (::access(path.c_str(), R_OK) != 0 || !GetFileLastWriteTime(data.lastWriteTime, path))
        return ERR_FILE_NOT_ACCESSIBLE;
    data.path = path;
    if (IsRawFileName(path))
        return ERR_FORMAT_NOT_SUPPORTED; // the camera decoder is not part of this build

    GS_COM::CComAutoInit apartment;
    std::string extension;
    GetFileExtension(path, extension);
    platform::ImagingFactory* factory = &platform::ImagingFactory::Instance();
    GUID container = GetContainerFormatFromExtension(extension);
    std::shared_ptr<DECODER_STREAM> stream;
    std::unique_ptr<platform::codecs::ImageDecoder> decoder;
    std::shared_ptr<platform::codecs::FrameDecoder> frame;
    if (const int result = OpenFrameDecoder(path, factory, stream, decoder, frame, container); result != ERR_OK)
        return static_cast<ERR_CODE>(result);
    // The frame stands for its bitmap: its size and format are known without decoding it.
    if (!IsSupportedContainerFormat(container) || !IsSupportedPixelFormat(frame->Format()))
        return ERR_FORMAT_NOT_SUPPORTED;
    data.containerFormat = container;
    data.pixelFormat = frame->Format();
    if (frame->Width() == 0 || frame->Height() == 0)
        return ERR_FORMAT_NOT_SUPPORTED;
    data.width = static_cast<std::int32_t>(frame->Width());
    data.height = static_cast<std::int32_t>(frame->Height());
    if (ReadFrameOrientation(frame.get()) >= 5)
        std::swap(data.width, data.height);
    if (!data.ReadFrameInfo(factory, frame.get(), frame.get()))
        return ERR_READ_METADATA;
    return ERR_OK;
}

} // namespace ImageFile
