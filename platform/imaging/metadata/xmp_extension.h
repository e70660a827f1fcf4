// The extended part of a JPEG's XMP: its GUID, the MD5 of its bytes, and the part joined again
// from the pieces its segments hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/codecs/codec.h"

namespace platform::metadata {

// The GUID an extended part goes by: the MD5 of its bytes in upper-case hex.
std::string XmpExtensionGuid(const std::vector<std::uint8_t>& part);

// The part the main packet names by `guid`, from the pieces of that GUID only, each byte once
// however often a piece is repeated; of the lengths its pieces claim, the one whose bytes are
// whole and give `guid` as their MD5. Empty (with a debug line) when no such part is there.
std::vector<std::uint8_t> JoinXmpExtension(const std::vector<codecs::XmpExtensionPiece>& pieces,
                                           const std::string& guid);

} // namespace platform::metadata
