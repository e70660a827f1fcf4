// JPEG on libjpeg-turbo. Colour files decode straight into blue-green-red rows, grey ones
// into grey rows; four-component (CMYK) files report a layout the file layer refuses.
// libjpeg reports fatal errors by longjmp: every function that sets the jump point keeps
// only trivially destructible locals, so nothing is skipped when it jumps.
#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/imaging/codecs/codec_internal.h"
#include "platform/imaging/codecs/exif_block.h"
#include "platform/imaging/codecs/jpeg_segments.h"

namespace platform::codecs {

namespace {

constexpr std::uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/"; // then a NUL: 29 bytes
// An extended XMP segment: this id and a NUL, the part's GUID (32 hex digits), its whole length
// and this piece's offset in it (big-endian), then the piece.
constexpr char kXmpExtensionId[] = "http://ns.adobe.com/xmp/extension/";
constexpr std::size_t kXmpExtensionHeader = sizeof(kXmpExtensionId) + 32 + 8;
// Larger than any photo's XMP: a length beyond it is damage.
constexpr std::uint32_t kMaxXmpExtension = 64u << 20;
constexpr char kPhotoshopId[] = "Photoshop 3.0";     // then a NUL: 14 bytes

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged; // a warning that means rows are missing or made up
};

void OnError(j_common_ptr info)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr info, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    if (level >= 0)
        return; // trace messages
    int code = info->err->msg_code;
    // A file that ends early, or whose entropy data breaks off, decodes into made-up grey
    // rows: that is a damaged file, not a photo.
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) {
        if (!err->damaged)
            (*info->err->format_message)(info, err->message);
        err->damaged = true;
    }
    info->err->num_warnings++;
}

void InitErrors(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = 0;
    err.damaged = false;
}

bool StartsWith(const jpeg_saved_marker_ptr marker, const char* id, std::size_t size)
{
    return marker->data_length >= size && std::memcmp(marker->data, id, size) == 0;
}

// Everything the frame learns from the header, read with one throw-away decompressor.
struct HeaderFacts {
    std::uint32_t width = 0, height = 0;
    int components = 0;
    int densityUnit = 0;
    std::uint32_t densityX = 0, densityY = 0;
    bool jfif = false;
    std::vector<std::uint8_t> icc;
    MetadataBlocks metadata;
};

// The EXIF block of the file's bytes: a run of segments joined (jpeg_segments.h). Empty when the
// segments cannot be walked to it; the decoder's first EXIF segment stands then.
std::vector<std::uint8_t> JoinedExif(const std::vector<std::uint8_t>& bytes)
{
    std::vector<JpegSegment> segments;
    ReadJpegHeaderSegments(bytes.data(), bytes.size(), segments);
    const JpegExifRun run = FindJpegExifRun(bytes.data(), segments);
    return run.count > 1 ? JoinJpegExifRun(bytes.data(), segments, run) : std::vector<std::uint8_t>();
}

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// One piece of extended XMP, kept whatever part it belongs to; one whose numbers cannot be
// right is left out.
void AddXmpExtension(const std::uint8_t* data, std::size_t size, MetadataBlocks& metadata)
{
    const std::uint8_t* guid = data + sizeof(kXmpExtensionId);
    XmpExtensionPiece piece;
    piece.guid.assign(reinterpret_cast<const char*>(guid), 32);
    piece.length = BigEndian32(guid + 32);
    piece.offset = BigEndian32(guid + 36);
    const std::size_t bytes = size - kXmpExtensionHeader;
    if (piece.length == 0 || piece.length > kMaxXmpExtension || piece.offset > piece.length ||
        bytes > piece.length - piece.offset)
        return;
    piece.bytes.assign(data + kXmpExtensionHeader, data + size);
    metadata.xmpExtensionPieces.push_back(std::move(piece));
}

