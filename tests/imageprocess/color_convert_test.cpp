#include "imageprocess/color_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/image_data_info.h"
#include "tests/imageprocess/color_test_profiles.h"

using namespace ImageProcess::ColorProfile;

namespace {

CImageDataInfo Filled(int width, int height, int channels, int bytes, unsigned seed)
{
    CImageDataInfo image(width, height, channels, bytes);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image.GetPixelPtr(0, y);
        if (bytes == 4) {
            auto* f = reinterpret_cast<float*>(row);
            for (int i = 0; i < width * channels; ++i)
                f[i] = static_cast<float>(random() % 1001) / 1000.0f;
        } else {
            for (int i = 0; i < width * channels * bytes; ++i)
                row[i] = static_cast<unsigned char>(random());
        }
    }
    return image;
}

// Reads sample c of pixel (x, y) at 16 bits, whatever the image's depth.
std::uint32_t Sample(const CImageDataInfo& image, int x, int y, int c)
{
    const unsigned char* p = image.GetPixelPtr(x, y);
    return image.bytesPerChannel == 2 ? reinterpret_cast<const std::uint16_t*>(p)[c] : p[c];
}

std::vector<unsigned char> Rows(const CImageDataInfo& image)
{
    std::vector<unsigned char> out;
    const int rowBytes = image.width * image.channels * image.bytesPerChannel;
    for (int y = 0; y < image.height; ++y)
        out.insert(out.end(), image.GetPixelPtr(0, y), image.GetPixelPtr(0, y) + rowBytes);
    return out;
}

// One row-major reference conversion with Little CMS over the destination-sized rows of the
// source at (x, y), into a buffer laid out like the destination.
std::vector<unsigned char> ReferenceTransform(const CImageDataInfo& source, int x, int y, int width, int height,
                                              const Profile& from, const Profile& to, cmsUInt32Number format)
{
    const int slot = TransformSlotFor(source.bytesPerChannel, source.channels);
    cmsHTRANSFORM transform = cmsCreateTransform(from.GetHandle(), format, to.GetHandle(), format,
                                                 INTENT_RELATIVE_COLORIMETRIC, TransformSlotFlags(slot, kTransformFlags));
    const int pixelBytes = source.channels * source.bytesPerChannel;
    std::vector<unsigned char> out(static_cast<size_t>(width) * height * pixelBytes);
    cmsDoTransformLineStride(transform, source.GetPixelPtr(x, y), out.data(), width, height, source.stride,
                             width * pixelBytes, 0, 0);
    cmsDeleteTransform(transform);
    return out;
}

} // namespace

TEST(ColorConvert, SameFormatWithoutTransformIsAnExactCopy)
{
    const CImageDataInfo source = Filled(37, 21, 3, 1, 1);
    CImageDataInfo same(37, 21, 3, 1);
    ASSERT_TRUE(same.ConvertColors(source, 0, 0, nullptr, nullptr));
    EXPECT_EQ(Rows(same), Rows(source));

    CImageDataInfo part(10, 4, 3, 1);
    ASSERT_TRUE(part.ConvertColors(source, 5, 7, nullptr, nullptr));
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(part.GetPixelPtr(0, y), source.GetPixelPtr(5, 7 + y), 30), 0) << y;
}

