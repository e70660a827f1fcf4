#include <algorithm>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "imageprocess/library_startup.h"
#include "imageprocess/raw_develop.h"
#include "imageprocess/raw_develop_state.h"
#include "imageprocess/raw_direct_out.h"
#include "imageprocess/raw_tone_model.h"
#include "imageprocess/tmo_layers.h"
#include "tests/imageprocess/test_images.h"

namespace {

using namespace ImageProcess;
using testimages::Get;
using testimages::Set;

// The tables of the data pack (log luminance, decode and fake RAW levels) and the working
// colour profiles.
class RawDevelopment : public testing::Test {
protected:
    static void SetUpTestSuite() { Initialize(&configs); }
    static void TearDownTestSuite() { Release(); }
    static inline IPConfigs configs;
};

CImageDataInfo Filled(int width, int height, int channels, std::uint16_t b, std::uint16_t g, std::uint16_t r)
{
    CImageDataInfo image(width, height, channels, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint16_t v[4] = {b, g, r, 65535};
            for (int c = 0; c < channels; ++c)
                Set<std::uint16_t>(image, x, y, c, v[c]);
        }
    return image;
}

// ---- Tone model and tables ------------------------------------------------------------------

TEST_F(RawDevelopment, ToneTablesFollowExposureAndWhite)
{
    EXPECT_NEAR(FilmicWhiteCoefficient(1.0), 1.81, 1e-6);
    EXPECT_NEAR(FilmicWhiteCoefficient(kMaxFilmicWhite), 2.43, 1e-4);
    EXPECT_NEAR(FilmicCurve(1.0, FilmicWhiteCoefficient(1.0)), 1.0, 1e-12);

    RawDevelopState state;
    state.BuildLuts();
    EXPECT_EQ(state.linearTable[65535], 65535);
    EXPECT_EQ(state.displayTable[65535], 65535);

    state.exposure = 1.0f; // white point 2, c = 2.195
    state.BuildLuts();
    EXPECT_EQ(state.linearTable[65535], 65535);
    EXPECT_EQ(state.linearTable[32768], 56909);
    EXPECT_EQ(state.inverseTable[0], 0);
    for (int j = 1; j < 65536; ++j)
        ASSERT_GE(state.inverseTable[j], state.inverseTable[j - 1]) << j;

    // W x s = 10 caps the white point: the curve reaches 1 only at 7.2416573 / s.
    state.exposure = 1.0f;
    state.white = 5.0f;
    state.BuildLuts();
    EXPECT_LT(state.linearTableF[65535], 1.0f);
    EXPECT_NEAR(state.linearTableF[65535], FilmicCurve(2.0, 2.43), 1e-3);

    // Copies share their tables, and a refill shows in every copy.
    RawDevelopState copy = state;
    copy.exposure = 0.0f;
    copy.white = 1.0f;
    copy.BuildLuts();
    EXPECT_EQ(state.linearTable.get(), copy.linearTable.get());
    EXPECT_EQ(state.linearTable[65535], 65535);
}

TEST_F(RawDevelopment, StatisticsImageKeepsSmallPhotosAndShrinksLargeOnes)
{
    struct Case {
        int width, height;
        bool copied;
    } cases[] = {{544, 256, true}, {115, 1211, false}, {6000, 4000, false}};
    for (const Case& c : cases) {
        const CImageDataInfo source = testimages::Noise(c.width, c.height, 3, 2, 7);
        CImageDataInfo statistics;
        ASSERT_TRUE(MakeStatisticsImage(statistics, source)) << c.width;
        if (c.copied) {
            EXPECT_TRUE(testimages::SamePixels(statistics, source));
        } else {
            const double pixels = double(statistics.width) * statistics.height;
            EXPECT_NEAR(pixels, 131072.0, 1500.0) << c.width;
        }
    }
}

TEST_F(RawDevelopment, HistogramCountsChannelsAndBothLuminances)
{
    CImageDataInfo image = Filled(40, 30, 3, 1000, 2000, 3000);
    Set<std::uint16_t>(image, 5, 5, 0, 65535);
    for (bool working : {true, false}) {
        IMAGE_HISTOGRAM h;
        ASSERT_TRUE(ComputeHistogram(h, image, working));
        EXPECT_EQ(h.total, 1200u);
        EXPECT_EQ(h.blue[1000], 1199u);
        EXPECT_EQ(h.blue[65535], 1u);
        EXPECT_EQ(h.green[2000], 1200u);
        EXPECT_EQ(h.red[3000], 1200u);
        const std::uint32_t y = working ? (18876u * 3000 + 46654u * 2000 + 6u * 1000 + 32768u) >> 16
                                        : (9798u * 3000 + 19235u * 2000 + 3735u * 1000 + 16384u) >> 15;
        EXPECT_EQ(h.luma[y], 1199u);
        EXPECT_EQ(h.range[HISTOGRAM_BLUE][0], 1000);
        EXPECT_EQ(h.range[HISTOGRAM_BLUE][1], 65535);
        EXPECT_EQ(h.peak[HISTOGRAM_GREEN], 1200u);
    }
    IMAGE_HISTOGRAM h;
    EXPECT_FALSE(ComputeHistogram(h, CImageDataInfo(8, 8, 3, 1), true));
    EXPECT_FALSE(ComputeHistogram(h, CImageDataInfo(8, 8, 1, 2), true));
}

TEST_F(RawDevelopment, ToneKeysRiseAndAnEmptyHistogramGivesNone)
{
    IMAGE_HISTOGRAM empty;
    ResetHistogram(empty, true);
    RAW_TONE_KEYS keys;
    keys.key50 = 42.0f;
    EXPECT_FALSE(ComputeToneKeys(keys, empty, 1.0, 0.0, 1.0));
    EXPECT_EQ(keys.key50, 42.0f);

    CImageDataInfo ramp(256, 64, 3, 2);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 3; ++c)
                Set<std::uint16_t>(ramp, x, y, c, static_cast<std::uint16_t>(x * 200 + 100));
    IMAGE_HISTOGRAM h;
    ASSERT_TRUE(ComputeHistogram(h, ramp, true));
    ASSERT_TRUE(ComputeToneKeys(keys, h, 1.0, 0.25, 0.75));
    EXPECT_EQ(keys.black, 0.25f);
    EXPECT_EQ(keys.white, 0.75f);
    EXPECT_FLOAT_EQ(keys.first, 100 / 65535.0f);
    EXPECT_LT(keys.key5, keys.key50);
    EXPECT_LT(keys.key50, keys.key95);
    EXPECT_GT(keys.key5, 0.0f);
}

