#include "foundation/scrambled_codec.h"

namespace {

constexpr std::uint8_t Header[ScrambleHeaderSize] = {'e', 'n', 'c', 0};

// 1 to 7, never 0, so that no byte is stored as it is.
unsigned Rotation(std::size_t position, std::size_t length) { return 1 + static_cast<unsigned>((position * 5 + length * 3) % 7); }

std::uint8_t RotateLeft(std::uint8_t v, unsigned n) { return static_cast<std::uint8_t>(v << n | v >> (8 - n)); }
std::uint8_t RotateRight(std::uint8_t v, unsigned n) { return static_cast<std::uint8_t>(v >> n | v << (8 - n)); }

} // namespace

bool ScrambleData(std::vector<std::uint8_t>& out, const void* data, std::size_t length)
{
    out.clear();
    if (!data || length == 0)
        return false;
    const auto* in = static_cast<const std::uint8_t*>(data);
    out.assign(Header, Header + ScrambleHeaderSize);
    out.resize(ScrambleHeaderSize + length);
    for (std::size_t i = 0; i < length; ++i)
        out[ScrambleHeaderSize + i] = RotateLeft(in[i], Rotation(i, length));
    return true;
}

bool UnscrambleData(std::vector<std::uint8_t>& out, const void* data, std::size_t length)
{
    out.clear();
    if (!data || length <= ScrambleHeaderSize)
        return false;
    const auto* in = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < ScrambleHeaderSize; ++i)
        if (in[i] != Header[i])
            return false;
    const std::size_t payload = length - ScrambleHeaderSize;
    out.resize(payload);
    for (std::size_t i = 0; i < payload; ++i)
        out[i] = RotateRight(in[ScrambleHeaderSize + i], Rotation(i, payload));
    return true;
}
