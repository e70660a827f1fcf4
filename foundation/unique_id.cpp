#include "foundation/unique_id.h"

#include <cstdio>
#include <cstring>

#include "platform/system/hex.h"

namespace {

using platform::HexValue;

// Digits [first, first + count) of a text already checked to be hexadecimal.
std::uint32_t ParseHex(const char* text, int first, int count)
{
    std::uint32_t value = 0;
    for (int i = first; i < first + count; ++i)
        value = value << 4 | static_cast<std::uint32_t>(HexValue(text[i]));
    return value;
}

} // namespace

const char* UniqueID::ToString()
{
    std::snprintf(text, sizeof text, "%.8X-%.4X-%.4X-%.2X%.2X-%.2X%.2X%.2X%.2X%.2X%.2X", guid.Data1,
                  unsigned(guid.Data2), unsigned(guid.Data3), unsigned(guid.Data4[0]), unsigned(guid.Data4[1]),
                  unsigned(guid.Data4[2]), unsigned(guid.Data4[3]), unsigned(guid.Data4[4]), unsigned(guid.Data4[5]),
                  unsigned(guid.Data4[6]), unsigned(guid.Data4[7]));
    return text;
}

bool UniqueID::FromString(const char* source)
{
    guid = GUID{};
    if (!source || std::strlen(source) != 36)
        return false;
    for (int i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? source[i] != '-' : HexValue(source[i]) < 0)
            return false;
    }
    guid.Data1 = ParseHex(source, 0, 8);
    guid.Data2 = static_cast<std::uint16_t>(ParseHex(source, 9, 4));
    guid.Data3 = static_cast<std::uint16_t>(ParseHex(source, 14, 4));
    guid.Data4[0] = static_cast<std::uint8_t>(ParseHex(source, 19, 2));
    guid.Data4[1] = static_cast<std::uint8_t>(ParseHex(source, 21, 2));
    for (int i = 0; i < 6; ++i)
        guid.Data4[2 + i] = static_cast<std::uint8_t>(ParseHex(source, 24 + 2 * i, 2));
    return true;
}

const UniqueID& ZeroUniqueID()
{
    static const UniqueID zero;
    return zero;
}

const UniqueID& NullUniqueID()
{
    static const UniqueID null = [] {
        UniqueID id;
        id.FromString("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
        return id;
    }();
    return null;
}
