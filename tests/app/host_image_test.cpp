// The host's pixels at the border of a filter run: the block layouts both sides read, the
// import into a working image and the write-back of changed pixels only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/exchange_block.h"
#include "app/host_image.h"
#include "imageprocess/color_profile.h"

namespace {

using ImageProcess::ColorProfile::GetStandardProfile;

std::string BlockName(const std::string& kind)
{
    return NS_PSFILTER::ExchangeName(static_cast<std::uint32_t>(getpid()), kind);
}

void PutSample(std::vector<std::uint8_t>& rows, std::size_t at, int bytes, int value)
{
    rows[at] = static_cast<std::uint8_t>(value);
    if (bytes == 2)
        rows[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

int GetSample(const std::uint8_t* p, int bytes)
{
    return bytes == 2 ? p[0] | p[1] << 8 : p[0];
}

int Sample16(const CImageDataInfo& image, int x, int y, int c)
{
    std::uint16_t v;
    std::memcpy(&v, image.GetPixelPtr(x, y) + c * 2, 2);
    return v;
}

TEST(ExchangeBlocks, HeadersThatBreakTheLayoutAreRefused)
{
    struct Case {
        const char* what;
        std::int32_t width, height, channels, bytes, stride;
        std::int64_t payloadDelta; // the size field against 20 + height * stride
        bool headerFits, valid;
    };
    const Case cases[] = {
        {"three channels of 16 bits", 4, 2, 3, 2, 24, 0, true, true},
        {"grey, padded rows", 4, 2, 1, 1, 7, 0, true, true},
        {"two channels: readable, not convertible", 4, 2, 2, 1, 8, 0, true, false},
        {"four channels", 4, 2, 4, 1, 16, 0, false, false},
        {"three bytes per sample", 4, 2, 1, 3, 12, 0, false, false},
        {"stride below a row", 4, 2, 3, 2, 23, 0, false, false},
        {"payload one byte short", 4, 2, 3, 1, 12, -1, false, false},
        {"payload one byte long", 4, 2, 3, 1, 12, 1, false, false},
        {"zero width", 0, 2, 3, 1, 12, 0, false, false},
        {"negative height", 4, -2, 3, 1, 12, 0, false, false},
        {"height times stride past 32 bits", 4, 0x40000001, 3, 1, 16, 0, false, false},
    };
    for (const auto& c : cases) {
        std::int64_t payload = 20 + std::int64_t(c.height) * c.stride + c.payloadDelta;
        if (payload <= 0 || payload > 4096)
            payload = 20 + 2 * std::int64_t(c.stride > 0 ? c.stride : 1); // a small block claiming the header
        NS_PSFILTER::ExchangeObject made;
        ASSERT_TRUE(made.Create(BlockName("img_in"), static_cast<std::uint32_t>(payload))) << c.what;
        std::uint8_t* p = made.Payload();
        for (const std::int32_t field : {c.width, c.height, c.channels, c.bytes, c.stride}) {
            platform::WriteI32LE(p, field);
            p += 4;
        }
        NS_PSFILTER::ExchangeImage read;
        ASSERT_TRUE(read.Open(BlockName("img_in"), true, false)) << c.what;
        EXPECT_EQ(read.HeaderFits(), c.headerFits) << c.what;
        EXPECT_EQ(read.IsValid(), c.valid) << c.what;
    }
}

TEST(ExchangeBlocks, ASizeFieldBeyondTheMappingIsNeverOpened)
{
    platform::SharedBlock raw;
    ASSERT_TRUE(raw.Create(BlockName("img_out"), 44));
    NS_PSFILTER::ExchangeObject reader;
    platform::WriteU32LE(raw.data(), 41);
    EXPECT_FALSE(reader.Open(BlockName("img_out"), true, true)) << "payload + 4 is past the mapped 44 bytes";
    platform::WriteU32LE(raw.data(), 0);
    EXPECT_FALSE(reader.Open(BlockName("img_out"), true, true)) << "a size of 0 is no block";
    platform::WriteU32LE(raw.data(), 40);
    EXPECT_TRUE(reader.Open(BlockName("img_out"), true, true));
    EXPECT_FALSE(reader.Open(BlockName("img_out"), false, false)) << "no access asked";

    NS_PSFILTER::ExchangeObject text;
    ASSERT_TRUE(text.CreateText(BlockName("doc"), u"Portr\u00E4t 1.psd"));
    NS_PSFILTER::ExchangeObject doc;
    ASSERT_TRUE(doc.Open(BlockName("doc"), true, false));
    EXPECT_EQ(doc.Text(), u"Portr\u00E4t 1.psd");
    EXPECT_EQ(doc.Payload(), nullptr) << "a block opened for reading gives no writable payload";

    NS_PSFILTER::ExchangeMask mask;
    ASSERT_TRUE(mask.Create(BlockName("mask_selection"), 10, 0, 5, 4, 0, nullptr));
    NS_PSFILTER::ExchangeMask selection;
    ASSERT_TRUE(selection.Open(BlockName("mask_selection"), true, false));
    EXPECT_TRUE(selection.IsValid());
    EXPECT_EQ(selection.PayloadSize(), 20u);
    EXPECT_EQ(selection.Header().left, 10);
}

TEST(HostImport, SamplesReachTheProgramScaleInAllThreeChannels)
{
    ImageProcess::ColorProfile::Initialize();
    const auto& srgb = GetStandardProfile(0);
    struct Case {
        int channels, bytes;
        std::vector<int> host; // one pixel's samples, blue first
        std::vector<int> expected;
    };
    const Case cases[] = {
        {3, 1, {10, 20, 30}, {2570, 5140, 7710}},
        {1, 1, {200}, {51400, 51400, 51400}},
        {3, 2, {0, 1, 32767}, {0, 2, 65534}},
        {3, 2, {32768, 16384, 40000}, {65535, 32768, 65535}}, // a damaged 40000 saturates
        {1, 2, {32768}, {65535, 65535, 65535}},
    };
    for (const auto& c : cases) {
        const int width = 3, height = 2;
        const int stride = width * c.channels * c.bytes + 3; // odd rows: nothing is aligned
        std::vector<std::uint8_t> rows(std::size_t(stride) * height, 0);
        for (int ch = 0; ch < c.channels; ++ch)
            PutSample(rows, std::size_t(stride) + std::size_t(2 * c.channels + ch) * c.bytes, c.bytes, c.host[ch]);
        NS_PSFILTER::ExchangeImage made;
        ASSERT_TRUE(made.Create(BlockName("img_in"), width, height, c.channels, c.bytes * 8, stride, rows.data()));
        NS_PSFILTER::ExchangeImage block;
        ASSERT_TRUE(block.Open(BlockName("img_in"), true, false));
        CImageDataInfo image;
        ASSERT_TRUE(ImportHostImageBlock(image, srgb, block, srgb));
        ASSERT_EQ(image.channels, 3);
        ASSERT_EQ(image.bytesPerChannel, 2);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(Sample16(image, 2, 1, ch), c.expected[ch]) << c.channels << "x" << c.bytes << " ch " << ch;
            EXPECT_EQ(Sample16(image, 0, 0, ch), 0);
        }
    }
}

TEST(HostImport, RefusesTwoChannelsAndInvalidProfiles)
{
    ImageProcess::ColorProfile::Initialize();
    std::vector<std::uint8_t> rows(16, 0);
    NS_PSFILTER::ExchangeImage made;
    ASSERT_TRUE(made.Create(BlockName("img_in"), 2, 2, 2, 8, 4, rows.data()));
    CImageDataInfo image;
    EXPECT_FALSE(ImportHostImageBlock(image, GetStandardProfile(0), made, GetStandardProfile(0)));
    ASSERT_TRUE(made.Create(BlockName("img_in"), 2, 2, 1, 8, 4, rows.data()));
    ImageProcess::ColorProfile::Profile empty;
    EXPECT_FALSE(ImportHostImageBlock(image, GetStandardProfile(0), made, empty));
    EXPECT_TRUE(ImportHostImageBlock(image, GetStandardProfile(0), made, GetStandardProfile(0)));
}

// The whole round: the plug-in's img_in is imported, one pixel of the result is changed, and
// only that pixel reaches img_out, red first, on the host's scale.
TEST(HostWriteBack, OnlyChangedPixelsAreWrittenAtEveryDepthPair)
{
    ImageProcess::ColorProfile::Initialize();
    const auto& srgb = GetStandardProfile(0);
    struct Case {
        int channels, blockBytes, referenceBytes;
    };
    const Case cases[] = {{3, 2, 2}, {3, 2, 1}, {3, 1, 2}, {3, 1, 1}, {1, 2, 2}, {1, 2, 1}, {1, 1, 2}, {1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, block " << c.blockBytes << ", reference "
                                        << c.referenceBytes);
        const int width = 5, height = 3;
        const int stride = width * c.channels * c.blockBytes + 1;
        std::vector<std::uint8_t> hostRows(std::size_t(stride) * height);
        for (std::size_t i = 0; i < hostRows.size(); ++i)
            hostRows[i] = static_cast<std::uint8_t>(i * 7 % 60);
        NS_PSFILTER::ExchangeImage in;
        ASSERT_TRUE(in.Create(BlockName("img_in"), width, height, c.channels, c.blockBytes * 8, stride, hostRows.data()));
        CImageDataInfo imported;
        ASSERT_TRUE(ImportHostImageBlock(imported, srgb, in, srgb));

        CImageDataInfo reference(width, height, 3, c.referenceBytes);
        ASSERT_TRUE(reference.ConvertColors(imported, 0, 0, nullptr, nullptr));
        CImageDataInfo result(width, height, 3, c.referenceBytes);
        ASSERT_TRUE(result.ConvertColors(imported, 0, 0, nullptr, nullptr));
        std::memset(result.GetPixelPtr(2, 1), 0xFF, std::size_t(3 * c.referenceBytes));
        CImageDataInfo values(width, height, c.channels, c.blockBytes);
        ASSERT_TRUE(values.ConvertColors(result, 0, 0, nullptr, nullptr));

        const std::vector<std::uint8_t> before(std::size_t(stride) * height, 0x11);
        NS_PSFILTER::ExchangeImage made;
        ASSERT_TRUE(made.Create(BlockName("img_out"), width, height, c.channels, c.blockBytes * 8, stride, before.data()));
        NS_PSFILTER::ExchangeImage out;
        ASSERT_TRUE(out.Open(BlockName("img_out"), true, true));
        ASSERT_TRUE(out.WriteResult(reference, result, values));

        const int hostTop = c.blockBytes == 2 ? 32768 : 255;
        const int sampleBytes = c.blockBytes;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int ch = 0; ch < c.channels; ++ch) {
                    const std::uint8_t* p = made.Rows() + std::size_t(y) * stride +
                                            std::size_t(x * c.channels + ch) * sampleBytes;
                    const int kept = sampleBytes == 2 ? 0x1111 : 0x11;
                    EXPECT_EQ(GetSample(p, sampleBytes), x == 2 && y == 1 ? hostTop : kept) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(made.Rows()[std::size_t(stride) * height - 1], 0x11) << "row padding untouched";
    }
}

TEST(HostWriteBack, WritesRedFirstAndTheTopOfTheScaleExactly)
{
    const int width = 2, height = 1, stride = 12;
    std::vector<std::uint8_t> rows(stride, 0);
    NS_PSFILTER::ExchangeImage out;
    ASSERT_TRUE(out.Create(BlockName("img_out"), width, height, 3, 16, stride, rows.data()));
    CImageDataInfo reference(width, height, 3, 2), result(width, height, 3, 2), values(width, height, 3, 2);
    std::memset(reference.GetData(), 0, std::size_t(reference.stride));
    std::memset(result.GetData(), 0, std::size_t(result.stride));
    auto* v = reinterpret_cast<std::uint16_t*>(values.GetData());
    const std::uint16_t written[6] = {1000, 2000, 65534, 65535, 3, 0}; // blue, green, red of two pixels
    std::memcpy(v, written, sizeof(written));
    auto* changed = reinterpret_cast<std::uint16_t*>(result.GetData());
    changed[0] = 1;          // pixel 0 by its first sample
    changed[3 + 2] = 1;      // pixel 1 by its third
    ASSERT_TRUE(out.WriteResult(reference, result, values));
    const int expected[6] = {32767, 1000, 500, 0, 1, 32768};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetSample(out.Rows() + 2 * i, 2), expected[i]) << i;

    CImageDataInfo narrow(width - 1, height, 3, 2);
    EXPECT_FALSE(out.WriteResult(reference, result, narrow)) << "values of another width";
    CImageDataInfo grey(width, height, 1, 2);
    EXPECT_FALSE(out.WriteResult(reference, result, grey)) << "values of other channels than the block's";
    std::memset(out.Rows(), 0, stride);
    ASSERT_TRUE(out.WriteResult(reference, reference, values)) << "the same image: every pixel counts as changed";
    EXPECT_EQ(GetSample(out.Rows() + 10, 2), 32768);
}

} // namespace
