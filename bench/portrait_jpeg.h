// The large portrait the benchmarks that open a photo as a user does write at start: the
// astronaut scaled to width × width and cut to its top `height` rows (one face; lower rows may
// hold a false one), as an 8-bit JPEG.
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
                              int height)
{
    CImageDataInfo small;
    if (!facetest::LoadPhoto(astronaut, small))
        return false;
    CImageDataInfo wide(small.width, small.height, 3, 2), square;
    if (!wide.ConvertColors(small, 0, 0, nullptr, nullptr) ||
        !ImageProcess::ResizeImage(wide, square, width, width, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr))
        return false;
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
    for (int y = 0; y < height; ++y) {
        const auto* p = reinterpret_cast<const std::uint16_t*>(square.GetPixelPtr(0, y));
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<std::uint8_t>(p[i] >> 8);
        if (!Succeeded(frame->WritePixels(1, static_cast<std::uint32_t>(row.size()), row.size(), row.data())))
            return false;
    }
    return Succeeded(frame->Commit()) && Succeeded(encoder->Commit());
}

} // namespace benchphoto