// Depth and layout changes without a transform, against the rules written out per sample.
TEST(ColorConvert, DepthAndLayoutFollowTheSampleRules)
{
    struct Case {
        int sourceChannels, sourceBytes, destinationChannels, destinationBytes;
    } cases[] = {
        {1, 2, 4, 1}, {3, 1, 4, 2}, {4, 1, 1, 1}, {3, 2, 1, 1}, {1, 1, 1, 2}, {4, 2, 3, 1},
        {3, 1, 4, 1}, {3, 2, 4, 2}, {4, 1, 4, 2}, {4, 2, 1, 2}, {3, 1, 1, 2}, {1, 1, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceChannels << "x" << c.sourceBytes << " -> "
                                        << c.destinationChannels << "x" << c.destinationBytes);
        const CImageDataInfo source = Filled(40, 19, c.sourceChannels, c.sourceBytes, 7);
        CImageDataInfo destination(40, 19, c.destinationChannels, c.destinationBytes);
        std::memset(destination.GetData(), 0x77, static_cast<size_t>(destination.stride) * destination.height);
        ASSERT_TRUE(destination.ConvertColors(source, 0, 0, nullptr, nullptr));

        const bool widen = c.sourceBytes == 1 && c.destinationBytes == 2;
        const bool narrow = c.sourceBytes == 2 && c.destinationBytes == 1;
        // Narrowed to the nearest level: v / 257 rounded (never a tie, 257 being odd).
        auto rescale = [&](std::uint32_t v) { return widen ? v * 257 : narrow ? (2 * v + 257) / 514 : v; };
        const std::uint32_t untouched = c.destinationBytes == 2 ? 0x7777 : 0x77;
        const std::uint32_t opaque = c.destinationBytes == 2 ? 65535 : 255;
        for (int y = 0; y < 19; ++y) {
            for (int x = 0; x < 40; ++x) {
                std::uint32_t b = Sample(source, x, y, 0), g = b, r = b;
                if (c.sourceChannels > 1) {
                    g = Sample(source, x, y, 1);
                    r = Sample(source, x, y, 2);
                }
                if (c.destinationChannels == 1) {
                    std::uint32_t expected = c.sourceChannels == 1 ? rescale(b) : 0;
                    if (c.sourceChannels > 1) {
                        const std::uint32_t sum = b * 3735 + g * 19235 + r * 9798 + 16384;
                        expected = narrow ? sum >> 23 : rescale(sum >> 15);
                    }
                    ASSERT_EQ(Sample(destination, x, y, 0), expected) << x << "," << y;
                    continue;
                }
                ASSERT_EQ(Sample(destination, x, y, 0), rescale(b)) << x << "," << y;
                ASSERT_EQ(Sample(destination, x, y, 1), rescale(g));
                ASSERT_EQ(Sample(destination, x, y, 2), rescale(r));
                if (c.destinationChannels == 4) {
                    const std::uint32_t alpha = c.sourceChannels == 1   ? untouched
                                                : c.sourceChannels == 3 ? opaque
                                                                        : rescale(Sample(source, x, y, 3));
                    ASSERT_EQ(Sample(destination, x, y, 3), alpha);
                }
            }
        }
    }
}

