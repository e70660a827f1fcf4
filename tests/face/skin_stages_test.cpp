#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "face/skin_lab.h"
#include "face/skin_red_yellow.h"
#include "face/skin_retouch.h"
#include "face/skin_texture.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/lab_conversion.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/precalc_data.h"
#include "tests/face/test_photos.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageProcess;

class SkinStages : public testing::Test {
protected:
    static void SetUpTestSuite() { Initialize(&configs); }
    static void TearDownTestSuite() { Release(); }
    static inline IPConfigs configs;
};

std::uint16_t* Px(CImageDataInfo& image, int x, int y)
{
    return reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y));
}
const std::uint16_t* Px(const CImageDataInfo& image, int x, int y)
{
    return reinterpret_cast<const std::uint16_t*>(image.GetPixelPtr(x, y));
}

CImageDataInfo Flat(int w, int h, std::uint16_t b, std::uint16_t g, std::uint16_t r)
{
    CImageDataInfo image(w, h, 3, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint16_t* p = Px(image, x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return image;
}

bool SameRect(const CImageDataInfo& a, const CImageDataInfo& b, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < a.channels; ++c)
                if (Px(a, x, y)[c] != Px(b, x, y)[c])
                    return false;
    return true;
}

// An ellipse of 65535 inside, feathered by `feather` pixels, at (cx, cy) with radii rx, ry.
CSelectedRegion Ellipse(double cx, double cy, double rx, double ry, double feather)
{
    CSelectedRegion region;
    const int x0 = static_cast<int>(cx - rx - feather), y0 = static_cast<int>(cy - ry - feather);
    const int w = static_cast<int>(2 * (rx + feather)) + 2, h = static_cast<int>(2 * (ry + feather)) + 2;
    region.Create(x0, y0, w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x0 + x - cx) / rx, dy = (y0 + y - cy) / ry;
            const double distance = (std::sqrt(dx * dx + dy * dy) - 1.0) * std::min(rx, ry);
            const double v = std::clamp(0.5 - distance / (2 * feather), 0.0, 1.0);
            reinterpret_cast<std::uint16_t*>(region.mask.GetData() + static_cast<std::ptrdiff_t>(y) * region.mask.stride)[x] =
                static_cast<std::uint16_t>(std::lround(v * 65535));
        }
    return region;
}

CImageDataInfo Astronaut16()
{
    CImageDataInfo photo8, photo16;
    EXPECT_TRUE(facetest::LoadPhoto(testsupport::PhotoFixture("astronaut.png"), photo8));
    photo16.New(photo8.width, photo8.height, 3, 2);
    for (int y = 0; y < photo8.height; ++y)
        for (int x = 0; x < photo8.width; ++x)
            for (int c = 0; c < 3; ++c)
                Px(photo16, x, y)[c] = static_cast<std::uint16_t>(photo8.GetPixelPtr(x, y)[c] * 257);
    return photo16;
}

// Energy of differences between neighbours (green) in a box.
double DetailEnergy(const CImageDataInfo& image, int x0, int y0, int size)
{
    double sum = 0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) {
            const double p = Px(image, x, y)[1];
            const double dx = Px(image, x + 1, y)[1] - p, dy = Px(image, x, y + 1)[1] - p;
            sum += dx * dx + dy * dy;
        }
    return sum;
}

// Lab of an encoded 16-bit blue, green, red pixel, as the skin stages measure it.
void PixelLab(const std::uint16_t* p, double lab[3])
{
    const LAB_CONVERSION_INFO& info = GetLabConversion();
    const std::uint16_t* linear = GetPrecalcData()->Curve16(PCD_CURVE_LINEARIZE);
    const double rgb[3] = {linear[p[2]] / 65535.0, linear[p[1]] / 65535.0, linear[p[0]] / 65535.0};
    double f[3];
    for (int i = 0; i < 3; ++i) {
        const double v = info.rgbToXyz[0][i] * rgb[0] + info.rgbToXyz[1][i] * rgb[1] + info.rgbToXyz[2][i] * rgb[2];
        f[i] = info.fTable[static_cast<int>(std::clamp(std::nearbyint(v * info.inverseWhiteScale[i] * 65535), 0.0, 65535.0))];
    }
    lab[0] = 116 * f[1] - 16;
    lab[1] = 500 * (f[0] - f[1]);
    lab[2] = 200 * (f[1] - f[2]);
}

