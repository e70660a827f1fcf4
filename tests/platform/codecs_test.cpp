#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/codecs/jpeg_segments.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "platform/imaging/imaging_factory.h"
#include "tests/support/test_support.h"

namespace {

using namespace platform::codecs;
using platform::PropVariant;

using ByteVector = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const ByteVector>;

ByteVector ProfileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    ByteVector bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

ByteVector SrgbProfile() { return ProfileBytes(cmsCreate_sRGBProfile()); }

// PNG refuses a colour profile on a grey picture, as it should.
ByteVector ProfileFor(PixelFormat layout)
{
    if (layout != PixelFormat::Format8bppGray && layout != PixelFormat::Format16bppGray &&
        layout != PixelFormat::Format32bppGrayFloat)
        return SrgbProfile();
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    ByteVector bytes = ProfileBytes(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

// A picture whose every sample differs from its neighbours, so swapped channels, shifted
// rows or a wrong byte order all show.
ByteVector Pattern(PixelFormat layout, std::uint32_t w, std::uint32_t h, std::uint32_t stride)
{
    ByteVector pixels(static_cast<std::size_t>(stride) * h, 0);
    std::size_t rowBytes = (static_cast<std::size_t>(w) * BitsPerPixel(layout) + 7) / 8;
    bool isFloat = layout == PixelFormat::Format96bppRGBFloat || layout == PixelFormat::Format32bppGrayFloat ||
                   layout == PixelFormat::Format128bppRGBAFloat;
    bool wide = BitsPerPixel(layout) == 16 || BitsPerPixel(layout) == 48 || BitsPerPixel(layout) == 64;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = &pixels[static_cast<std::size_t>(y) * stride];
        if (isFloat) {
            auto* f = reinterpret_cast<float*>(row);
            for (std::size_t i = 0; i < rowBytes / 4; ++i)
                f[i] = static_cast<float>((i * 7 + y * 13) % 100) / 100.0f;
        } else if (wide) {
            auto* s = reinterpret_cast<std::uint16_t*>(row);
            for (std::size_t i = 0; i < rowBytes / 2; ++i)
                s[i] = static_cast<std::uint16_t>(i * 2477 + y * 5003 + 1);
        } else {
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<std::uint8_t>(i * 3 + y * 5 + (i % 3) * 60);
        }
    }
    return pixels;
}

// Smooth enough for JPEG to keep close to.
ByteVector Smooth(std::uint32_t channels, std::uint32_t w, std::uint32_t h)
{
    ByteVector pixels(static_cast<std::size_t>(w) * h * channels);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (std::uint32_t c = 0; c < channels; ++c)
                pixels[(static_cast<std::size_t>(y) * w + x) * channels + c] =
                    static_cast<std::uint8_t>((x * 2 + y * (c + 1) + c * 40) & 0xFF);
    return pixels;
}

struct EncodeArgs {
    EncodeArgs(Container c, PixelFormat l, std::uint32_t w, std::uint32_t h, const ByteVector* p,
               std::uint32_t s)
        : container(c), layout(l), width(w), height(h), pixels(p), stride(s) {}
    Container container;
    PixelFormat layout;
    std::uint32_t width, height;
    const ByteVector* pixels;
    std::uint32_t stride;
    double dpi = 96.0;
    ByteVector icc;
    std::uint8_t tiffCompression = TiffCompressionDontCare;
    float quality = 0.95f;
    FrameDecoder* thumbnail = nullptr;
    MetadataBlocks metadata;
};

// Encodes through the public calls in the order the file layer makes them; returns the
// layout the encoder answered with.
PixelFormat Encode(const EncodeArgs& a, ByteVector& out)
{
    auto target = std::make_shared<ByteVector>();
    std::unique_ptr<ImageEncoder> encoder;
    EXPECT_EQ(CreateEncoder(a.container, encoder), S_OK);
    EXPECT_EQ(encoder->Initialize(CreateMemoryStream(target)), S_OK);
    std::unique_ptr<FrameEncoder> frame;
    std::unique_ptr<EncoderOptions> options;
    EXPECT_EQ(encoder->CreateNewFrame(frame, options), S_OK);
    if (a.container == Container::Jpeg) {
        EXPECT_EQ(options->Write("ImageQuality", PropVariant::Float(a.quality)), S_OK);
    }
    if (a.container == Container::Tiff) {
        EXPECT_EQ(options->Write("TiffCompressionMethod",
                                 PropVariant::UInt(platform::VT_UI1, a.tiffCompression)), S_OK);
    }
    EXPECT_EQ(frame->Initialize(options.get()), S_OK);
    EXPECT_EQ(frame->SetSize(a.width, a.height), S_OK);
    EXPECT_EQ(frame->SetResolution(a.dpi, a.dpi), S_OK);
    PixelFormat layout = a.layout;
    EXPECT_EQ(frame->SetPixelLayout(layout), S_OK);
    if (!a.icc.empty()) {
        EXPECT_EQ(frame->SetColorProfile(a.icc), S_OK);
    }
    if (a.thumbnail) {
        EXPECT_EQ(frame->SetThumbnail(*a.thumbnail), S_OK);
    }
    if (!a.metadata.Empty()) {
        EXPECT_EQ(frame->SetMetadata(a.metadata), S_OK);
    }
    for (std::uint32_t y = 0; y < a.height; ++y) {
        EXPECT_EQ(frame->WritePixels(1, a.stride, a.stride, a.pixels->data() + y * a.stride), S_OK);
    }
    EXPECT_EQ(frame->Commit(), S_OK);
    EXPECT_EQ(encoder->Commit(), S_OK);
    out = *target;
    return layout;
}

std::unique_ptr<FrameDecoder> DecodeFrame(Container container, const ByteVector& bytes)
{
    std::unique_ptr<ImageDecoder> decoder;
    EXPECT_EQ(OpenDecoder(container, std::make_shared<const ByteVector>(bytes), decoder), S_OK);
    if (!decoder)
        return nullptr;
    std::unique_ptr<FrameDecoder> frame;
    EXPECT_EQ(decoder->GetFrame(0, frame), S_OK);
    return frame;
}

ByteVector CopyAll(FrameDecoder& frame, std::uint32_t stride, HRESULT expected = S_OK)
{
    ByteVector pixels(static_cast<std::size_t>(stride) * frame.Height(), 0);
    EXPECT_EQ(frame.CopyPixels(nullptr, stride, static_cast<std::uint32_t>(pixels.size()), pixels.data()), expected);
    return pixels;
}

struct LosslessCase {
    Container container;
    PixelFormat layout;
    std::uint8_t tiffCompression;
};

class LosslessRoundTrip : public testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessRoundTrip, PixelsProfileAndResolutionComeBack)
{
    const LosslessCase& c = GetParam();
    const std::uint32_t w = 37, h = 23; // odd sizes: row padding and strip ends show
    const std::uint32_t stride = static_cast<std::uint32_t>((w * BitsPerPixel(c.layout) / 8 + 31) / 32 * 32 + 32);
    ByteVector pixels = Pattern(c.layout, w, h, stride);
    EncodeArgs args{c.container, c.layout, w, h, &pixels, stride};
    args.dpi = 300.0;
    args.tiffCompression = c.tiffCompression;
    if (c.container != Container::Bmp)
        args.icc = ProfileFor(c.layout);
    ByteVector file;
    ASSERT_EQ(Encode(args, file), c.layout);

