#include "tests/imagefile/photo_test_support.h"

#include <algorithm>
#include <cstring>

#include <stdlib.h>

#include "imagefile/exiftool_driver.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/metadata/metadata.h"
#include "tests/support/photo_files.h"

namespace phototest {

std::vector<std::string> PhotoFolder::TempLeftovers() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "temp", ec))
        names.push_back(entry.path().filename().string());
    return names;
}

void PatientExifTool()
{
    ImageFile::ExifTool::Release();
    ImageFile::ExifToolSettings settings;
    settings.silenceLimit = 60000;
    settings.answerWait = 120000;
    settings.readyWait = 60000;
    ImageFile::ExifTool::Configure(settings);
}

void UseFakeExifTool(const std::filesystem::path& folder)
{
    setenv("FAKE_EXIFTOOL_LOG", (folder / "tool.log").c_str(), 1);
    ImageFile::ExifTool::Release();
    ImageFile::ExifToolSettings settings;
    settings.toolPath = testsupport::SourceDir() / "tests" / "imagefile" / "fake_exiftool.pl";
    settings.argumentFolder = folder / "args";
    settings.silenceLimit = 30000;
    settings.answerWait = 60000;
    ImageFile::ExifTool::Configure(settings);
}

std::size_t MakerNoteTags(const std::string& path)
{
    const std::string said = testsupport::RunExifTool({"-a", "-G0", "-s", "-MakerNotes:all", path});
    return static_cast<std::size_t>(std::count(said.begin(), said.end(), '\n'));
}

CImageDataInfo PatternImage(std::int32_t width, std::int32_t height, std::int32_t bytes)
{
    CImageDataInfo image(width, height, 3, bytes);
    for (std::int32_t y = 0; y < height; ++y) {
        unsigned char* row = image.GetPixelPtr(0, y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t values[3] = {static_cast<std::uint32_t>(x * 255 / std::max(1, width - 1)),
                                             static_cast<std::uint32_t>(y * 255 / std::max(1, height - 1)),
                                             static_cast<std::uint32_t>((x + y) % 256)};
            for (int c = 0; c < 3; ++c) {
                if (bytes == 1) {
                    row[x * 3 + c] = static_cast<unsigned char>(values[c]);
                } else {
                    const auto sample = static_cast<std::uint16_t>(values[c] * 257 + (x % 7) * 13);
                    std::memcpy(row + (x * 3 + c) * 2, &sample, 2);
                }
            }
        }
    }
    return image;
}

std::vector<std::uint8_t> UndecodableJpeg(std::uint32_t width, std::uint32_t height,
                                          const std::vector<std::uint8_t>& thumbnail, std::uint16_t orientation)
{
    testsupport::TempDir work;
    std::unique_ptr<platform::codecs::FrameDecoder> small;
    if (!thumbnail.empty()) {
        testsupport::WriteBytes(work / "thumb.jpg", thumbnail);
        small = testsupport::DecodePhoto(work / "thumb.jpg", platform::codecs::Container::Jpeg);
    }
    testsupport::WritePhoto(work / "photo.jpg", platform::codecs::Container::Jpeg, 64, 48, {},
                            [&](platform::codecs::FrameEncoder& frame) {
                                if (small)
                                    frame.SetThumbnail(*small);
                                if (orientation == 0)
                                    return;
                                std::shared_ptr<platform::metadata::MetadataQueryWriter> writer;
                                platform::metadata::GetMetadataQueryWriter(frame, writer);
                                if (writer)
                                    writer->SetMetadataByName(
                                        "/app1/ifd/{ushort=274}",
                                        platform::PropVariant::UInt(platform::VT_UI2, orientation));
                            });
    std::vector<std::uint8_t> bytes = testsupport::ReadBytes(work / "photo.jpg");
    // Walk the segments to the frame header and the scan; every APP segment (with the EXIF
    // thumbnail's own markers inside) is stepped over by its length.
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const std::uint8_t marker = bytes[at + 1];
        const std::size_t length = static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (marker >= 0xC0 && marker <= 0xC2) {
            bytes[at + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[at + 6] = static_cast<std::uint8_t>(height);
            bytes[at + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[at + 8] = static_cast<std::uint8_t>(width);
        }
        if (marker == 0xDA) {
            bytes.resize(at + 2 + length + 16); // the scan header and a few bytes of data
            // A comment segment before the scan gives the file the size a photo of that frame
            // could have, so the readers' decompression-bomb rule does not refuse it unread.
            const std::size_t comment = 60000;
            std::vector<std::uint8_t> segment = {0xFF, 0xFE, static_cast<std::uint8_t>((comment + 2) >> 8),
                                                 static_cast<std::uint8_t>((comment + 2) & 0xFF)};
            segment.resize(4 + comment, ' ');
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
            bytes.push_back(0xFF);
            bytes.push_back(0xD9);
            return bytes;
        }
        at += 2 + length;
    }
    ADD_FAILURE() << "no scan in the written JPEG";
    return {};
}

void StoredPosition(int orientation, int w, int h, int x, int y, int& sx, int& sy)
{
    switch (orientation) {
    case 2: sx = w - 1 - x; sy = y; break;
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;
    case 4: sx = x; sy = h - 1 - y; break;
    case 5: sx = y; sy = x; break;
    case 6: sx = y; sy = h - 1 - x; break;
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;
    case 8: sx = w - 1 - y; sy = x; break;
    default: sx = x; sy = y; break;
    }
}

} // namespace phototest