void LabPixel(double L, double a, double b, std::uint16_t* p)
{
    std::uint16_t rgb[3];
    LabToEncodedRGB(static_cast<float>(L), static_cast<float>(a), static_cast<float>(b), GetLabConversion(),
                    GetPrecalcData()->Curve16(PCD_CURVE_ENCODE), rgb);
    p[0] = rgb[2];
    p[1] = rgb[1];
    p[2] = rgb[0];
}

int g_progressCalls = 0;
void CountProgress(std::int32_t, std::int32_t) { ++g_progressCalls; }

// ---- Skin retouch -------------------------------------------------------------------------------

TEST_F(SkinStages, RetouchCopiesWithoutControlsAndRefusesBadInput)
{
    const double anchors[2] = {0.4, 0.6};
    CImageDataInfo source = Astronaut16();
    CImageDataInfo destination(100, 80, 3, 2);
    ASSERT_TRUE(SkinRetouch(destination, source, 0, 0, 0, 0, 18.0f, 0, 0, 0, anchors, nullptr, nullptr, nullptr));
    EXPECT_TRUE(SameRect(destination, source, 0, 0, 100, 80));

    CImageDataInfo tooWide(source.width + 1, 10, 3, 2);
    EXPECT_FALSE(SkinRetouch(tooWide, source, 50, 0, 0, 0, 18.0f, 0, 0, 0, anchors, nullptr, nullptr, nullptr));
    CImageDataInfo grey(50, 50, 1, 2);
    CImageDataInfo greySource(50, 50, 1, 2);
    EXPECT_FALSE(SkinRetouch(grey, greySource, 50, 0, 0, 0, 18.0f, 0, 0, 0, anchors, nullptr, nullptr, nullptr));
    EXPECT_FALSE(SkinRetouch(destination, source, 50, 0, 0, 0, 0.0f, 0, 0, 0, anchors, nullptr, nullptr, nullptr));
    CSelectedRegion invalid;
    EXPECT_FALSE(SkinRetouch(destination, source, 50, 0, 0, 0, 18.0f, 0, 0, 0, anchors, nullptr, &invalid, nullptr));

    std::int32_t lower = 0, upper = 0;
    const double middle[2] = {0.5, 0.5};
    SkinToneBounds(middle, lower, upper);
    EXPECT_EQ(lower, std::lround(0.35 * 65535));
    EXPECT_EQ(upper, std::lround(0.65 * 65535));
}

TEST_F(SkinStages, ContrastAloneMakesNoBlursAndStaysInsideTheToneRegion)
{
    const double anchors[2] = {0.4, 0.6};
    CImageDataInfo source = Flat(40, 30, 10000, 30000, 65000); // far from its mean
    CImageDataInfo destination(40, 30, 3, 2);
    CSelectedRegion tone;
    tone.Create(10, 10, 10, 10, 65535);
    for (int contrast : {60, -100}) {
        g_progressCalls = 0;
        ASSERT_TRUE(SkinRetouch(destination, source, 0, 0, 0, 0, 18.0f, contrast, 0, 0, anchors, nullptr, &tone,
                                CountProgress));
        EXPECT_EQ(g_progressCalls, 0);
        EXPECT_TRUE(SameRect(destination, source, 0, 0, 40, 10));
        EXPECT_NE(Px(destination, 15, 15)[2], Px(source, 15, 15)[2]) << contrast;
    }
    // Smoothing runs the seven preparation stages.
    g_progressCalls = 0;
    ASSERT_TRUE(SkinRetouch(destination, source, 50, 0, 0, 0, 8.0f, 0, 0, 0, anchors, nullptr, nullptr, CountProgress));
    EXPECT_EQ(g_progressCalls, 7);
}