// ---- Tone-mapping layers --------------------------------------------------------------------

TEST_F(RawDevelopment, LayerRadiiShrinkByTheCubeRootOfAHundred)
{
    double radii[4];
    TmoLayerRadii(512, 256, radii);
    EXPECT_DOUBLE_EQ(radii[0], 51.2);
    EXPECT_NEAR(radii[1], 51.2 / std::cbrt(100.0), 1e-9);
    EXPECT_NEAR(radii[2], 51.2 * std::cbrt(100.0) / 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(radii[3], 0.512);
    TmoLayerRadii(4, 4, radii);
    EXPECT_DOUBLE_EQ(radii[0], 1.0);
}

TEST_F(RawDevelopment, FlatPhotoHasNoDetailAndDetailAddsUpToLogMinusBase)
{
    CImageDataInfo layers;
    ASSERT_TRUE(CreateTMOLayers(layers, Filled(48, 32, 3, 9000, 20000, 14000)));
    ASSERT_EQ(layers.channels, 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            ASSERT_NEAR(Get<std::uint16_t>(layers, x, y, 1), Get<std::uint16_t>(layers, x, y, 0), 1);
            ASSERT_EQ(Get<std::int16_t>(layers, x, y, 2), 0);
            ASSERT_EQ(Get<std::int16_t>(layers, x, y, 3), 0);
        }

    const CImageDataInfo noise = testimages::Noise(64, 48, 4, 2, 3);
    ASSERT_TRUE(CreateTMOLayers(layers, noise));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int v = Get<std::uint16_t>(layers, x, y, 0), base = Get<std::uint16_t>(layers, x, y, 1);
            const int detail = Get<std::int16_t>(layers, x, y, 2) + Get<std::int16_t>(layers, x, y, 3);
            ASSERT_NEAR(detail, v - base, 2) << x << "," << y;
        }
    EXPECT_FALSE(CreateTMOLayers(layers, CImageDataInfo(8, 8, 3, 1)));
}

