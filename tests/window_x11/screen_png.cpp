// Turns a screen dump of the X server (xwd -root) into a PNG picture, the whole screen or a
// rectangle of it: "screen_png <xwd file> <png file> [<x> <y> <width> <height>]". The window
// tests use it (through screens.sh) to leave build/test/screens/<name>.png for people to see.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imaging/codecs/codec.h"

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

int Convert(const char* xwdPath, const char* pngPath, int x, int y, int width, int height)
{
    std::ifstream in(xwdPath, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100) {
        std::cerr << "not a screen dump: " << xwdPath << "\n";
        return 2;
    }
    // The dump's header: 25 big-endian 32-bit fields, then the window name, then the colours.
    const std::uint32_t headerSize = Big32(b, 0), screenWidth = Big32(b, 16), screenHeight = Big32(b, 20);
    const std::uint32_t byteOrder = Big32(b, 28), bitsPerPixel = Big32(b, 44), bytesPerLine = Big32(b, 48);
    const std::uint32_t redMask = Big32(b, 56), greenMask = Big32(b, 60), blueMask = Big32(b, 64);
    const std::uint32_t colours = Big32(b, 76);
    // xwd packs a 24-bit screen into 3 bytes a pixel when a window of another visual (an
    // alpha one, as GTK dialogs have) is on it; 4 bytes otherwise.
    if (bitsPerPixel != 32 && bitsPerPixel != 24) {
        std::cerr << "only 24- and 32-bit screens are read\n";
        return 3;
    }
    const std::size_t pixelBytes = bitsPerPixel / 8;
    if (width <= 0 || height <= 0) {
        x = y = 0;
        width = static_cast<int>(screenWidth);
        height = static_cast<int>(screenHeight);
    }
    x = std::clamp(x, 0, static_cast<int>(screenWidth) - 1);
    y = std::clamp(y, 0, static_cast<int>(screenHeight) - 1);
    width = std::min(width, static_cast<int>(screenWidth) - x);
    height = std::min(height, static_cast<int>(screenHeight) - y);
    const std::size_t pixelsAt = headerSize + std::size_t(colours) * 12;
    std::vector<std::uint8_t> rows(std::size_t(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::size_t at =
                pixelsAt + std::size_t(y + row) * bytesPerLine + std::size_t(x + column) * pixelBytes;
            if (at + pixelBytes > b.size())
                return 4;
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < pixelBytes; ++i)
                v |= std::uint32_t(b[at + i]) << (8 * (byteOrder == 0 ? i : pixelBytes - 1 - i));
            std::uint8_t* out = &rows[(std::size_t(row) * width + column) * 3];
            out[0] = static_cast<std::uint8_t>(Channel(v, blueMask));
            out[1] = static_cast<std::uint8_t>(Channel(v, greenMask));
            out[2] = static_cast<std::uint8_t>(Channel(v, redMask));
        }
    }
    namespace codecs = platform::codecs;
    std::unique_ptr<codecs::ImageEncoder> encoder;
    std::unique_ptr<codecs::OutputStream> stream;
    std::unique_ptr<codecs::FrameEncoder> frame;
    std::unique_ptr<codecs::EncoderOptions> options;
    platform::PixelFormat layout = platform::PixelFormat::Format24bppBGR;
    const bool written =
        Succeeded(codecs::CreateEncoder(codecs::Container::Png, encoder)) &&
        Succeeded(codecs::CreateFileStream(pngPath, stream)) && Succeeded(encoder->Initialize(std::move(stream))) &&
        Succeeded(encoder->CreateNewFrame(frame, options)) && Succeeded(frame->Initialize(options.get())) &&
        Succeeded(frame->SetSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) &&
        Succeeded(frame->SetPixelLayout(layout)) && layout == platform::PixelFormat::Format24bppBGR &&
        Succeeded(frame->WritePixels(static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(width) * 3,
                                     rows.size(), rows.data())) &&
        Succeeded(frame->Commit()) && Succeeded(encoder->Commit());
    if (!written) {
        std::cerr << "cannot write " << pngPath << "\n";
        return 5;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3)
        return Convert(argv[1], argv[2], 0, 0, 0, 0);
    if (argc == 7)
        return Convert(argv[1], argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    std::cerr << "usage: screen_png <xwd file> <png file> [<x> <y> <width> <height>]\n";
    return 1;
}