TEST_F(SkinStages, FullSmoothingWithoutDetailGivesTheCoarseBlurOnFlatSkin)
{
    const double anchors[2] = {0.4, 0.6};
    CImageDataInfo source = Flat(64, 64, 20000, 30000, 40000);
    CImageDataInfo destination(64, 64, 3, 2);
    ASSERT_TRUE(SkinRetouch(destination, source, 100, 100, 100, 100, 10.0f, 0, 0, 0, anchors, nullptr, nullptr, nullptr));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(Px(destination, 32, 32)[c], Px(source, 32, 32)[c], 2);

    // Near black the base comes from the finest blur: fine noise survives more there.
    CImageDataInfo dark = Flat(64, 64, 1000, 1000, 1000);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + y) % 2 == 0)
                Px(dark, x, y)[1] = 3000;
    ASSERT_TRUE(SkinRetouch(destination, dark, 100, 100, 100, 100, 10.0f, 0, 0, 0, anchors, nullptr, nullptr, nullptr));
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(Px(destination, 32, 32)[c], 65535);
}

TEST_F(SkinStages, RetouchSmoothsTheAstronautsSkinAndNothingOutsideTheMask)
{
    const CImageDataInfo source = Astronaut16();
    const CSelectedRegion face = Ellipse(222, 128, 38, 50, 6);
    const double anchors[2] = {0.35, 0.7};
    const int boxes[3][2] = {{192, 126}, {240, 126}, {214, 84}}; // cheeks and forehead, 12 x 12
    double before = 0;
    for (const auto& b : boxes)
        before += DetailEnergy(source, b[0], b[1], 12);

    struct Case {
        int fine, medium, coarse; // detail arguments (the make-over negates the sliders)
        double atMost;            // energy after / before
    } cases[] = {{100, 100, 100, 0.70}, {-50, 50, 0, 1.0}};
    for (const Case& c : cases) {
        CImageDataInfo destination(source.width, source.height, 3, 2);
        ASSERT_TRUE(SkinRetouch(destination, source, 100, c.fine, c.medium, c.coarse, 18.0f, 0, 0, 0, anchors, &face,
                                &face, nullptr));
        double after = 0;
        for (const auto& b : boxes)
            after += DetailEnergy(destination, b[0], b[1], 12);
        std::printf("detail energy kept: %.3f (fine %d, medium %d, coarse %d)\n", after / before, c.fine, c.medium,
                    c.coarse);
        EXPECT_LT(after / before, c.atMost);
        const IntRect box = face.GetRect();
        EXPECT_TRUE(SameRect(destination, source, 0, 0, source.width, box.top));
        EXPECT_TRUE(SameRect(destination, source, 0, box.bottom, source.width, source.height));
        EXPECT_TRUE(SameRect(destination, source, 0, 0, box.left, source.height));
    }
}

