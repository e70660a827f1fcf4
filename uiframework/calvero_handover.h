// The block a second start hands its command line over in (calvero_handover.cpp has the
// protocol round it): written by the second start, read by the running instance, which
// needs no window for the reading.
//
// Layout, little-endian UTF-16 code units:
//   offset 0  status: '0' pending or refused, '1' accepted (set by the running instance);
//   offset 2  the command line, then a zero unit.
// The command line is bytes (file names need not be UTF-8): valid UTF-8 is written as its
// UTF-16, and each byte outside it as the lone surrogate U+DC80 + (byte - 0x80)
// (platform::BytesToUtf16Escaped), which the reader turns back into that byte. A block of a
// peer that writes plain UTF-16 reads the same as before; a peer that reads plain UTF-16
// sees U+FFFD for such a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CVCTRL {

inline constexpr std::uint8_t kHandOverPending = '0';
inline constexpr std::uint8_t kHandOverAccepted = '1';

// The whole block for the command line, its status pending.
std::vector<std::uint8_t> EncodeHandOverBlock(std::string_view commandLine);

// The command line of the block's `size` bytes; none when the block is too small to hold
// the status and a zero unit, or its text has no zero unit before the end (a block cut
// short). Reads nothing outside the size; the status is not looked at.
std::optional<std::string> DecodeHandOverBlock(const std::uint8_t* block, std::size_t size);

} // namespace CVCTRL
