#include "tests/support/photo_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

void WriteAlphaPhoto(const std::filesystem::path& path, codecs::Container container, std::uint32_t width,
                     std::uint32_t height, const std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)>& alphaAt)
{
    std::unique_ptr<codecs::ImageEncoder> encoder;
    ASSERT_TRUE(Succeeded(codecs::CreateEncoder(container, encoder)));
    std::unique_ptr<codecs::OutputStream> stream;
    ASSERT_TRUE(Succeeded(codecs::CreateFileStream(path, stream)));
    ASSERT_TRUE(Succeeded(encoder->Initialize(std::move(stream))));
    std::unique_ptr<codecs::FrameEncoder> frame;
    std::unique_ptr<codecs::EncoderOptions> options;
    ASSERT_TRUE(Succeeded(encoder->CreateNewFrame(frame, options)));
    if (container == codecs::Container::Tiff) {
        ASSERT_TRUE(Succeeded(options->Write("TiffCompressionMethod",
                                             PropVariant::UInt(VT_UI1, codecs::TiffCompressionLZW))));
    }
    ASSERT_TRUE(Succeeded(frame->Initialize(options.get())));
    ASSERT_TRUE(Succeeded(frame->SetSize(width, height)));
    PixelFormat layout = PixelFormat::Format32bppBGRA;
    ASSERT_TRUE(Succeeded(frame->SetPixelLayout(layout)));
    ASSERT_TRUE(layout == PixelFormat::Format32bppBGRA || layout == PixelFormat::Format32bppRGBA);
    const std::uint32_t stride = width * 4;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &rows[static_cast<std::size_t>(y) * stride + x * 4];
            p[0] = static_cast<std::uint8_t>(x * 8);
            p[1] = static_cast<std::uint8_t>(y * 8);
            p[2] = 0x80;
            p[3] = alphaAt(x, y);
        }
    ASSERT_TRUE(Succeeded(frame->WritePixels(height, stride, rows.size(), rows.data())));
    ASSERT_TRUE(Succeeded(frame->Commit()));
    ASSERT_TRUE(Succeeded(encoder->Commit()));
}

namespace {

std::uint32_t PngCrc(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PngChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig32(png, PngCrc(body));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(data.size() - at, 0xFFFF));
        const bool last = at + n == data.size();
        z.insert(z.end(), {static_cast<std::uint8_t>(last ? 1 : 0), static_cast<std::uint8_t>(n),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
                           static_cast<std::uint8_t>(~n >> 8)});
        z.insert(z.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : data) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, b << 16 | a);
    return z;
}

} // namespace

void WritePalettePng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                     std::uint32_t colours)
{
    ASSERT_TRUE(colours >= 1 && colours <= 256);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {8, 3, 0, 0, 0});
    PngChunk(png, "IHDR", header);
    std::vector<std::uint8_t> palette;
    for (std::uint32_t i = 0; i < colours; ++i)
        palette.insert(palette.end(), {static_cast<std::uint8_t>(37 * i), static_cast<std::uint8_t>(91 * i),
                                       static_cast<std::uint8_t>(255 - i)});
    PngChunk(png, "PLTE", palette);
    std::vector<std::uint8_t> rows;
    rows.reserve(static_cast<std::size_t>(width + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0); // no filter
        for (std::uint32_t x = 0; x < width; ++x)
            rows.push_back(static_cast<std::uint8_t>((x + 2 * y) % colours));
    }
    PngChunk(png, "IDAT", StoredZlib(rows));
    PngChunk(png, "IEND", {});
    WriteBytes(path, png);
}

void WriteTiffPages(const std::filesystem::path& path, int pages, std::uint32_t width, std::uint32_t height,
                    const std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)>& alphaAt)
{
    std::vector<std::uint8_t> file = {'I', 'I', 42, 0, 0, 0, 0, 0};
    const auto put16 = [&](std::size_t at, std::uint32_t v) {
        file[at] = static_cast<std::uint8_t>(v);
        file[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    const std::uint32_t samples = alphaAt ? 4 : 3;
    std::size_t link = 4; // where the offset of the next directory goes
    const std::uint32_t pixelBytes = width * height * samples;
    for (int page = 0; page < pages; ++page) {
        const auto pixels = static_cast<std::uint32_t>(file.size());
        for (std::uint32_t i = 0; i < pixelBytes; ++i) {
            const std::uint32_t pixel = i / samples;
            file.push_back(alphaAt && i % samples == 3 ? alphaAt(pixel % width, pixel / width)
                                                       : static_cast<std::uint8_t>(i * 5 + page * 90));
        }
        if (file.size() % 2)
            file.push_back(0);
        const auto bits = static_cast<std::uint32_t>(file.size());
        for (std::uint32_t i = 0; i < samples; ++i)
            file.insert(file.end(), {8, 0});
        const auto directory = static_cast<std::uint32_t>(file.size());
        put32(link, directory);
        // Tag, type (3 SHORT, 4 LONG), count, value; the extra sample, when there, is
        // unassociated alpha.
        std::vector<std::array<std::uint32_t, 4>> entries = {
            {256, 4, 1, width},  {257, 4, 1, height},  {258, 3, samples, bits}, {259, 3, 1, 1},
            {262, 3, 1, 2},      {273, 4, 1, pixels},  {277, 3, 1, samples},    {278, 4, 1, height},
            {279, 4, 1, pixelBytes}, {284, 3, 1, 1}};
        if (alphaAt)
            entries.push_back({338, 3, 1, 2});
        file.resize(file.size() + 2 + entries.size() * 12 + 4, 0);
        put16(directory, static_cast<std::uint32_t>(entries.size()));
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const std::size_t at = directory + 2 + e * 12;
            put16(at, entries[e][0]);
            put16(at + 2, entries[e][1]);
            put32(at + 4, entries[e][2]);
            if (entries[e][1] == 3 && entries[e][2] == 1)
                put16(at + 8, entries[e][3]);
            else
                put32(at + 8, entries[e][3]);
        }
        link = directory + 2 + entries.size() * 12;
    }
    WriteBytes(path, file);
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

void WriteJpegWithApp1(const std::filesystem::path& path, const std::vector<std::vector<std::uint8_t>>& segments)
{
    WritePhoto(path, platform::codecs::Container::Jpeg);
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    std::vector<std::uint8_t> added;
    for (const std::vector<std::uint8_t>& data : segments) {
        ASSERT_LE(data.size(), 0xFFFFu - 2);
        const std::size_t length = data.size() + 2;
        added.insert(added.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
        added.insert(added.end(), data.begin(), data.end());
    }
    bytes.insert(bytes.begin() + 2, added.begin(), added.end());
    WriteBytes(path, bytes);
}

std::vector<std::uint8_t> XmpApp1(const std::string& packet)
{
    static constexpr char kId[] = "http://ns.adobe.com/xap/1.0/"; // with its NUL
    const std::string data = std::string(kId, sizeof(kId)) + packet;
    return std::vector<std::uint8_t>(data.begin(), data.end());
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
