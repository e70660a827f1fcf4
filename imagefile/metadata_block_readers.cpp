// Reading a frame's metadata blocks into the metadata model.
#include "foundation/diagnostics.h"
#include "foundation/strings.h"
#include "imagefile/metadata_blocks.h"
#include "platform/imaging/codecs/jpeg_segments.h"

namespace ImageFile {

namespace {

using platform::PropVariant;
using platform::metadata::MetadataQueryReader;
using platform::metadata::MetadataReader;

constexpr std::uint16_t kTagExif = 34665;
constexpr std::uint16_t kTagGps = 34853;
constexpr std::uint16_t kTagIptc = 33723;
constexpr std::uint16_t kTagInterop = 40965;
constexpr std::uint16_t kTagUserComment = 37510;
constexpr std::uint64_t kIrbIptcId = 0x3842494D0404ull; // "8BIM" resource 0x0404
// Deeper XMP than this is not a photo's description; it is not followed.
constexpr int kMaxXmpDepth = 32;

std::string FormatName(const GUID& format)
{
    std::string name;
    GetMetadataFormatName(format, name);
    return name;
}

// The reader held by the item with this id, logged as the readers find it.
std::shared_ptr<MetadataReader> Nested(const MetadataReader& reader, const PropVariant& id, const char* log)
{
    PropVariant value;
    if (Failed(reader.GetValue(nullptr, id, value)) || value.Type() != platform::VT_UNKNOWN)
        return nullptr;
    auto nested = platform::metadata::AsMetadataReader(value);
    if (nested)
        DebugPrint(log, FormatName(nested->GetMetadataFormat()).c_str(), nested->GetCount());
    return nested;
}

PropVariant TagId(std::uint16_t tag) { return PropVariant::UInt(platform::VT_UI2, tag); }

// Item 1 of the EXIF block's interoperability directory.
std::string ReadInteropIndex(const MetadataReader& exif)
{
    PropVariant id, value;
    for (std::uint32_t i = 0; i < exif.GetCount(); ++i) {
        if (Failed(exif.GetValueByIndex(i, nullptr, &id, &value)) || !(id == TagId(kTagInterop)) ||
            value.Type() != platform::VT_UNKNOWN)
            continue;
        auto interop = platform::metadata::AsMetadataReader(value);
        if (!interop)
            return std::string();
        for (std::uint32_t j = 0; j < interop->GetCount(); ++j) {
            if (Succeeded(interop->GetValueByIndex(j, nullptr, &id, &value)) && id == TagId(1) &&
                value.Type() == platform::VT_LPSTR && value.AsText())
                return *value.AsText();
        }
        return std::string();
    }
    return std::string();
}

// The directory and what hangs below it: EXIF (with the interoperability index), GPS, and in
// TIFF files IPTC.
void ReadDirectoryBlocks(const MetadataReader& ifd, METADATA& metadata, const char* itemLog, bool withIptc)
{
    metadata.ifd = ReadTagItems(&ifd);
    if (auto exif = Nested(ifd, TagId(kTagExif), itemLog)) {
        metadata.exif = ReadTagItems(exif.get());
        metadata.interopIndex = ReadInteropIndex(*exif);
    }
    if (auto gps = Nested(ifd, TagId(kTagGps), itemLog))
        metadata.gps = ReadTagItems(gps.get());
    if (withIptc)
        if (auto iptc = Nested(ifd, TagId(kTagIptc), itemLog))
            metadata.iptc = ReadIptcItems(iptc.get());
}

void ReadXmp(const platform::codecs::FrameDecoder& frame, const char* name, METADATA& metadata)
{
    std::shared_ptr<MetadataQueryReader> query;
    PropVariant value;
    if (Failed(platform::metadata::GetMetadataQueryReader(frame, query)) || Failed(query->GetMetadataByName(name, value)))
        return;
    auto xmp = platform::metadata::AsMetadataQueryReader(value);
    if (!xmp)
        return;
    auto root = std::make_unique<METADATA_XMP_NODE>();
    root->kind = Root;
    root->name = name;
    ReadXmpTree(xmp.get(), *root);
    if (!root->children.empty())
        metadata.xmp = std::move(root);
}

void ReadXmpLevel(const MetadataQueryReader* reader, METADATA_XMP_NODE& parent, int depth)
{
    std::vector<std::string> names;
    if (!reader || depth > kMaxXmpDepth || Failed(reader->GetEnumerator(names)))
        return;
    // By index: two items of one name are each read as itself.
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        PropVariant value;
        METADATA_XMP_NODE child;
        if (Failed(reader->GetMetadataByIndex(i, value, child.ns)))
            continue;
        child.name = names[i];
        if (value.Type() == platform::VT_UNKNOWN) {
            auto nested = platform::metadata::AsMetadataQueryReader(value);
            if (!nested)
                continue;
            const GUID format = nested->GetContainerFormat();
            if (format == GUID_MetadataFormatXMPStruct)
                child.kind = Struct;
            else if (format == GUID_MetadataFormatXMPBag)
                child.kind = Bag;
            else if (format == GUID_MetadataFormatXMPAlt)
                child.kind = Alt;
            else if (format == GUID_MetadataFormatXMPSeq)
                child.kind = Seq;
            else
                continue;
            ReadXmpLevel(nested.get(), child, depth + 1);
        } else {
            child.kind = Value;
            child.value = value;
        }
        parent.children.push_back(std::move(child));
    }
}

// A UserComment read as narrow text (any form but UTF-16 text and raw bytes) as the wide text
// the model keeps; empty when it holds nothing but spaces.
std::string UserCommentText(const PropVariant& value)
{
    std::string narrow;
    if (value.Type() == platform::VT_LPSTR && value.AsText())
        narrow = *value.AsText();
    else if (value.Type() == (platform::VT_VECTOR | platform::VT_LPSTR) && value.AsTextVector().size() >= 2)
        narrow = value.AsTextVector().back();
    std::string wide;
    AnsiToWide(narrow.c_str(), wide);
    if (wide.find_first_not_of(' ') == std::string::npos)
        return std::string();
    return wide;
}

struct ReaderTexts {
    const char* countLine; // "... Metadata Block Count: %u\n"
    const char* failLine;
    const char* itemLine;  // "... %s's item count is %u\n"
};

constexpr ReaderTexts kJpegTexts{"[ImageFile::ReadMetadataFromJpegFrame] Metadata Block Count: %u\n",
                                 "[ImageFile::ReadMetadataFromJpegFrame] Failed get reader for Metadata Block %u\n",
                                 "[ImageFile::ReadMetadataFromJpegFrame] %s's item count is %u\n"};
constexpr ReaderTexts kTiffTexts{"[ImageFile::ReadMetadataFromTiffFrame] Metadata Block Count: %u\n",
                                 "[ImageFile::ReadMetadataFromTiffFrame] Failed get reader for Metadata Block %u\n",
                                 "[ImageFile::ReadMetadataFromTiffFrame] %s's item count is %u\n"};

// Walks the frame's blocks, handing each readable one to `readBlock`.
template <class ReadBlock>
void WalkBlocks(const platform::codecs::FrameDecoder& frame, const ReaderTexts& texts, ReadBlock readBlock)
{
    std::shared_ptr<platform::metadata::MetadataBlockReader> blocks;
    if (Failed(platform::metadata::GetMetadataBlockReader(frame, blocks)))
        return;
    DebugPrint(texts.countLine, blocks->GetCount());
    for (std::uint32_t i = 0; i < blocks->GetCount(); ++i) {
        std::shared_ptr<MetadataReader> block;
        if (Failed(blocks->GetReaderByIndex(i, block))) {
            DebugPrint(texts.failLine, i);
            continue;
        }
        readBlock(*block);
    }
}

} // namespace