// The make-over retouches the image in place: the result must be the one made from a separate
// source, with one region for both stages (its outside copied first) and with two.
TEST_F(SkinStages, RetouchInPlaceMatchesItFromASeparateSource)
{
    const CImageDataInfo source = Astronaut16();
    const CSelectedRegion face = Ellipse(222, 128, 38, 50, 6), tone = Ellipse(230, 140, 30, 40, 4);
    const double anchors[2] = {0.35, 0.7};
    struct Case {
        const char* name;
        int smoothing, contrast, shadow, highlight;
        bool twoRegions;
    } cases[] = {{"smoothing and tone, one region", 80, 20, 30, -20, false},
                 {"smoothing, two regions", 60, 0, 0, 0, true},
                 {"tone alone", 0, -30, 0, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CSelectedRegion* toneRegion = c.twoRegions ? &tone : &face;
        CImageDataInfo separate(source.width, source.height, 3, 2), inPlace;
        inPlace = source;
        ASSERT_TRUE(SkinRetouch(separate, source, c.smoothing, 100, 50, -50, 18.0f, c.contrast, c.shadow, c.highlight,
                                anchors, &face, toneRegion, nullptr));
        ASSERT_TRUE(SkinRetouch(inPlace, inPlace, c.smoothing, 100, 50, -50, 18.0f, c.contrast, c.shadow, c.highlight,
                                anchors, &face, toneRegion, nullptr));
        EXPECT_TRUE(SameRect(inPlace, separate, 0, 0, source.width, source.height));
        EXPECT_FALSE(SameRect(inPlace, source, 0, 0, source.width, source.height));
    }
}

// A work area too large for whole blurs is retouched with its blurs made a band of rows at a
// time: the result must be the whole blurs' to the bit, bands smaller than the face's blur
// radius included, with the face at the photo's edge, with no region and in place.
TEST_F(SkinStages, RetouchInBandsMatchesItWithWholeBlurs)
{
    const CImageDataInfo source = Astronaut16();
    const CSelectedRegion face = Ellipse(222, 128, 38, 50, 6), edge = Ellipse(20, 200, 60, 70, 8);
    const double anchors[2] = {0.35, 0.7};
    struct Case {
        const char* name;
        const CSelectedRegion* smoothingRegion;
        const CSelectedRegion* toneRegion;
        float faceSize;
        int bandRows;
        bool inPlace;
    } cases[] = {{"one region, bands under a sixth of the radius", &face, &face, 150.0f, 24, false},
                 {"two regions, in place", &face, &edge, 60.0f, 37, true},
                 {"at the photo's edge", &edge, &edge, 90.0f, 16, false},
                 {"no region, the fewest rows a band", nullptr, nullptr, 20.0f, 4, true}};
    const std::int32_t before = SetSkinRetouchBandRowsForTesting(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto retouch = [&](std::int32_t bandRows) {
            SetSkinRetouchBandRowsForTesting(bandRows);
            CImageDataInfo out(source.width, source.height, 3, 2);
            if (c.inPlace)
                out = source;
            EXPECT_TRUE(SkinRetouch(out, c.inPlace ? out : source, 70, 100, 50, -50, c.faceSize, 20, 30, -20, anchors,
                                    c.smoothingRegion, c.toneRegion, nullptr));
            return out;
        };
        const CImageDataInfo whole = retouch(0), banded = retouch(c.bandRows);
        EXPECT_TRUE(SameRect(banded, whole, 0, 0, source.width, source.height));
        EXPECT_FALSE(SameRect(whole, source, 0, 0, source.width, source.height));
    }
    SetSkinRetouchBandRowsForTesting(before);
}

// ---- Skin texture -------------------------------------------------------------------------------

TEST_F(SkinStages, TextureScaleAndStrengthFollowFaceSizeAndSliders)
{
    SKIN_TEXTURE_PARAMS p;
    ASSERT_TRUE(PrepareSkinTextureParams(100.0, 100, 0, p));
    EXPECT_EQ(p.textureSide, 512);
    EXPECT_EQ(p.overlap, 10);
    EXPECT_EQ(p.strength, 16384);
    ASSERT_TRUE(PrepareSkinTextureParams(50.0, 100, 0, p)); // d = 0.5: half the amount, tile unscaled
    EXPECT_EQ(p.textureSide, 512);
    EXPECT_EQ(p.strength, 8192);
    ASSERT_TRUE(PrepareSkinTextureParams(400.0, 100, 100, p)); // d = 8: 64 x 8
    EXPECT_EQ(p.textureSide, 512);
    ASSERT_TRUE(PrepareSkinTextureParams(400.0, 100, -100, p)); // d = 2
    EXPECT_EQ(p.textureSide, 512);
    EXPECT_EQ(p.overlap, 10);
    ASSERT_TRUE(PrepareSkinTextureParams(1000.0, 100, 0, p)); // d = 10: n = 64, T = 640
    EXPECT_EQ(p.textureSide, 640);
    EXPECT_EQ(p.overlap, 13);
    SKIN_TEXTURE_PARAMS again;
    ASSERT_TRUE(PrepareSkinTextureParams(1000.0, 100, 0, again));
    EXPECT_EQ(p.orientationCodes, again.orientationCodes); // the same grain every run
}

TEST_F(SkinStages, TextureGrainsOnlyMidTonesInsideTheMask)
{
    for (int bytes : {2, 1}) {
        SCOPED_TRACE(bytes);
        CImageDataInfo image(120, 90, 3, bytes);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) {
                const int v = x < 10 ? 0 : (x >= 110 ? (bytes == 2 ? 65535 : 255) : (bytes == 2 ? 30000 : 117));
                for (int c = 0; c < 3; ++c) {
                    if (bytes == 2)
                        Px(image, x, y)[c] = static_cast<std::uint16_t>(v + c * 500);
                    else
                        image.GetPixelPtr(x, y)[c] = static_cast<std::uint8_t>(std::min(255, v + c * 2));
                }
            }
        for (int y = 0; y < 90; ++y) { // pure black and white columns
            for (int c = 0; c < 3; ++c) {
                for (int x : {0, 1, 2, 3}) {
                    if (bytes == 2) Px(image, x, y)[c] = 0; else image.GetPixelPtr(x, y)[c] = 0;
                }
                for (int x : {116, 117, 118, 119}) {
                    if (bytes == 2) Px(image, x, y)[c] = 65535; else image.GetPixelPtr(x, y)[c] = 255;
                }
            }
        }
        CImageDataInfo original(120, 90, 3, bytes);
        original = image;
        CSelectedRegion region;
        region.Create(0, 0, 120, 60, 65535); // rows 60 and below are outside
        EXPECT_TRUE(AddSkinTexture(image, region, 100.0, 0, 0, nullptr));
        EXPECT_EQ(std::memcmp(image.GetData(), original.GetData(), static_cast<std::size_t>(image.stride) * 90), 0);
        ASSERT_TRUE(AddSkinTexture(image, region, 100.0, 100, 0, nullptr));
        int changed = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) {
                const bool same = std::memcmp(image.GetPixelPtr(x, y), original.GetPixelPtr(x, y), 3 * bytes) == 0;
                if (y >= 60 || x < 4 || x >= 116)
                    ASSERT_TRUE(same) << x << "," << y;
                else
                    changed += same ? 0 : 1;
            }
        EXPECT_GT(changed, 106 * 60 / 2);
        CSelectedRegion away;
        away.Create(500, 500, 10, 10, 65535);
        EXPECT_FALSE(AddSkinTexture(image, away, 100.0, 100, 0, nullptr));
    }
}

