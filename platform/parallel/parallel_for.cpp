#include "platform/parallel/parallel_for.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace platform {

void ParallelFor(std::size_t begin, std::size_t end, const std::function<void(std::size_t)>& body)
{
    if (begin >= end)
        return;
    // A grain of one: callers hand in a few large chunks, not many small items.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(begin, end, 1), [&body](const tbb::blocked_range<std::size_t>& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i)
            body(i);
    });
}

} // namespace platform