    auto frame = DecodeFrame(c.container, file);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Width(), w);
    EXPECT_EQ(frame->Height(), h);
    EXPECT_NEAR(frame->DpiX(), 300.0, 0.01);
    EXPECT_EQ(frame->Color().iccProfile, args.icc);
    PixelFormat expected = c.layout == PixelFormat::Format8bppGray && c.container == Container::Bmp
                               ? PixelFormat::Format8bppIndexed // grey BMPs hold a grey palette
                               : c.layout;
    ASSERT_EQ(frame->Format(), expected);
    ByteVector back = CopyAll(*frame, stride);
    std::size_t rowBytes = w * BitsPerPixel(c.layout) / 8;
    for (std::uint32_t y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(&back[y * stride], &pixels[y * stride], rowBytes), 0) << "row " << y;
    if (expected == PixelFormat::Format8bppIndexed) {
        EXPECT_EQ(frame->Palette()[200], 0xFFC8C8C8u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, LosslessRoundTrip,
    testing::Values(
        LosslessCase{Container::Png, PixelFormat::Format8bppGray, 0}, LosslessCase{Container::Png, PixelFormat::Format16bppGray, 0},
        LosslessCase{Container::Png, PixelFormat::Format24bppBGR, 0}, LosslessCase{Container::Png, PixelFormat::Format32bppBGRA, 0},
        LosslessCase{Container::Png, PixelFormat::Format48bppRGB, 0}, LosslessCase{Container::Png, PixelFormat::Format64bppRGBA, 0},
        LosslessCase{Container::Tiff, PixelFormat::Format8bppGray, TiffCompressionNone},
        LosslessCase{Container::Tiff, PixelFormat::Format16bppGray, TiffCompressionLZW},
        LosslessCase{Container::Tiff, PixelFormat::Format24bppBGR, TiffCompressionZIP},
        LosslessCase{Container::Tiff, PixelFormat::Format32bppBGRA, TiffCompressionLZW},
        LosslessCase{Container::Tiff, PixelFormat::Format48bppRGB, TiffCompressionZIP},
        LosslessCase{Container::Tiff, PixelFormat::Format64bppRGBA, TiffCompressionNone},
        LosslessCase{Container::Tiff, PixelFormat::Format32bppGrayFloat, TiffCompressionZIP},
        LosslessCase{Container::Tiff, PixelFormat::Format96bppRGBFloat, TiffCompressionNone},
        LosslessCase{Container::Bmp, PixelFormat::Format24bppBGR, 0}, LosslessCase{Container::Bmp, PixelFormat::Format32bppBGR, 0},
        LosslessCase{Container::Bmp, PixelFormat::Format32bppBGRA, 0}, LosslessCase{Container::Bmp, PixelFormat::Format8bppGray, 0}),
    [](const testing::TestParamInfo<LosslessCase>& info) {
        return std::string(ContainerName(info.param.container)) + "_" +
               PixelFormatName(info.param.layout) + "_c" + std::to_string(info.param.tiffCompression);
    });

TEST(JpegCodec, ColourAndGreyRoundTripCloselyWithProfileAndResolution)
{
    for (PixelFormat layout : {PixelFormat::Format24bppBGR, PixelFormat::Format8bppGray}) {
        std::uint32_t channels = layout == PixelFormat::Format8bppGray ? 1 : 3;
        const std::uint32_t w = 64, h = 48, stride = w * channels;
        ByteVector pixels = Smooth(channels, w, h);
        EncodeArgs args{Container::Jpeg, layout, w, h, &pixels, stride};
        args.dpi = 240.0;
        args.icc = ProfileFor(layout);
        ByteVector file;
        ASSERT_EQ(Encode(args, file), layout);
        auto frame = DecodeFrame(Container::Jpeg, file);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Format(), layout);
        EXPECT_EQ(frame->DpiX(), 240.0);
        EXPECT_EQ(frame->Color().iccProfile, args.icc);
        ByteVector back = CopyAll(*frame, stride);
        double error = 0;
        for (std::size_t i = 0; i < back.size(); ++i)
            error += std::abs(back[i] - pixels[i]);
        EXPECT_LT(error / back.size(), 3.0) << PixelFormatName(layout);
    }
}

TEST(JpegCodec, SixteenBitRequestIsAnsweredWithTwentyFourBit)
{
    auto target = std::make_shared<ByteVector>();
    std::unique_ptr<ImageEncoder> encoder;
    ASSERT_EQ(CreateEncoder(Container::Jpeg, encoder), S_OK);
    ASSERT_EQ(encoder->Initialize(CreateMemoryStream(target)), S_OK);
    std::unique_ptr<FrameEncoder> frame;
    std::unique_ptr<EncoderOptions> options;
    ASSERT_EQ(encoder->CreateNewFrame(frame, options), S_OK);
    ASSERT_EQ(frame->Initialize(options.get()), S_OK);
    PixelFormat layout = PixelFormat::Format48bppRGB;
    EXPECT_EQ(frame->SetPixelLayout(layout), S_OK);
    EXPECT_EQ(layout, PixelFormat::Format24bppBGR);
}

TEST(JpegCodec, MetadataBlocksAndThumbnailTravel)
{
    const std::uint32_t tw = 32, th = 24;
    ByteVector small = Smooth(3, tw, th);
    ByteVector thumbFile;
    Encode(EncodeArgs(Container::Jpeg, PixelFormat::Format24bppBGR, tw, th, &small, tw * 3), thumbFile);
    auto thumbFrame = DecodeFrame(Container::Jpeg, thumbFile);
    ASSERT_TRUE(thumbFrame);

    const std::uint32_t w = 320, h = 240;
    ByteVector pixels = Smooth(3, w, h);
    EncodeArgs args{Container::Jpeg, PixelFormat::Format24bppBGR, w, h, &pixels, w * 3};
    args.thumbnail = thumbFrame.get();
    // An EXIF block whose EXIF directory says ColorSpace 2 (Adobe RGB).
    args.metadata.exif = {'I', 'I', 42, 0, 8, 0, 0, 0,
                          1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,
                          1, 0, 0x01, 0xA0, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    args.metadata.xmp.assign(xmp.begin(), xmp.end());
    args.metadata.iptc = {'8', 'B', 'I', 'M', 4, 4, 0, 0, 0, 0, 0, 4, 0x1C, 2, 0, 0};
    ByteVector file;
    Encode(args, file);

    auto frame = DecodeFrame(Container::Jpeg, file);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Metadata().xmp, args.metadata.xmp);
    EXPECT_EQ(frame->Metadata().iptc, args.metadata.iptc);
    EXPECT_EQ(frame->Color().exifColorSpace, 2u); // no ICC profile: the EXIF tag speaks
    std::unique_ptr<FrameDecoder> thumbnail;
    ASSERT_EQ(frame->GetThumbnail(thumbnail), S_OK);
    EXPECT_EQ(thumbnail->Width(), tw);
    EXPECT_EQ(thumbnail->Height(), th);
    EXPECT_EQ(thumbnail->JpegBytes(), thumbFile);
    CopyAll(*thumbnail, tw * 3);

    auto plain = DecodeFrame(Container::Jpeg, thumbFile);
    EXPECT_EQ(plain->GetThumbnail(thumbnail), WINCODEC_ERR_CODECNOTHUMBNAIL);
}

// An APP1 segment of the EXIF block or of its continuation.
ByteVector ExifSegment(const ByteVector& part)
{
    const std::size_t length = 2 + sizeof(kJpegExifId) + part.size();
    ByteVector segment = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    segment.reserve(2 + length);
    segment.insert(segment.end(), std::begin(kJpegExifId), std::end(kJpegExifId));
    segment.insert(segment.end(), part.begin(), part.end());
    return segment;
}

// A block too large for one segment comes as consecutive APP1 "Exif" segments: they read as one
// block. A segment of another kind between two of them ends the run, and so does one that
// starts a TIFF header, a whole block of its own, as the metadata tool reads it.
TEST(JpegCodec, ConsecutiveExifSegmentsReadAsOneBlock)
{
    const std::uint32_t w = 16, h = 8;
    ByteVector pixels = Smooth(3, w, h);
    ByteVector plain;
    Encode(EncodeArgs(Container::Jpeg, PixelFormat::Format24bppBGR, w, h, &pixels, w * 3), plain);
    // ColorSpace 2 in the EXIF directory, which lies in the second half.
    const ByteVector block = {'I', 'I', 42, 0, 8, 0, 0, 0,
                              1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,
                              1, 0, 0x01, 0xA0, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    const ByteVector head(block.begin(), block.begin() + 20), tail(block.begin() + 20, block.end());
    const ByteVector xmp = {0xFF, 0xE1, 0, 8, 'h', 't', 't', 'p', ':', '/'};
    const ByteVector bigEndian = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* name;
        std::vector<ByteVector> segments;
        ByteVector exif;
        std::size_t run;
    } cases[] = {
        {"one segment", {ExifSegment(block)}, block, 1},
        {"two in a row", {ExifSegment(head), ExifSegment(tail)}, block, 2},
        {"after fill bytes", {ExifSegment(head), {0xFF, 0xFF}, ExifSegment(tail)}, block, 2},
        {"another segment between", {ExifSegment(head), xmp, ExifSegment(tail)}, head, 1},
        {"a whole block after it", {ExifSegment(block), ExifSegment(block)}, block, 1},
        {"a big-endian block after it", {ExifSegment(block), ExifSegment(bigEndian)}, block, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVector file(plain.begin(), plain.begin() + 2);
        for (const ByteVector& segment : c.segments)
            file.insert(file.end(), segment.begin(), segment.end());
        file.insert(file.end(), plain.begin() + 2, plain.end());
        std::vector<JpegSegment> segments;
        ASSERT_TRUE(ReadJpegHeaderSegments(file.data(), file.size(), segments));
        EXPECT_EQ(FindJpegExifRun(file.data(), segments).count, c.run);
        auto frame = DecodeFrame(Container::Jpeg, file);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Metadata().exif, c.exif);
        EXPECT_EQ(frame->Color().exifColorSpace, c.exif == block ? 2u : 0u);
    }

    // A header that breaks off inside a segment is no header to walk.
    std::vector<JpegSegment> segments;
    EXPECT_FALSE(ReadJpegHeaderSegments(plain.data(), 30, segments));
}

TEST(TiffCodec, ThumbnailIsAReducedDirectoryNotAFrame)
{
    const std::uint32_t w = 40, h = 30;
    ByteVector small = Smooth(3, 8, 6);
    ByteVector thumbFile;
    Encode(EncodeArgs(Container::Jpeg, PixelFormat::Format24bppBGR, 8, 6, &small, 24), thumbFile);
    auto thumbFrame = DecodeFrame(Container::Jpeg, thumbFile);
    ByteVector pixels = Smooth(3, w, h);
    EncodeArgs args{Container::Tiff, PixelFormat::Format24bppBGR, w, h, &pixels, w * 3};
    args.thumbnail = thumbFrame.get();
    args.tiffCompression = TiffCompressionLZW;
    ByteVector file;
    Encode(args, file);

    std::unique_ptr<ImageDecoder> decoder;
    ASSERT_EQ(OpenDecoder(Container::Tiff, std::make_shared<const ByteVector>(file), decoder), S_OK);
    EXPECT_EQ(decoder->FrameCount(), 1u);
    std::unique_ptr<FrameDecoder> frame, thumbnail;
    ASSERT_EQ(decoder->GetFrame(0, frame), S_OK);
    EXPECT_EQ(frame->Compression(), TiffCompression::Lzw);
    ASSERT_EQ(frame->GetThumbnail(thumbnail), S_OK);
    EXPECT_EQ(thumbnail->Width(), 8u);
    EXPECT_EQ(thumbnail->Format(), PixelFormat::Format24bppBGR);
    ByteVector thumbPixels = CopyAll(*thumbnail, 24);
    ByteVector expected = CopyAll(*thumbFrame, 24);
    EXPECT_EQ(thumbPixels, expected);
}

TEST(Codecs, EachDecoderSaysNotThisFormatForTheOthers)
{
    const std::uint32_t w = 4, h = 4;
    ByteVector pixels = Smooth(3, w, h);
    const Container all[] = {Container::Bmp, Container::Jpeg, Container::Png, Container::Tiff};
    for (Container written : all) {
        ByteVector file;
        Encode(EncodeArgs(written, PixelFormat::Format24bppBGR, w, h, &pixels, w * 3), file);
        for (Container tried : all) {
            std::unique_ptr<ImageDecoder> decoder;
            HRESULT hr = OpenDecoder(tried, std::make_shared<const ByteVector>(file), decoder);
            if (tried == written) {
                EXPECT_EQ(hr, S_OK);
                EXPECT_EQ(decoder->GetContainer(), written);
            } else {
                EXPECT_EQ(hr, WINCODEC_ERR_UNKNOWNIMAGEFORMAT)
                    << ContainerName(tried) << " on " << ContainerName(written);
                EXPECT_FALSE(decoder);
            }
        }
    }
}

TEST(Codecs, CutFilesFailInsteadOfGivingMadeUpRows)
{
    const std::uint32_t w = 96, h = 64;
    ByteVector pixels = Smooth(3, w, h);
    for (Container c : {Container::Bmp, Container::Jpeg, Container::Png, Container::Tiff}) {
        ByteVector file;
        Encode(EncodeArgs(c, PixelFormat::Format24bppBGR, w, h, &pixels, w * 3), file);
        file.resize(file.size() * 2 / 3);
        testsupport::DebugCapture capture;
        std::unique_ptr<ImageDecoder> decoder;
        ASSERT_EQ(OpenDecoder(c, std::make_shared<const ByteVector>(file), decoder), S_OK);
        std::unique_ptr<FrameDecoder> frame;
        HRESULT hr = decoder->GetFrame(0, frame);
        if (Succeeded(hr)) {
            ByteVector out(w * 3 * h);
            hr = frame->CopyPixels(nullptr, w * 3, out.size(), out.data());
        }
        EXPECT_TRUE(Failed(hr)) << ContainerName(c);
        EXPECT_TRUE(capture.contains(std::string("[platform::codecs] ") + ContainerName(c)))
            << capture.text();
    }
}

TEST(Codecs, PartialCopiesMatchTheWholeFrame)
{
    const std::uint32_t w = 50, h = 40;
    ByteVector pixels = Pattern(PixelFormat::Format24bppBGR, w, h, w * 3);
    ByteVector file;
    Encode(EncodeArgs(Container::Png, PixelFormat::Format24bppBGR, w, h, &pixels, w * 3), file);
    auto frame = DecodeFrame(Container::Png, file);
    PixelRect rect{10, 5, 20, 7};
    ByteVector part(20 * 3 * 7);
    ASSERT_EQ(frame->CopyPixels(&rect, 60, part.size(), part.data()), S_OK);
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(std::memcmp(&part[y * 60], &pixels[(y + 5) * w * 3 + 30], 60), 0);
    PixelRect outside{40, 0, 20, 1};
    EXPECT_EQ(frame->CopyPixels(&outside, 60, part.size(), part.data()), E_INVALIDARG);
    EXPECT_EQ(frame->CopyPixels(nullptr, w * 3, w * 3 * h - 1, part.data()), WINCODEC_ERR_INSUFFICIENTBUFFER);
}

TEST(Codecs, EncoderRefusesOptionsAndCallsOutOfOrder)
{
    EncoderOptions jpeg(Container::Jpeg);
    EXPECT_EQ(jpeg.Write("ImageQuality", PropVariant::Double(0.5)), E_INVALIDARG);
    EXPECT_EQ(jpeg.Write("ImageQuality", PropVariant::Float(1.5f)), E_INVALIDARG);
    EXPECT_EQ(jpeg.Write("TiffCompressionMethod", PropVariant::UInt(platform::VT_UI1, 4)),
              WINCODEC_ERR_PROPERTYNOTFOUND);
    EncoderOptions tiff(Container::Tiff);
    EXPECT_EQ(tiff.Write("TiffCompressionMethod", PropVariant::UInt(platform::VT_UI1, 9)), E_INVALIDARG);

    auto target = std::make_shared<ByteVector>();
    std::unique_ptr<ImageEncoder> encoder;
    ASSERT_EQ(CreateEncoder(Container::Png, encoder), S_OK);
    std::unique_ptr<FrameEncoder> frame;
    std::unique_ptr<EncoderOptions> options;
    EXPECT_EQ(encoder->CreateNewFrame(frame, options), WINCODEC_ERR_NOTINITIALIZED);
    ASSERT_EQ(encoder->Initialize(CreateMemoryStream(target)), S_OK);
    ASSERT_EQ(encoder->CreateNewFrame(frame, options), S_OK);
    EXPECT_EQ(encoder->CreateNewFrame(frame, options), WINCODEC_ERR_WRONGSTATE);
    EXPECT_EQ(frame->SetSize(4, 4), WINCODEC_ERR_WRONGSTATE); // before Initialize
    ASSERT_EQ(frame->Initialize(options.get()), S_OK);
    ASSERT_EQ(frame->SetSize(4, 2), S_OK);
    PixelFormat layout = PixelFormat::Format24bppBGR;
    ASSERT_EQ(frame->SetPixelLayout(layout), S_OK);
    ByteVector row(12, 7);
    ASSERT_EQ(frame->WritePixels(1, 12, row.size(), row.data()), S_OK);
    EXPECT_EQ(frame->Commit(), WINCODEC_ERR_WRONGSTATE); // a row is missing
    EXPECT_EQ(frame->WritePixels(1, 12, 11, row.data()), E_INVALIDARG); // buffer too short
    EXPECT_EQ(frame->WritePixels(2, 12, 24, row.data()), WINCODEC_ERR_VALUEOUTOFRANGE);
}

// An 8-bit BMP that defines 16 colours but whose pixels use index 200 and 3.
ByteVector PaletteBmp(bool topDown)
{
    const std::uint32_t w = 2, h = 2, stride = 4, colours = 16;
    const std::uint32_t offset = 14 + 40 + colours * 4;
    ByteVector b(offset + stride * h, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, w);
    put32(22, topDown ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(h)) : h);
    b[26] = 1;
    b[28] = 8;
    put32(46, colours);
    for (std::uint32_t i = 0; i < colours; ++i)
        put32(54 + 4 * i, i * 0x101010u);
    // File rows: the first row of the file is the bottom one unless top-down.
    const std::uint8_t top[2] = {200, 3}, bottom[2] = {1, 2};
    std::memcpy(&b[offset], topDown ? top : bottom, 2);
    std::memcpy(&b[offset + stride], topDown ? bottom : top, 2);
    return b;
}

