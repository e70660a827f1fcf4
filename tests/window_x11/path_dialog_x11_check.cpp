// The file dialog of desktops without zenity on an X display. "run <status file> <folder>"
// asks for a photo to open from the folder and writes "chosen <path>" or "cancelled" to the
// status file; "png <xwd file> <png file> <x> <y> <width> <height>" writes that part of a
// screen dump as a PNG picture.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/appkit/file_dialog.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/window/backend.h"

namespace {

int Run(const char* statusPath, const char* folder)
{
    std::ofstream status(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    platform::appkit::FileDialogRequest request;
    request.kind = platform::appkit::FileDialogKind::Open;
    request.initialFolder = folder;
    request.flags = OFN_FILEMUSTEXIST;
    status << "asking" << std::endl;
    const auto chosen = platform::appkit::ShowFileDialog(request);
    status << (chosen ? "chosen " + chosen->front() : std::string("cancelled")) << std::endl;
    return 0;
}

std::uint32_t Big32(const std::vector<unsigned char>& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

int Png(const char* xwdPath, const char* pngPath, int left, int top, int width, int height)
{
    std::ifstream in(xwdPath, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100 || width <= 0 || height <= 0)
        return 4;
    // The dump's header: 25 big-endian 32-bit fields, then the window name, then the colours.
    const std::uint32_t headerSize = Big32(b, 0), screenWidth = Big32(b, 16), screenHeight = Big32(b, 20);
    const std::uint32_t byteOrder = Big32(b, 28), bitsPerPixel = Big32(b, 44), bytesPerLine = Big32(b, 48);
    const std::uint32_t colours = Big32(b, 76);
    if (bitsPerPixel != 32 || left < 0 || top < 0 || std::uint32_t(left + width) > screenWidth ||
        std::uint32_t(top + height) > screenHeight)
        return 5;
    const std::uint32_t stride = std::uint32_t(width) * 3;
    std::vector<std::uint8_t> rows(std::size_t(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = headerSize + std::size_t(colours) * 12 + std::size_t(top + y) * bytesPerLine +
                                   std::size_t(left + x) * 4;
            if (at + 4 > b.size())
                return 6;
            // Blue, green, red in memory for the usual 24-bit depth, least significant first.
            const std::uint8_t* p = &b[at];
            std::uint8_t* out = &rows[std::size_t(y) * stride + std::size_t(x) * 3];
            if (byteOrder == 0) {
                out[0] = p[0], out[1] = p[1], out[2] = p[2];
            } else {
                out[0] = p[3], out[1] = p[2], out[2] = p[1];
            }
        }

    using namespace platform::codecs;
    std::unique_ptr<OutputStream> stream;
    std::unique_ptr<ImageEncoder> encoder;
    std::unique_ptr<FrameEncoder> frame;
    std::unique_ptr<EncoderOptions> options;
    platform::PixelFormat layout = platform::PixelFormat::Format24bppBGR;
    if (!Succeeded(CreateFileStream(pngPath, stream)) || !Succeeded(CreateEncoder(Container::Png, encoder)) ||
        !Succeeded(encoder->Initialize(std::move(stream))) || !Succeeded(encoder->CreateNewFrame(frame, options)) ||
        !Succeeded(frame->Initialize(options.get())) || !Succeeded(frame->SetSize(width, height)) ||
        !Succeeded(frame->SetPixelLayout(layout)) || layout != platform::PixelFormat::Format24bppBGR ||
        !Succeeded(frame->WritePixels(height, stride, rows.size(), rows.data())) || !Succeeded(frame->Commit()) ||
        !Succeeded(encoder->Commit()))
        return 7;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc == 4)
        return Run(argv[2], argv[3]);
    if (mode == "png" && argc == 8)
        return Png(argv[2], argv[3], std::stoi(argv[4]), std::stoi(argv[5]), std::stoi(argv[6]), std::stoi(argv[7]));
    std::cerr << "usage: " << argv[0] << " run <status file> <folder> | png <xwd> <png> <x> <y> <width> <height>\n";
    return 1;
}
