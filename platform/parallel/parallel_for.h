// The concurrency runtime's parallel loop: a body run once for every index of a range, spread
// over the process's shared pool of worker threads, the calling thread taking part. Any thread
// may call it, a body included (nested loops share the same pool).
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Calls body(i) once for every i in [begin, end), in no set order and possibly at the same
// time, and returns when every call has returned. An empty range calls nothing. When a body
// throws, indexes not yet started may be left out and the first exception is thrown here
// after the running calls have ended.
void ParallelFor(std::size_t begin, std::size_t end, const std::function<void(std::size_t)>& body);

} // namespace platform