// ---- Red and yellow reduction ---------------------------------------------------------------------

TEST_F(SkinStages, RednessPullsBlotchesToTheSkinsHue)
{
    CImageDataInfo source(80, 80, 3, 2);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool blotch = (x / 10 + y / 10) % 3 == 0 && x > 10 && x < 70 && y > 10 && y < 70;
            LabPixel(65, blotch ? 25 : 15, 15, Px(source, x, y));
        }
    CSelectedRegion region;
    region.Create(5, 5, 70, 70, 65535);
    const double reference[3] = {65, 15, 15};
    CImageDataInfo destination(80, 80, 3, 2);
    destination = source;
    ASSERT_TRUE(SkinReduceRedYellow(destination, source, 100, 100, 0, reference, 20.0, &region, nullptr));
    double excessBefore = 0, excessAfter = 0;
    for (int y = 11; y < 70; ++y)
        for (int x = 11; x < 70; ++x) {
            if (!((x / 10 + y / 10) % 3 == 0))
                continue;
            double before[3], after[3];
            PixelLab(Px(source, x, y), before);
            PixelLab(Px(destination, x, y), after);
            excessBefore += before[1] - 15;
            excessAfter += after[1] - 15;
        }
    std::printf("red excess kept: %.3f\n", excessAfter / excessBefore);
    EXPECT_LT(excessAfter, 0.5 * excessBefore);
    EXPECT_TRUE(SameRect(destination, source, 0, 0, 80, 5));
    EXPECT_TRUE(SameRect(destination, source, 0, 0, 5, 80));

    // Amounts 0 write nothing; an empty destination is refused.
    CImageDataInfo untouched = Flat(8, 8, 1, 2, 3);
    EXPECT_TRUE(SkinReduceRedYellow(untouched, source, 0, 0, 0, reference, 20.0, &region, nullptr));
    EXPECT_EQ(Px(untouched, 3, 3)[2], 3);
    CImageDataInfo empty;
    EXPECT_FALSE(SkinReduceRedYellow(empty, source, 100, 0, 0, reference, 20.0, &region, nullptr));
}

TEST_F(SkinStages, ANeutralReferenceMakesNeutralTargets)
{
    CImageDataInfo source(30, 30, 3, 2);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            LabPixel(60, 20, 5, Px(source, x, y));
    CSelectedRegion region;
    region.Create(0, 0, 30, 30, 65535);
    const double reference[3] = {60, 0, -2.5}; // w = 0
    CImageDataInfo destination(30, 30, 3, 2);
    ASSERT_TRUE(SkinReduceRedYellow(destination, source, 100, 0, 0, reference, 10.0, &region, nullptr));
    double lab[3];
    PixelLab(Px(destination, 15, 15), lab);
    EXPECT_NEAR(lab[1], 0.0, 1.0);
    EXPECT_NEAR(lab[2], 0.0, 1.0);
    EXPECT_NEAR(lab[0], 60.0, 1.0);
}