void CollectHeader(jpeg_decompress_struct& info, const std::vector<std::uint8_t>& bytes, HeaderFacts& facts)
{
    facts.width = info.image_width;
    facts.height = info.image_height;
    facts.components = info.num_components;
    facts.jfif = info.saw_JFIF_marker;
    facts.densityUnit = info.density_unit;
    facts.densityX = info.X_density;
    facts.densityY = info.Y_density;
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(&info, &icc, &iccSize) && icc) {
        facts.icc.assign(icc, icc + iccSize);
        std::free(icc);
    }
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        const std::uint8_t* data = m->data;
        if (m->marker == JPEG_APP0 + 1 && StartsWith(m, kJpegExifId, sizeof(kJpegExifId)) &&
            facts.metadata.exif.empty()) {
            facts.metadata.exif.assign(data + sizeof(kJpegExifId), data + m->data_length);
        } else if (m->marker == JPEG_APP0 + 1 && StartsWith(m, kXmpId, sizeof(kXmpId)) &&
                   facts.metadata.xmp.empty()) {
            facts.metadata.xmp.assign(data + sizeof(kXmpId), data + m->data_length);
        } else if (m->marker == JPEG_APP0 + 1 && StartsWith(m, kXmpExtensionId, sizeof(kXmpExtensionId)) &&
                   m->data_length > kXmpExtensionHeader) {
            AddXmpExtension(data, m->data_length, facts.metadata);
        } else if (m->marker == JPEG_APP0 + 13 && StartsWith(m, kPhotoshopId, sizeof(kPhotoshopId))) {
            facts.metadata.iptc.insert(facts.metadata.iptc.end(), data + sizeof(kPhotoshopId),
                                       data + m->data_length);
        }
    }
    if (std::vector<std::uint8_t> joined = JoinedExif(bytes); !joined.empty())
        facts.metadata.exif = std::move(joined);
}

// Reads the header into `facts`, or, without facts, decodes every row into the caller's
// buffer. False with err.message set on any failure.
bool ReadJpeg(const std::vector<std::uint8_t>& bytes, ErrorManager& err, HeaderFacts* facts, bool grey,
              std::uint32_t stride, std::uint8_t* buffer)
{
    jpeg_decompress_struct info;
    InitErrors(err);
    info.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (facts) {
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
        jpeg_save_markers(&info, JPEG_APP0 + 13, 0xFFFF);
    }
    jpeg_read_header(&info, TRUE);
    if (facts) {
        if (!err.damaged)
            CollectHeader(info, bytes, *facts);
        jpeg_destroy_decompress(&info);
        return !err.damaged;
    }
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height && !err.damaged) {
        JDIMENSION want = info.output_height - info.output_scanline;
        if (want > 16)
            want = 16;
        for (JDIMENSION i = 0; i < want; ++i)
            rows[i] = buffer + static_cast<std::size_t>(info.output_scanline + i) * stride;
        if (jpeg_read_scanlines(&info, rows, want) == 0)
            break;
    }
    bool complete = info.output_scanline == info.output_height && !err.damaged;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (!complete && !err.damaged)
        std::snprintf(err.message, sizeof(err.message), "the rows end early");
    return complete && !err.damaged;
}

class JpegFrame : public FrameDecoder {
public:
    explicit JpegFrame(Bytes bytes) : FrameDecoder(Container::Jpeg, bytes), bytes_(std::move(bytes)) {}

    HRESULT Open()
    {
        ErrorManager err;
        HeaderFacts facts;
        if (!ReadJpeg(*bytes_, err, &facts, false, 0, nullptr)) {
            ReportCodecError(Container::Jpeg, "%s", err.message);
            return WINCODEC_ERR_BADHEADER;
        }
        width_ = facts.width;
        height_ = facts.height;
        if (facts.components == 1)
            format_ = PixelFormat::Format8bppGray;
        else if (facts.components == 3)
            format_ = PixelFormat::Format24bppBGR;
        else if (facts.components == 4)
            format_ = PixelFormat::Format32bppCMYK;
        else
            format_ = PixelFormat::Null;
        if (facts.jfif && facts.densityX > 0 && facts.densityY > 0 &&
            (facts.densityUnit == 1 || facts.densityUnit == 2)) {
            double scale = facts.densityUnit == 2 ? 2.54 : 1.0;
            dpiX_ = facts.densityX * scale;
            dpiY_ = facts.densityY * scale;
        }
        color_.iccProfile = std::move(facts.icc);
        metadata_ = std::move(facts.metadata);
        if (!color_.HasProfile()) {
            std::uint32_t space = ReadExifColorSpace(metadata_.exif);
            if (space == 1 || space == 2)
                color_.exifColorSpace = space;
        }
        return S_OK;
    }

