// The segments of a JPEG file before its first scan, read from its bytes, and the EXIF block
// they hold. A block too large for one segment is written by the metadata tool as APP1 "Exif"
// segments one right after the other, the first with the block's start and each next one
// with its continuation behind its own "Exif\0\0"; such a run is one block. A following
// segment whose data starts with a TIFF header holds a block of its own and is not joined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::codecs {

// The largest a segment's data can be: its length field counts itself.
inline constexpr std::size_t kMaxJpegSegmentData = 0xFFFF - 2;
inline constexpr char kJpegExifId[6] = {'E', 'x', 'i', 'f', 0, 0};

struct JpegSegment {
    std::uint8_t marker = 0; // the byte after 0xFF: 0xE1 for APP1
    std::size_t offset = 0;  // where its 0xFF stands
    std::size_t size = 0;    // marker, length field and data
    const std::uint8_t* Data(const std::uint8_t* file) const { return file + offset + 4; }
    std::size_t DataSize() const { return size - 4; }
};

// The segments from the start of the file to the first scan, in file order. False for a file
// that is no JPEG or whose header breaks off or is malformed; `segments` then holds those read.
bool ReadJpegHeaderSegments(const std::uint8_t* file, std::size_t size, std::vector<JpegSegment>& segments);

// Where the EXIF block lies: the first APP1 segment that starts with "Exif\0\0" and the
// APP1 "Exif\0\0" segments that follow it directly, up to one that starts a TIFF header of
// its own. count 0: there is none.
struct JpegExifRun {
    std::size_t first = 0;
    std::size_t count = 0;
};
JpegExifRun FindJpegExifRun(const std::uint8_t* file, const std::vector<JpegSegment>& segments);

// Whether the file's EXIF block lies in more than one segment: every JPEG this program writes
// has it in one, while many readers take only a run's first segment.
bool JpegExifSplit(const std::uint8_t* file, std::size_t size);

// The run's segments' data behind their "Exif\0\0", joined.
std::vector<std::uint8_t> JoinJpegExifRun(const std::uint8_t* file, const std::vector<JpegSegment>& segments,
                                          const JpegExifRun& run);

} // namespace platform::codecs
