// Reading from the web for the version check and other small fetches, and number texts.
// Both fetches block the calling thread (callers run them on a background thread), show
// nothing to the user, and give an empty result for any failure: no answer, a status other
// than 2xx, a time limit, a body over the size limit, a missing address or agent name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct HttpLimits;
}

namespace CVCTRL {

// "<name> <system text>", sent as the user agent of both fetches.
std::string GetUserAgent(const char* name);

// "Linux(major.minor.patch)" from the running kernel's release, built once per process.
std::string GetOSVersionText();

// The first line of the resource: its bytes up to and including the first line feed, carriage
// returns dropped, at most 4094 bytes (the rest of a longer line is not read). Malformed UTF-8
// is repaired. With `limits`, the request ends within them (platform::HttpGet). Returns `out`.
std::string& GetHttpLine(std::string& out, const char* agentName, const char* url,
                         const platform::HttpLimits* limits = nullptr);

// The whole resource; true when it arrived complete and holds at least one byte. On failure
// the array is empty: a cut resource is never given.
bool GetHttpData(std::vector<std::uint8_t>& out, const char* agentName, const char* url);

// The value with `decimals` decimals, trailing zeros and a trailing point removed; 0 decimals
// round to a whole number, below 0 gives six decimals as they are. The decimal point is
// always ".". Returns `out`.
std::string& FormatNumber(std::string& out, double value, int decimals);

} // namespace CVCTRL