    HRESULT GetThumbnail(std::unique_ptr<FrameDecoder>& thumbnail) override
    {
        thumbnail.reset();
        std::vector<std::uint8_t> jpeg = ReadExifThumbnail(metadata_.exif);
        if (jpeg.empty())
            return WINCODEC_ERR_CODECNOTHUMBNAIL;
        auto frame = std::make_unique<JpegFrame>(
            std::make_shared<const std::vector<std::uint8_t>>(std::move(jpeg)));
        HRESULT hr = frame->Open();
        if (Succeeded(hr))
            hr = CheckFrameLimits(*frame);
        if (Failed(hr))
            return hr;
        thumbnail = std::move(frame);
        return S_OK;
    }

    const std::vector<std::uint8_t>& JpegBytes() const override { return *bytes_; }

protected:
    HRESULT DecodeAll(std::uint32_t stride, std::uint8_t* buffer) const override
    {
        if (format_ != PixelFormat::Format8bppGray && format_ != PixelFormat::Format24bppBGR)
            return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
        ErrorManager err;
        if (!ReadJpeg(*bytes_, err, nullptr, format_ == PixelFormat::Format8bppGray, stride, buffer)) {
            ReportCodecError(Container::Jpeg, "%s", err.message);
            return WINCODEC_ERR_BADIMAGE;
        }
        return S_OK;
    }

private:
    Bytes bytes_;
};

// ---- Encoding --------------------------------------------------------------------------

struct Destination {
    jpeg_destination_mgr pub;
    OutputStream* stream;
    bool failed;
    JOCTET buffer[1 << 16];
};