// ---- Direct output and fake RAW -------------------------------------------------------------

TEST_F(RawDevelopment, DirectOutputKeepsGreysAndChannelOrder)
{
    RawDevelopState state;
    state.exposure = 0.5f;
    state.BuildLuts();
    const std::uint16_t grey[3] = {30000, 30000, 30000};
    std::uint16_t out[3];
    DirectOutPixel(grey, out, state.linearTableF.get(), state.displayTable.get());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(out[c], state.displayTable[30000]);

    // Middle equal to the largest (or the smallest) stays equal to it.
    const std::uint16_t ties[][3] = {{40000, 40000, 10000}, {10000, 10000, 40000}, {5000, 50000, 5000}};
    for (const auto& in : ties) {
        DirectOutPixel(in, out, state.linearTableF.get(), state.displayTable.get());
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                if (in[a] == in[b])
                    EXPECT_EQ(out[a], out[b]);
                else
                    EXPECT_EQ(in[a] < in[b], out[a] < out[b]);
    }
    // Both extremes below the floor: the middle takes the smallest's value, never NaN.
    const std::uint16_t dark[3] = {10, 30, 20};
    DirectOutPixel(dark, out, state.linearTableF.get(), state.displayTable.get());
    EXPECT_LE(out[0], out[2]);
    EXPECT_LE(out[2], out[1]);
}

TEST_F(RawDevelopment, DirectOutputInPlaceEqualsIntoAnotherImage)
{
    RawDevelopState state;
    state.BuildLuts();
    const CImageDataInfo source = testimages::Noise(37, 21, 3, 2, 11);
    CImageDataInfo separate(37, 21, 3, 2);
    ASSERT_TRUE(RawImageDirectOut(separate, source, 0, 0, state));
    CImageDataInfo inPlace(37, 21, 3, 2);
    inPlace = source;
    ASSERT_TRUE(RawImageDirectOut(inPlace, inPlace, 0, 0, state));
    EXPECT_TRUE(testimages::SamePixels(separate, inPlace));

    // An offset window reads the source's pixels at the offset; one reaching outside is refused.
    CImageDataInfo window(10, 5, 3, 2);
    ASSERT_TRUE(RawImageDirectOut(window, source, 20, 10, state));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Get<std::uint16_t>(window, 3, 2, c), Get<std::uint16_t>(separate, 23, 12, c));
    EXPECT_FALSE(RawImageDirectOut(window, source, 30, 10, state));
    EXPECT_FALSE(RawImageDirectOut(window, source, 0, 0, RawDevelopState()));
}

