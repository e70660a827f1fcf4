// Opening a file's decoder and frame, and turning the decoded bitmap upright.
#include <unistd.h>

#include "imagefile/frame_decoding.h"
#include "imagefile/image_file.h"
#include "imagefile/metadata_blocks.h"
#include "platform/imaging/transforms.h"

namespace ImageFile {

namespace {

using platform::codecs::Container;

enum class DecoderResult { Initialised, NotThisFormat, NotCreated };

// Creates the container's decoder and lets it look at the file. There is no HEIF decoder
// behind the imaging layer: a HEIF decoder can be had but takes no file, so a file named
// ".heic" that holds a JPEG still opens through the other containers.
DecoderResult TryContainer(const GUID& id, const DECODER_STREAM& stream,
                           std::unique_ptr<platform::codecs::ImageDecoder>& decoder)
{
    decoder.reset();
    if (id == GUID_ContainerFormatHeif)
        return DecoderResult::NotThisFormat;
    Container container;
    if (!platform::codecs::ContainerFromId(id, container))
        return DecoderResult::NotCreated;
    return Succeeded(platform::codecs::OpenDecoder(container, stream.bytes, decoder)) ? DecoderResult::Initialised
                                                                                      : DecoderResult::NotThisFormat;
}

bool Readable(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

} // namespace

int OpenFrameDecoder(const std::string& path, platform::ImagingFactory* factory,
                     std::shared_ptr<DECODER_STREAM>& stream,
                     std::unique_ptr<platform::codecs::ImageDecoder>& decoder,
                     std::shared_ptr<platform::codecs::FrameDecoder>& frame, GUID& container)
{
    stream.reset();
    decoder.reset();
    frame.reset();
    if (path.empty() || !factory)
        return ERR_BAD_ARGUMENT;
    if (!Readable(path))
        return ERR_FILE_NOT_ACCESSIBLE;

    auto opened = std::make_shared<DECODER_STREAM>();
    opened->path = path;
    if (Failed(platform::codecs::ReadFileBytes(opened->path, opened->bytes)))
        return ERR_FILE_NOT_ACCESSIBLE;

    bool found = false;
    const GUID given = container;
    if (!(given == GUID{})) {
        const DecoderResult result = TryContainer(given, *opened, decoder);
        if (result == DecoderResult::NotCreated)
            return ERR_UNEXPECTED;
        found = result == DecoderResult::Initialised;
    }
    if (!found) {
        for (const GUID& candidate : SupportedContainerFormats) {
            if (candidate == given)
                continue;
            if (TryContainer(candidate, *opened, decoder) == DecoderResult::Initialised) {
                container = candidate;
                found = true;
                break;
            }
        }
    }
    if (!found)
        return ERR_FORMAT_NOT_IDENTIFIED;
    if (decoder->FrameCount() == 0)
        return ERR_FORMAT_NOT_SUPPORTED;
    std::unique_ptr<platform::codecs::FrameDecoder> first;
    if (Failed(decoder->GetFrame(0, first)))
        return ERR_READ_IMAGE_DATA;
    frame = std::move(first);
    stream = std::move(opened);
    return ERR_OK;
}

std::uint32_t ReadFrameOrientation(const platform::codecs::FrameDecoder* frame)
{
    std::shared_ptr<platform::metadata::MetadataReader> ifd;
    if (!frame || !GetIfdReader(frame, ifd))
        return 1;
    platform::PropVariant value;
    const platform::PropVariant id = platform::PropVariant::UInt(platform::VT_UI2, 274);
    if (Failed(ifd->GetValue(nullptr, id, value)))
        return 1;
    // A writer that stored the tag as BYTE or LONG still meant the same number.
    const auto type = value.Type();
    if (type != platform::VT_UI2 && type != platform::VT_UI1 && type != platform::VT_UI4)
        return 1;
    const std::uint64_t orientation = value.AsUInt();
    return orientation >= 1 && orientation <= 8 ? static_cast<std::uint32_t>(orientation) : 1;
}

namespace {

struct OrientationSteps {
    std::uint32_t turn; // on the source; kTransformRotate0 for none
    std::uint32_t mirror; // on the result; 0 for none
};

OrientationSteps StepsFor(std::uint32_t orientation)
{
    using namespace platform;
    switch (orientation) {
    case 2: return {kTransformRotate0, kTransformFlipHorizontal};
    case 3: return {kTransformRotate180, 0};
    case 4: return {kTransformRotate0, kTransformFlipVertical};
    case 5: return {kTransformRotate90, kTransformFlipHorizontal};
    case 6: return {kTransformRotate90, 0};
    case 7: return {kTransformRotate270, kTransformFlipHorizontal};
    case 8: return {kTransformRotate270, 0};
    default: return {kTransformRotate0, 0};
    }
}

int Transform(platform::ImagingFactory* factory, std::uint32_t options, std::shared_ptr<platform::Bitmap>& bitmap)
{
    std::shared_ptr<platform::BitmapFlipRotator> rotator;
    if (Failed(factory->CreateBitmapFlipRotator(rotator)) || Failed(rotator->Initialize(bitmap, options)))
        return ERR_FORMAT_NOT_SUPPORTED;
    std::shared_ptr<platform::Bitmap> turned;
    if (Failed(factory->CreateBitmapFromSource(rotator, turned)))
        return ERR_READ_IMAGE_DATA;
    bitmap = std::move(turned);
    return ERR_OK;
}

} // namespace

int ApplyExifOrientation(platform::ImagingFactory* factory, const platform::codecs::FrameDecoder* frame,
                         const std::shared_ptr<platform::Bitmap>& source, std::shared_ptr<platform::Bitmap>& out)
{
    out = source;
    const OrientationSteps steps = StepsFor(ReadFrameOrientation(frame));
    if (steps.turn != platform::kTransformRotate0 || steps.mirror != 0) {
        if (!factory || !out)
            return ERR_UNEXPECTED;
        if (steps.turn != platform::kTransformRotate0)
            if (const int result = Transform(factory, steps.turn, out); result != ERR_OK)
                return result;
        if (steps.mirror != 0)
            if (const int result = Transform(factory, steps.mirror, out); result != ERR_OK)
                return result;
    }
    return out ? ERR_OK : ERR_UNEXPECTED;
}

int OpenPhotoFrame(const std::string& path, platform::ImagingFactory* factory, OPENED_FRAME& opened)
{
    std::string extension;
    GetFileExtension(path, extension);
    opened.container = GetContainerFormatFromExtension(extension);
    return OpenFrameDecoder(path, factory, opened.stream, opened.decoder, opened.frame, opened.container);
}

} // namespace ImageFile