void DestInit(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<Destination*>(info->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof(dest->buffer);
}

boolean DestEmpty(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<Destination*>(info->dest);
    if (!dest->stream->Write(dest->buffer, sizeof(dest->buffer)))
        dest->failed = true;
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof(dest->buffer);
    return TRUE;
}

void DestTerm(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<Destination*>(info->dest);
    std::size_t used = sizeof(dest->buffer) - dest->pub.free_in_buffer;
    if (used && !dest->stream->Write(dest->buffer, used))
        dest->failed = true;
}

class JpegFrameEncoder : public FrameEncoderBase {
public:
    explicit JpegFrameEncoder(OutputStream& stream) : FrameEncoderBase(Container::Jpeg, stream) {}
    ~JpegFrameEncoder() override
    {
        if (created_)
            jpeg_destroy_compress(&info_);
    }

protected:
    PixelFormat ChooseLayout(PixelFormat wanted) const override
    {
        return wanted == PixelFormat::Format8bppGray ? PixelFormat::Format8bppGray : PixelFormat::Format24bppBGR;
    }
    bool TakesThumbnail() const override { return true; }
    bool TakesMetadata() const override { return true; }

public:
    HRESULT SetJpegExtras(const JpegExtras& extras) override
    {
        if (!initialized_ || begun_)
            return WINCODEC_ERR_WRONGSTATE;
        for (const std::vector<std::uint8_t>& comment : extras.comments)
            if (comment.size() > kMaxJpegSegmentData)
                return E_INVALIDARG;
        extras_ = extras;
        return S_OK;
    }

protected:

    // Every block goes whole into one segment: the EXIF block's reserved room gives way
    // first, then its thumbnail. A block that still does not fit fails the frame, so that a
    // file is never written without what its metadata holds.
    HRESULT BeginRows() override
    {
        std::vector<const std::vector<std::uint8_t>*> forms = {&metadata_.exif};
        if (!metadata_.exifUnpadded.empty())
            forms.push_back(&metadata_.exifUnpadded);
        std::vector<std::uint8_t> exif;
        bool placed = false;
        if (!thumbnailPixels_.empty()) {
            // The caller's own thumbnail JPEG, else (or when it is too large) the pixels
            // encoded here.
            std::vector<std::uint8_t> encoded;
            bool encodedHere = false;
            const std::size_t room = kMaxJpegSegmentData - sizeof(kJpegExifId);
            for (std::size_t i = 0; i < forms.size() && !placed; ++i) {
                placed = !thumbnailJpeg_.empty() && AttachExifThumbnail(*forms[i], thumbnailJpeg_, room, exif);
                if (!placed && !encodedHere) {
                    encoded = EncodeThumbnail();
                    encodedHere = true;
                }
                placed = placed || (!encoded.empty() && AttachExifThumbnail(*forms[i], encoded, room, exif));
            }
            if (!placed)
                ReportCodecError(Container::Jpeg, "the thumbnail does not fit; written without it");
        }
        for (std::size_t i = 0; i < forms.size() && !placed; ++i) {
            if (Fits(*forms[i], sizeof(kJpegExifId))) {
                exif = *forms[i];
                placed = true;
            }
        }
        if (!placed || !Fits(metadata_.xmp, sizeof(kXmpId)) || !Fits(metadata_.iptc, sizeof(kPhotoshopId))) {
            ReportCodecError(Container::Jpeg, "a metadata block does not fit a segment");
            return WINCODEC_ERR_TOOMUCHMETADATA;
        }
        if (!Start(exif))
            return Fail(WINCODEC_ERR_GENERIC_ERROR);
        return S_OK;
    }

    HRESULT WriteRows(std::uint32_t lineCount, std::uint32_t stride,
                      const std::uint8_t* pixels) override
    {
        if (setjmp(err_.jump))
            return Fail(WINCODEC_ERR_GENERIC_ERROR);
        for (std::uint32_t i = 0; i < lineCount; ++i) {
            JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(i) * stride);
            jpeg_write_scanlines(&info_, &row, 1);
        }
        return dest_->failed ? Fail(WINCODEC_ERR_STREAMREAD) : S_OK;
    }

    HRESULT Finish() override
    {
        if (setjmp(err_.jump))
            return Fail(WINCODEC_ERR_GENERIC_ERROR);
        jpeg_finish_compress(&info_);
        return dest_->failed ? Fail(WINCODEC_ERR_STREAMREAD) : S_OK;
    }

private:
    HRESULT Fail(HRESULT hr)
    {
        if (err_.message[0])
            ReportCodecError(Container::Jpeg, "%s", err_.message);
        else if (hr == WINCODEC_ERR_STREAMREAD)
            ReportCodecError(Container::Jpeg, "the stream refused the data");
        return hr;
    }

    static bool Fits(const std::vector<std::uint8_t>& block, std::size_t idSize)
    {
        return idSize + block.size() <= kMaxJpegSegmentData;
    }

    // The thumbnail's pixels as a JPEG; empty when they cannot be encoded.
    std::vector<std::uint8_t> EncodeThumbnail()
    {
        auto encoded = std::make_shared<std::vector<std::uint8_t>>();
        std::unique_ptr<OutputStream> memory = CreateMemoryStream(encoded);
        JpegFrameEncoder small(*memory);
        PixelFormat layout = PixelFormat::Format24bppBGR;
        std::uint32_t stride = thumbnailWidth_ * 3;
        if (Failed(small.Initialize(nullptr)) ||
            Failed(small.SetSize(thumbnailWidth_, thumbnailHeight_)) ||
            Failed(small.SetPixelLayout(layout)) ||
            Failed(small.WritePixels(thumbnailHeight_, stride, thumbnailPixels_.size(),
                                     thumbnailPixels_.data())) ||
            Failed(small.Commit()))
            return {};
        small.Close();
        return std::move(*encoded);
    }

    void Close()
    {
        if (created_)
            jpeg_destroy_compress(&info_);
        created_ = false;
    }

    bool Start(const std::vector<std::uint8_t>& exif)
    {
        InitErrors(err_);
        info_.err = &err_.pub;
        if (setjmp(err_.jump))
            return false;
        jpeg_create_compress(&info_);
        created_ = true;
        dest_ = static_cast<Destination*>((*info_.mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(&info_), JPOOL_PERMANENT, sizeof(Destination)));
        dest_->pub.init_destination = DestInit;
        dest_->pub.empty_output_buffer = DestEmpty;
        dest_->pub.term_destination = DestTerm;
        dest_->stream = &stream_;
        dest_->failed = false;
        info_.dest = &dest_->pub;
        info_.image_width = width_;
        info_.image_height = height_;
        bool grey = format_ == PixelFormat::Format8bppGray;
        info_.input_components = grey ? 1 : 3;
        info_.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
        jpeg_set_defaults(&info_);
        int quality = static_cast<int>(std::lround(quality_ * 100.0f));
        jpeg_set_quality(&info_, quality < 1 ? 1 : quality, TRUE);
        if (!grey && TakesSampling(extras_.sampling))
            for (int i = 0; i < 3; ++i) {
                info_.comp_info[i].h_samp_factor = extras_.sampling[i] >> 4;
                info_.comp_info[i].v_samp_factor = extras_.sampling[i] & 0x0F;
            }
        info_.write_JFIF_header = TRUE;
        info_.density_unit = 1; // dots per inch
        info_.X_density = static_cast<UINT16>(std::clamp(std::lround(dpiX_), 1L, 65535L));
        info_.Y_density = static_cast<UINT16>(std::clamp(std::lround(dpiY_), 1L, 65535L));
        jpeg_start_compress(&info_, TRUE);
        WriteBlock(JPEG_APP0 + 1, kJpegExifId, sizeof(kJpegExifId), exif);
        WriteBlock(JPEG_APP0 + 1, kXmpId, sizeof(kXmpId), metadata_.xmp);
        if (!metadata_.xmp.empty())
            WriteXmpExtension();
        if (!icc_.empty())
            jpeg_write_icc_profile(&info_, icc_.data(), static_cast<unsigned int>(icc_.size()));
        WriteBlock(JPEG_APP0 + 13, kPhotoshopId, sizeof(kPhotoshopId), metadata_.iptc);
        for (const std::vector<std::uint8_t>& comment : extras_.comments)
            jpeg_write_marker(&info_, JPEG_COM, comment.data(), static_cast<unsigned int>(comment.size()));
        return !dest_->failed;
    }

    // Sampling a colour frame can be written with: luma at 1 or 2 each way, chroma at 1 x 1.
    static bool TakesSampling(const std::vector<std::uint8_t>& factors)
    {
        constexpr std::uint8_t kLuma[] = {0x11, 0x21, 0x22, 0x12}; // 4:4:4, 4:2:2, 4:2:0, 4:4:0
        return factors.size() == 3 && factors[1] == 0x11 && factors[2] == 0x11 &&
               std::find(std::begin(kLuma), std::end(kLuma), factors[0]) != std::end(kLuma);
    }

    // The block in a segment of its own; BeginRows has made sure it fits.
    void WriteBlock(int marker, const char* id, std::size_t idSize,
                    const std::vector<std::uint8_t>& block)
    {
        if (block.empty())
            return;
        jpeg_write_m_header(&info_, marker, static_cast<unsigned int>(idSize + block.size()));
        for (std::size_t i = 0; i < idSize; ++i)
            jpeg_write_m_byte(&info_, static_cast<std::uint8_t>(id[i]));
        for (std::uint8_t b : block)
            jpeg_write_m_byte(&info_, b);
    }

    // The extended XMP in pieces that each fill a segment, after the main packet.
    void WriteXmpExtension()
    {
        const std::vector<std::uint8_t>& part = metadata_.xmpExtended;
        if (part.empty() || metadata_.xmpExtendedGuid.size() != 32)
            return;
        constexpr std::size_t kPiece = kMaxJpegSegmentData - kXmpExtensionHeader;
        for (std::size_t offset = 0; offset < part.size(); offset += kPiece) {
            const std::size_t piece = std::min(kPiece, part.size() - offset);
            jpeg_write_m_header(&info_, JPEG_APP0 + 1, static_cast<unsigned int>(kXmpExtensionHeader + piece));
            for (std::size_t i = 0; i < sizeof(kXmpExtensionId); ++i)
                jpeg_write_m_byte(&info_, static_cast<std::uint8_t>(kXmpExtensionId[i]));
            for (char c : metadata_.xmpExtendedGuid)
                jpeg_write_m_byte(&info_, static_cast<std::uint8_t>(c));
            for (const std::size_t value : {part.size(), offset})
                for (int shift = 24; shift >= 0; shift -= 8)
                    jpeg_write_m_byte(&info_, static_cast<std::uint8_t>(value >> shift));
            for (std::size_t i = offset; i < offset + piece; ++i)
                jpeg_write_m_byte(&info_, part[i]);
        }
    }

    JpegExtras extras_;

    jpeg_compress_struct info_{};
    ErrorManager err_{};
    Destination* dest_ = nullptr;
    bool created_ = false;
};

} // namespace

HRESULT OpenJpegDecoder(Bytes bytes, std::unique_ptr<ImageDecoder>& decoder)
{
    if (!HasSignature(bytes, kJpegSignature, sizeof(kJpegSignature)))
        return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    decoder = std::make_unique<SingleFrameDecoder<JpegFrame, Container::Jpeg>>(std::move(bytes));
    return S_OK;
}

std::unique_ptr<ImageEncoder> NewJpegEncoder()
{
    return std::make_unique<SingleFrameEncoder<JpegFrameEncoder, Container::Jpeg>>();
}

std::uint32_t JpegMaxSide() { return static_cast<std::uint32_t>(JPEG_MAX_DIMENSION); }

} // namespace platform::codecs
