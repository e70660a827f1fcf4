// An X screen dump (xwd) read into memory, for the check programs that look
// at what a window test put on the screen.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace xwd {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> rgb; // 0xRRGGBB, rows top-down
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return rgb[std::size_t(y) * width + x]; }
};

inline std::uint32_t Big32(const std::vector<unsigned char>& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

inline std::uint32_t Channel(std::uint32_t value, std::uint32_t mask)
{
    if (!mask)
        return 0;
    std::uint32_t shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return (value & mask) >> shift;
}

// False for a file that is not a dump of 24 or 32 bits a pixel or is cut short. xwd packs a
// 24-bit screen into 3 bytes a pixel when a window of another visual (an alpha one, as GTK
// dialogs have) is on it; 4 bytes otherwise.
inline bool Read(const char* path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100)
        return false;
    // The header: 25 big-endian 32-bit fields, then the window name, then the colours.
    const std::uint32_t headerSize = Big32(b, 0), width = Big32(b, 16), height = Big32(b, 20);
    const std::uint32_t byteOrder = Big32(b, 28), bitsPerPixel = Big32(b, 44), bytesPerLine = Big32(b, 48);
    const std::uint32_t redMask = Big32(b, 56), greenMask = Big32(b, 60), blueMask = Big32(b, 64);
    const std::uint32_t colours = Big32(b, 76);
    if (bitsPerPixel != 32 && bitsPerPixel != 24)
        return false;
    const std::size_t pixelBytes = bitsPerPixel / 8;
    const std::size_t pixels = headerSize + std::size_t(colours) * 12;
    if (height && pixels + std::size_t(height - 1) * bytesPerLine + std::size_t(width) * pixelBytes > b.size())
        return false;
    image.width = width;
    image.height = height;
    image.rgb.resize(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = pixels + std::size_t(y) * bytesPerLine + std::size_t(x) * pixelBytes;
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < pixelBytes; ++i)
                v |= std::uint32_t(b[at + i]) << (8 * (byteOrder == 0 ? i : pixelBytes - 1 - i));
            image.rgb[std::size_t(y) * width + x] =
                Channel(v, redMask) << 16 | Channel(v, greenMask) << 8 | Channel(v, blueMask);
        }
    return true;
}

} // namespace xwd
