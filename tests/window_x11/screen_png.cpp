// Turns a screen dump of the X server (xwd -root) into a PNG picture, the whole screen or a
// rectangle of it: "screen_png <xwd file> <png file> [<x> <y> <width> <height>]". The window
// tests use it (through screens.sh) to leave build/test/screens/<name>.png for people to see.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/imaging/codecs/codec.h"
#include "tests/window_x11/xwd_image.h"

namespace {

int Convert(const char* xwdPath, const char* pngPath, int x, int y, int width, int height)
{
    xwd::Image screen;
    if (!xwd::Read(xwdPath, screen)) {
        std::cerr << "not a screen dump of 24 or 32 bits a pixel: " << xwdPath << "\n";
        return 2;
    }
    const int screenWidth = static_cast<int>(screen.width), screenHeight = static_cast<int>(screen.height);
    if (width <= 0 || height <= 0) {
        x = y = 0;
        width = screenWidth;
        height = screenHeight;
    }
    x = std::clamp(x, 0, screenWidth - 1);
    y = std::clamp(y, 0, screenHeight - 1);
    width = std::min(width, screenWidth - x);
    height = std::min(height, screenHeight - y);
    std::vector<std::uint8_t> rows(std::size_t(width) * height * 3);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const std::uint32_t v = screen.At(static_cast<std::uint32_t>(x + column), static_cast<std::uint32_t>(y + row));
            std::uint8_t* out = &rows[(std::size_t(row) * width + column) * 3];
            out[0] = static_cast<std::uint8_t>(v);
            out[1] = static_cast<std::uint8_t>(v >> 8);
            out[2] = static_cast<std::uint8_t>(v >> 16);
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
