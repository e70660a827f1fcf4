// The banded Gaussian gives OFGBImage's rows bit for bit, whichever band comes when.
#include <gtest/gtest.h>

#include <cstring>

#include "imageprocess/gaussian_rows.h"
#include "imageprocess/recursive_gaussian.h"
#include "test_images.h"

namespace {

using ImageProcess::CGaussianRows;
using ImageProcess::OFGBImage;
using testimages::Noise;

struct BandCase {
    const char* what;
    int width, height, channels;
    IntRect area;
    float radius;
    int bandRows;
};

// The rows of band `band` equal the whole blur's rows there; the count of differing samples.
int Differences(const CImageDataInfo& whole, const CImageDataInfo& rows, int band, int bandRows)
{
    int differences = 0;
    const int first = band * bandRows;
    const int count = std::min(bandRows, whole.height - first);
    const auto bytes = static_cast<size_t>(whole.width) * whole.channels * 2;
    for (int r = 0; r < count; ++r) {
        const auto* a = reinterpret_cast<const std::uint16_t*>(whole.GetData() +
                                                               static_cast<std::ptrdiff_t>(first + r) * whole.stride);
        const auto* b =
            reinterpret_cast<const std::uint16_t*>(rows.GetData() + static_cast<std::ptrdiff_t>(r) * rows.stride);
        if (std::memcmp(a, b, bytes) != 0)
            for (size_t i = 0; i < bytes / 2; ++i)
                differences += a[i] != b[i];
    }
    return differences;
}

TEST(GaussianRows, EveryBandIsTheWholeBlursRows)
{
    const BandCase cases[] = {
        // The radius reaches past the image: the runs go on over the last row repeated.
        {"whole image, radius beyond it", 70, 90, 3, {0, 0, 70, 90}, 130.0f, 16},
        {"inside, margins wider than the radius", 80, 100, 3, {9, 30, 61, 70}, 6.0f, 7},
        {"at the top, bands of the fewest rows", 64, 60, 4, {0, 0, 40, 33}, 20.0f, 4},
        {"at the bottom, one channel", 50, 80, 1, {5, 41, 50, 80}, 11.5f, 9},
        {"one band", 40, 40, 3, {3, 3, 37, 20}, 30.0f, 64},
        {"a small radius", 45, 64, 3, {0, 0, 45, 64}, 1.0f, 5},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CImageDataInfo source = Noise(c.width, c.height, c.channels, 2, 7);
        CImageDataInfo whole(c.area.Width(), c.area.Height(), c.channels, 2);
        ASSERT_TRUE(OFGBImage(whole, source, c.area.left, c.area.top, c.radius, nullptr));

        // The source as an image, and as rows written on request.
        const auto copyRows = [&](std::int32_t first, std::int32_t count, CImageDataInfo& rows) {
            return source.CopyRect(rows, 0, 0, 0, first, source.width, count);
        };
        for (const bool fromRows : {false, true}) {
            SCOPED_TRACE(fromRows ? "rows on request" : "an image");
            CGaussianRows blur;
            ASSERT_TRUE(fromRows ? blur.Start(copyRows, c.width, c.height, c.channels, c.area, c.radius, c.bandRows)
                                 : blur.Start(source, c.area, c.radius, c.bandRows));
            ASSERT_EQ(blur.Bands(), (c.area.Height() + c.bandRows - 1) / c.bandRows);
            CImageDataInfo rows(c.area.Width(), c.bandRows, c.channels, 2);
            // From the last band up, then again top first, the last one and the middle one.
            for (int band = blur.Bands() - 1; band >= 0; --band) {
                ASSERT_TRUE(blur.Band(band, rows));
                EXPECT_EQ(Differences(whole, rows, band, c.bandRows), 0) << "band " << band;
            }
            for (const int band : {0, blur.Bands() - 1, blur.Bands() / 2}) {
                ASSERT_TRUE(blur.Band(band, rows));
                EXPECT_EQ(Differences(whole, rows, band, c.bandRows), 0) << "again, band " << band;
            }
        }
    }
}

TEST(GaussianRows, AFirstRequestFromTheTopStillComesOutRight)
{
    const CImageDataInfo source = Noise(48, 72, 3, 2, 3);
    const IntRect area{0, 0, 48, 72};
    CImageDataInfo whole(48, 72, 3, 2);
    ASSERT_TRUE(OFGBImage(whole, source, 0, 0, 25.0f, nullptr));
    CGaussianRows blur;
    ASSERT_TRUE(blur.Start(source, area, 25.0f, 10));
    CImageDataInfo rows(48, 10, 3, 2);
    for (int band = 0; band < blur.Bands(); ++band) {
        ASSERT_TRUE(blur.Band(band, rows));
        EXPECT_EQ(Differences(whole, rows, band, 10), 0) << "band " << band;
    }
}

TEST(GaussianRows, RefusesWhatItCannotBlur)
{
    const CImageDataInfo source = Noise(20, 20, 3, 2, 1);
    const CImageDataInfo bytes = Noise(20, 20, 3, 1, 1);
    CGaussianRows blur;
    EXPECT_FALSE(blur.Start(bytes, IntRect{0, 0, 20, 20}, 4.0f, 8));
    EXPECT_FALSE(blur.Start(source, IntRect{0, 0, 21, 20}, 4.0f, 8));
    EXPECT_FALSE(blur.Start(source, IntRect{0, 0, 20, 20}, -1.0f, 8));
    EXPECT_FALSE(blur.Start(source, IntRect{0, 0, 20, 20}, 4.0f, 3));
    ASSERT_TRUE(blur.Start(source, IntRect{0, 0, 20, 20}, 4.0f, 8));
    CImageDataInfo narrow(19, 8, 3, 2), shallow(20, 7, 3, 2);
    EXPECT_FALSE(blur.Band(0, narrow));
    EXPECT_FALSE(blur.Band(0, shallow));
    EXPECT_FALSE(blur.Band(blur.Bands(), shallow));
}

} // namespace
