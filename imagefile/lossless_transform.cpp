#include "imagefile/lossless_transform.h"

#include <unistd.h>

#include "foundation/com_init.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "platform/imaging/metadata/metadata.h"
#include "platform/window/session_watchdog.h"

namespace ImageFile {

namespace {

constexpr std::size_t kLongestExtension = 4;

// Tries the tag road; false leaves the file as it was and asks for the re-encoding road. A
// JPEG whose first directory has no Orientation to change in place gets one added (the
// compressed picture copied as it is).
bool ChangeOrientationTag(const std::string& path, const GUID& guessed, int type)
{
    GS_COM::CComAutoInit apartment;
    platform::ImagingFactory* factory = &platform::ImagingFactory::Instance();
    GUID container = guessed;
    std::shared_ptr<DECODER_STREAM> stream;
    std::unique_ptr<platform::codecs::ImageDecoder> decoder;
    std::shared_ptr<platform::codecs::FrameDecoder> frame;
    if (OpenFrameDecoder(path, factory, stream, decoder, frame, container) != ERR_OK)
        return false;
    if (container != GUID_ContainerFormatJpeg && container != GUID_ContainerFormatTiff)
        return false;
    const std::uint16_t orientation = TransformedOrientation(ReadFrameOrientation(frame.get()), type);
    std::unique_ptr<platform::metadata::FastMetadataEncoder> encoder;
    std::shared_ptr<platform::metadata::MetadataQueryWriter> writer;
    if (Failed(platform::metadata::CreateFastMetadataEncoder(path, *frame, encoder)) ||
        Failed(encoder->GetMetadataQueryWriter(writer)))
        return false;
    const char* name = container == GUID_ContainerFormatJpeg ? "/app1/ifd/{ushort=274}" : "/ifd/{ushort=274}";
    if (Succeeded(writer->SetMetadataByName(name, platform::PropVariant::UInt(platform::VT_UI2, orientation))) &&
        Succeeded(encoder->Commit()))
        return true;
    if (container != GUID_ContainerFormatJpeg)
        return false;
    // Closed first: the file is replaced by a new one.
    encoder.reset();
    frame.reset();
    decoder.reset();
    stream.reset();
    return Succeeded(platform::metadata::AddJpegOrientation(path, orientation));
}

ERR_CODE Reencode(const std::string& path, int type, TileProgressCallback progress)
{
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    if (const ERR_CODE result = LoadPhotoByKind(data, image, path, nullptr); result != ERR_OK)
        return result;
    if (type == MirrorLeftRight || type == MirrorTopBottom) {
        if (!image.Flip(type == MirrorTopBottom, progress))
            return ERR_UNEXPECTED;
    } else if (type == TurnLeft || type == TurnRight) {
        CImageDataInfo turned;
        if (!image.Rotate90(turned, type == TurnRight, progress))
            return ERR_UNEXPECTED;
        image.Swap(turned);
    } else {
        return ERR_UNEXPECTED;
    }
    CVCTRL::SAVE_OPTIONS options;
    options.container = data.containerFormat;
    options.sixteenBit = image.bytesPerChannel == 2;
    options.quality = 98;
    options.compression = 2;
    options.resolution = data.resolution;
    options.resolutionUnit = static_cast<std::int32_t>(data.resolutionUnit);
    options.removeMetadata = 0;
    options.removeAllMetadata = false;
    options.metadataPadding = true;
    options.embedThumbnail = true;
    options.profile = data.profile.IsValid() ? &data.profile : nullptr;
    // Without notes to pass on: a photo whose maker notes would no longer fit its JPEG is
    // refused, never turned without them.
    return SaveImageFile(image, data.metadata, options, path, path);
}

} // namespace

std::uint16_t TransformedOrientation(std::uint32_t current, int type)
{
    static constexpr std::uint16_t kTable[8][4] = {
        {2, 4, 8, 6}, {1, 3, 5, 7}, {4, 2, 6, 8}, {3, 1, 7, 5},
        {6, 8, 4, 2}, {5, 7, 1, 3}, {8, 6, 2, 4}, {7, 5, 3, 1},
    };
    if (current < 1 || current > 8 || type < 0 || type > 3)
        return 1;
    return kTable[current - 1][type];
}

ERR_CODE LosslessTransform(const std::string& path, int type, TileProgressCallback progress)
{
    const platform::SaveInProgress saving; // an end of the session lets the turn finish
    if (path.empty())
        return ERR_BAD_ARGUMENT;
    std::string extension;
    if (GetFileExtension(path, extension) == 0)
        return ERR_FORMAT_NOT_IDENTIFIED;
    if (extension.size() > kLongestExtension)
        return ERR_FORMAT_NOT_SUPPORTED;
    const GUID guessed = GetContainerFormatFromExtension(extension);
    if (guessed == GUID{})
        return ERR_FORMAT_NOT_SUPPORTED;
    if (guessed != GUID_ContainerFormatBmp && guessed != GUID_ContainerFormatPng) {
        if (::access(path.c_str(), R_OK) != 0)
            return ERR_FILE_NOT_ACCESSIBLE;
        if (ChangeOrientationTag(path, guessed, type))
            return ERR_OK;
    }
    return Reencode(path, type, progress);
}

} // namespace ImageFile
