// 128-bit identifiers in the layout the program's files and records use, and fresh random
// ones from the system's random source.
#pragma once

#include <cstdint>

#include "platform/result.h"

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

bool operator==(const GUID& a, const GUID& b);

namespace platform {

// A version-4 (random) identifier; its text form reads like the system generator's.
HRESULT CreateGuid(GUID& out);

} // namespace platform