TEST(ColorConvert, UnhandledPairsAndUncoveredRectanglesWriteNothing)
{
    struct Case {
        const char* what;
        int sourceChannels, sourceBytes, destinationChannels, destinationBytes, x, y;
    } cases[] = {
        {"float to 8 bits", 3, 4, 3, 1, 0, 0},
        {"8 bits to float", 3, 1, 3, 4, 0, 0},
        {"float with another channel count", 3, 4, 4, 4, 0, 0},
        {"source too small at the offset", 3, 1, 3, 1, 1, 0},
        {"negative offset", 3, 1, 3, 2, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CImageDataInfo source = Filled(16, 8, c.sourceChannels, c.sourceBytes, 3);
        CImageDataInfo destination(16, 8, c.destinationChannels, c.destinationBytes);
        std::memset(destination.GetData(), 0x5A, static_cast<size_t>(destination.stride) * destination.height);
        const std::vector<unsigned char> before = Rows(destination);
        EXPECT_FALSE(destination.ConvertColors(source, c.x, c.y, nullptr, nullptr));
        EXPECT_EQ(Rows(destination), before);
    }
    std::vector<unsigned char> twoChannels(64 * 4);
    std::vector<unsigned char> out(64 * 4);
    EXPECT_FALSE(ConvertImage(4, 4, 2, 1, 64, out.data(), 4, 4, 2, 1, 64, twoChannels.data(), 0, 0, nullptr, nullptr));
}

// The strips must give exactly what one Little CMS call over the same rows gives.
TEST(ColorConvert, StripsAgreeExactlyWithOneLittleCmsCall)
{
    Initialize();
    struct Case {
        int channels, bytes;
        cmsUInt32Number format;
    } cases[] = {{3, 2, TYPE_BGR_16}, {4, 1, TYPE_BGRA_8}, {3, 1, TYPE_BGR_8}, {4, 4, TYPE_RGBA_FLT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels of " << c.bytes);
        const CImageDataInfo source = Filled(311, 283, c.channels, c.bytes, 11);
        CImageDataInfo destination(300, 270, c.channels, c.bytes);
        ASSERT_TRUE(destination.ConvertColors(source, 5, 9, SRGBToCameraRGB, nullptr));
        EXPECT_EQ(Rows(destination),
                  ReferenceTransform(source, 5, 9, 300, 270, GetStandardProfile(0), CameraRGBProfile, c.format));
    }
}

TEST(ColorConvert, EightBitSourceIsConvertedAtSixteenBits)
{
    Initialize();
    const CImageDataInfo source = Filled(64, 20, 3, 1, 5);
    CImageDataInfo wide(64, 20, 3, 2);
    ASSERT_TRUE(wide.ConvertColors(source, 0, 0, SRGBToCameraRGB, nullptr));

    CImageDataInfo widened(64, 20, 3, 2);
    ASSERT_TRUE(widened.ConvertColors(source, 0, 0, nullptr, nullptr));
    EXPECT_EQ(Rows(wide), ReferenceTransform(widened, 0, 0, 64, 20, GetStandardProfile(0), CameraRGBProfile,
                                             TYPE_BGR_16));
}

TEST(ColorConvert, RoundTripThroughCameraRGBStaysWithinOneEightBitLevel)
{
    Initialize();
    const TRANSFORM_ENTRY* back = Transforms::Get(CameraRGBProfile, GetStandardProfile(0), nullptr);
    ASSERT_NE(back, nullptr);

    // Every 8-bit level in steps of 5 on each channel (0, 5, ..., 255), at 16 bits.
    constexpr int kLevels = 52;
    CImageDataInfo grid(kLevels * kLevels, kLevels, 3, 2);
    for (int r = 0; r < kLevels; ++r)
        for (int g = 0; g < kLevels; ++g)
            for (int b = 0; b < kLevels; ++b) {
                auto* p = reinterpret_cast<std::uint16_t*>(grid.GetPixelPtr(g * kLevels + b, r));
                p[0] = static_cast<std::uint16_t>(b * 5 * 257);
                p[1] = static_cast<std::uint16_t>(g * 5 * 257);
                p[2] = static_cast<std::uint16_t>(r * 5 * 257);
            }
    CImageDataInfo working(grid.width, grid.height, 3, 2), again(grid.width, grid.height, 3, 2);
    ASSERT_TRUE(working.ConvertColors(grid, 0, 0, SRGBToCameraRGB, nullptr));
    ASSERT_TRUE(again.ConvertColors(working, 0, 0, back, nullptr));

    int worst = 0;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(static_cast<int>(Sample(again, x, y, c)) -
                                                 static_cast<int>(Sample(grid, x, y, c))));
    EXPECT_LE(worst, 257) << "largest 16-bit difference";
}

// An 8-bit sRGB photo taken into the working space and brought back, as every save of an
// untouched pixel does: each level of each channel, against the others in steps of 17.
TEST(ColorConvert, EightBitSrgbColoursComeBackExactlyFromTheWorkingSpace)
{
    Initialize();
    constexpr int kSteps = 16;
    CImageDataInfo photo(256 * kSteps, kSteps * 3, 3, 1);
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            unsigned char* p = photo.GetPixelPtr(x, y);
            const int ramp = y / kSteps;
            p[ramp] = static_cast<unsigned char>(x % 256);
            p[(ramp + 1) % 3] = static_cast<unsigned char>(x / 256 * 17);
            p[(ramp + 2) % 3] = static_cast<unsigned char>(y % kSteps * 17);
        }
    CImageDataInfo working(photo.width, photo.height, 3, 2), back(photo.width, photo.height, 3, 1);
    ASSERT_TRUE(ConvertImageBetweenProfiles(working, photo, 0, 0, GetStandardProfile(0), CameraRGBProfile, nullptr,
                                            nullptr));
    ASSERT_TRUE(ConvertImageBetweenProfiles(back, working, 0, 0, CameraRGBProfile, GetStandardProfile(0), nullptr,
                                            nullptr));
    EXPECT_TRUE(Rows(back) == Rows(photo));
}

