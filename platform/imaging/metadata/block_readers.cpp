#include "platform/imaging/metadata/block_readers.h"

#include <cstring>

#include "platform/imaging/format_ids.h"
#include "platform/imaging/metadata/iptc_record.h"
#include "platform/imaging/metadata/tiff_values.h"

namespace platform::metadata {

namespace {

enum class DirectoryKind { Ifd, Exif, Gps, Interop };

constexpr std::uint64_t kIrbIptcId = (std::uint64_t(0x3842494D) << 16) | kIptcResource; // "8BIM" 0x0404

const GUID& FormatOf(DirectoryKind kind)
{
    switch (kind) {
    case DirectoryKind::Ifd: return kMetadataFormatIfd;
    case DirectoryKind::Exif: return kMetadataFormatExif;
    case DirectoryKind::Gps: return kMetadataFormatGps;
    case DirectoryKind::Interop: return kMetadataFormatInterop;
    }
    return kMetadataFormatIfd;
}

// The directory a pointer entry leads to in a directory of this kind, if it is one.
bool PointerTarget(DirectoryKind kind, std::uint16_t tag, DirectoryKind& target)
{
    if (kind == DirectoryKind::Ifd && tag == kTagExifPointer)
        target = DirectoryKind::Exif;
    else if (kind == DirectoryKind::Ifd && tag == kTagGpsPointer)
        target = DirectoryKind::Gps;
    else if (kind == DirectoryKind::Exif && tag == kTagInteropPointer)
        target = DirectoryKind::Interop;
    else
        return false;
    return true;
}

std::shared_ptr<MetadataReader> ReadDirectory(TiffReader& tiff, std::uint32_t offset, DirectoryKind kind)
{
    std::vector<TiffEntry> entries;
    if (!tiff.ReadDirectory(offset, entries))
        return nullptr;
    auto reader = std::make_shared<MetadataReader>(FormatOf(kind));
    for (const TiffEntry& entry : entries) {
        const PropVariant id = PropVariant::UInt(VT_UI2, entry.tag);
        DirectoryKind target;
        if (PointerTarget(kind, entry.tag, target)) {
            // A pointer of another type or count is not a pointer: the entry is left out.
            if ((entry.type != kTiffLong && entry.type != kTiffIfd) || entry.count != 1)
                continue;
            if (auto sub = ReadDirectory(tiff, tiff.U32(entry.value.data()), target))
                reader->Add(id, PropVariant::Object(std::move(sub)));
            continue;
        }
        if (kind == DirectoryKind::Ifd && entry.tag == kTagIptc) {
            // Stored as LONG, BYTE or UNDEFINED; the record's bytes are the value's bytes as stored.
            reader->Add(id, PropVariant::Object(BuildIptcReader(entry.value.data(), entry.value.size())));
            continue;
        }
        if (kind == DirectoryKind::Ifd && entry.tag == kTagXmp) {
            reader->Add(id, PropVariant::Object(std::make_shared<MetadataReader>(kMetadataFormatXMP)));
            continue;
        }
        PropVariant value;
        if (EntryToValue(tiff, entry, value))
            reader->Add(id, std::move(value));
    }
    return reader;
}

} // namespace

std::shared_ptr<MetadataReader> BuildIfdReader(const ByteSource& source, std::uint64_t offset)
{
    TiffReader tiff;
    if (!tiff.Open(source) || offset > 0xFFFFFFFFu)
        return nullptr;
    return ReadDirectory(tiff, static_cast<std::uint32_t>(offset), DirectoryKind::Ifd);
}

std::shared_ptr<MetadataReader> BuildApp1Reader(const std::vector<std::uint8_t>& exif)
{
    MemorySource source(exif.data(), exif.size());
    TiffReader tiff;
    if (!tiff.Open(source))
        return nullptr;
    auto app1 = std::make_shared<MetadataReader>(kMetadataFormatApp1);
    if (auto ifd = ReadDirectory(tiff, tiff.FirstDirectory(), DirectoryKind::Ifd))
        app1->Add(PropVariant::UInt(VT_UI2, 0), PropVariant::Object(std::move(ifd)));
    return app1;
}

std::shared_ptr<MetadataReader> BuildIptcReader(const std::uint8_t* data, std::size_t size)
{
    auto reader = std::make_shared<MetadataReader>(kMetadataFormatIPTC);
    for (IptcItem& item : ReadIptcRecord(data, size))
        reader->Add(PropVariant::Text(VT_LPSTR, item.name), std::move(item.value));
    return reader;
}

std::shared_ptr<MetadataReader> BuildApp13Reader(const std::vector<std::uint8_t>& resources)
{
    if (resources.size() < 4 || std::memcmp(resources.data(), "8BIM", 4) != 0)
        return nullptr;
    auto irb = std::make_shared<MetadataReader>(kMetadataFormatIRB);
    for (ImageResource& r : ReadImageResources(resources.data(), resources.size())) {
        const std::uint64_t id = (std::uint64_t(0x3842494D) << 16) | r.id;
        if (id == kIrbIptcId) {
            auto bim = std::make_shared<MetadataReader>(kMetadataFormat8BIMIPTC);
            bim->Add(PropVariant::Text(VT_LPWSTR, std::string("iptc")),
                     PropVariant::Object(BuildIptcReader(r.data.data(), r.data.size())));
            irb->Add(PropVariant::UInt(VT_UI8, id), PropVariant::Object(std::move(bim)));
        } else {
            irb->Add(PropVariant::UInt(VT_UI8, id), PropVariant::Bytes(VT_BLOB, std::move(r.data)));
        }
    }
    auto app13 = std::make_shared<MetadataReader>(kMetadataFormatApp13);
    app13->Add(PropVariant::UInt(VT_UI2, 0), PropVariant::Object(std::move(irb)));
    return app13;
}

} // namespace platform::metadata