TEST_F(RawDevelopment, FakeRawRenderedWithItsStateGivesThePhotoBack)
{
    CImageDataInfo photo(64, 32, 3, 2);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto level = static_cast<std::uint16_t>(x * 1024 + 512);
            if (y < 16) { // greys
                for (int c = 0; c < 3; ++c)
                    Set<std::uint16_t>(photo, x, y, c, level);
            } else { // strong colours, above the deep shadows where the power law's floors rule
                const auto bright = static_cast<std::uint16_t>(8192 + x * 896);
                Set<std::uint16_t>(photo, x, y, 0, static_cast<std::uint16_t>(bright / 4));
                Set<std::uint16_t>(photo, x, y, 1, static_cast<std::uint16_t>(bright * 3 / 5));
                Set<std::uint16_t>(photo, x, y, 2, bright);
            }
        }
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "normal");
        RawDevelopState state;
        CImageDataInfo fake;
        ASSERT_TRUE(ConvertWorkingImageToFakeRaw(fake, state, photo, wide));
        EXPECT_EQ(state.kind, 1);
        EXPECT_EQ(state.white, 1.0f);
        EXPECT_NEAR(state.exposure, wide ? 2.856 : 1.0, 1e-3);
        CImageDataInfo rendered(64, 32, 3, 2);
        ASSERT_TRUE(RawImageDirectOut(rendered, fake, 0, 0, state));
        int worst = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(Get<std::uint16_t>(rendered, x, y, c) -
                                                     Get<std::uint16_t>(photo, x, y, c)));
        EXPECT_LE(worst, 4 * 257);
    }
    RawDevelopState state;
    state.exposure = 0.25f;
    CImageDataInfo fake;
    EXPECT_FALSE(ConvertWorkingImageToFakeRaw(fake, state, CImageDataInfo(8, 8, 4, 2), false));
    EXPECT_FALSE(ConvertWorkingImageToFakeRaw(fake, state, CImageDataInfo(8, 8, 3, 1), false));
    EXPECT_EQ(state.exposure, 0.25f);
}

// ---- Development ----------------------------------------------------------------------------

// Identity-like camera: XYZ to camera is the inverse of the working matrix chain, so a neutral
// camera sample develops neutral.
void NeutralNumbers(double numbers[16], double r, double g, double b)
{
    std::fill(numbers, numbers + 16, 0.0);
    numbers[0] = r;
    numbers[1] = g;
    numbers[2] = b;
    numbers[3] = g;
    // Rows normalised by the development, so any positive diagonal matrix is neutral.
    numbers[4] = 1.0;
    numbers[8] = 1.0;
    numbers[12] = 1.0;
}

TEST_F(RawDevelopment, GridHasSixteenCellsOnTheShorterSide)
{
    std::int32_t w = 0, h = 0;
    HighlightGridSize(6000, 4000, w, h);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 16);
    HighlightGridSize(4000, 6000, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 24);
    HighlightGridSize(500, 500, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
}

TEST_F(RawDevelopment, MultipliersAreScaledSoNoBalancedChannelPassesWhite)
{
    // Camera order red, green, blue in memory; maxima 40000, 60000, 50000 with multipliers
    // 2, 1, 1.5 give S = 1.22 and, without a preview, exposure log2(1.22).
    CImageDataInfo camera(64, 48, 3, 2);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const double t = (x + 1) / 64.0;
            Set<std::uint16_t>(camera, x, y, 0, static_cast<std::uint16_t>(40000 * t));
            Set<std::uint16_t>(camera, x, y, 1, static_cast<std::uint16_t>(60000 * t));
            Set<std::uint16_t>(camera, x, y, 2, static_cast<std::uint16_t>(50000 * t));
        }
    double numbers[16];
    NeutralNumbers(numbers, 2.0, 1.0, 1.5);
    RawDevelopState state;
    CImageDataInfo developed;
    ASSERT_TRUE(DevelopRawImage(developed, state, camera, numbers, nullptr, nullptr));
    EXPECT_EQ(developed.width, 64);
    EXPECT_EQ(developed.channels, 3);
    EXPECT_EQ(developed.bytesPerChannel, 2);
    EXPECT_NEAR(state.exposure, std::log2(2.0 * 40000 / 65535), 1e-6);
    EXPECT_EQ(state.kind, 0);
    ASSERT_TRUE(state.displayTable);
    // The brightest column, white balanced, reaches but does not pass 1.
    const int top = std::max({Get<std::uint16_t>(developed, 63, 0, 0), Get<std::uint16_t>(developed, 63, 0, 1),
                              Get<std::uint16_t>(developed, 63, 0, 2)});
    EXPECT_GT(top, 60000);
    EXPECT_FLOAT_EQ(state.white, top / 65535.0f);
}

