// Little-endian fields of the program's stored records, read and written byte by byte at
// their offsets, so that a record never depends on the layout or alignment of a struct.
#pragma once

#include <bit>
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

inline std::uint16_t ReadBlobU16(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

inline void WriteBlobU16(unsigned char* at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

// IEEE 754 binary64, little-endian.
inline double ReadBlobF64(const unsigned char* at)
{
    const std::uint64_t bits = ReadBlobU32(at) | (static_cast<std::uint64_t>(ReadBlobU32(at + 4)) << 32);
    return std::bit_cast<double>(bits);
}

inline void WriteBlobF64(unsigned char* at, double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    WriteBlobU32(at, static_cast<std::uint32_t>(bits));
    WriteBlobU32(at + 4, static_cast<std::uint32_t>(bits >> 32));
}