TEST(ColorConvert, GreySourceIgnoresTheTransform)
{
    Initialize();
    const CImageDataInfo grey = Filled(33, 5, 1, 1, 9);
    CImageDataInfo colour(33, 5, 3, 1);
    ASSERT_TRUE(colour.ConvertColors(grey, 0, 0, SRGBToCameraRGB, nullptr));
    for (int x = 0; x < 33; ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(Sample(colour, x, 4, c), Sample(grey, x, 4, 0));
}

TEST(ColorConvert, ConversionBetweenProfilesFailsWhenNoTransformCanBeMade)
{
    Initialize();
    Profile grey, empty;
    const auto greyBytes = colortest::ProfileBytes(colortest::MakeGreyProfile("Grey 2.2"));
    ASSERT_EQ(grey.OpenFromMemory(greyBytes.data(), static_cast<std::uint32_t>(greyBytes.size())), 1);
    const CImageDataInfo source = Filled(20, 20, 3, 2, 2);
    CImageDataInfo destination(20, 20, 3, 2);
    std::memset(destination.GetData(), 0, static_cast<size_t>(destination.stride) * destination.height);
    const std::vector<unsigned char> before = Rows(destination);

    EXPECT_FALSE(ConvertImageBetweenProfiles(destination, source, 0, 0, CameraRGBProfile, grey, nullptr, nullptr));
    EXPECT_FALSE(ConvertImageBetweenProfiles(destination, source, 0, 0, CameraRGBProfile, empty, nullptr, nullptr));
    EXPECT_EQ(Rows(destination), before);

    // The same profile needs no transform: the pixels are the answer.
    ASSERT_TRUE(ConvertImageBetweenProfiles(destination, source, 0, 0, CameraRGBProfile, CameraRGBProfile, nullptr,
                                            nullptr));
    EXPECT_EQ(Rows(destination), Rows(source));

    ASSERT_TRUE(ConvertImageBetweenProfiles(destination, source, 0, 0, CameraRGBProfile, GetStandardProfile(0),
                                            nullptr, nullptr));
    EXPECT_EQ(Rows(destination), ReferenceTransform(source, 0, 0, 20, 20, CameraRGBProfile, GetStandardProfile(0),
                                                    TYPE_BGR_16));
}

namespace {
std::atomic<std::uint32_t> g_lastPosition{0}, g_lastRange{0}, g_calls{0};
void RecordProgress(std::uint32_t position, std::uint32_t range)
{
    g_lastPosition = position;
    g_lastRange = range;
    ++g_calls;
}
} // namespace

TEST(ColorConvert, ProgressCountsTheLastStripsRows)
{
    const CImageDataInfo source = Filled(50, 100, 3, 1, 4);
    CImageDataInfo destination(50, 100, 1, 1);
    ASSERT_TRUE(destination.ConvertColors(source, 0, 0, nullptr, RecordProgress));
    EXPECT_GT(g_calls.load(), 0u);
    EXPECT_EQ(g_lastPosition.load(), g_lastRange.load());
    EXPECT_EQ(g_calls.load(), g_lastRange.load()) << "one call per row of the strip";
}

// Converting in the image's own storage, strip by strip, gives the pixels a conversion into a
// second image gives, at the new depth's stride; what it cannot do leaves the image as it was.
TEST(ColorConvert, InPlaceConversionMatchesOneIntoASecondImage)
{
    Initialize();
    struct Case {
        const char* name;
        int width, height, bytes, toBytes;
        bool sameProfile;
    };
    // 2999 × 1100 at 8 bits takes three strips, the last one short.
    const Case cases[] = {{"16 to 8, three strips", 2999, 1100, 2, 1, false},
                          {"16 to 16", 301, 47, 2, 2, false},
                          {"16 to 8, same profile", 77, 9, 2, 1, true},
                          {"8 to 8", 130, 31, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CImageDataInfo source = Filled(c.width, c.height, 3, c.bytes, 11);
        const Profile& to = c.sameProfile ? CameraRGBProfile : GetStandardProfile(0);
        CImageDataInfo expected(c.width, c.height, 3, c.toBytes);
        ASSERT_TRUE(ConvertImageBetweenProfiles(expected, source, 0, 0, CameraRGBProfile, to, nullptr, nullptr));
        CImageDataInfo image;
        image = source;
        ASSERT_TRUE(ConvertImageInPlaceBetweenProfiles(image, c.toBytes, CameraRGBProfile, to));
        EXPECT_EQ(image.bytesPerChannel, c.toBytes);
        EXPECT_EQ(image.stride, expected.stride);
        EXPECT_TRUE(image.IsValid(true));
        EXPECT_TRUE(Rows(image) == Rows(expected));
    }

    Profile grey;
    const auto greyBytes = colortest::ProfileBytes(colortest::MakeGreyProfile("Grey 2.2"));
    ASSERT_EQ(grey.OpenFromMemory(greyBytes.data(), static_cast<std::uint32_t>(greyBytes.size())), 1);
    const CImageDataInfo narrow = Filled(40, 10, 3, 1, 3);
    for (int refusal = 0; refusal < 2; ++refusal) {
        SCOPED_TRACE(refusal == 0 ? "no transform" : "a wider depth");
        CImageDataInfo image;
        image = narrow;
        EXPECT_FALSE(ConvertImageInPlaceBetweenProfiles(image, refusal == 0 ? 1 : 2, CameraRGBProfile,
                                                        refusal == 0 ? grey : GetStandardProfile(0)));
        EXPECT_EQ(image.bytesPerChannel, 1);
        EXPECT_TRUE(Rows(image) == Rows(narrow));
    }
}