TEST(BmpCodec, PaletteIndexPastThePaletteIsOpaqueBlackAndRowOrderIsHonoured)
{
    for (bool topDown : {false, true}) {
        auto frame = DecodeFrame(Container::Bmp, PaletteBmp(topDown));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Format(), PixelFormat::Format8bppIndexed);
        ASSERT_EQ(frame->Palette().size(), 256u);
        EXPECT_EQ(frame->Palette()[3], 0xFF303030u);
        EXPECT_EQ(frame->Palette()[200], 0xFF000000u);
        ByteVector rows = CopyAll(*frame, 2);
        EXPECT_EQ(rows, (ByteVector{200, 3, 1, 2})) << "top-down " << topDown;
    }
}

TEST(BmpCodec, RunLengthRowsDecode)
{
    ByteVector b = PaletteBmp(false);
    b[30] = 1; // BI_RLE8
    const std::uint32_t offset = 14 + 40 + 16 * 4;
    b.resize(offset);
    // Bottom row: a run of two 1s; end of line; top row: a 200 and a 3; end of picture.
    const std::uint8_t coded[] = {2, 1, 0, 0, 1, 200, 1, 3, 0, 1};
    b.insert(b.end(), coded, coded + sizeof(coded));
    auto frame = DecodeFrame(Container::Bmp, b);
    ASSERT_TRUE(frame);
    EXPECT_EQ(CopyAll(*frame, 2), (ByteVector{200, 3, 1, 1}));
    b.resize(b.size() - 4); // the coded data break off
    frame = DecodeFrame(Container::Bmp, b);
    CopyAll(*frame, 2, WINCODEC_ERR_BADIMAGE);
}

