#include "platform/imaging/metadata/block_writers.h"

#include "platform/imaging/codecs/jpeg_segments.h"

namespace platform::metadata {

namespace {

// The directory as stored; without `padded`, any room reserved in it, asked for or carried
// over from the file it was read from, is left out: it holds zeros, nothing of the photo.
TiffDirectory ToDirectory(const DirectoryContent& content, bool padded)
{
    TiffDirectory directory;
    for (const auto& [tag, field] : content.fields)
        if (tag != kTagPadding || (padded && content.padding == 0))
            directory.fields.push_back(field);
    if (padded && content.padding) {
        TiffField padding;
        padding.tag = kTagPadding;
        padding.type = kTiffUndefined;
        padding.count = content.padding;
        padding.value.assign(content.padding, 0);
        directory.fields.push_back(std::move(padding));
    }
    return directory;
}

bool HoldsPadding(const DirectoryContent* content)
{
    return content && (content->padding != 0 || content->fields.count(kTagPadding) != 0);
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
    const auto structure = [&](bool padded) {
        TiffDirectory ifd = ToDirectory(content.ifd, padded);
        if (content.exif)
            ifd.subDirectories.emplace_back(kTagExifPointer, ToDirectory(*content.exif, padded));
        if (content.gps)
            ifd.subDirectories.emplace_back(kTagGpsPointer, ToDirectory(*content.gps, padded));
        return ifd.Empty() ? std::vector<std::uint8_t>() : TiffWriter(ByteOrder::Little).WriteStructure(ifd);
    };
    if (anyDirectory) {
        blocks.exif = structure(true);
        // Only a JPEG's segment limits the block's size.
        if (container == codecs::Container::Jpeg &&
            (HoldsPadding(&content.ifd) || HoldsPadding(content.exif.get()) || HoldsPadding(content.gps.get())))
            blocks.exifUnpadded = structure(false);
    }
    if (content.iptc) {
        std::vector<std::uint8_t> record = WriteIptcRecord(*content.iptc);
        if (container == codecs::Container::Jpeg)
            blocks.iptc = WriteImageResources({{kIptcResource, std::string(), std::move(record)}});
        else
            blocks.iptc = std::move(record);
    }
    if (content.xmp && container == codecs::Container::Jpeg) {
        // The segment holds the packet after its 29-byte id.
        JpegXmp xmp = WriteJpegXmp(*content.xmp, codecs::kMaxJpegSegmentData - 29);
        if (xmp.packet.empty())
            blocks.xmp = WriteXmpPacket(*content.xmp, 0); // too large: the encoder refuses it
        else {
            blocks.xmp = std::move(xmp.packet);
            blocks.xmpExtended = std::move(xmp.extended);
            blocks.xmpExtendedGuid = std::move(xmp.extendedGuid);
        }
    } else if (content.xmp) {
        blocks.xmp = WriteXmpPacket(*content.xmp);
    }
    return blocks;
}

} // namespace platform::metadata
