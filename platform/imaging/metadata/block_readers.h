// The readers of each kind of metadata block, built from the block's bytes (see metadata.h
// for what each reader holds). Builders return null when the block's header cannot be read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/metadata/metadata.h"
#include "platform/imaging/metadata/tiff_structure.h"

namespace platform::metadata {

// A JPEG APP1 EXIF block: a TIFF structure whose first directory is the primary one.
std::shared_ptr<MetadataReader> BuildApp1Reader(const std::vector<std::uint8_t>& exif);
// The directory at `offset` of a TIFF file (or any TIFF structure), as the IFD block.
std::shared_ptr<MetadataReader> BuildIfdReader(const ByteSource& source, std::uint64_t offset);
// A JPEG APP13 block: image resources.
std::shared_ptr<MetadataReader> BuildApp13Reader(const std::vector<std::uint8_t>& resources);
std::shared_ptr<MetadataReader> BuildIptcReader(const std::uint8_t* data, std::size_t size);

} // namespace platform::metadata