TEST(CodecFixtures, PhotosReportTheirLayouts)
{
    struct Case { const char* name; Container container; PixelFormat layout; std::uint32_t w, h; };
    const Case cases[] = {
        {"astronaut.png", Container::Png, PixelFormat::Format24bppBGR, 512, 512},
        {"coffee.png", Container::Png, PixelFormat::Format24bppBGR, 600, 400},
        {"chessboard_GRAY_U16.tif", Container::Tiff, PixelFormat::Format16bppGray, 200, 200},
    };
    for (const Case& c : cases) {
        SharedBytes bytes;
        ASSERT_EQ(ReadFileBytes(testsupport::PhotoFixture(c.name), bytes), S_OK) << c.name;
        std::unique_ptr<ImageDecoder> decoder;
        ASSERT_EQ(OpenDecoder(c.container, bytes, decoder), S_OK);
        std::unique_ptr<FrameDecoder> frame;
        ASSERT_EQ(decoder->GetFrame(0, frame), S_OK);
        EXPECT_EQ(frame->Format(), c.layout) << c.name;
        EXPECT_EQ(frame->Width(), c.w);
        EXPECT_EQ(frame->Height(), c.h);
        std::uint32_t stride = c.w * BitsPerPixel(c.layout) / 8;
        ByteVector pixels = CopyAll(*frame, stride);

        // Written again as PNG and TIFF, the pixels survive unchanged.
        for (Container again : {Container::Png, Container::Tiff}) {
            ByteVector file;
            Encode(EncodeArgs(again, c.layout, c.w, c.h, &pixels, stride), file);
            auto back = DecodeFrame(again, file);
            EXPECT_EQ(CopyAll(*back, stride), pixels) << c.name << " as " << ContainerName(again);
        }
    }
}