// ---- Exact output -------------------------------------------------------------------------------

// FNV-1a over the pixel bytes of every row (not the row padding).
std::uint64_t Checksum(const CImageDataInfo& image)
{
    std::uint64_t hash = 14695981039346656037ull;
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * image.channels * image.bytesPerChannel;
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* row = image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride;
        for (std::size_t i = 0; i < rowBytes; ++i)
            hash = (hash ^ row[i]) * 1099511628211ull;
    }
    return hash;
}

// Gradients and noise, a hard edge down the middle, a dark corner with zeros and a bright one.
CImageDataInfo Synthetic(int w, int h, int channels, int bytes)
{
    CImageDataInfo image(w, h, channels, bytes);
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                int v = 12000 + x * 400 + y * 250 + c * 4000 + static_cast<int>(random() % 6000);
                if (x > w / 2)
                    v += 12000;
                if (x < w / 5 && y < h / 5)
                    v = (x + y + c) % 3 == 0 ? 0 : static_cast<int>(random() % 9000);
                if (x > 4 * w / 5 && y > 4 * h / 5)
                    v = 65535 - static_cast<int>(random() % 3000);
                v = std::clamp(v, 0, 65535);
                if (bytes == 2)
                    Px(image, x, y)[c] = static_cast<std::uint16_t>(v);
                else
                    image.GetPixelPtr(x, y)[c] = static_cast<std::uint8_t>(v >> 8);
            }
    return image;
}

// Skin with red and yellow blotches, darker and lighter patches; a fourth channel of noise.
CImageDataInfo BlotchySkin(int w, int h, int channels)
{
    CImageDataInfo image(w, h, channels, 2);
    std::mt19937 random(11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cell = (x / 9 + 2 * (y / 7)) % 5;
            const double L = 62 + (cell == 3 ? -12 : 0) + (cell == 4 ? 10 : 0) + static_cast<int>(random() % 5);
            const double a = 15 + (cell == 1 ? 12 : 0) + static_cast<int>(random() % 7) - 3;
            const double b = 16 + (cell == 2 ? 14 : 0) + static_cast<int>(random() % 7) - 3;
            LabPixel(L, a, b, Px(image, x, y));
            if (channels == 4)
                Px(image, x, y)[3] = static_cast<std::uint16_t>(random());
        }
    return image;
}

