// A photo's XMP packet as a tree of named nodes, parsed and written by exiv2's XMP toolkit:
// properties, structs, arrays and language alternatives in document order, named the way the
// query reader shows them (metadata.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/guid.h"
#include "platform/com/propvariant.h"

namespace platform::metadata {

struct XmpNode {
    // kMetadataFormatXMP for the root; XMPStruct, XMPBag, XMPSeq or XMPAlt for containers;
    // all zero for a value.
    GUID format{};
    std::string name;  // "/dc:subject", "/{ulong=0}", "/x-default"; empty for the root
    PropVariant value; // VT_LPWSTR for values
    std::vector<std::shared_ptr<XmpNode>> children;

    bool IsContainer() const { return !(format == GUID{}); }
    const XmpNode* Child(const std::string& childName) const;
};

// Null (with a debug line) when the packet is not well-formed XMP.
std::shared_ptr<const XmpNode> ParseXmpPacket(const std::vector<std::uint8_t>& packet);

// The packet of a tree of the form ParseXmpPacket gives: what parses back as the same tree.
// A property whose prefix names no namespace the toolkit knows (a custom namespace is known
// once a packet using it was parsed) is left out with a debug line, as is a tree deeper than a
// photo's description goes. Empty when nothing is left to write.
std::vector<std::uint8_t> WriteXmpPacket(const XmpNode& root);

} // namespace platform::metadata
