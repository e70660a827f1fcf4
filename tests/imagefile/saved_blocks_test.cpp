// What a saved JPEG gives back of the JPEG it was read from besides the metadata model: its
// comment segments byte for byte, its components' sampling (read back with libjpeg), its EXIF
// blocks after the first; on a save, on Save As after the file is gone, on the re-encoding
// turn. And the note that a PNG held metadata chunks, which a PNG save does not write.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "imagefile/lossless_transform.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "platform/imaging/codecs/jpeg_segments.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/photo_files.h"

namespace {

using namespace ImageFile;
using Bytes = std::vector<std::uint8_t>;

class SavedBlocks : public phototest::PhotoFolder {};

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A 32 × 16 JPEG at quality 98 written by libjpeg itself: one-pixel columns of red and blue
// (grey ones with `grey`), the luma sampled h × v, chroma 1 × 1, and the comment segments.
Bytes WriteStripedJpeg(int h, int v, bool grey, const std::vector<Bytes>& comments)
{
    constexpr int kWidth = 32, kHeight = 16;
    jpeg_compress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        ADD_FAILURE() << "libjpeg could not write the fixture";
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 98, TRUE);
    if (!grey) {
        info.comp_info[0].h_samp_factor = h;
        info.comp_info[0].v_samp_factor = v;
        for (int i = 1; i < 3; ++i)
            info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    for (const Bytes& comment : comments)
        jpeg_write_marker(&info, JPEG_COM, comment.data(), static_cast<unsigned int>(comment.size()));
    Bytes row(kWidth * 3);
    for (int x = 0; x < kWidth; ++x) {
        const bool red = x % 2 == 0;
        if (grey) {
            row[x] = red ? 40 : 220;
        } else {
            row[x * 3] = red ? 255 : 0;
            row[x * 3 + 1] = 0;
            row[x * 3 + 2] = red ? 0 : 255;
        }
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes file(out, out + size);
    std::free(out);
    return file;
}

// What libjpeg reads in a file's header: each component's factors (h << 4 | v) and the comments.
struct JpegHeader {
    std::vector<std::uint8_t> sampling;
    std::vector<Bytes> comments;
};

JpegHeader ReadJpegHeader(const Bytes& file)
{
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    JpegHeader header;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        ADD_FAILURE() << "libjpeg could not read the header";
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    for (int i = 0; i < info.num_components; ++i)
        header.sampling.push_back(
            static_cast<std::uint8_t>(info.comp_info[i].h_samp_factor << 4 | info.comp_info[i].v_samp_factor));
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        header.comments.emplace_back(m->data, m->data + m->data_length);
    jpeg_destroy_decompress(&info);
    return header;
}

// Whether every column of the decoded file is still the red or blue it was written.
bool StripesKept(const std::string& path)
{
    auto frame = testsupport::DecodePhoto(path, platform::codecs::Container::Jpeg);
    if (!frame)
        return false;
    const std::uint32_t width = frame->Width(), height = frame->Height();
    Bytes bgr(static_cast<std::size_t>(width) * height * 3);
    if (Failed(frame->CopyPixels(nullptr, width * 3, static_cast<std::uint32_t>(bgr.size()), bgr.data())))
        return false;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
            const int wanted = x % 2 == 0 ? p[2] : p[0], other = x % 2 == 0 ? p[0] : p[2];
            if (wanted < 200 || other > 60)
                return false;
        }
    return true;
}

const Bytes kCameraComment = {'S', 'h', 'o', 't', ' ', 'o', 'n', ' ', 'F', 'i', 'e', 'l', 'd', ' ', '7'};
const Bytes kBinaryComment = {0, 0xFF, 0xD9, 'x', 0, 0x80};

// A JPEG saved over (or beside) a JPEG keeps the source's sampling and its comments, byte for
// byte and in order, also when the source file is gone; "Remove all metadata" takes the
// comments, never the sampling. A grey source gives the colour save its usual 4:2:0.
TEST_F(SavedBlocks, AJpegSaveKeepsTheSourcesSamplingAndComments)
{
    const struct {
        const char* what;
        int h, v;
        bool grey;
        bool gone;      // the source file deleted before the save
        bool removeAll; // "Remove all metadata"
        std::vector<std::uint8_t> sampling;
        bool stripes; // the one-pixel columns keep their colours
    } cases[] = {
        {"4:4:4", 1, 1, false, false, false, {0x11, 0x11, 0x11}, true},
        {"4:2:2", 2, 1, false, false, false, {0x21, 0x11, 0x11}, false},
        {"4:2:0", 2, 2, false, false, false, {0x22, 0x11, 0x11}, false},
        {"4:4:0", 1, 2, false, false, false, {0x12, 0x11, 0x11}, true},
        {"4:4:4, its file gone", 1, 1, false, true, false, {0x11, 0x11, 0x11}, true},
        {"4:4:4, all metadata removed", 1, 1, false, false, true, {0x11, 0x11, 0x11}, true},
        {"grey", 1, 1, true, false, false, {0x22, 0x11, 0x11}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Path("source.jpg"), saved = Path("saved.jpg");
        testsupport::WriteBytes(source, WriteStripedJpeg(c.h, c.v, c.grey, {kCameraComment, kBinaryComment}));
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadImageFile(data, image, source, 1, nullptr), ERR_OK);
        if (c.gone)
            std::filesystem::remove(source);
        CVCTRL::SAVE_OPTIONS options;
        options.quality = 98;
        options.removeAllMetadata = c.removeAll;
        SaveNotes notes;
        ASSERT_EQ(SaveImageFile(image, data.metadata, options, saved, c.gone ? std::string() : source, &notes), ERR_OK);
        const JpegHeader header = ReadJpegHeader(testsupport::ReadBytes(saved));
        EXPECT_EQ(header.sampling, c.sampling);
        const std::vector<Bytes> comments = {kCameraComment, kBinaryComment};
        EXPECT_EQ(header.comments, c.removeAll ? std::vector<Bytes>() : comments);
        if (!c.grey) {
            EXPECT_EQ(StripesKept(saved), c.stripes) << "red and blue columns stay red and blue only at full width";
        }
        std::filesystem::remove(source);
        std::filesystem::remove(saved);
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

// Other files, and a PNG written from a JPEG, are saved as before.
TEST_F(SavedBlocks, WithoutAJpegSourceTheSaveIsAsBefore)
{
    testsupport::WritePhoto(Path("plain.png"), platform::codecs::Container::Png, 32, 16);
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadImageFile(data, image, Path("plain.png"), 1, nullptr), ERR_OK);
    EXPECT_TRUE(data.metadata.jpegSampling.empty());
    CVCTRL::SAVE_OPTIONS options;
    ASSERT_EQ(SaveImageFile(image, data.metadata, options, Path("plain.jpg"), Path("plain.png")), ERR_OK);
    const JpegHeader header = ReadJpegHeader(testsupport::ReadBytes(Path("plain.jpg")));
    EXPECT_EQ(header.sampling, (std::vector<std::uint8_t>{0x22, 0x11, 0x11}));
    EXPECT_TRUE(header.comments.empty());
}

// The file with `comment` put in as its first segment.
Bytes WithComment(Bytes jpeg, const Bytes& comment)
{
    const std::size_t length = comment.size() + 2;
    Bytes segment = {0xFF, 0xFE, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    segment.insert(segment.end(), comment.begin(), comment.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// A JPEG whose EXIF block has no room for the Orientation is turned by writing it again: the
// new file keeps its comment and sampling.
TEST_F(SavedBlocks, TheReencodingTurnKeepsCommentAndSampling)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const Bytes fixture = testsupport::ReadBytes(testsupport::PhotoFixture("exif-block-full-no-orientation.jpg"));
    testsupport::WriteBytes(Path("full.jpg"), WithComment(fixture, kCameraComment));
    const JpegHeader before = ReadJpegHeader(testsupport::ReadBytes(Path("full.jpg")));
    ASSERT_FALSE(before.comments.empty());
    ASSERT_EQ(before.comments.front(), kCameraComment); // the fixture's own comment after it
    ASSERT_EQ(LosslessTransform(Path("full.jpg"), TurnRight, nullptr), ERR_OK);
    const Bytes after = testsupport::ReadBytes(Path("full.jpg"));
    ASSERT_NE(after, WithComment(fixture, kCameraComment)) << "written again";
    const JpegHeader turned = ReadJpegHeader(after);
    EXPECT_EQ(turned.comments, before.comments);
    EXPECT_EQ(turned.sampling, before.sampling);
    EXPECT_TRUE(TempLeftovers().empty());
}

// The APP1 "Exif" segments of a file, each as its data.
std::vector<Bytes> ExifSegments(const Bytes& jpeg)
{
    std::vector<platform::codecs::JpegSegment> segments;
    platform::codecs::ReadJpegHeaderSegments(jpeg.data(), jpeg.size(), segments);
    std::vector<Bytes> exif;
    const auto& id = platform::codecs::kJpegExifId;
    for (const auto& segment : segments)
        if (segment.marker == 0xE1 && segment.DataSize() >= sizeof(id) &&
            std::memcmp(segment.Data(jpeg.data()), id, sizeof(id)) == 0)
            exif.emplace_back(segment.Data(jpeg.data()), segment.Data(jpeg.data()) + segment.DataSize());
    return exif;
}

// Save As of a JPEG with two whole EXIF blocks writes the program's own first block and the
// second as the file held it, one segment each, as long as nothing is to be left out; a removal
// flag or "Remove all metadata" leaves the second out, which cannot be filtered; a removal flag,
// which asked for less, has it named in the save's notes.
TEST_F(SavedBlocks, ASecondWholeExifBlockIsKeptAsItWas)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const struct {
        const char* fixture;
        std::int32_t removeFlags;
        bool removeAll;
        std::size_t blocks;
        std::size_t leftOutNoted;
    } cases[] = {
        {"exif-two-whole-blocks.jpg", 0, false, 2, 0},
        {"exif-two-whole-blocks-70k.jpg", 0, false, 2, 0},
        {"exif-two-whole-blocks.jpg", RemoveLocation, false, 1, 1},
        {"exif-two-whole-blocks.jpg", 0, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " flags " + std::to_string(c.removeFlags) +
                     (c.removeAll ? " all" : ""));
        const std::string source = Path("two.jpg"), saved = Path("saved.jpg");
        std::filesystem::remove(source);
        std::filesystem::copy_file(testsupport::PhotoFixture(c.fixture), source);
        const std::vector<Bytes> original = ExifSegments(testsupport::ReadBytes(source));
        ASSERT_EQ(original.size(), 2u);
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadImageFile(data, image, source, 1, nullptr), ERR_OK);
        ASSERT_EQ(data.metadata.jpegFurtherExif, std::vector<Bytes>{original[1]});
        CVCTRL::SAVE_OPTIONS options;
        options.removeMetadata = c.removeFlags;
        options.removeAllMetadata = c.removeAll;
        SaveNotes notes;
        ASSERT_EQ(SaveImageFile(image, data.metadata, options, saved, source, &notes), ERR_OK);
        const Bytes written = testsupport::ReadBytes(saved);
        const std::vector<Bytes> blocks = ExifSegments(written);
        ASSERT_EQ(blocks.size(), c.blocks);
        EXPECT_EQ(notes.furtherExifLeftOut, c.leftOutNoted);
        EXPECT_FALSE(platform::codecs::JpegExifSplit(written.data(), written.size()));
        if (c.blocks == 2) {
            EXPECT_EQ(blocks[1], original[1]);
        }
        if (c.blocks == 2 && testsupport::HaveExifTool()) {
            EXPECT_EQ(testsupport::RunExifTool({"-a", "-s3", "-Make", saved}), "FirstMaker\nSecondMaker\n");
        }
        IMAGE_FILE_DATA back;
        CImageDataInfo pixels;
        ASSERT_EQ(LoadImageFile(back, pixels, saved, 1, nullptr), ERR_OK);
        if (c.blocks > 0) {
            ASSERT_TRUE(back.metadata.ifd);
            EXPECT_EQ((*back.metadata.ifd)[271].AsText(), std::optional<std::string>("FirstMaker"));
        }
        std::filesystem::remove(saved);
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

std::uint32_t Crc(const Bytes& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// The PNG with a chunk of that type and data put in before its last chunk (IEND); a wrong
// length, when given, stands in the chunk's length field.
Bytes WithChunk(Bytes png, const char* type, const std::string& data, std::uint32_t length)
{
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    const std::uint32_t crc = Crc(body);
    Bytes chunk = {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                   static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    chunk.insert(chunk.end(), body.begin(), body.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
    png.insert(png.end() - 12, chunk.begin(), chunk.end());
    return png;
}

// The reader notes the metadata chunks a PNG holds wherever they stand; other chunks, and a
// chunk whose length runs past the file, note nothing.
TEST_F(SavedBlocks, APngsMetadataChunksAreNoted)
{
    testsupport::WritePhoto(Path("plain.png"), platform::codecs::Container::Png, 16, 8);
    const Bytes plain = testsupport::ReadBytes(Path("plain.png"));
    const std::string xmp = std::string("XML:com.adobe.xmp") + '\0' + '\0' + '\0' + '\0' + '\0' +
                            "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    const struct {
        const char* type;
        std::string data;
        bool noted;
    } cases[] = {
        {"", "", false},
        {"tEXt", std::string("Comment") + '\0' + "From the scanner", true},
        // "hi" in a stored zlib block.
        {"zTXt", std::string("Comment") + '\0' + '\0' + std::string("\x78\x01\x01\x02\x00\xFD\xFFhi\x01\x3B\x00\xD2", 13),
         true},
        {"iTXt", xmp, true},
        {"eXIf", std::string("II*\0\x08\0\0\0\0\0\0\0\0\0", 14), true},
        {"gAMA", std::string("\0\0\xB1\x8F", 4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.type ? c.type : "no chunk");
        const Bytes file =
            *c.type ? WithChunk(plain, c.type, c.data, static_cast<std::uint32_t>(c.data.size())) : plain;
        testsupport::WriteBytes(Path("chunks.png"), file);
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadImageFile(data, image, Path("chunks.png"), 1, nullptr), ERR_OK);
        EXPECT_EQ(data.metadata.pngMetadataChunks, c.noted);
    }
    // A length past the file's end: the walk stops there, before the chunk's type is trusted.
    const Bytes damaged = WithChunk(plain, "gAMA", std::string("\0\0\xB1\x8F", 4), 0x7FFFFFF0u);
    EXPECT_FALSE(platform::codecs::PngHoldsMetadataChunks(damaged.data(), damaged.size()));
    const Bytes text = WithChunk(plain, "tEXt", std::string("a") + '\0' + "b", 3);
    EXPECT_FALSE(platform::codecs::PngHoldsMetadataChunks(text.data(), text.size() - 20)) << "cut off before it";
    EXPECT_TRUE(platform::codecs::PngHoldsMetadataChunks(text.data(), text.size()));
}

} // namespace
