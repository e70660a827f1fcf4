// Metadata between photo files and the metadata model (metadata.h): the readers that fill an
// ImageFile::METADATA from a decoded JPEG or TIFF frame, and the writers that put its primary
// directory, EXIF, GPS and IPTC blocks into a frame being encoded. The XMP tree is read, and
// written only where the metadata tool cannot carry it over from the photo's file.
//
// Nothing here shows a message: the readers log what they find to the debugger output and keep
// whatever they could read; a damaged block stays null. Writers count what was written and
// skip what could not be, without failing the save.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "imagefile/metadata.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/imaging_factory.h"
#include "platform/imaging/metadata/metadata.h"

namespace ImageFile {

// True unless an exception stopped the reading (what was read until then stays).
bool ReadMetadataFromJpegFrame(const platform::codecs::FrameDecoder* frame, METADATA& metadata);
// For TIFF frames (and HEIF frames, should a decoder for them appear).
bool ReadMetadataFromTiffFrame(const platform::codecs::FrameDecoder* frame, METADATA& metadata);

// The items of a directory reader keyed by tag, and of an IPTC reader keyed by name; null when
// none is kept.
std::unique_ptr<TagItems> ReadTagItems(const platform::metadata::MetadataReader* reader);
std::unique_ptr<IptcItems> ReadIptcItems(const platform::metadata::MetadataReader* reader);
// Appends the reader's items (and everything below them) to `parent`.
void ReadXmpTree(const platform::metadata::MetadataQueryReader* reader, METADATA_XMP_NODE& parent);

// The number of items written.
std::size_t WriteTagItems(platform::metadata::MetadataQueryWriter* writer, const TagItems& items);
std::size_t WriteIptcItems(platform::metadata::MetadataQueryWriter* writer, const IptcItems& items);

// The frame's primary directory: its first IFD block, or item 0 of its first APP1 block.
bool GetIfdReader(const platform::codecs::FrameDecoder* frame,
                  std::shared_ptr<platform::metadata::MetadataReader>& reader);

} // namespace ImageFile

// A new writer of `format` set into `parent` under `name`; null when it cannot be made or set.
std::shared_ptr<platform::metadata::MetadataQueryWriter> CreateMetadataQueryWriter(
    platform::ImagingFactory* factory, platform::metadata::MetadataQueryWriter* parent, const std::string& name,
    const GUID& format);

// False for a null factory or frame or when an exception escapes; true otherwise, also when
// nothing could be written. `padding` reserves room in the primary and EXIF directories.
bool WriteMetadataToJpegFrame(platform::ImagingFactory* factory, platform::codecs::FrameEncoder* frame,
                              const ImageFile::METADATA& metadata, bool padding);
bool WriteMetadataToTiffFrame(platform::ImagingFactory* factory, platform::codecs::FrameEncoder* frame,
                              const ImageFile::METADATA& metadata, bool padding);
// The XMP tree (its root's name aside) as the JPEG or TIFF frame's XMP packet. Write it after
// the other blocks: the frame then stores the tree once. False as the writers above are.
bool WriteXmpToFrame(platform::ImagingFactory* factory, platform::codecs::FrameEncoder* frame,
                     const ImageFile::METADATA_XMP_NODE& xmp);
