// How a directory entry's value is typed when it reaches the program, and back. The typing is
// the one the program's metadata code was written against:
// - one BYTE, SHORT, LONG, SBYTE, SSHORT, SLONG, FLOAT or DOUBLE gives VT_UI1, UI2, UI4, I1,
//   I2, I4, R4 or R8; several (or none) give the VT_VECTOR of that type (bytes as byte vectors);
// - RATIONAL gives VT_UI8 and SRATIONAL VT_I8, numerator in the low 32 bits and denominator in
//   the high 32 bits; several give VT_VECTOR | VT_UI8 (or VT_I8);
// - ASCII gives VT_LPSTR: the bytes up to the first NUL, as stored (no code page is implied);
// - UNDEFINED gives VT_BLOB, except UserComment (37510), whose "ASCII" form gives VT_LPSTR and
//   whose "UNICODE" form gives VT_LPWSTR (UTF-16 in the block's byte order, here as UTF-8);
//   other character codes stay VT_BLOB with the code in front.
// Writing is the reverse; VT_LPWSTR text is written as ASCII (its UTF-8 bytes), except for
// UserComment, which is written in its "UNICODE" form.
#pragma once

#include "platform/com/propvariant.h"
#include "platform/imaging/metadata/tiff_structure.h"

namespace platform::metadata {

constexpr std::uint16_t kTagOrientation = 274;
constexpr std::uint16_t kTagXmp = 700;
constexpr std::uint16_t kTagIptc = 33723;
constexpr std::uint16_t kTagExifPointer = 34665;
constexpr std::uint16_t kTagGpsPointer = 34853;
constexpr std::uint16_t kTagUserComment = 37510;
constexpr std::uint16_t kTagInteropPointer = 40965;
// The Microsoft padding tag: an UNDEFINED entry of zeros that reserves room in a directory.
constexpr std::uint16_t kTagPadding = 0xEA1C;

// False for an entry whose type has no value form (the entry is then left out).
bool EntryToValue(const TiffReader& reader, const TiffEntry& entry, PropVariant& value);

// False for a value type a directory cannot hold (VT_EMPTY, VT_NULL, VT_BOOL, VT_UNKNOWN, ...).
bool ValueToField(std::uint16_t tag, const PropVariant& value, ByteOrder order, TiffField& field);

} // namespace platform::metadata
