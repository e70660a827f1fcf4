// The damaged files that reach the codecs and the metadata readers: each is refused with a
// clear result (or, for a missing thumbnail, answered as such) and read no further than it is.
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/codecs/exif_block.h"
#include "platform/imaging/metadata/block_readers.h"
#include "tests/support/test_support.h"

namespace {

using namespace platform::codecs;
using ByteVector = std::vector<std::uint8_t>;

std::shared_ptr<const ByteVector> Damaged(const std::string& name)
{
    const auto bytes = testsupport::ReadDamagedFixture(name);
    EXPECT_FALSE(bytes.empty()) << name;
    return std::make_shared<const ByteVector>(bytes.begin(), bytes.end());
}

HRESULT OpenFirstFrame(Container container, std::shared_ptr<const ByteVector> bytes,
                       std::unique_ptr<FrameDecoder>& frame)
{
    std::unique_ptr<ImageDecoder> decoder;
    const HRESULT hr = OpenDecoder(container, std::move(bytes), decoder);
    return Failed(hr) ? hr : decoder->GetFrame(0, frame);
}

// A BMP header of an 8-bit frame (palette of one colour) with the given size and compression,
// followed by `data`.
ByteVector Bmp(std::int32_t width, std::int32_t height, std::uint32_t compression, const ByteVector& data)
{
    ByteVector out(14 + 40 + 4, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<std::uint8_t>(v >> 8 * i);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(10, static_cast<std::uint32_t>(out.size()));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    out[26] = 1;
    out[28] = 8;
    put32(30, compression);
    put32(46, 1);
    out.reserve(out.size() + data.size());
    out.insert(out.end(), data.begin(), data.end());
    put32(2, static_cast<std::uint32_t>(out.size()));
    return out;
}

TEST(FrameLimits, FramesTheirDataCouldNeverFillOrTooLargeForAnyCameraAreRefusedWhenOpened)
{
    const struct {
        const char* what;
        std::shared_ptr<const ByteVector> bytes;
        HRESULT expected;
        const char* reason;
    } cases[] = {
        {"the damaged RLE8 file", Damaged("bmp-rle8-64-bytes-declaring-232-megapixels.bmp"), WINCODEC_ERR_BADIMAGE,
         "cannot fill 660480 x 352"},
        {"RLE8 of two megapixels", std::make_shared<const ByteVector>(Bmp(2000, 1000, 1, {0, 1})), S_OK, ""},
        {"over a gigapixel", std::make_shared<const ByteVector>(Bmp(65536, 16385, 0, {})),
         WINCODEC_ERR_UNSUPPORTEDOPERATION, "more than a photo has"},
    };
    for (const auto& c : cases) {
        testsupport::DebugCapture capture;
        std::unique_ptr<FrameDecoder> frame;
        EXPECT_EQ(OpenFirstFrame(Container::Bmp, c.bytes, frame), c.expected) << c.what;
        EXPECT_EQ(frame != nullptr, c.expected == S_OK) << c.what;
        EXPECT_TRUE(capture.contains(c.reason)) << c.what << ": " << capture.text();
    }
}

TEST(DamagedTiff, WithoutAReducedImageThereIsNoThumbnail)
{
    std::unique_ptr<FrameDecoder> frame, thumbnail;
    ASSERT_EQ(OpenFirstFrame(Container::Tiff, Damaged("tiff-without-reduced-image.tif"), frame), S_OK);
    EXPECT_EQ(frame->Width(), 6u);
    testsupport::DebugCapture capture;
    EXPECT_EQ(frame->GetThumbnail(thumbnail), WINCODEC_ERR_CODECNOTHUMBNAIL);
    EXPECT_FALSE(thumbnail);
    EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

TEST(DamagedTiff, AnAsciiEntryOfCountZeroReadsAsEmptyText)
{
    const auto bytes = Damaged("tiff-ascii-entry-of-count-zero.tif");
    const auto app1 = platform::metadata::BuildApp1Reader(*bytes);
    ASSERT_TRUE(app1);
    platform::PropVariant ifdValue, text;
    ASSERT_EQ(app1->GetValue(nullptr, platform::PropVariant::UInt(platform::VT_UI2, 0), ifdValue), S_OK);
    const auto ifd = platform::metadata::AsMetadataReader(ifdValue);
    ASSERT_TRUE(ifd);
    ASSERT_EQ(ifd->GetValue(nullptr, platform::PropVariant::UInt(platform::VT_UI2, 1), text), S_OK);
    EXPECT_EQ(text.Type(), platform::VT_LPSTR);
    EXPECT_EQ(text.AsText(), std::optional<std::string>(""));
}

TEST(DamagedExif, AFirstDirectoryInsideTheHeaderIsRefused)
{
    const auto exif = Damaged("exif-first-directory-inside-header.exif");
    const ByteVector jpeg{0xFF, 0xD8, 0xFF, 0xD9};
    ByteVector result{1, 2, 3};
    EXPECT_FALSE(AttachExifThumbnail(*exif, jpeg, 65533, result));
    EXPECT_EQ(result, (ByteVector{1, 2, 3})) << "nothing handed out";
    EXPECT_TRUE(ReadExifThumbnail(*exif).empty());
    EXPECT_EQ(ReadExifColorSpace(*exif), 0u);

    // The same block with its directory right after the header takes the thumbnail, which
    // can then be found again.
    ByteVector fixed = *exif;
    fixed[7] = 8;
    fixed.insert(fixed.end(), {0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(AttachExifThumbnail(fixed, jpeg, 65533, result));
    EXPECT_EQ(ReadExifThumbnail(result), jpeg);
}

} // namespace