std::unique_ptr<TagItems> ReadTagItems(const MetadataReader* reader)
{
    if (!reader)
        return nullptr;
    auto items = std::make_unique<TagItems>();
    PropVariant id, value;
    for (std::uint32_t i = 0; i < reader->GetCount(); ++i) {
        if (Failed(reader->GetValueByIndex(i, nullptr, &id, &value)) || id.Type() != platform::VT_UI2 ||
            value.Type() == platform::VT_UNKNOWN)
            continue;
        const auto tag = static_cast<std::uint16_t>(id.AsUInt());
        if (tag == kTagUserComment && value.Type() != platform::VT_LPWSTR && value.Type() != platform::VT_BLOB) {
            std::string text = UserCommentText(value);
            if (!text.empty())
                (*items)[tag] = PropVariant::Text(platform::VT_LPWSTR, std::move(text));
            continue;
        }
        (*items)[tag] = value;
    }
    if (items->empty())
        return nullptr;
    return items;
}

std::unique_ptr<IptcItems> ReadIptcItems(const MetadataReader* reader)
{
    if (!reader)
        return nullptr;
    auto items = std::make_unique<IptcItems>();
    PropVariant id, value;
    for (std::uint32_t i = 0; i < reader->GetCount(); ++i) {
        if (Failed(reader->GetValueByIndex(i, nullptr, &id, &value)) || id.Type() != platform::VT_LPSTR ||
            !id.AsText() || value.Type() == platform::VT_UNKNOWN)
            continue;
        (*items)[*id.AsText()] = value;
    }
    if (items->empty())
        return nullptr;
    return items;
}

