// Reads an X screen dump (xwd) of the program in face-point fitting and prints
// "markers <count> <left> <top> <right> <bottom>": how many pixels have the face point
// markers' and outlines' green (green well above red and blue) and the box they span.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t Big32(const std::vector<unsigned char>& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::uint32_t Channel(std::uint32_t value, std::uint32_t mask)
{
    if (!mask)
        return 0;
    std::uint32_t shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return (value & mask) >> shift;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: document_x11_check <xwd file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100)
        return 4;
    // The dump's header: 25 big-endian 32-bit fields, then the window name, then the colours.
    const std::uint32_t headerSize = Big32(b, 0), width = Big32(b, 16), height = Big32(b, 20);
    const std::uint32_t byteOrder = Big32(b, 28), bitsPerPixel = Big32(b, 44), bytesPerLine = Big32(b, 48);
    const std::uint32_t redMask = Big32(b, 56), greenMask = Big32(b, 60), blueMask = Big32(b, 64);
    const std::uint32_t colours = Big32(b, 76);
    if (bitsPerPixel != 32)
        return 5;
    const std::size_t pixels = headerSize + std::size_t(colours) * 12;
    if (pixels + std::size_t(height) * bytesPerLine > b.size())
        return 6;
    long count = 0;
    std::uint32_t left = width, top = height, right = 0, bottom = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = pixels + std::size_t(y) * bytesPerLine + std::size_t(x) * 4;
            const std::uint32_t v = byteOrder == 0
                                        ? (b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24)
                                        : Big32(b, at);
            const int r = int(Channel(v, redMask)), g = int(Channel(v, greenMask)), bl = int(Channel(v, blueMask));
            if (g >= 80 && g >= r + 40 && g >= bl + 40) {
                ++count;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    std::printf("markers %ld %u %u %u %u\n", count, count ? left : 0, count ? top : 0, right, bottom);
    return 0;
}