TEST(CodecFixtures, TruncatedJpegIsAReadFailureWithAReason)
{
    SharedBytes bytes;
    ASSERT_EQ(ReadFileBytes(testsupport::PhotoFixture("truncated.jpg"), bytes), S_OK);
    testsupport::DebugCapture capture;
    std::unique_ptr<ImageDecoder> decoder;
    ASSERT_EQ(OpenDecoder(Container::Jpeg, bytes, decoder), S_OK); // it is a JPEG
    std::unique_ptr<FrameDecoder> frame;
    EXPECT_EQ(decoder->GetFrame(0, frame), WINCODEC_ERR_BADHEADER);
    EXPECT_TRUE(capture.contains("[platform::codecs] JPEG: ")) << capture.text();
}

TEST(CodecFiles, MissingAndUnwritablePathsGiveTheirCodes)
{
    testsupport::TempDir dir;
    SharedBytes bytes;
    EXPECT_EQ(ReadFileBytes(dir / "none.png", bytes), HResultFromWin32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ReadFileBytes(dir.path(), bytes), E_ACCESSDENIED);
    std::unique_ptr<OutputStream> stream;
    EXPECT_TRUE(Failed(CreateFileStream(dir / "no" / "such.png", stream)));
    ASSERT_EQ(CreateFileStream(dir / "out.bmp", stream), S_OK);

    // A file written through a file stream reads back.
    std::unique_ptr<ImageEncoder> encoder;
    ASSERT_EQ(CreateEncoder(Container::Bmp, encoder), S_OK);
    ASSERT_EQ(encoder->Initialize(std::move(stream)), S_OK);
    std::unique_ptr<FrameEncoder> frame;
    std::unique_ptr<EncoderOptions> options;
    ASSERT_EQ(encoder->CreateNewFrame(frame, options), S_OK);
    ASSERT_EQ(frame->Initialize(options.get()), S_OK);
    ASSERT_EQ(frame->SetSize(3, 2), S_OK);
    PixelFormat layout = PixelFormat::Format24bppBGR;
    ASSERT_EQ(frame->SetPixelLayout(layout), S_OK);
    ByteVector pixels = Pattern(layout, 3, 2, 9);
    ASSERT_EQ(frame->WritePixels(2, 9, pixels.size(), pixels.data()), S_OK);
    ASSERT_EQ(frame->Commit(), S_OK);
    ASSERT_EQ(encoder->Commit(), S_OK);
    encoder.reset();
    ASSERT_EQ(ReadFileBytes(dir / "out.bmp", bytes), S_OK);
    std::unique_ptr<ImageDecoder> decoder;
    ASSERT_EQ(OpenDecoder(Container::Bmp, bytes, decoder), S_OK);
    std::unique_ptr<FrameDecoder> read;
    ASSERT_EQ(decoder->GetFrame(0, read), S_OK);
    EXPECT_EQ(CopyAll(*read, 9), pixels);
}

} // namespace

