// The debugger output of the process. Every diagnostic line of the program ends here; it is
// written to stderr when MORVANE_DEBUG is set, and nowhere otherwise. Tests install a sink to
// read the lines back. Any thread may write; each call is delivered whole.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

using DebugSink = std::function<void(std::string_view text)>;

void WriteDebugOutput(std::string_view text);

// Replaces the sink (an empty function restores the default) and returns the previous one.
DebugSink SetDebugSink(DebugSink sink);

} // namespace platform
