// Text built inside a signal handler: a fixed buffer filled without allocation, locale or
// stdio, so it may be used where only async-signal-safe work is allowed. Text that does not
// fit is cut; the buffer always holds a terminated string.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class SignalSafeText {
public:
    SignalSafeText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity)
    {
        if (capacity_ > 0)
            buffer_[0] = '\0';
    }

    SignalSafeText& Append(const char* text)
    {
        while (text && *text)
            Put(*text++);
        return *this;
    }

    // Upper-case hexadecimal, zero-padded to `digits` (more digits when the value needs them).
    SignalSafeText& AppendHex(std::uint64_t value, int digits)
    {
        char reversed[16];
        int n = 0;
        do {
            reversed[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0 && n < 16);
        for (int pad = digits - n; pad > 0; --pad)
            Put('0');
        while (n > 0)
            Put(reversed[--n]);
        return *this;
    }

    SignalSafeText& AppendDecimal(std::int64_t value, int digits = 0)
    {
        std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        if (value < 0)
            Put('-');
        char reversed[20];
        int n = 0;
        do {
            reversed[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        for (int pad = digits - n; pad > 0; --pad)
            Put('0');
        while (n > 0)
            Put(reversed[--n]);
        return *this;
    }

    const char* Text() const { return buffer_; }
    std::size_t Length() const { return length_; }
    void Clear()
    {
        length_ = 0;
        if (capacity_ > 0)
            buffer_[0] = '\0';
    }

private:
    void Put(char c)
    {
        if (length_ + 1 >= capacity_)
            return;
        buffer_[length_++] = c;
        buffer_[length_] = '\0';
    }

    char* buffer_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

} // namespace platform