namespace {

TEST(CodecFrames, AreSourcesOfTheImagingLayerWithTheirColourContexts)
{
    const std::uint32_t w = 9, h = 7;
    ByteVector pixels = Pattern(PixelFormat::Format24bppBGR, w, h, w * 3);
    EncodeArgs args(Container::Png, PixelFormat::Format24bppBGR, w, h, &pixels, w * 3);
    args.icc = SrgbProfile();
    args.dpi = 150.0;
    ByteVector file;
    Encode(args, file);
    std::shared_ptr<platform::BitmapSource> frame = DecodeFrame(Container::Png, file);
    std::shared_ptr<platform::Bitmap> bitmap;
    ASSERT_EQ(platform::ImagingFactory::Instance().CreateBitmapFromSource(frame, bitmap), S_OK);
    double dpiX = 0, dpiY = 0;
    bitmap->GetResolution(dpiX, dpiY);
    EXPECT_NEAR(dpiX, 150.0, 0.02); // PNG keeps dots per metre
    for (std::uint32_t y = 0; y < h; ++y)
        EXPECT_EQ(std::memcmp(bitmap->Pixels() + y * bitmap->Stride(), &pixels[y * w * 3], w * 3), 0);

    std::vector<std::shared_ptr<platform::ColorContext>> contexts;
    ASSERT_EQ(static_cast<FrameDecoder&>(*frame).GetColorContexts(contexts), S_OK);
    ASSERT_EQ(contexts.size(), 1u);
    platform::ColorContextType type;
    contexts[0]->GetType(type);
    EXPECT_EQ(type, platform::ColorContextType::Profile);

    // A JPEG that only names Adobe RGB in its EXIF block gives an EXIF colour-space context.
    ByteVector smooth = Smooth(3, 8, 8);
    EncodeArgs jpeg(Container::Jpeg, PixelFormat::Format24bppBGR, 8, 8, &smooth, 24);
    jpeg.metadata.exif = {'M', 'M', 0, 42, 0, 0, 0, 8,
                          0, 1, 0x87, 0x69, 0, 4, 0, 0, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0,
                          0, 1, 0xA0, 0x01, 0, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0};
    Encode(jpeg, file);
    DecodeFrame(Container::Jpeg, file)->GetColorContexts(contexts);
    ASSERT_EQ(contexts.size(), 1u);
    std::uint32_t space = 0;
    EXPECT_EQ(contexts[0]->GetExifColorSpace(space), S_OK);
    EXPECT_EQ(space, 2u);
}

} // namespace

