// The block a second start hands its command line over in (calvero_handover.cpp has the
// protocol round it): written by the second start, read by the running instance, which
// needs no window for the reading.
//
// Layout, little-endian UTF-16 code units:
//   offset 0  status: '0' pending or refused, '1' accepted (set by the running instance);
//   offset 2  the command line as one text, then a zero unit;
//   then, when the sender had its arguments one by one, the unit 0x0001 and each argument
//   followed by a zero unit, to the block's end.
// The text is what a peer that knows only the text reads (it ends at its zero); the
// arguments carry names the text cannot (a double quote cannot be written inside a quoted
// token), and a reader that finds them takes them in place of the text.
// Both are bytes (file names need not be UTF-8): valid UTF-8 is written as its UTF-16, and
// each byte outside it as the lone surrogate U+DC80 + (byte - 0x80)
// (platform::BytesToUtf16Escaped), which the reader turns back into that byte. A block of a
// peer that writes plain UTF-16 reads the same as before; a peer that reads plain UTF-16
// sees U+FFFD for such a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CVCTRL {

inline constexpr std::uint8_t kHandOverPending = '0';
inline constexpr std::uint8_t kHandOverAccepted = '1';

// A command line as a start got it: the text, and the arguments one by one when the system
// gave them so (a command line that came as one text has none).
struct CommandLine {
    std::string text;
    std::optional<std::vector<std::string>> arguments;
    bool operator==(const CommandLine&) const = default;
};

// The whole block for the command line, its status pending.
std::vector<std::uint8_t> EncodeHandOverBlock(const CommandLine& commandLine);

// The command line of the block's `size` bytes; none when the block is too small to hold
// the status and a zero unit, or its text or an argument has no zero unit before the end (a
// block cut short). Bytes behind the text that do not begin with the arguments' mark are no
// arguments. Reads nothing outside the size; the status is not looked at.
std::optional<CommandLine> DecodeHandOverBlock(const std::uint8_t* block, std::size_t size);

} // namespace CVCTRL
