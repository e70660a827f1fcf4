#include "platform/system/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}

DebugSink& CurrentSink()
{
    static DebugSink sink;
    return sink;
}

bool DebugToStderr()
{
    static const bool enabled = std::getenv("MORVANE_DEBUG") != nullptr;
    return enabled;
}

} // namespace

void WriteDebugOutput(std::string_view text)
{
    std::lock_guard<std::mutex> hold(SinkMutex());
    if (auto& sink = CurrentSink()) {
        sink(text);
        return;
    }
    if (DebugToStderr()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

DebugSink SetDebugSink(DebugSink sink)
{
    std::lock_guard<std::mutex> hold(SinkMutex());
    DebugSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

} // namespace platform
