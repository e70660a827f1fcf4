// A photo of the fixtures as the view tests show it: blue, green, red at 8 or 16 bits per
// channel (16-bit values are the 8-bit ones times 257).
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/image_data_info.h"
#include "foundation/wic_wrappers.h"
#include "platform/imaging/codecs/codec.h"

namespace viewtest {

inline bool LoadPngPhoto(const std::filesystem::path& path, CImageDataInfo& image, int bytes)
{
    using namespace platform::codecs;
    std::shared_ptr<const std::vector<std::uint8_t>> data;
    std::unique_ptr<ImageDecoder> decoder;
    std::unique_ptr<FrameDecoder> frame;
    if (Failed(ReadFileBytes(path, data)) || Failed(OpenDecoder(Container::Png, data, decoder)) ||
        Failed(decoder->GetFrame(0, frame)))
        return false;
    CWICFormatConverter converter;
    if (Failed(converter.Create(std::shared_ptr<platform::BitmapSource>(std::move(frame)))))
        return false;
    const std::uint32_t w = converter.width, h = converter.height;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
    if (Failed(converter.object->CopyPixels(nullptr, w * 4, static_cast<std::uint32_t>(rows.size()), rows.data())) ||
        !image.New(static_cast<int>(w), static_cast<int>(h), 3, bytes))
        return false;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* from = &rows[(static_cast<std::size_t>(y) * w + x) * 4];
            unsigned char* to = image.GetPixelPtr(static_cast<int>(x), static_cast<int>(y));
            for (int c = 0; c < 3; ++c) {
                if (bytes == 1)
                    to[c] = from[c];
                else
                    reinterpret_cast<std::uint16_t*>(to)[c] = static_cast<std::uint16_t>(from[c] * 257);
            }
        }
    return true;
}

} // namespace viewtest
