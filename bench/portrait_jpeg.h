// The large portrait the benchmarks that open a photo as a user does write at start, as an
// 8-bit JPEG of width × height: the astronaut scaled to side × side, at the top left when it is
// as wide as the photo (cut to its top rows: one face; lower rows may hold a false one), else
// centred on a flat grey-blue ground.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/image_data_info.h"
#include "imageprocess/resize.h"
#include "platform/imaging/codecs/codec.h"
#include "tests/face/test_photos.h"

namespace benchphoto {

inline bool WritePortraitJpeg(const std::filesystem::path& astronaut, const std::filesystem::path& to, int width,
                              int height, int side)
{
    CImageDataInfo small;
    if (!facetest::LoadPhoto(astronaut, small))
        return false;
    CImageDataInfo wide(small.width, small.height, 3, 2), square;
    if (!wide.ConvertColors(small, 0, 0, nullptr, nullptr) ||
        !ImageProcess::ResizeImage(wide, square, side, side, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr))
        return false;
    const int left = side >= width ? 0 : (width - side) / 2, top = side >= width ? 0 : (height - side) / 2;
    using namespace platform::codecs;
    std::unique_ptr<ImageEncoder> encoder;
    std::unique_ptr<OutputStream> stream;
    std::unique_ptr<FrameEncoder> frame;
    std::unique_ptr<EncoderOptions> options;
    platform::PixelFormat layout = platform::PixelFormat::Format24bppBGR;
    if (!Succeeded(CreateEncoder(Container::Jpeg, encoder)) || !Succeeded(CreateFileStream(to, stream)) ||
        !Succeeded(encoder->Initialize(std::move(stream))) || !Succeeded(encoder->CreateNewFrame(frame, options)) ||
        !Succeeded(frame->Initialize(options.get())) ||
        !Succeeded(frame->SetSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) ||
        !Succeeded(frame->SetPixelLayout(layout)) || layout != platform::PixelFormat::Format24bppBGR)
        return false;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    constexpr std::uint8_t kGround[3] = {150, 120, 100}; // blue, green, red
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const std::uint16_t*>(square.GetPixelPtr(x - left, y - top));
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(x) * 3 + c] =
                    p != nullptr ? static_cast<std::uint8_t>(p[c] >> 8) : kGround[c];
        }
        if (!Succeeded(frame->WritePixels(1, static_cast<std::uint32_t>(row.size()), row.size(), row.data())))
            return false;
    }
    return Succeeded(frame->Commit()) && Succeeded(encoder->Commit());
}

} // namespace benchphoto
