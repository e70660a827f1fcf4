// A photo's XMP packet as a tree of named nodes: properties, structs, arrays and language
// alternatives in document order, named the way the query reader shows them (metadata.h), each
// named node with the namespace it stands in. Read with a strict XML reader and written here,
// one photo's namespaces never standing in for another's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/guid.h"
#include "platform/com/propvariant.h"
#include "platform/imaging/codecs/codec.h"

namespace platform::metadata {

struct XmpNode {
    // kMetadataFormatXMP for the root; XMPStruct, XMPBag, XMPSeq or XMPAlt for containers;
    // all zero for a value.
    GUID format{};
    std::string name;  // "/dc:subject", "/{ulong=0}", "/x-default"; empty for the root
    std::string ns;    // the namespace of a property or struct field; empty for items and the root
    PropVariant value; // VT_LPWSTR for values
    std::vector<std::shared_ptr<XmpNode>> children;

    bool IsContainer() const { return !(format == GUID{}); }
    const XmpNode* Child(const std::string& childName) const;
};

// Null (with a debug line) when the packet is not well-formed XMP. `extension` holds the pieces
// of extended XMP a JPEG had beside the packet: the properties of the part the packet names
// (xmpNote:HasExtendedXMP) join the tree when its pieces make it up whole (xmp_extension.h);
// otherwise the packet is read alone, with a debug line. The packet's pointer stays in the
// tree, to say the XMP was larger than one segment; the writers below never copy it.
//
// A qualified value (rdf:value beside qualifiers, or a text with xml:lang of its own outside a
// language alternative) reads as a struct: the value as "/rdf:value", the language as
// "/xml:lang", the qualifiers as fields; the writers write such a struct back as it was read. A
// property in a default namespace is named with the prefix "ns". Two children of one level may
// share a name (one prefix bound to two namespaces, one language twice); each is itself.
std::shared_ptr<const XmpNode> ParseXmpPacket(const std::vector<std::uint8_t>& packet,
                                              const std::vector<codecs::XmpExtensionPiece>& extension = {});

// The room a packet reserves for later edits in place, unless told otherwise.
inline constexpr std::size_t kXmpPadding = 2048;

// The packet of a tree of the form ParseXmpPacket gives: what parses back as the same tree,
// each property under its own namespace (a property without one the standard namespaces give
// by its prefix is left out, with a debug line, as is one that XML cannot hold (a text that is
// not UTF-8 of XML's characters) or deeper than a photo's description goes). `padding` spaces before the packet's end; without `wrapper` no
// packet marks (an extended part). Empty when nothing is left to write.
std::vector<std::uint8_t> WriteXmpPacket(const XmpNode& root, std::size_t padding = kXmpPadding,
                                         bool wrapper = true);

// The XMP of a JPEG, whose segment holds at most `room` bytes of packet: the whole packet with
// as much of its padding as fits, or, for a larger tree, a main packet that fits and names the
// extended part holding the rest (`extendedGuid`: the extended part's MD5 in upper-case hex).
// Empty `packet` when no main packet fits.
struct JpegXmp {
    std::vector<std::uint8_t> packet;
    std::vector<std::uint8_t> extended;
    std::string extendedGuid;
};
JpegXmp WriteJpegXmp(const XmpNode& root, std::size_t room);

} // namespace platform::metadata
