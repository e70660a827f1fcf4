// Hexadecimal digits as texts of numbers and escapes spell them: one digit's value, and a
// byte written as '%' and two upper-case digits.
#pragma once

#include <string>

namespace platform {

// 0 to 15 for 0-9, a-f and A-F; -1 for any other character.
constexpr int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline void AppendPercentByte(std::string& out, unsigned char byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '%';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

} // namespace platform