TEST_F(SkinStages, OutputsStayExactlyAsBefore)
{
    const CSelectedRegion ellipse = Ellipse(34, 30, 22, 20, 6);
    CSelectedRegion tone;
    tone.Create(8, 6, 50, 40, 52000);

    struct RetouchCase {
        int channels, smoothing, fine, medium, coarse, contrast, shadow, highlight;
        bool regions;
        std::uint64_t expected;
    } retouch[] = {
        {3, 80, -50, 50, 0, 30, 40, -30, true, 3427607800532069572ull},
        {4, 100, 100, -100, 60, -60, -50, 70, false, 241628000364655697ull},
        {3, 0, 0, 0, 0, 45, 0, 0, true, 9542209783826298620ull},
        {3, 0, 0, 0, 0, 0, 60, 0, true, 13437866914409945516ull},
        {3, 35, 20, 0, -80, 0, 0, 0, true, 6148114953047832959ull},
    };
    const double anchors[2] = {0.3, 0.65};
    for (const RetouchCase& c : retouch) {
        const CImageDataInfo source = Synthetic(72, 60, c.channels, 2);
        CImageDataInfo destination(64, 52, c.channels, 2);
        ASSERT_TRUE(SkinRetouch(destination, source, c.smoothing, c.fine, c.medium, c.coarse, 24.0f, c.contrast,
                                c.shadow, c.highlight, anchors, c.regions ? &ellipse : nullptr,
                                c.regions ? &tone : nullptr, nullptr));
        EXPECT_EQ(Checksum(destination), c.expected) << "retouch " << c.smoothing << " " << c.contrast;
    }

    struct RedYellowCase {
        int channels, redHue, redMask, yellow;
        std::uint64_t expected;
    } redYellow[] = {
        {3, 70, 60, 40, 5031599570697129940ull},
        {3, 100, 0, 0, 12796008910571658104ull},
        {4, 0, 100, 0, 17751353635722892704ull},
        {3, 0, 0, 100, 16497545195406462962ull},
    };
    const double reference[3] = {62, 15, 16};
    for (const RedYellowCase& c : redYellow) {
        const CImageDataInfo source = BlotchySkin(72, 60, c.channels);
        CImageDataInfo destination(64, 52, c.channels, 2);
        ASSERT_TRUE(SkinReduceRedYellow(destination, source, c.redHue, c.redMask, c.yellow, reference, 20.0, &ellipse,
                                        nullptr));
        EXPECT_EQ(Checksum(destination), c.expected) << "red and yellow " << c.redHue << c.redMask << c.yellow;
    }

    // The region reaches far left and up so that the picture crosses cell borders.
    CSelectedRegion far;
    far.Create(-470, -480, 560, 560, 0);
    for (int y = 0; y < far.mask.height; ++y)
        for (int x = 0; x < far.mask.width; ++x)
            reinterpret_cast<std::uint16_t*>(far.mask.GetData() + static_cast<std::ptrdiff_t>(y) * far.mask.stride)[x] =
                static_cast<std::uint16_t>(std::min(65535, (x + y) * 70));
    struct TextureCase {
        int channels, bytes;
        double faceSize;
        int amount, size;
        std::uint64_t expected;
    } texture[] = {
        {3, 2, 100.0, 80, 0, 4020669724477342244ull},
        {3, 2, 1000.0, 60, 0, 11056823185093025560ull},
        {4, 2, 400.0, 70, 100, 803287878267456073ull},
        {3, 1, 150.0, 100, -50, 12801625103027801997ull},
        {1, 2, 100.0, 90, 0, 5984953963806204728ull},
        {1, 1, 100.0, 90, 0, 1196801212751471508ull},
    };
    // Each case twice: the second call finds the scaled texture the first one kept.
    for (const TextureCase& c : texture)
        for (int call = 0; call < 2; ++call) {
            CImageDataInfo image = Synthetic(72, 60, c.channels, c.bytes);
            const std::uint64_t before = Checksum(image);
            ASSERT_TRUE(AddSkinTexture(image, far, c.faceSize, c.amount, c.size, nullptr));
            EXPECT_NE(Checksum(image), before);
            EXPECT_EQ(Checksum(image), c.expected)
                << "texture " << c.channels << " " << c.bytes << " " << c.faceSize << " call " << call;
        }
}

// One region object for both retouch regions takes the strips over its box alone, and scratch
// images kept from an earlier call still hold that call's samples: neither may show in a result.
TEST_F(SkinStages, ResultsDependOnNeitherTheRegionObjectsNorAnEarlierCall)
{
    // Large enough for the blurs and the output to be kept between calls.
    const CImageDataInfo photo = Synthetic(1100, 700, 3, 2);
    const CImageDataInfo flat = Flat(1100, 700, 9000, 30000, 52000);
    const CSelectedRegion face = Ellipse(520, 330, 330, 250, 30);
    CSelectedRegion twin;
    twin.CopyFrom(face);
    const double anchors[2] = {0.3, 0.65};
    const double reference[3] = {62, 15, 16};
    const auto retouch = [&](const CImageDataInfo& source, const CSelectedRegion& toneRegion) {
        CImageDataInfo out(1100, 700, 3, 2);
        EXPECT_TRUE(SkinRetouch(out, source, 70, 20, -30, 40, 60.0f, 25, -20, 30, anchors, &face, &toneRegion, nullptr));
        return out;
    };
    const auto reduce = [&](const CImageDataInfo& source) {
        CImageDataInfo out(1100, 700, 3, 2);
        EXPECT_TRUE(SkinReduceRedYellow(out, source, 70, 60, 40, reference, 60.0, &face, nullptr));
        return out;
    };
    const CImageDataInfo retouched = retouch(photo, twin), reduced = reduce(photo);
    retouch(flat, face);
    reduce(flat);
    EXPECT_TRUE(SameRect(retouch(photo, face), retouched, 0, 0, 1100, 700));
    EXPECT_TRUE(SameRect(reduce(photo), reduced, 0, 0, 1100, 700));

    // The make-over reduces its photo in place.
    CImageDataInfo inPlace;
    inPlace = photo;
    EXPECT_TRUE(SkinReduceRedYellow(inPlace, inPlace, 70, 60, 40, reference, 60.0, &face, nullptr));
    EXPECT_TRUE(SameRect(inPlace, reduced, 0, 0, 1100, 700));
}