namespace {

// A PNG made byte by byte (stored deflate blocks), for layouts our encoder does not write.
std::uint32_t Crc(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu)
{
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc;
}

void PutBig32(ByteVector& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Chunk(ByteVector& png, const char* type, const ByteVector& data)
{
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    ByteVector body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig32(png, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

ByteVector HandMadePng(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colorType,
                       const ByteVector& plte, const ByteVector& trns, const ByteVector& rows)
{
    ByteVector png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ByteVector ihdr;
    PutBig32(ihdr, w);
    PutBig32(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    if (!plte.empty())
        Chunk(png, "PLTE", plte);
    if (!trns.empty())
        Chunk(png, "tRNS", trns);
    ByteVector z = {0x78, 0x01, 0x01};
    auto n = static_cast<std::uint16_t>(rows.size());
    z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    z.insert(z.end(), rows.begin(), rows.end());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : rows) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, b << 16 | a);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

TEST(PngCodec, PaletteIndexPastThePaletteIsOpaqueBlackAndPaletteAlphaIsKept)
{
    ByteVector plte;
    for (int i = 0; i < 16; ++i)
        plte.insert(plte.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 2),
                                 static_cast<std::uint8_t>(i * 3)});
    // One row: filter byte, then indices 1 and 200.
    ByteVector png = HandMadePng(2, 1, 8, 3, plte, {255, 128}, {0, 1, 200});
    auto frame = DecodeFrame(Container::Png, png);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Format(), PixelFormat::Format8bppIndexed);
    ASSERT_EQ(frame->Palette().size(), 256u);
    EXPECT_EQ(frame->Palette()[1], 0x80010203u); // alpha from tRNS, then red, green, blue
    EXPECT_EQ(frame->Palette()[200], 0xFF000000u);
    EXPECT_EQ(CopyAll(*frame, 2), (ByteVector{1, 200}));
}

TEST(PngCodec, GreyWithATransparentValueGainsAlpha)
{
    // 16-bit grey, transparent value 0x0102: rows of (filter, two samples).
    ByteVector png = HandMadePng(2, 1, 16, 0, {}, {0x01, 0x02}, {0, 0x01, 0x02, 0xAB, 0xCD});
    auto frame = DecodeFrame(Container::Png, png);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Format(), PixelFormat::Format64bppRGBA);
    ByteVector px = CopyAll(*frame, 16);
    auto* s = reinterpret_cast<const std::uint16_t*>(px.data());
    EXPECT_EQ(s[0], 0x0102);
    EXPECT_EQ(s[3], 0);      // transparent
    EXPECT_EQ(s[4], 0xABCD);
    EXPECT_EQ(s[6], 0xABCD);
    EXPECT_EQ(s[7], 0xFFFF);

