// The metadata blocks of photos: EXIF (a TIFF structure) and a TIFF file's own directories,
// Photoshop image resources with their IPTC record, IPTC records, XMP packets, read by the
// imaging layer and taken into the metadata model; and the EXIF thumbnail code of the codecs.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "imagefile/metadata_blocks.h"
#include "platform/imaging/codecs/exif_block.h"
#include "platform/imaging/metadata/block_readers.h"
#include "platform/imaging/metadata/iptc_record.h"
#include "platform/imaging/metadata/xmp_tree.h"

namespace fuzz {

namespace {

using platform::metadata::MetadataReader;

// Every item of the reader and of the readers nested in it, as the metadata model takes them.
void Walk(const std::shared_ptr<MetadataReader>& reader, int depth)
{
    if (!reader || depth > 16)
        return;
    ImageFile::ReadTagItems(reader.get());
    ImageFile::ReadIptcItems(reader.get());
    for (std::uint32_t i = 0; i < reader->GetCount(); ++i) {
        platform::PropVariant id, value;
        Check(Succeeded(reader->GetValueByIndex(i, nullptr, &id, &value)), "every listed item reads");
        Walk(platform::metadata::AsMetadataReader(value), depth + 1);
    }
}

std::size_t CountXmp(const platform::metadata::XmpNode& node, int depth)
{
    Check(depth < 10000, "an XMP tree is finite");
    std::size_t count = 1;
    for (const auto& child : node.children) {
        Check(child != nullptr, "every XMP child is there");
        count += CountXmp(*child, depth + 1);
    }
    return count;
}

} // namespace

void MetadataBlocks(const std::uint8_t* data, std::size_t size)
{
    QuietDiagnostics();
    // The same bytes as every kind of block.
    const std::vector<std::uint8_t> block(data, data + size);
    Walk(platform::metadata::BuildApp1Reader(block), 0);
    const platform::metadata::MemorySource source(block.data(), block.size());
    platform::metadata::TiffReader tiff;
    if (tiff.Open(source))
        Walk(platform::metadata::BuildIfdReader(source, tiff.FirstDirectory()), 0);
    Walk(platform::metadata::BuildApp13Reader(block), 0);
    Walk(platform::metadata::BuildIptcReader(block.data(), block.size()), 0);
    // What reads writes back, and a written record reads as what was written.
    const auto items = platform::metadata::ReadIptcRecord(block.data(), block.size());
    const auto written = platform::metadata::WriteIptcRecord(items);
    const auto again = platform::metadata::ReadIptcRecord(written.data(), written.size());
    Check(platform::metadata::WriteIptcRecord(again) == written, "a written record reads as what was written");
    if (const auto tree = platform::metadata::ParseXmpPacket(block))
        CountXmp(*tree, 0);
}

void ExifThumbnail(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> exif(data, data + size);
    platform::codecs::ReadExifColorSpace(exif);
    platform::codecs::ReadExifThumbnail(exif);
    // A thumbnail attached to a block can be found in it again.
    const std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xD9};
    std::vector<std::uint8_t> result;
    if (platform::codecs::AttachExifThumbnail(exif, jpeg, 65533, result)) {
        Check(result.size() <= 65533, "an attached block keeps to its size");
        Check(platform::codecs::ReadExifThumbnail(result) == jpeg, "an attached thumbnail is found again");
    }
}

} // namespace fuzz
