#include "platform/imaging/metadata/block_writers.h"

namespace platform::metadata {

namespace {

TiffDirectory ToDirectory(const DirectoryContent& content)
{
    TiffDirectory directory;
    for (const auto& [tag, field] : content.fields)
        if (tag != kTagPadding || content.padding == 0)
            directory.fields.push_back(field);
    if (content.padding) {
        TiffField padding;
        padding.tag = kTagPadding;
        padding.type = kTiffUndefined;
        padding.count = content.padding;
        padding.value.assign(content.padding, 0);
        directory.fields.push_back(std::move(padding));
    }
    return directory;
}

} // namespace

bool IsLayoutTag(std::uint16_t tag)
{
    switch (tag) {
    case 273: case 279:             // strip offsets and sizes
    case 288: case 289:             // free offsets and sizes
    case 324: case 325:             // tile offsets and sizes
    case 330:                       // sub-directories
    case 513: case 514:             // JPEG thumbnail offset and size
    case kTagExifPointer: case kTagGpsPointer: case kTagInteropPointer:
        return true;
    default:
        return false;
    }
}

codecs::MetadataBlocks EncodeBlocks(const MetadataContent& content, codecs::Container container)
{
    codecs::MetadataBlocks blocks;
    const bool anyDirectory = content.hasIfd || content.exif || content.gps;
    if (anyDirectory) {
        TiffDirectory ifd = ToDirectory(content.ifd);
        if (content.exif)
            ifd.subDirectories.emplace_back(kTagExifPointer, ToDirectory(*content.exif));
        if (content.gps)
            ifd.subDirectories.emplace_back(kTagGpsPointer, ToDirectory(*content.gps));
        if (!ifd.Empty())
            blocks.exif = TiffWriter(ByteOrder::Little).WriteStructure(ifd);
    }
    if (content.iptc) {
        std::vector<std::uint8_t> record = WriteIptcRecord(*content.iptc);
        if (container == codecs::Container::Jpeg)
            blocks.iptc = WriteImageResources({{kIptcResource, std::string(), std::move(record)}});
        else
            blocks.iptc = std::move(record);
    }
    return blocks;
}

} // namespace platform::metadata
