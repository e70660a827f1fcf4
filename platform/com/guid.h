// Identifiers of 128 bits in the usual four-field form, for the things the imaging layer
// names by identifier: containers and metadata formats. The all-zero value means "none".
#pragma once

#include <cstdint>

namespace platform {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    constexpr bool IsNull() const { return *this == Guid{}; }
    friend constexpr bool operator==(const Guid& a, const Guid& b)
    {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.data4[i] != b.data4[i])
                return false;
        return true;
    }
};

} // namespace platform
