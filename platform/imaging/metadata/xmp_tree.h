// A photo's XMP packet as a tree of named nodes, parsed by exiv2's XMP toolkit: properties,
// structs, arrays and language alternatives in document order, named the way the query
// reader shows them (metadata.h).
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

} // namespace platform::metadata