    // 4-bit grey stays 4-bit grey, read most significant bits first.
    png = HandMadePng(3, 1, 4, 0, {}, {}, {0, 0x1F, 0x80});
    frame = DecodeFrame(Container::Png, png);
    EXPECT_EQ(frame->Format(), PixelFormat::Format4bppGray);
    EXPECT_EQ(CopyAll(*frame, 2), (ByteVector{0x1F, 0x80}));
}

} // namespace

namespace {

// A little-endian TIFF made byte by byte: one directory of SHORT/LONG entries (values of
// more than four bytes go after it), then the strips of pixel data.
struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type; // 3 SHORT, 4 LONG
    std::vector<std::uint32_t> values;
};

ByteVector HandMadeTiff(std::vector<TiffEntry> entries, const std::vector<ByteVector>& strips)
{
    auto put16 = [](ByteVector& b, std::uint16_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto put32 = [&](ByteVector& b, std::uint32_t v) { put16(b, std::uint16_t(v)); put16(b, std::uint16_t(v >> 16)); };
    std::vector<std::uint32_t> offsets(strips.size()), counts;
    for (const ByteVector& strip : strips)
        counts.push_back(static_cast<std::uint32_t>(strip.size()));
    entries.push_back({273, 4, offsets}); // StripOffsets, filled in below
    entries.push_back({279, 4, counts});  // StripByteCounts
    std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    auto bytesOf = [](const TiffEntry& e) { return static_cast<std::uint32_t>(e.values.size()) * (e.type == 3 ? 2 : 4); };
    const std::uint32_t extraAt = 8 + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    std::uint32_t stripAt = extraAt;
    for (const TiffEntry& e : entries)
        stripAt += bytesOf(e) > 4 ? bytesOf(e) : 0;
    for (TiffEntry& e : entries)
        if (e.tag == 273)
            for (std::size_t i = 0; i < strips.size(); ++i, stripAt += counts[i - 1])
                e.values[i] = stripAt;

    ByteVector out = {'I', 'I', 42, 0};
    put32(out, 8);
    put16(out, static_cast<std::uint16_t>(entries.size()));
    ByteVector extra;
    for (const TiffEntry& e : entries) {
        put16(out, e.tag);
        put16(out, e.type);
        put32(out, static_cast<std::uint32_t>(e.values.size()));
        ByteVector value;
        for (std::uint32_t v : e.values)
            e.type == 3 ? put16(value, static_cast<std::uint16_t>(v)) : put32(value, v);
        if (value.size() <= 4) {
            value.resize(4, 0);
            out.insert(out.end(), value.begin(), value.end());
        } else {
            put32(out, extraAt + static_cast<std::uint32_t>(extra.size()));
            extra.insert(extra.end(), value.begin(), value.end());
        }
    }
    put32(out, 0);
    out.insert(out.end(), extra.begin(), extra.end());
    for (const ByteVector& strip : strips)
        out.insert(out.end(), strip.begin(), strip.end());
    return out;
}

TEST(TiffCodec, PalettesPlanesAndWhiteIsZeroAreRead)
{
    // 8-bit palette: entry 1 is (red 0x1200, green 0x3400, blue 0x5600) in 16-bit map values.
    std::vector<std::uint32_t> colormap(3 * 256, 0);
    colormap[1] = 0x1200;
    colormap[256 + 1] = 0x3400;
    colormap[512 + 1] = 0x5600;
    ByteVector file = HandMadeTiff({{256, 3, {2}}, {257, 3, {1}}, {258, 3, {8}}, {262, 3, {3}},
                                    {277, 3, {1}}, {278, 3, {1}}, {320, 3, colormap}},
                                   {{1, 255}});
    auto frame = DecodeFrame(Container::Tiff, file);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Format(), PixelFormat::Format8bppIndexed);
    ASSERT_EQ(frame->Palette().size(), 256u);
    EXPECT_EQ(frame->Palette()[1], 0xFF123456u);
    EXPECT_EQ(CopyAll(*frame, 2), (ByteVector{1, 255}));

    // RGB in separate planes: two pixels, one strip per plane.
    file = HandMadeTiff({{256, 3, {2}}, {257, 3, {1}}, {258, 3, {8, 8, 8}}, {262, 3, {2}},
                         {277, 3, {3}}, {278, 3, {1}}, {284, 3, {2}}},
                        {{10, 11}, {20, 21}, {30, 31}});
    frame = DecodeFrame(Container::Tiff, file);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Format(), PixelFormat::Format24bppBGR);
    EXPECT_EQ(CopyAll(*frame, 6), (ByteVector{30, 20, 10, 31, 21, 11}));

    // Grey where white is zero comes back with black as zero.
    file = HandMadeTiff({{256, 3, {2}}, {257, 3, {1}}, {258, 3, {8}}, {262, 3, {0}}, {277, 3, {1}}, {278, 3, {1}}},
                        {{0, 200}});
    frame = DecodeFrame(Container::Tiff, file);
    EXPECT_EQ(frame->Format(), PixelFormat::Format8bppGray);
    EXPECT_EQ(CopyAll(*frame, 2), (ByteVector{255, 55}));
}

} // namespace
