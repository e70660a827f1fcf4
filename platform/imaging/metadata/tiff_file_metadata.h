// Metadata blocks stored into a TIFF file that an encoder has just written: the directories of
// the EXIF block are merged into the file's first directory, and the IPTC record and XMP packet
// become its entries. The merged directory is appended and the header pointed at it; every
// byte already in the file stays where it is, so nothing the image data relies on moves.
#pragma once

#include "platform/imaging/codecs/codec.h"
#include "platform/result.h"

namespace platform::metadata {

// WINCODEC_ERR_BADHEADER when the file is not a classic TIFF whose first directory reads in
// full (the file is then left as it was), WINCODEC_ERR_STREAMWRITE when the stream refuses.
HRESULT StoreTiffMetadata(codecs::OutputStream& stream, const codecs::MetadataBlocks& blocks);

} // namespace platform::metadata
