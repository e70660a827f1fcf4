// An Orientation added to a JPEG file that has none: the segments before the first scan are
// walked, the EXIF block (or a new one) gets a first directory that holds the entry, and every
// other byte of the file is copied as it stands, so the picture is never decoded.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/imaging/codecs/jpeg_segments.h"
#include "platform/imaging/metadata/metadata.h"
#include "platform/imaging/metadata/tiff_values.h"
#include "platform/system/file_io.h"

namespace platform::metadata {

namespace {


struct Order {
    bool big = false;
    std::uint32_t U16(const std::uint8_t* p) const { return big ? p[0] << 8 | p[1] : p[1] << 8 | p[0]; }
    std::uint32_t U32(const std::uint8_t* p) const
    {
        return big ? std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                   : std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    }
    void Put16(std::uint8_t* p, std::uint32_t v) const
    {
        p[big ? 0 : 1] = static_cast<std::uint8_t>(v >> 8);
        p[big ? 1 : 0] = static_cast<std::uint8_t>(v);
    }
    void Put32(std::uint8_t* p, std::uint32_t v) const
    {
        for (int i = 0; i < 4; ++i)
            p[big ? i : 3 - i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
    }
};

// The Orientation entry, a SHORT held inline.
void PutOrientationEntry(const Order& order, std::uint8_t* entry, std::uint16_t orientation)
{
    std::fill(entry, entry + 12, 0);
    order.Put16(entry, kTagOrientation);
    order.Put16(entry + 2, 3);
    order.Put32(entry + 4, 1);
    order.Put16(entry + 8, orientation);
}

// A TIFF structure of one directory with the Orientation alone.
std::vector<std::uint8_t> OrientationOnlyBlock(std::uint16_t orientation)
{
    const Order order; // little-endian
    std::vector<std::uint8_t> block = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
    block.resize(block.size() + 12 + 4, 0);
    PutOrientationEntry(order, block.data() + 10, orientation);
    return block;
}

// The block with its first directory copied to its end and the entry added in tag order;
// the header points to the copy. False for a block that cannot be read or has the entry.
bool BlockWithOrientation(const std::vector<std::uint8_t>& old, std::uint16_t orientation,
                          std::vector<std::uint8_t>& block, HRESULT& why)
{
    why = WINCODEC_ERR_BADHEADER;
    if (old.size() < 8 || !((old[0] == 'I' && old[1] == 'I') || (old[0] == 'M' && old[1] == 'M')))
        return false;
    const Order order{old[0] == 'M'};
    if (order.U16(old.data() + 2) != 42)
        return false;
    const std::uint64_t first = order.U32(old.data() + 4);
    if (first < 8 || first + 2 > old.size())
        return false;
    const std::uint32_t count = order.U16(old.data() + first);
    const std::uint64_t entries = first + 2;
    if (entries + 12ull * count + 4 > old.size())
        return false;
    block = old;
    if (block.size() % 2)
        block.push_back(0); // directories start on a word boundary
    const auto copy = static_cast<std::uint32_t>(block.size());
    block.resize(block.size() + 2 + 12ull * (count + 1) + 4, 0);
    order.Put16(block.data() + copy, count + 1);
    std::uint8_t* out = block.data() + copy + 2;
    bool placed = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = old.data() + entries + 12ull * i;
        const std::uint32_t tag = order.U16(entry);
        if (tag == kTagOrientation) {
            why = WINCODEC_ERR_TOOMUCHMETADATA; // the tag is there: the in-place change is its road
            return false;
        }
        if (!placed && tag > kTagOrientation) {
            PutOrientationEntry(order, out, orientation);
            out += 12;
            placed = true;
        }
        std::copy(entry, entry + 12, out);
        out += 12;
    }
    if (!placed) {
        PutOrientationEntry(order, out, orientation);
        out += 12;
    }
    const std::uint8_t* next = old.data() + entries + 12ull * count;
    std::copy(next, next + 4, out);
    order.Put32(block.data() + 4, copy);
    return true;
}

} // namespace

HRESULT AddJpegOrientation(const std::filesystem::path& path, std::uint16_t orientation)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return E_ACCESSDENIED;
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return E_ACCESSDENIED;

    // The segments before the first scan: where a new block goes (after SOI and the JFIF
    // segment) and where the EXIF block lies, in one segment or a run of them.
    std::vector<codecs::JpegSegment> segments;
    if (!codecs::ReadJpegHeaderSegments(file.data(), file.size(), segments))
        return WINCODEC_ERR_BADHEADER;
    std::size_t insertAt = 2;
    for (std::size_t i = 0; i < segments.size() && segments[i].marker == 0xE0; ++i)
        insertAt = segments[i].offset + segments[i].size;
    const codecs::JpegExifRun run = codecs::FindJpegExifRun(file.data(), segments);

    std::vector<std::uint8_t> block;
    std::size_t replaceFrom = insertAt, replaceTo = insertAt;
    if (run.count != 0) {
        HRESULT why = S_OK;
        if (!BlockWithOrientation(codecs::JoinJpegExifRun(file.data(), segments, run), orientation, block, why))
            return why;
        const codecs::JpegSegment& last = segments[run.first + run.count - 1];
        replaceFrom = segments[run.first].offset;
        replaceTo = last.offset + last.size;
    } else {
        block = OrientationOnlyBlock(orientation);
    }
    // Written in one segment, as every block the program writes.
    if (sizeof(codecs::kJpegExifId) + block.size() > codecs::kMaxJpegSegmentData)
        return WINCODEC_ERR_TOOMUCHMETADATA;
    const std::size_t length = 2 + sizeof(codecs::kJpegExifId) + block.size();

    std::vector<std::uint8_t> segment = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                         static_cast<std::uint8_t>(length)};
    segment.insert(segment.end(), std::begin(codecs::kJpegExifId), std::end(codecs::kJpegExifId));
    segment.insert(segment.end(), block.begin(), block.end());
    FileReplacer writer(path);
    const bool written = writer.IsOpen() && writer.Write(file.data(), replaceFrom) &&
                         writer.Write(segment.data(), segment.size()) &&
                         writer.Write(file.data() + replaceTo, file.size() - replaceTo) && writer.Commit();
    return written ? S_OK : E_ACCESSDENIED;
}

} // namespace platform::metadata
