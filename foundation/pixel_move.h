// Moving whole pixels between image rows. A move copies exactly the pixel's own bytes, never
// a wider block, so it writes neither into the neighbouring pixel nor past the end of a row,
// whatever the channel count and sample size (1 to 16 bytes and beyond).
#pragma once

#include <cstddef>
#include <cstring>

// Copies one pixel of `pixelBytes` bytes; source and destination must not overlap.
inline void MovePixel(unsigned char* to, const unsigned char* from, std::size_t pixelBytes)
{
    // Fixed sizes let the compiler turn the copy into one or two plain loads and stores.
    switch (pixelBytes) {
    case 1: to[0] = from[0]; return;
    case 2: std::memcpy(to, from, 2); return;
    case 3: std::memcpy(to, from, 3); return;
    case 4: std::memcpy(to, from, 4); return;
    case 6: std::memcpy(to, from, 6); return;
    case 8: std::memcpy(to, from, 8); return;
    case 12: std::memcpy(to, from, 12); return;
    case 16: std::memcpy(to, from, 16); return;
    default: std::memcpy(to, from, pixelBytes); return;
    }
}

// Copies `count` pixels from `from` to `to`, stepping each side by its own pixel pitch in
// bytes (negative to walk a row backwards, as a mirror does).
inline void MovePixels(unsigned char* to, std::ptrdiff_t toStep, const unsigned char* from, std::ptrdiff_t fromStep,
                       std::size_t count, std::size_t pixelBytes)
{
    for (std::size_t i = 0; i < count; ++i) {
        MovePixel(to, from, pixelBytes);
        to += toStep;
        from += fromStep;
    }
}
