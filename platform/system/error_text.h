// The system's own words for a failure number (errno) in the messages the user sees: the C
// library's text, at most 1,024 bytes, cut where a character ends. Empty for 0.
#pragma once

#include <string>

namespace platform {

constexpr std::size_t kSystemErrorTextLimit = 1024;

std::string SystemErrorText(int error);

} // namespace platform
