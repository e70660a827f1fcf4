#include "tests/support/photo_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/test_support.h"

namespace testsupport {

using namespace platform;

FramePreparation WithMetadata(std::function<void(metadata::MetadataQueryWriter&)> fill)
{
    return [fill = std::move(fill)](codecs::FrameEncoder& frame) {
        std::shared_ptr<metadata::MetadataQueryWriter> writer;
        ASSERT_TRUE(Succeeded(metadata::GetMetadataQueryWriter(frame, writer)));
        fill(*writer);
    };
}

void WritePhoto(const std::filesystem::path& path, codecs::Container container, std::uint32_t width,
                std::uint32_t height, const PixelPattern& pattern, const FramePreparation& prepare)
{
    std::unique_ptr<codecs::ImageEncoder> encoder;
    ASSERT_TRUE(Succeeded(codecs::CreateEncoder(container, encoder)));
    std::unique_ptr<codecs::OutputStream> stream;
    ASSERT_TRUE(Succeeded(codecs::CreateFileStream(path, stream)));
    ASSERT_TRUE(Succeeded(encoder->Initialize(std::move(stream))));
    std::unique_ptr<codecs::FrameEncoder> frame;
    std::unique_ptr<codecs::EncoderOptions> options;
    ASSERT_TRUE(Succeeded(encoder->CreateNewFrame(frame, options)));
    ASSERT_TRUE(Succeeded(frame->Initialize(options.get())));
    ASSERT_TRUE(Succeeded(frame->SetSize(width, height)));
    PixelFormat layout = PixelFormat::Format24bppBGR;
    ASSERT_TRUE(Succeeded(frame->SetPixelLayout(layout)));
    ASSERT_EQ(layout, PixelFormat::Format24bppBGR);
    if (prepare)
        prepare(*frame);
    const std::uint32_t stride = width * 3;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &rows[static_cast<std::size_t>(y) * stride + x * 3];
            if (pattern) {
                pattern(x, y, p);
            } else {
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>((static_cast<std::size_t>(y) * stride + x * 3 + k) * 7);
            }
        }
    }
    ASSERT_TRUE(Succeeded(frame->WritePixels(height, stride, rows.size(), rows.data())));
    ASSERT_TRUE(Succeeded(frame->Commit()));
    ASSERT_TRUE(Succeeded(encoder->Commit()));
}

std::unique_ptr<codecs::FrameDecoder> DecodePhoto(const std::filesystem::path& path, codecs::Container container)
{
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::unique_ptr<codecs::ImageDecoder> decoder;
    std::unique_ptr<codecs::FrameDecoder> frame;
    if (Failed(codecs::ReadFileBytes(path, bytes)) || Failed(codecs::OpenDecoder(container, bytes, decoder)) ||
        Failed(decoder->GetFrame(0, frame)))
        return nullptr;
    return frame;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const std::filesystem::path& ExifToolPath()
{
    static const std::filesystem::path path = "/usr/bin/exiftool";
    return path;
}

bool HaveExifTool() { return std::filesystem::exists(ExifToolPath()); }

std::string RunExifTool(const std::vector<std::string>& arguments)
{
    std::string output;
    EXPECT_EQ(RunProgram(ExifToolPath(), arguments, &output), 0) << output;
    return output;
}

} // namespace testsupport
