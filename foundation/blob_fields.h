// Little-endian fields of the program's stored records, read and written byte by byte at
// their offsets, so that a record never depends on the layout or alignment of a struct.
#pragma once

#include <cstdint>

inline std::uint32_t ReadBlobU32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

inline std::int32_t ReadBlobI32(const unsigned char* at) { return static_cast<std::int32_t>(ReadBlobU32(at)); }

inline void WriteBlobU32(unsigned char* at, std::uint32_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
    at[2] = static_cast<unsigned char>(value >> 16);
    at[3] = static_cast<unsigned char>(value >> 24);
}

inline void WriteBlobI32(unsigned char* at, std::int32_t value) { WriteBlobU32(at, static_cast<std::uint32_t>(value)); }
