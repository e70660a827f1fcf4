// Filling the missing entries of a closed ring of values (an outline's samples, the ratios
// around a blemish) linearly from the nearest present entries on either side, around the end.
#pragma once

#include <cstddef>
#include <vector>

namespace ImageProcess {

// For every missing entry m between the present entries `before` and `after` (going forward,
// possibly around the end), calls fill(m, before, after, h, l, span): span is the number of
// steps from `before` to `after`, h the steps from `before` to m and l those from m to
// `after`. With one present entry, it is both ends (span = the ring's size). False, with
// nothing called, when no entry is present.
template <typename Fill>
bool FillRingGaps(const std::vector<char>& present, Fill fill)
{
    const std::size_t n = present.size();
    std::size_t first = 0;
    while (first < n && !present[first])
        ++first;
    if (first == n)
        return false;
    std::size_t before = first;
    do {
        std::size_t span = 1;
        while (!present[(before + span) % n])
            ++span;
        const std::size_t after = (before + span) % n;
        for (std::size_t h = 1; h < span; ++h)
            fill((before + h) % n, before, after, h, span - h, span);
        before = after;
    } while (before != first);
    return true;
}

} // namespace ImageProcess
