// The segments of a JPEG file before its first scan, read from its bytes: the EXIF block
// they hold, the further EXIF blocks and comments beside it, and the frame's sampling. A block too large for one segment is written by the metadata tool as APP1 "Exif"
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

// The EXIF blocks after the first, as the file stores them: the data of each APP1 segment
// outside the run that starts a TIFF header, and of the continuations right behind it, their
// "Exif\0\0" included, in file order.
std::vector<std::vector<std::uint8_t>> FurtherJpegExifSegments(const std::uint8_t* file,
                                                                const std::vector<JpegSegment>& segments,
                                                                const JpegExifRun& run);

// The data of the comment (COM) segments, in file order.
std::vector<std::vector<std::uint8_t>> JpegComments(const std::uint8_t* file, const std::vector<JpegSegment>& segments);

// The sampling factors of the frame's components, one byte each (horizontal << 4 | vertical),
// from its start-of-frame segment; empty when there is none or it is malformed.
std::vector<std::uint8_t> JpegSamplingFactors(const std::uint8_t* file, const std::vector<JpegSegment>& segments);

// `file` with APP1 segments of the given data put in right after its EXIF run (after the
// JFIF segment, else the start of the image, when it has none). False, `file` as it was, for a
// file whose header cannot be read or data that does not fit a segment.
bool InsertJpegApp1Segments(std::vector<std::uint8_t>& file, const std::vector<std::vector<std::uint8_t>>& data);

} // namespace platform::codecs
