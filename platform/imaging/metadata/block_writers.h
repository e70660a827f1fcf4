// What the metadata writers hold, turned into the blocks a frame encoder stores: the
// directories as one TIFF structure (EXIF block of a JPEG, or directories to merge into a
// TIFF file's first directory), the IPTC record (inside image resources for a JPEG) and the
// XMP packet.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/metadata/iptc_record.h"
#include "platform/imaging/metadata/tiff_structure.h"
#include "platform/imaging/metadata/tiff_values.h"
#include "platform/imaging/metadata/xmp_tree.h"

namespace platform::metadata {

// Tags whose values are offsets into the structure they were read from (or that a TIFF file's
// own layout decides): a written value would point at nothing, so writers refuse them.
bool IsLayoutTag(std::uint16_t tag);

struct DirectoryContent {
    std::map<std::uint16_t, TiffField> fields;
    std::uint32_t padding = 0;
};

struct MetadataContent {
    DirectoryContent ifd;
    std::unique_ptr<DirectoryContent> exif;
    std::unique_ptr<DirectoryContent> gps;
    std::unique_ptr<std::vector<IptcItem>> iptc;
    std::shared_ptr<const XmpNode> xmp;
    bool hasIfd = false;
};

// Little-endian blocks for a JPEG or TIFF frame.
codecs::MetadataBlocks EncodeBlocks(const MetadataContent& content, codecs::Container container);

} // namespace platform::metadata
