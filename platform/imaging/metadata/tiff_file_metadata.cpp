#include "platform/imaging/metadata/tiff_file_metadata.h"

#include <algorithm>
#include <map>

#include "platform/imaging/metadata/block_writers.h"
#include "platform/imaging/metadata/tiff_structure.h"
#include "platform/imaging/metadata/tiff_values.h"

namespace platform::metadata {

namespace {

class StreamSource : public ByteSource {
public:
    explicit StreamSource(codecs::OutputStream& stream) : stream_(stream) {}
    std::uint64_t Size() const override { return stream_.Size(); }
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const override
    {
        if (offset > stream_.Size() || size > stream_.Size() - offset || !stream_.Seek(offset))
            return false;
        return stream_.Read(data, size) == size;
    }

private:
    codecs::OutputStream& stream_;
};

// Entries the encoder wrote for the image itself; the file's own values always win.
bool IsImageTag(std::uint16_t tag)
{
    switch (tag) {
    case 254: case 255: case 256: case 257: case 258: case 259: case 262: case 263: case 266:
    case 277: case 278: case 284: case 317: case 320: case 322: case 323: case 338: case 339:
    case 340: case 341: case 529: case 530: case 531: case 532: case 34675:
        return true;
    default:
        return IsLayoutTag(tag);
    }
}

// The blocks are written little-endian; a big-endian file gets every element turned.
void ToOrder(TiffField& field, ByteOrder order)
{
    if (order == ByteOrder::Little)
        return;
    std::uint32_t size = TiffTypeSize(field.type);
    if (field.type == kTiffRational || field.type == kTiffSRational)
        size = 4; // two LONGs each
    if (size <= 1)
        return;
    for (std::size_t i = 0; i + size <= field.value.size(); i += size)
        std::reverse(field.value.begin() + static_cast<std::ptrdiff_t>(i),
                     field.value.begin() + static_cast<std::ptrdiff_t>(i + size));
}

TiffField FromEntry(const TiffEntry& entry)
{
    return TiffField{entry.tag, entry.type, entry.count, entry.value};
}

// The directory at `offset` of the block, with the sub-directories below it, in `order`.
bool ReadBlockDirectory(TiffReader& reader, std::uint32_t offset, ByteOrder order, TiffDirectory& out)
{
    std::vector<TiffEntry> entries;
    if (!reader.ReadDirectory(offset, entries))
        return false;
    for (const TiffEntry& entry : entries) {
        if (entry.tag == kTagExifPointer || entry.tag == kTagGpsPointer || entry.tag == kTagInteropPointer) {
            TiffDirectory sub;
            if (entry.count == 1 && entry.value.size() == 4 &&
                ReadBlockDirectory(reader, reader.U32(entry.value.data()), order, sub))
                out.subDirectories.emplace_back(entry.tag, std::move(sub));
            continue;
        }
        TiffField field = FromEntry(entry);
        ToOrder(field, order);
        out.fields.push_back(std::move(field));
    }
    return true;
}

void Put(std::map<std::uint16_t, TiffField>& fields, TiffField field)
{
    fields[field.tag] = std::move(field);
}

} // namespace

HRESULT StoreTiffMetadata(codecs::OutputStream& stream, const codecs::MetadataBlocks& blocks)
{
    if (blocks.Empty())
        return S_OK;
    StreamSource source(stream);
    TiffReader file;
    if (!file.Open(source) || source.Size() > kMaxClassicTiffSize)
        return WINCODEC_ERR_BADHEADER;
    const ByteOrder order = file.Order();
    std::vector<TiffEntry> entries;
    std::uint32_t next = 0, skipped = 0;
    if (!file.ReadDirectory(file.FirstDirectory(), entries, &next, &skipped) || skipped != 0)
        return WINCODEC_ERR_BADHEADER;

    std::map<std::uint16_t, TiffField> fields;
    for (const TiffEntry& entry : entries)
        Put(fields, FromEntry(entry));
    TiffDirectory merged;
    if (!blocks.exif.empty()) {
        MemorySource blockSource(blocks.exif.data(), blocks.exif.size());
        TiffReader block;
        TiffDirectory ifd;
        if (!block.Open(blockSource) || !ReadBlockDirectory(block, block.FirstDirectory(), order, ifd))
            return WINCODEC_ERR_BADMETADATAHEADER;
        for (TiffField& field : ifd.fields)
            if (!IsImageTag(field.tag))
                Put(fields, std::move(field));
        for (auto& sub : ifd.subDirectories) {
            fields.erase(sub.first);
            merged.subDirectories.push_back(std::move(sub));
        }
    }
    if (!blocks.iptc.empty()) {
        // LONGs padded with zeros are the form most readers expect. Readers turn LONGs of a
        // big-endian file, which would scramble the record's bytes: there it is UNDEFINED.
        TiffField iptc{kTagIptc, kTiffLong, 0, blocks.iptc};
        iptc.value.resize((iptc.value.size() + 3) & ~std::size_t(3), 0);
        iptc.count = static_cast<std::uint32_t>(iptc.value.size() / 4);
        if (order == ByteOrder::Big)
            iptc.type = kTiffUndefined, iptc.count = static_cast<std::uint32_t>(iptc.value.size());
        Put(fields, std::move(iptc));
    }
    if (!blocks.xmp.empty())
        Put(fields, TiffField{kTagXmp, kTiffByte, static_cast<std::uint32_t>(blocks.xmp.size()), blocks.xmp});
    for (auto& [tag, field] : fields)
        merged.fields.push_back(std::move(field));

    const std::uint64_t end = stream.Size();
    std::vector<std::uint8_t> tail;
    TiffWriter writer(order);
    const std::uint32_t offset = writer.AppendDirectory(tail, merged, next, end);
    if (end + tail.size() > kMaxClassicTiffSize)
        return WINCODEC_ERR_TOOMUCHMETADATA;
    std::uint8_t pointer[4];
    writer.Put32(pointer, offset);
    if (!stream.Seek(end) || !stream.Write(tail.data(), tail.size()) || !stream.Seek(4) ||
        !stream.Write(pointer, sizeof(pointer)) || !stream.Seek(stream.Size()))
        return WINCODEC_ERR_STREAMWRITE;
    return S_OK;
}

} // namespace platform::metadata
