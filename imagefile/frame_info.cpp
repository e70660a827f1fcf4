// The file record's description of a decoded frame: colour profile, resolution and its unit,
// TIFF compression and metadata.
#include <algorithm>

#include "imagefile/image_file.h"
#include "imagefile/metadata_blocks.h"

namespace ImageFile {

namespace {

using platform::PropVariant;

constexpr int kStandardSrgb = 0;
constexpr int kStandardAdobeRgb = 1;

void ReadColorProfile(const platform::codecs::FrameDecoder& frame, ImageProcess::ColorProfile::Profile& profile)
{
    std::vector<std::shared_ptr<platform::ColorContext>> contexts;
    if (Failed(frame.GetColorContexts(contexts)) || contexts.empty() || !contexts[0])
        return;
    const platform::ColorContext& context = *contexts[0];
    platform::ColorContextType type;
    if (Failed(context.GetType(type)))
        return;
    if (type == platform::ColorContextType::Profile) {
        std::uint32_t size = 0;
        if (Failed(context.GetProfileBytes(0, nullptr, size)) || size == 0)
            return;
        std::vector<std::uint8_t> bytes(size);
        if (Succeeded(context.GetProfileBytes(size, bytes.data(), size)))
            profile.OpenFromMemory(bytes.data(), size);
    } else if (type == platform::ColorContextType::ExifColorSpace) {
        std::uint32_t space = 0;
        if (Failed(context.GetExifColorSpace(space)))
            return;
        if (space == 1)
            profile.Assign(ImageProcess::ColorProfile::GetStandardProfile(kStandardSrgb));
        else if (space == 2)
            profile.Assign(ImageProcess::ColorProfile::GetStandardProfile(kStandardAdobeRgb));
    }
}

// An unsigned number stored in any integer width; false for anything else (a damaged entry
// of another type changes nothing).
bool UnsignedValue(const PropVariant& value, std::uint64_t& number)
{
    switch (value.Type()) {
    case platform::VT_UI1: case platform::VT_UI2: case platform::VT_UI4:
        number = value.AsUInt();
        return true;
    default:
        return false;
    }
}

} // namespace

bool IMAGE_FILE_DATA::ReadFrameInfo(platform::ImagingFactory* factory, const platform::codecs::FrameDecoder* frame,
                                    const platform::BitmapSource* resolutionSource)
{
    if (containerFormat == GUID{} || pixelFormat == GUID_WICPixelFormatNull || !frame)
        return false;

    if (factory)
        ReadColorProfile(*frame, profile);

    double dpiX = 0.0, dpiY = 0.0;
    if (resolutionSource && Succeeded(resolutionSource->GetResolution(dpiX, dpiY)))
        resolution = std::max(std::max(dpiX, dpiY), 0.0);

    const bool tiffLike = containerFormat == GUID_ContainerFormatTiff || containerFormat == GUID_ContainerFormatHeif;
    if (containerFormat == GUID_ContainerFormatJpeg) {
        if (!ReadMetadataFromJpegFrame(frame, metadata))
            return false;
    } else if (tiffLike) {
        if (!ReadMetadataFromTiffFrame(frame, metadata))
            return false;
    } else if (containerFormat == GUID_ContainerFormatPng && frame->FileBytes()) {
        metadata.pngMetadataChunks =
            platform::codecs::PngHoldsMetadataChunks(frame->FileBytes()->data(), frame->FileBytes()->size());
    }

    if (metadata.ifd) {
        // The reader turns the pixels upright, so a saved copy must not be turned again.
        (*metadata.ifd)[274] = PropVariant::UInt(platform::VT_UI2, 1);
        const double decoded = resolution;
        bool unitless = false;
        for (const auto& [tag, value] : *metadata.ifd) {
            std::uint64_t number = 0;
            if (tag == 259 && containerFormat == GUID_ContainerFormatTiff && UnsignedValue(value, number)) {
                if (number == 1)
                    tiffCompression = 0;
                else if (number == 5)
                    tiffCompression = 1;
                else if (number == 8)
                    tiffCompression = 2;
            } else if ((tag == 282 || tag == 283) && value.Type() == platform::VT_UI8) {
                const std::uint64_t rational = value.AsUInt();
                const auto numerator = static_cast<std::uint32_t>(rational);
                const auto denominator = static_cast<std::uint32_t>(rational >> 32);
                if (denominator != 0)
                    resolution = std::max(static_cast<double>(numerator) / denominator, 0.0);
            } else if (tag == 296 && UnsignedValue(value, number)) {
                resolutionUnit = number == 3 ? 4 : 8;
                unitless = number == 1;
            }
        }
        // Without a unit the two numbers are only the pixels' aspect (1 by 1, as many tools
        // write): taken for dots per inch they would print a photo metres wide. The photo then
        // has the resolution its decoder gives, the program's default where the file says none.
        if (unitless) {
            resolution = decoded;
            resolutionUnit = 8;
        }
    }

    if (metadata.exif && !profile.IsValid()) {
        auto space = metadata.exif->find(40961);
        if (space != metadata.exif->end()) {
            std::uint64_t number = 0;
            const bool adobe = UnsignedValue(space->second, number) &&
                               (number == 2 || (number == 65535 && metadata.interopIndex == "R03"));
            profile.Assign(ImageProcess::ColorProfile::GetStandardProfile(adobe ? kStandardAdobeRgb : kStandardSrgb));
        }
    }

    if (resolution <= 0.0)
        resolution = 96.0;
    if (!profile.IsValid())
        profile.Assign(ImageProcess::ColorProfile::GetStandardProfile(kStandardSrgb));
    BuildInfoTexts();
    return true;
}

} // namespace ImageFile
