// Reads two photo files back through the codecs and compares them:
// "photo_compare_check <original> <saved> [<side-by-side png>]" prints
// "size <width> <height> changed <pixels> max <levels> box <left> <top> <right> <bottom>"
// when both decode at the same size (pixels whose colour differs, the largest difference of
// one sample, and the smallest rectangle, right and bottom inclusive, holding every pixel that
// differs by more than 2 levels: "box none" without one), and writes the two photos beside
// each other when a picture is asked for. Exits 1 when either does not decode or the sizes
// differ.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/imaging_factory.h"

namespace {

namespace codecs = platform::codecs;

struct Photo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bgr; // rows of width * 3 bytes
};

bool ReadPhoto(const char* path, Photo& photo)
{
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    if (!Succeeded(codecs::ReadFileBytes(path, bytes)))
        return false;
    for (const codecs::Container container :
         {codecs::Container::Png, codecs::Container::Jpeg, codecs::Container::Tiff, codecs::Container::Bmp}) {
        std::unique_ptr<codecs::ImageDecoder> decoder;
        if (!Succeeded(codecs::OpenDecoder(container, bytes, decoder)))
            continue;
        std::unique_ptr<codecs::FrameDecoder> frame;
        if (!Succeeded(decoder->GetFrame(0, frame)))
            return false;
        photo.width = frame->Width();
        photo.height = frame->Height();
        std::shared_ptr<platform::FormatConverter> converter;
        if (!Succeeded(platform::ImagingFactory::Instance().CreateFormatConverter(converter)) ||
            !Succeeded(converter->Initialize(std::shared_ptr<platform::BitmapSource>(std::move(frame)),
                                             platform::PixelFormat::Format24bppBGR)))
            return false;
        const std::uint32_t stride = photo.width * 3;
        photo.bgr.resize(std::size_t(stride) * photo.height);
        return Succeeded(converter->CopyPixels(nullptr, stride, static_cast<std::uint32_t>(photo.bgr.size()),
                                               photo.bgr.data()));
    }
    return false;
}

bool WriteSideBySide(const Photo& left, const Photo& right, const char* path)
{
    const std::uint32_t gap = 8, width = left.width * 2 + gap, height = left.height;
    std::vector<std::uint8_t> rows(std::size_t(width) * height * 3, 255);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::copy_n(&left.bgr[std::size_t(y) * left.width * 3], left.width * 3, &rows[std::size_t(y) * width * 3]);
        std::copy_n(&right.bgr[std::size_t(y) * right.width * 3], right.width * 3,
                    &rows[(std::size_t(y) * width + left.width + gap) * 3]);
    }
    std::unique_ptr<codecs::ImageEncoder> encoder;
    std::unique_ptr<codecs::OutputStream> stream;
    std::unique_ptr<codecs::FrameEncoder> frame;
    std::unique_ptr<codecs::EncoderOptions> options;
    platform::PixelFormat layout = platform::PixelFormat::Format24bppBGR;
    return Succeeded(codecs::CreateEncoder(codecs::Container::Png, encoder)) &&
           Succeeded(codecs::CreateFileStream(path, stream)) && Succeeded(encoder->Initialize(std::move(stream))) &&
           Succeeded(encoder->CreateNewFrame(frame, options)) && Succeeded(frame->Initialize(options.get())) &&
           Succeeded(frame->SetSize(width, height)) && Succeeded(frame->SetPixelLayout(layout)) &&
           layout == platform::PixelFormat::Format24bppBGR &&
           Succeeded(frame->WritePixels(height, width * 3, rows.size(), rows.data())) && Succeeded(frame->Commit()) &&
           Succeeded(encoder->Commit());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: photo_compare_check <original> <saved> [<side-by-side png>]\n";
        return 2;
    }
    Photo original, saved;
    if (!ReadPhoto(argv[1], original) || !ReadPhoto(argv[2], saved)) {
        std::cout << "unreadable\n";
        return 1;
    }
    if (original.width != saved.width || original.height != saved.height) {
        std::cout << "size " << saved.width << " " << saved.height << " not " << original.width << " "
                  << original.height << "\n";
        return 1;
    }
    std::size_t changed = 0;
    int largest = 0;
    // Beyond rounding: more than 2 levels.
    std::int64_t left = original.width, top = original.height, right = -1, bottom = -1;
    for (std::size_t at = 0; at < original.bgr.size(); at += 3) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(original.bgr[at + c]) - int(saved.bgr[at + c])));
        changed += most > 0;
        largest = std::max(largest, most);
        if (most > 2) {
            const std::int64_t pixel = static_cast<std::int64_t>(at / 3);
            const std::int64_t x = pixel % original.width, y = pixel / original.width;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (argc == 4 && !WriteSideBySide(original, saved, argv[3])) {
        std::cerr << "cannot write " << argv[3] << "\n";
        return 3;
    }
    std::cout << "size " << saved.width << " " << saved.height << " changed " << changed << " max " << largest
              << " box ";
    if (right < 0)
        std::cout << "none\n";
    else
        std::cout << left << " " << top << " " << right << " " << bottom << "\n";
    return 0;
}
