// Thread identifiers: 32-bit numbers, never 0, unique for the life of the process.
#pragma once

#include <cstdint>

namespace platform {

using ThreadId = std::uint32_t;

ThreadId CurrentThreadId();

// Used by platform::Thread to give a new thread its id before it runs.
ThreadId AllocateThreadId();
void AdoptThreadId(ThreadId id);

} // namespace platform
