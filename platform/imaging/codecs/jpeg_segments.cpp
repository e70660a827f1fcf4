#include "platform/imaging/codecs/jpeg_segments.h"

#include <cstring>

namespace platform::codecs {

namespace {

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kComment = 0xFE;
constexpr std::uint8_t kApp0 = 0xE0;

// Start-of-frame markers: 0xC0 to 0xCF less DHT (0xC4), JPG (0xC8) and DAC (0xCC).
bool IsStartOfFrame(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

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

std::vector<std::vector<std::uint8_t>> FurtherJpegExifSegments(const std::uint8_t* file,
                                                                const std::vector<JpegSegment>& segments,
                                                                const JpegExifRun& run)
{
    std::vector<std::vector<std::uint8_t>> further;
    bool inBlock = false; // the segment before was one of a further block
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const bool exif = IsExifSegment(file, segments[i]);
        if (run.count && i >= run.first && i < run.first + run.count) {
            inBlock = false;
            continue;
        }
        // A block's start, or the continuation right behind it; a stray continuation belongs to
        // no block.
        inBlock = exif && (StartsTiffHeader(file, segments[i]) || inBlock);
        if (inBlock)
            further.emplace_back(segments[i].Data(file), segments[i].Data(file) + segments[i].DataSize());
    }
    return further;
}

std::vector<std::vector<std::uint8_t>> JpegComments(const std::uint8_t* file, const std::vector<JpegSegment>& segments)
{
    std::vector<std::vector<std::uint8_t>> comments;
    for (const JpegSegment& segment : segments)
        if (segment.marker == kComment)
            comments.emplace_back(segment.Data(file), segment.Data(file) + segment.DataSize());
    return comments;
}

std::vector<std::uint8_t> JpegSamplingFactors(const std::uint8_t* file, const std::vector<JpegSegment>& segments)
{
    for (const JpegSegment& segment : segments) {
        if (!IsStartOfFrame(segment.marker))
            continue;
        // Precision, height, width, the component count, then three bytes a component: its
        // id, its factors, its quantisation table.
        const std::uint8_t* data = segment.Data(file);
        if (segment.DataSize() < 6 || segment.DataSize() < 6 + std::size_t{data[5]} * 3)
            return {};
        std::vector<std::uint8_t> factors;
        for (std::size_t i = 0; i < data[5]; ++i)
            factors.push_back(data[6 + i * 3 + 1]);
        return factors;
    }
    return {};
}

bool InsertJpegApp1Segments(std::vector<std::uint8_t>& file, const std::vector<std::vector<std::uint8_t>>& data)
{
    std::vector<JpegSegment> segments;
    if (!ReadJpegHeaderSegments(file.data(), file.size(), segments))
        return false;
    std::size_t at = 2;
    const JpegExifRun run = FindJpegExifRun(file.data(), segments);
    if (run.count) {
        const JpegSegment& last = segments[run.first + run.count - 1];
        at = last.offset + last.size;
    } else if (!segments.empty() && segments.front().marker == kApp0) {
        at = segments.front().offset + segments.front().size;
    }
    std::vector<std::uint8_t> inserted;
    for (const std::vector<std::uint8_t>& segment : data) {
        if (segment.size() > kMaxJpegSegmentData)
            return false;
        const std::size_t length = segment.size() + 2;
        inserted.insert(inserted.end(), {0xFF, kApp1, static_cast<std::uint8_t>(length >> 8),
                                         static_cast<std::uint8_t>(length & 0xFF)});
        inserted.insert(inserted.end(), segment.begin(), segment.end());
    }
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
    return true;
}

} // namespace platform::codecs