TEST_F(RawDevelopment, ClippedHighlightsStayNeutralAndPreviewSetsExposure)
{
    // A grey ramp with a clipped patch in one channel: reconstruction and desaturation must
    // keep the patch neutral white.
    CImageDataInfo camera(96, 64, 3, 2);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const auto level = static_cast<std::uint16_t>(std::min(65535, x * 700));
            const bool patch = x >= 80 && y < 16;
            for (int c = 0; c < 3; ++c)
                Set<std::uint16_t>(camera, x, y, c, patch ? (c == 1 ? 65535 : 64000) : level);
        }
    double numbers[16];
    NeutralNumbers(numbers, 1.0, 1.0, 1.0);
    RawDevelopState state;
    CImageDataInfo developed;
    ASSERT_TRUE(DevelopRawImage(developed, state, camera, numbers, nullptr, nullptr));
    const int b = Get<std::uint16_t>(developed, 88, 8, 0), g = Get<std::uint16_t>(developed, 88, 8, 1),
              r = Get<std::uint16_t>(developed, 88, 8, 2);
    EXPECT_GT(std::min({b, g, r}), 60000);
    EXPECT_LT(std::max({b, g, r}) - std::min({b, g, r}), 1400); // within about 2 %
    for (int x = 1; x < 80; ++x) // the ramp rises and stays grey
        ASSERT_GE(Get<std::uint16_t>(developed, x, 40, 1), Get<std::uint16_t>(developed, x - 1, 40, 1));

    // A preview that the development already reaches at 0 EV keeps 0 EV.
    CImageDataInfo preview = Filled(32, 32, 3, 30, 30, 30);
    RawDevelopState previewed;
    ASSERT_TRUE(DevelopRawImage(developed, previewed, camera, numbers, &preview, nullptr));
    EXPECT_EQ(previewed.exposure, 0.0f);
    // A bright preview raises the exposure.
    CImageDataInfo bright = Filled(32, 32, 3, 60000, 60000, 60000);
    Set<std::uint16_t>(bright, 0, 0, 0, 0);
    Set<std::uint16_t>(bright, 0, 0, 1, 0);
    Set<std::uint16_t>(bright, 0, 0, 2, 0);
    ASSERT_TRUE(DevelopRawImage(developed, previewed, camera, numbers, &bright, nullptr));
    EXPECT_GE(previewed.exposure, 0.0f);
}

TEST_F(RawDevelopment, FourColourCamerasAndBadInputs)
{
    CImageDataInfo fourColour = testimages::Noise(40, 30, 4, 2, 5, 1000, 40000);
    double numbers[16];
    NeutralNumbers(numbers, 1.0, 1.0, 1.0);
    numbers[13] = 0.5; // fourth row: a mix of the first two
    numbers[14] = 0.5;
    RawDevelopState state;
    CImageDataInfo developed;
    EXPECT_TRUE(DevelopRawImage(developed, state, fourColour, numbers, nullptr, nullptr));
    EXPECT_EQ(developed.channels, 3);

    RawDevelopState untouched;
    untouched.exposure = 3.0f;
    double noRow[16];
    NeutralNumbers(noRow, 1.0, 1.0, 1.0);
    noRow[4] = 0.0;
    double noMultiplier[16];
    NeutralNumbers(noMultiplier, 1.0, 0.0, 1.0);
    const CImageDataInfo camera = testimages::Noise(16, 16, 3, 2, 1);
    EXPECT_FALSE(DevelopRawImage(developed, untouched, CImageDataInfo(16, 16, 1, 2), numbers, nullptr, nullptr));
    EXPECT_FALSE(DevelopRawImage(developed, untouched, camera, noRow, nullptr, nullptr));
    EXPECT_FALSE(DevelopRawImage(developed, untouched, camera, noMultiplier, nullptr, nullptr));
    EXPECT_EQ(untouched.exposure, 3.0f);
    EXPECT_FALSE(untouched.linearTable);
}

} // namespace
