// The system's integer point: a pixel position in image or window coordinates. Face landmark
// points and the outlines drawn through them are lists of these.
#pragma once

#include <cstdint>

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