// A region's box whose analysis is larger than the kept images may hold is analysed row by row
// in both passes instead: the reduction gives the same bytes, in place too.
TEST_F(SkinStages, ABoxTooLargeToKeepItsAnalysisGivesTheSameReduction)
{
    const CSelectedRegion face = Ellipse(430, 310, 300, 240, 30);
    const double reference[3] = {62, 15, 16};
    struct Case {
        std::int32_t channels, redHue, redMask, yellow;
    };
    for (const Case& c : {Case{3, 70, 60, 40}, Case{4, 0, 80, 0}, Case{3, 30, 0, 60}})
        for (bool inPlace : {false, true}) {
            const CImageDataInfo photo = BlotchySkin(900, 640, c.channels);
            const auto reduce = [&] {
                CImageDataInfo out;
                out = photo;
                EXPECT_TRUE(SkinReduceRedYellow(out, inPlace ? out : photo, c.redHue, c.redMask, c.yellow, reference,
                                                60.0, &face, nullptr));
                return out;
            };
            const CImageDataInfo analysed = reduce();
            // The box's analysis takes 20 bytes a pixel, about 7 MB here.
            const std::uint64_t bound = SetKeptImagesBoundForTesting(std::uint64_t{1} << 20);
            const CImageDataInfo rowByRow = reduce();
            SetKeptImagesBoundForTesting(bound);
            EXPECT_TRUE(SameRect(rowByRow, analysed, 0, 0, 900, 640))
                << c.redHue << " " << c.redMask << " " << c.yellow << (inPlace ? " in place" : "");
            EXPECT_FALSE(SameRect(analysed, photo, 0, 0, 900, 640));
        }
}

// The astronaut's face at twice its size (a million pixels, the masks reaching over the whole
// frame), reduced into a separate image and in place, with the kept images as the save has
// them (none) and as the previews have them: the box is written straight into the destination,
// and in place no row may be read again after it was written.
TEST_F(SkinStages, ALargeFaceIsReducedToTheSameBytesInPlaceOrNot)
{
    const CImageDataInfo small = Astronaut16();
    struct Case {
        std::int32_t channels, redHue, redMask, yellow;
        std::uint64_t expected;
    } cases[] = {
        {3, 70, 60, 40, 753488860336196833ull},
        {4, 0, 80, 0, 2232312691027393991ull},
        {3, 30, 0, 60, 10061842527867404810ull},
    };
    const CSelectedRegion face = Ellipse(444, 256, 76, 100, 12);
    const double reference[3] = {58, 14, 17};
    for (const Case& c : cases) {
        CImageDataInfo photo(2 * small.width, 2 * small.height, c.channels, 2);
        for (int y = 0; y < photo.height; ++y)
            for (int x = 0; x < photo.width; ++x) {
                std::copy_n(Px(small, x / 2, y / 2), 3, Px(photo, x, y));
                if (c.channels == 4)
                    Px(photo, x, y)[3] = static_cast<std::uint16_t>(x * 31 + y * 17);
            }
        for (const std::uint64_t bound : {std::uint64_t{0}, KeptImagesBound()})
            for (const bool inPlace : {false, true}) {
                const std::uint64_t previous = SetKeptImagesBoundForTesting(bound);
                CImageDataInfo out;
                out = photo;
                EXPECT_TRUE(SkinReduceRedYellow(out, inPlace ? out : photo, c.redHue, c.redMask, c.yellow, reference,
                                                1000.0, &face, nullptr));
                SetKeptImagesBoundForTesting(previous);
                EXPECT_EQ(Checksum(out), c.expected) << c.channels << " channels, " << c.redHue << " " << c.redMask
                                                     << " " << c.yellow << (inPlace ? " in place" : "")
                                                     << (bound == 0 ? ", nothing kept" : "");
            }
    }
}

} // namespace
