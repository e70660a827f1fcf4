#include "platform/imaging/codecs/jpeg_segments.h"

#include <cstring>

namespace platform::codecs {

namespace {

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kStartOfScan = 0xDA;

bool IsExifSegment(const std::uint8_t* file, const JpegSegment& segment)
{
    return segment.marker == kApp1 && segment.DataSize() >= sizeof(kJpegExifId) &&
           std::memcmp(segment.Data(file), kJpegExifId, sizeof(kJpegExifId)) == 0;
}

// Whether an EXIF segment's data starts a TIFF structure of its own ("II*\0" or "MM\0*")
// rather than continue the one before it.
bool StartsTiffHeader(const std::uint8_t* file, const JpegSegment& segment)
{
    static constexpr std::uint8_t kIntel[4] = {'I', 'I', 42, 0}, kMotorola[4] = {'M', 'M', 0, 42};
    if (segment.DataSize() < sizeof(kJpegExifId) + 4)
        return false;
    const std::uint8_t* data = segment.Data(file) + sizeof(kJpegExifId);
    return std::memcmp(data, kIntel, 4) == 0 || std::memcmp(data, kMotorola, 4) == 0;
}

} // namespace

bool ReadJpegHeaderSegments(const std::uint8_t* file, std::size_t size, std::vector<JpegSegment>& segments)
{
    segments.clear();
    if (size < 4 || file[0] != 0xFF || file[1] != 0xD8)
        return false;
    std::size_t pos = 2;
    while (pos + 4 <= size) {
        if (file[pos] != 0xFF)
            return false;
        const std::uint8_t marker = file[pos + 1];
        if (marker == 0xFF) { // a fill byte
            ++pos;
            continue;
        }
        if (marker == kStartOfScan)
            return true;
        // Markers without a length (the end of the image, restarts, TEM) do not belong here.
        if (marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01)
            return false;
        const std::size_t length = std::size_t{file[pos + 2]} << 8 | file[pos + 3];
        if (length < 2 || pos + 2 + length > size)
            return false;
        segments.push_back({marker, pos, 2 + length});
        pos += 2 + length;
    }
    return false;
}

JpegExifRun FindJpegExifRun(const std::uint8_t* file, const std::vector<JpegSegment>& segments)
{
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!IsExifSegment(file, segments[i]))
            continue;
        std::size_t end = i + 1;
        while (end < segments.size() && IsExifSegment(file, segments[end]) && !StartsTiffHeader(file, segments[end]))
            ++end;
        return {i, end - i};
    }
    return {};
}

bool JpegExifSplit(const std::uint8_t* file, std::size_t size)
{
    std::vector<JpegSegment> segments;
    ReadJpegHeaderSegments(file, size, segments);
    return FindJpegExifRun(file, segments).count > 1;
}

std::vector<std::uint8_t> JoinJpegExifRun(const std::uint8_t* file, const std::vector<JpegSegment>& segments,
                                          const JpegExifRun& run)
{
    std::vector<std::uint8_t> block;
    for (std::size_t i = run.first; i < run.first + run.count; ++i) {
        const std::uint8_t* data = segments[i].Data(file) + sizeof(kJpegExifId);
        block.insert(block.end(), data, data + segments[i].DataSize() - sizeof(kJpegExifId));
    }
    return block;
}

} // namespace platform::codecs