void ReadXmpTree(const MetadataQueryReader* reader, METADATA_XMP_NODE& parent)
{
    ReadXmpLevel(reader, parent, 0);
}

bool ReadMetadataFromJpegFrame(const platform::codecs::FrameDecoder* frame, METADATA& metadata)
{
    metadata.Clear();
    if (!frame)
        return true;
    try {
        WalkBlocks(*frame, kJpegTexts, [&](const MetadataReader& block) {
            const std::string name = FormatName(block.GetMetadataFormat());
            DebugPrint("[ImageFile::ReadMetadataFromJpegFrame] Metadata Block ID: %s\n", name.c_str());
            if (block.GetMetadataFormat() == GUID_MetadataFormatApp1) {
                DebugPrint(kJpegTexts.itemLine, name.c_str(), block.GetCount());
                if (auto ifd = Nested(block, TagId(0), kJpegTexts.itemLine))
                    ReadDirectoryBlocks(*ifd, metadata, kJpegTexts.itemLine, false);
            } else if (block.GetMetadataFormat() == GUID_MetadataFormatApp13) {
                DebugPrint(kJpegTexts.itemLine, name.c_str(), block.GetCount());
                auto irb = Nested(block, TagId(0), kJpegTexts.itemLine);
                auto bim = irb ? Nested(*irb, PropVariant::UInt(platform::VT_UI8, kIrbIptcId), kJpegTexts.itemLine)
                               : nullptr;
                auto iptc = bim ? Nested(*bim, PropVariant::Text(platform::VT_LPWSTR, std::string("iptc")),
                                         kJpegTexts.itemLine)
                                : nullptr;
                if (iptc)
                    metadata.iptc = ReadIptcItems(iptc.get());
            }
        });
        ReadXmp(*frame, "/xmp", metadata);
        if (const auto& bytes = frame->FileBytes()) {
            std::vector<platform::codecs::JpegSegment> segments;
            platform::codecs::ReadJpegHeaderSegments(bytes->data(), bytes->size(), segments);
            const platform::codecs::JpegExifRun run = platform::codecs::FindJpegExifRun(bytes->data(), segments);
            metadata.jpegFurtherExif = platform::codecs::FurtherJpegExifSegments(bytes->data(), segments, run);
            metadata.jpegComments = platform::codecs::JpegComments(bytes->data(), segments);
            metadata.jpegSampling = platform::codecs::JpegSamplingFactors(bytes->data(), segments);
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool ReadMetadataFromTiffFrame(const platform::codecs::FrameDecoder* frame, METADATA& metadata)
{
    metadata.Clear();
    if (!frame)
        return true;
    try {
        WalkBlocks(*frame, kTiffTexts, [&](const MetadataReader& block) {
            if (!(block.GetMetadataFormat() == GUID_MetadataFormatIfd))
                return;
            DebugPrint("[ImageFile::ReadMetadataFromTiffFrame] Metadata Block: %s(%u)\n",
                       FormatName(block.GetMetadataFormat()).c_str(), block.GetCount());
            ReadDirectoryBlocks(block, metadata, kTiffTexts.itemLine, true);
        });
        ReadXmp(*frame, "/ifd/xmp", metadata);
    } catch (...) {
        return false;
    }
    return true;
}

bool GetIfdReader(const platform::codecs::FrameDecoder* frame, std::shared_ptr<MetadataReader>& reader)
{
    reader.reset();
    std::shared_ptr<platform::metadata::MetadataBlockReader> blocks;
    if (!frame || Failed(platform::metadata::GetMetadataBlockReader(*frame, blocks)))
        return false;
    for (std::uint32_t i = 0; i < blocks->GetCount(); ++i) {
        std::shared_ptr<MetadataReader> block;
        if (Failed(blocks->GetReaderByIndex(i, block)))
            continue;
        if (block->GetMetadataFormat() == GUID_MetadataFormatIfd) {
            reader = std::move(block);
            return true;
        }
        if (block->GetMetadataFormat() == GUID_MetadataFormatApp1) {
            PropVariant value;
            if (Succeeded(block->GetValue(nullptr, TagId(0), value)))
                reader = platform::metadata::AsMetadataReader(value);
            return reader != nullptr;
        }
    }
    return false;
}

} // namespace ImageFile
