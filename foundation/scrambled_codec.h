// The reversible scrambling the user settings file is stored through: the header "enc" and a
// zero byte, then every payload byte with its bits rotated by an amount that depends on the
// byte's position and the payload's length. Not encryption: it only keeps the file from
// being edited by accident.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t ScrambleHeaderSize = 4;

// out = header and scrambled bytes (length + 4 bytes). False (out empty) for no data.
bool ScrambleData(std::vector<std::uint8_t>& out, const void* data, std::size_t length);

// out = the original bytes (length - 4). False (out empty) for null data, a length of 4 or
// less, or a missing header.
bool UnscrambleData(std::vector<std::uint8_t>& out, const void* data, std::size_t length);
