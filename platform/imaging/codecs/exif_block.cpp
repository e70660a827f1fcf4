#include "platform/imaging/codecs/exif_block.h"

#include <cstring>
#include <optional>

namespace platform::codecs {

namespace {

constexpr std::uint16_t kTagExifIfd = 34665;
constexpr std::uint16_t kTagColorSpace = 40961;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201;
constexpr std::uint16_t kTagThumbnailLength = 0x0202;
constexpr std::uint16_t kTagCompression = 0x0103;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint32_t kHeaderSize = 8;

class TiffView {
public:
    explicit TiffView(const std::vector<std::uint8_t>& bytes) : b_(bytes)
    {
        if (b_.size() < 8)
            return;
        if (b_[0] == 'I' && b_[1] == 'I')
            little_ = true;
        else if (b_[0] == 'M' && b_[1] == 'M')
            little_ = false;
        else
            return;
        valid_ = U16(2) == std::optional<std::uint16_t>(42);
    }

    bool Valid() const { return valid_; }
    bool Little() const { return little_; }

    std::optional<std::uint16_t> U16(std::size_t at) const
    {
        if (at + 2 > b_.size())
            return std::nullopt;
        return little_ ? static_cast<std::uint16_t>(b_[at] | b_[at + 1] << 8)
                       : static_cast<std::uint16_t>(b_[at] << 8 | b_[at + 1]);
    }
    std::optional<std::uint32_t> U32(std::size_t at) const
    {
        if (at + 4 > b_.size())
            return std::nullopt;
        std::uint32_t v = little_ ? (b_[at] | b_[at + 1] << 8 | b_[at + 2] << 16 |
                                     static_cast<std::uint32_t>(b_[at + 3]) << 24)
                                  : (static_cast<std::uint32_t>(b_[at]) << 24 |
                                     b_[at + 1] << 16 | b_[at + 2] << 8 | b_[at + 3]);
        return v;
    }

    // Offset of the first directory, or of the one after the directory at `ifd` (0: none).
    // No directory starts inside the 8-byte header.
    std::optional<std::uint32_t> FirstIfd() const
    {
        auto at = valid_ ? U32(4) : std::nullopt;
        return at && *at >= kHeaderSize ? at : std::nullopt;
    }
    std::optional<std::uint32_t> NextIfd(std::uint32_t ifd) const
    {
        auto count = U16(ifd);
        if (!count)
            return std::nullopt;
        auto at = U32(ifd + 2 + 12u * *count);
        return at && (*at == 0 || *at >= kHeaderSize) ? at : std::nullopt;
    }

    // The value of a SHORT or LONG entry of one count.
    std::optional<std::uint32_t> Find(std::uint32_t ifd, std::uint16_t tag) const
    {
        auto count = U16(ifd);
        if (!count)
            return std::nullopt;
        for (std::uint32_t i = 0; i < *count; ++i) {
            std::size_t entry = ifd + 2 + 12u * i;
            auto t = U16(entry), type = U16(entry + 2);
            if (!t || !type)
                return std::nullopt;
            if (*t != tag)
                continue;
            if (*type == kTypeShort)
                return U16(entry + 8);
            if (*type == kTypeLong)
                return U32(entry + 8);
            return std::nullopt;
        }
        return std::nullopt;
    }

private:
    const std::vector<std::uint8_t>& b_;
    bool little_ = true;
    bool valid_ = false;
};

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v, bool little)
{
    out[at] = static_cast<std::uint8_t>(little ? v : v >> 8);
    out[at + 1] = static_cast<std::uint8_t>(little ? v >> 8 : v);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v, bool little)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (little ? 8 * i : 24 - 8 * i));
}

} // namespace

std::uint32_t ReadExifColorSpace(const std::vector<std::uint8_t>& exif)
{
    TiffView view(exif);
    auto ifd0 = view.FirstIfd();
    if (!ifd0)
        return 0;
    auto exifIfd = view.Find(*ifd0, kTagExifIfd);
    if (!exifIfd || *exifIfd < kHeaderSize)
        return 0;
    return view.Find(*exifIfd, kTagColorSpace).value_or(0);
}

std::vector<std::uint8_t> ReadExifThumbnail(const std::vector<std::uint8_t>& exif)
{
    TiffView view(exif);
    auto ifd0 = view.FirstIfd();
    if (!ifd0)
        return {};
    auto ifd1 = view.NextIfd(*ifd0);
    if (!ifd1 || *ifd1 == 0)
        return {};
    auto offset = view.Find(*ifd1, kTagThumbnailOffset);
    auto length = view.Find(*ifd1, kTagThumbnailLength);
    if (!offset || !length || *length < 4 || *offset > exif.size() ||
        *length > exif.size() - *offset)
        return {};
    const std::uint8_t* start = exif.data() + *offset;
    if (start[0] != 0xFF || start[1] != 0xD8)
        return {};
    return std::vector<std::uint8_t>(start, start + *length);
}

bool AttachExifThumbnail(const std::vector<std::uint8_t>& exif,
                         const std::vector<std::uint8_t>& jpeg, std::size_t maxSize,
                         std::vector<std::uint8_t>& result)
{
    std::vector<std::uint8_t> out;
    bool little = true;
    std::size_t nextPointer; // where IFD0 keeps the offset of the next directory
    if (exif.empty()) {
        // Header and an IFD0 without entries.
        out = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        nextPointer = 10;
    } else {
        TiffView view(exif);
        auto ifd0 = view.FirstIfd();
        if (!ifd0)
            return false;
        auto count = view.U16(*ifd0);
        if (!count || *ifd0 + 2 + 12u * *count + 4 > exif.size())
            return false;
        little = view.Little();
        out = exif;
        nextPointer = *ifd0 + 2 + 12u * *count;
    }
    if (out.size() % 2)
        out.push_back(0); // directories start on a word boundary
    const std::size_t ifd1 = out.size();
    const std::uint16_t entries = 3;
    const std::size_t data = ifd1 + 2 + 12 * entries + 4;
    if (data + jpeg.size() > maxSize || data + jpeg.size() > 0xFFFFFFFFu)
        return false;
    out.resize(data + jpeg.size(), 0);
    // IFD1: Compression = 6 (JPEG), JPEGInterchangeFormat, JPEGInterchangeFormatLength.
    Put16(out, ifd1, entries, little);
    std::size_t e = ifd1 + 2;
    Put16(out, e, kTagCompression, little);
    Put16(out, e + 2, kTypeShort, little);
    Put32(out, e + 4, 1, little);
    Put16(out, e + 8, 6, little);
    e += 12;
    Put16(out, e, kTagThumbnailOffset, little);
    Put16(out, e + 2, kTypeLong, little);
    Put32(out, e + 4, 1, little);
    Put32(out, e + 8, static_cast<std::uint32_t>(data), little);
    e += 12;
    Put16(out, e, kTagThumbnailLength, little);
    Put16(out, e + 2, kTypeLong, little);
    Put32(out, e + 4, 1, little);
    Put32(out, e + 8, static_cast<std::uint32_t>(jpeg.size()), little);
    e += 12;
    Put32(out, e, 0, little); // no directory after IFD1
    Put32(out, nextPointer, static_cast<std::uint32_t>(ifd1), little);
    std::memcpy(out.data() + data, jpeg.data(), jpeg.size());
    result = std::move(out);
    return true;
}

} // namespace platform::codecs
