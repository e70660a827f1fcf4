// Writing the metadata model's directories and IPTC items into a frame being encoded.
#include "foundation/diagnostics.h"
#include "foundation/strings.h"
#include "imagefile/metadata_blocks.h"

using platform::PropVariant;
using platform::metadata::MetadataQueryWriter;

namespace ImageFile {

std::size_t WriteTagItems(MetadataQueryWriter* writer, const TagItems& items)
{
    if (!writer)
        return 0;
    std::size_t written = 0;
    for (const auto& [tag, value] : items) {
        if (value.Type() == platform::VT_UNKNOWN)
            continue;
        const std::string name = "/{ushort=" + std::to_string(tag) + "}";
        if (Failed(writer->SetMetadataByName(name, value)))
            continue;
        ++written;
        DebugPrint("%s\n", name.c_str());
    }
    return written;
}

std::size_t WriteIptcItems(MetadataQueryWriter* writer, const IptcItems& items)
{
    if (!writer)
        return 0;
    std::size_t written = 0;
    for (const auto& [key, value] : items) {
        std::string wide;
        AnsiToWide(key.c_str(), wide);
        const std::string name = "/{str=" + wide + "}";
        if (Failed(writer->SetMetadataByName(name, value)))
            continue;
        ++written;
        DebugPrint("%s\n", name.c_str());
    }
    return written;
}

} // namespace ImageFile

std::shared_ptr<MetadataQueryWriter> CreateMetadataQueryWriter(platform::ImagingFactory* factory,
                                                               MetadataQueryWriter* parent, const std::string& name,
                                                               const GUID& format)
{
    if (!factory || !parent || name.empty() || format == GUID{})
        return nullptr;
    std::string formatName;
    ImageFile::GetMetadataFormatName(format, formatName);
    DebugPrint("[CreateMetadataQueryWriter] %s\n", formatName.c_str());
    std::shared_ptr<MetadataQueryWriter> writer;
    if (Failed(platform::metadata::CreateQueryWriter(format, writer)))
        return nullptr;
    if (Failed(parent->SetMetadataByName(name, PropVariant::Object(writer))))
        return nullptr;
    return writer;
}

namespace {

struct WriterPaths {
    const char* ifd;
    const char* exif;
    const char* gps;
    const char* iptc;
    const char* ifdPadding;
    const char* exifPadding;
    const char* caller; // the function name in the log lines
};

constexpr WriterPaths kJpegPaths{"/app1/ifd", "/app1/ifd/exif", "/app1/ifd/gps", "/app13/irb/8bimiptc/iptc",
                                 "/app1/ifd/PaddingSchema:padding", "/app1/ifd/exif/PaddingSchema:padding",
                                 "WriteMetadataToJpegFrame"};
constexpr WriterPaths kTiffPaths{"/ifd", "/ifd/exif", "/ifd/gps", "/ifd/iptc", "/ifd/PaddingSchema:padding",
                                 "/ifd/exif/PaddingSchema:padding", "WriteMetadataToTiffFrame"};

// How much room each padded directory keeps free for later edits.
constexpr std::uint32_t kPaddingBytes = 4096;

bool WriteMetadataToFrame(platform::ImagingFactory* factory, platform::codecs::FrameEncoder* frame,
                          const ImageFile::METADATA& metadata, bool padding, const WriterPaths& paths)
{
    if (!factory || !frame)
        return false;
    try {
        std::shared_ptr<MetadataQueryWriter> root;
        if (Failed(platform::metadata::GetMetadataQueryWriter(*frame, root)))
            return true;
        const PropVariant paddingValue = PropVariant::UInt(platform::VT_UI4, kPaddingBytes);
        auto writeBlock = [&](const auto* items, const char* path, const GUID& format, const char* label,
                              const char* paddingPath, auto write) {
            if (!items)
                return;
            if (auto writer = CreateMetadataQueryWriter(factory, root.get(), path, format)) {
                const std::size_t count = write(writer.get(), *items);
                DebugPrint("[%s] %u %s items written.\n", paths.caller, static_cast<unsigned>(count), label);
            }
            // Set on the frame's writer, so it holds even when the block's writer could not be made.
            if (padding && paddingPath)
                root->SetMetadataByName(paddingPath, paddingValue);
        };
        auto tags = [](MetadataQueryWriter* w, const ImageFile::TagItems& items) { return ImageFile::WriteTagItems(w, items); };
        auto iptc = [](MetadataQueryWriter* w, const ImageFile::IptcItems& items) { return ImageFile::WriteIptcItems(w, items); };
        writeBlock(metadata.ifd.get(), paths.ifd, GUID_MetadataFormatIfd, "IFD", paths.ifdPadding, tags);
        writeBlock(metadata.exif.get(), paths.exif, GUID_MetadataFormatExif, "EXIF", paths.exifPadding, tags);
        writeBlock(metadata.gps.get(), paths.gps, GUID_MetadataFormatGps, "GPS", nullptr, tags);
        writeBlock(metadata.iptc.get(), paths.iptc, GUID_MetadataFormatIPTC, "IPTC", nullptr, iptc);
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

bool WriteMetadataToJpegFrame(platform::ImagingFactory* factory, platform::codecs::FrameEncoder* frame,
                              const ImageFile::METADATA& metadata, bool padding)
{
    return WriteMetadataToFrame(factory, frame, metadata, padding, kJpegPaths);
}

bool WriteMetadataToTiffFrame(platform::ImagingFactory* factory, platform::codecs::FrameEncoder* frame,
                              const ImageFile::METADATA& metadata, bool padding)
{
    return WriteMetadataToFrame(factory, frame, metadata, padding, kTiffPaths);
}
