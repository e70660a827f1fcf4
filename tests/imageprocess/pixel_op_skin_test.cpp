#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "imageprocess/lab_conversion.h"
#include "imageprocess/resize.h"
#include "tests/imageprocess/pixel_op_fixture.h"

namespace {

using namespace ImageProcess;
using namespace pixeloptest;

// A picture of `width` pixels of one colour with its references over the first `covered`
// pixels and the required regions (all zero) over the whole picture.
template <typename Sample>
struct SkinScene {
    CImageDataInfo image;
    CImageDataInfo pores;
    CImageDataInfo colours;
    CSelectedRegion shadow, wrinkles, spare, crowsFeet, darkCircle[2], area;
    PIXEL_OP_SKIN_PARAM param;

    SkinScene(int width, RGB colour, RGB reference, std::uint32_t poreLuma, int covered = -1)
    {
        if (covered < 0)
            covered = width;
        image.New(width, 1, 3, sizeof(Sample));
        colours.New(covered, 1, 3, sizeof(Sample));
        pores.New(covered, 1, 1, sizeof(Sample));
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                testimages::Set<Sample>(image, x, 0, k, static_cast<Sample>(colour[2 - k]));
        for (int x = 0; x < covered; ++x) {
            for (int k = 0; k < 3; ++k)
                testimages::Set<Sample>(colours, x, 0, k, static_cast<Sample>(reference[2 - k]));
            testimages::Set<Sample>(pores, x, 0, 0, static_cast<Sample>(poreLuma));
        }
        for (CSelectedRegion* r : {&shadow, &wrinkles, &spare})
            r->Create(0, 0, width, 1, 0);
        param.poreImage = &pores;
        param.colourImage = &colours;
        param.shadowRegion = &shadow;
        param.wrinkleRegion = &wrinkles;
        param.spareRegion = &spare;
        param.labContext = &GetLabConversion();
        param.whitesCurve8 = GetPrecalcData()->Curve8(PCD_CURVE_WHITES);
        param.whitesCurve16 = GetPrecalcData()->Curve16(PCD_CURVE_WHITES);
        // References: skin a little darker (0), mid (1) and brighter (2).
        const double labs[3][3] = {{55, 14, 16}, {65, 12, 15}, {72, 10, 13}};
        std::memcpy(param.skinLab, labs, sizeof labs);
    }

    RGB Run()
    {
        PIXEL_OP_SKIN_PARAM copy = param;
        EXPECT_TRUE(RunOne(image, PIXEL_OP_SKIN, copy));
        return PixelAt<Sample>(image, image.width - 1);
    }
};

using SkinOp = PixelOpTest;

RGB Mid16() { return {40000, 30000, 25000}; }

TEST_F(SkinOp, DroppedWithoutEffectOrWithoutItsImagesAndRegions)
{
    SkinScene<std::uint16_t> scene(2, Mid16(), Mid16(), 0);
    PIXEL_OP_SKIN_PARAM nothing = scene.param;
    EXPECT_FALSE(PreparePixelOp(PIXEL_OP{PIXEL_OP_SKIN, &nothing, nullptr}));

    scene.param.lighting = 500;
    PIXEL_OP_SKIN_PARAM ok = scene.param;
    EXPECT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_SKIN, &ok, nullptr}));
    EXPECT_EQ(ok.lighting, 8192);

    CImageDataInfo empty;
    CSelectedRegion none;
    PIXEL_OP_SKIN_PARAM noPores = scene.param, noColours = scene.param, noSpare = scene.param,
                        emptyShadow = scene.param;
    noPores.poreImage = nullptr;
    noColours.colourImage = &empty;
    noSpare.spareRegion = nullptr;
    emptyShadow.shadowRegion = &none;
    for (PIXEL_OP_SKIN_PARAM* p : {&noPores, &noColours, &noSpare, &emptyShadow})
        EXPECT_FALSE(PreparePixelOp(PIXEL_OP{PIXEL_OP_SKIN, p, nullptr}));

    // Without the Lab table shine and dark circles cannot run: a record of only those is dropped.
    LAB_CONVERSION_CONTEXT noTable = GetLabConversion();
    noTable.fTable = nullptr;
    PIXEL_OP_SKIN_PARAM shine = scene.param;
    shine.lighting = 0;
    shine.shine = 700;
    shine.labContext = &noTable;
    EXPECT_FALSE(PreparePixelOp(PIXEL_OP{PIXEL_OP_SKIN, &shine, nullptr}));
    EXPECT_EQ(shine.shine, 0);
}

TEST_F(SkinOp, LightingAndAreasChangeLumaThroughCurves16And17)
{
    const RGB in = Mid16();
    const auto luma = [](const RGB& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; };
    const int y = static_cast<int>(std::lrint(luma(in)));

    // Lighting 1000 alone is half strength.
    SkinScene<std::uint16_t> light(1, in, in, 0);
    light.param.lighting = 1000;
    const RGB lit = light.Run();
    const double expected = (y * 16384.0 + 16384.0 * Curve16(PCD_CURVE_BRIGHTEN)[y] + 16384) / 32768;
    EXPECT_NEAR(luma(lit), std::floor(expected), 2);

    // An area shadow of -1000 under a full mask goes all the way to curve 17.
    SkinScene<std::uint16_t> dark(1, in, in, 0);
    dark.area.Create(0, 0, 1, 1, 65535);
    dark.param.areaShadow[2] = -1000;
    dark.param.areaRegions[2][0] = &dark.area;
    EXPECT_NEAR(luma(dark.Run()), Curve16(PCD_CURVE_DARKEN)[y], 2);

    // The forehead's values count seven tenths.
    PIXEL_OP_SKIN_PARAM forehead = dark.param;
    forehead.areaShadow[2] = 0;
    forehead.areaHighlight[4] = 1000;
    forehead.areaShadow[4] = -1000;
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_SKIN, &forehead, nullptr}));
    EXPECT_EQ(forehead.areaHighlight[4], 22938);
    EXPECT_EQ(forehead.areaShadow[4], (-32768 * 7 + 5) / 10);
}

TEST_F(SkinOp, DarkCirclesNeedAMaskOf128AndOnlyLighten)
{
    const RGB dark{12000, 9000, 8000};
    for (auto [mask, changes] : {std::pair{127, false}, std::pair{128, true}, std::pair{65535, true}}) {
        SkinScene<std::uint16_t> scene(1, dark, dark, 0);
        scene.darkCircle[0].Create(0, 0, 1, 1, static_cast<std::uint16_t>(mask));
        scene.param.darkCircles = 1.0f;
        scene.param.darkCircleRegion[0] = &scene.darkCircle[0];
        const double lab[3] = {70, 10, 12};
        std::memcpy(scene.param.darkCircleLab[0], lab, sizeof lab);
        const RGB out = scene.Run();
        if (!changes) {
            EXPECT_EQ(out, dark);
            continue;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(out[k], dark[k]) << mask;
        EXPECT_NE(out, dark) << mask;
    }
}

TEST_F(SkinOp, CrowsFeetNeverLiftAboveTheFullAmount)
{
    const RGB in{52000, 40000, 33000};
    const RGB reference{45000, 36000, 30000};
    SkinScene<std::uint16_t> plain(1, in, reference, 20000);
    SkinScene<std::uint16_t> boosted(1, in, reference, 20000);
    for (auto* s : {&plain, &boosted}) {
        s->param.pores = 1000;
        s->param.wrinkles = 1000;
        s->param.shadow = 1000;
        s->wrinkles.Create(0, 0, 1, 1, 40000);
        s->shadow.Create(0, 0, 1, 1, 30000);
    }
    boosted.crowsFeet.Create(0, 0, 1, 1, 65535);
    boosted.param.crowsFeet = 1000;
    boosted.param.crowsFeetRegion = &boosted.crowsFeet;
    const RGB a = plain.Run(), b = boosted.Run();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, in);
}

TEST_F(SkinOp, PoresPullBrightPixelsTowardTheReferenceAtTheSmoothedLuma)
{
    const RGB in{50000, 40000, 34000};
    const RGB reference{44000, 34000, 30000};
    const std::uint32_t smooth = 30000;
    SkinScene<std::uint16_t> scene(1, in, reference, smooth);
    scene.param.pores = 800;
    const RGB out = scene.Run();
    const auto luma = [](const RGB& c) { return (9798 * c[0] + 19235 * c[1] + 3735 * c[2] + 16384) >> 15; };
    const std::uint32_t i = std::min(6 * (luma(in) - smooth), 49151u);
    const std::uint64_t t = (800 * Curve16(PCD_CURVE_BOOST)[i] + 500) / 1000;
    for (int k = 0; k < 3; ++k) {
        const std::uint64_t target = std::uint64_t{reference[k]} * smooth / luma(reference);
        EXPECT_EQ(out[k], (in[k] * (65535 - t) + target * t + 32767) / 65535) << k;
    }
}

TEST_F(SkinOp, PixelsOutsideTheReferencesSkipTheStepsThatReadThem)
{
    const RGB in{50000, 40000, 34000};
    SkinScene<std::uint16_t> scene(3, in, {30000, 20000, 15000}, 10000, 1);
    scene.param.pores = 1000;
    scene.param.wrinkles = 1000;
    scene.param.shine = 1000;
    scene.wrinkles.Create(0, 0, 3, 1, 65535);
    EXPECT_EQ(scene.Run(), in);                         // the last pixel has no reference
    EXPECT_NE(PixelAt<std::uint16_t>(scene.image, 0), in); // the first has one
}

TEST_F(SkinOp, ColourlessMiddleReferenceGivesShineOnlyToColourlessPixels)
{
    // Reference 1 without chroma: the chroma factor is 1 at no chroma and 0 above it.
    const RGB bright{64000, 64000, 64000};
    for (auto [reference, changes] :
         {std::pair{RGB{64000, 64000, 64000}, true}, std::pair{RGB{64000, 52000, 48000}, false}}) {
        SkinScene<std::uint16_t> scene(1, bright, reference, 0);
        const double labs[3][3] = {{50, 10, 10}, {60, 0, 0}, {70, 12, 12}};
        std::memcpy(scene.param.skinLab, labs, sizeof labs);
        scene.param.shine = 1000;
        const RGB out = scene.Run();
        if (changes)
            EXPECT_NE(out, bright);
        else
            EXPECT_EQ(out, bright);
    }
}

TEST_F(SkinOp, EightAndSixteenBitTwinsAgree)
{
    const RGB in8{200, 150, 130}, ref8{180, 140, 120};
    SkinScene<std::uint8_t> eight(1, in8, ref8, 110);
    SkinScene<std::uint16_t> sixteen(1, {in8[0] * 257, in8[1] * 257, in8[2] * 257},
                                     {ref8[0] * 257, ref8[1] * 257, ref8[2] * 257}, 110 * 257);
    for (auto* p : {&eight.param, &sixteen.param}) {
        p->pores = 600;
        p->wrinkles = 500;
        p->shadow = 700;
        p->shine = 400;
        p->lighting = -300;
    }
    eight.wrinkles.Create(0, 0, 1, 1, 50000);
    sixteen.wrinkles.Create(0, 0, 1, 1, 50000);
    eight.shadow.Create(0, 0, 1, 1, 30000);
    sixteen.shadow.Create(0, 0, 1, 1, 30000);
    const RGB a = eight.Run(), b = sixteen.Run();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(static_cast<double>(a[k]), b[k] / 257.0, 3) << k;
    EXPECT_NE(a, in8);
}

// The row batches take every local step on the pixels the entry's region reaches, the same as
// pixel by pixel: random pictures, references covering part of them (from x = 40) and random
// step masks, with shine, dark circles of both eyes and crow's feet on.
template <typename Sample>
void ExpectEveryStepRowsMatchPixels()
{
    constexpr std::uint32_t kFull = sizeof(Sample) == 1 ? 255 : 65535;
    constexpr int kWidth = 300, kHeight = 3;
    std::mt19937 random(5);
    const auto any = [&] { return static_cast<Sample>(random() % (kFull + 1)); };
    CImageDataInfo colours(220, kHeight, 3, sizeof(Sample)), pores(220, kHeight, 1, sizeof(Sample));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < colours.width; ++x) {
            // Skin-like references now and then, so that shine has bright, colourless ones.
            const bool skin = random() % 2 == 0;
            const std::uint32_t base = kFull * (60 + random() % 40) / 100;
            for (int c = 0; c < 3; ++c)
                testimages::Set<Sample>(colours, x, y, c,
                                        skin ? static_cast<Sample>(base - base * c * (random() % 8) / 100) : any());
            testimages::Set<Sample>(pores, x, y, 0, any());
        }
    CSelectedRegion steps[6];
    const IntRect places[6] = {{0, 0, kWidth, kHeight}, {10, 0, 290, 3},  {0, 0, 1, 1},
                               {20, 1, 150, 3},         {60, 0, 200, 2}, {180, 0, 280, 3}};
    for (int k = 0; k < 6; ++k) {
        steps[k].Create(places[k].left, places[k].top, places[k].Width(), places[k].Height(), 0);
        for (int y = 0; y < steps[k].mask.height; ++y)
            for (int x = 0; x < steps[k].mask.width; ++x)
                testimages::Set<std::uint16_t>(steps[k].mask, x, y, 0, static_cast<std::uint16_t>(random() % 65536));
    }
    PIXEL_OP_SKIN_PARAM p;
    p.pores = 600;
    p.wrinkles = 500;
    p.shadow = 300;
    p.shine = 800;
    p.crowsFeet = 700;
    p.darkCircles = 0.9f;
    p.lighting = 200;
    p.poreImage = &pores;
    p.colourImage = &colours;
    p.imageX = 40;
    p.shadowRegion = &steps[0];
    p.wrinkleRegion = &steps[1];
    p.spareRegion = &steps[2];
    p.crowsFeetRegion = &steps[3];
    p.darkCircleRegion[0] = &steps[4];
    p.darkCircleRegion[1] = &steps[5];
    p.labContext = &GetLabConversion();
    const double labs[3][3] = {{55, 14, 16}, {65, 12, 15}, {72, 10, 13}};
    std::memcpy(p.skinLab, labs, sizeof labs);
    const double circles[2][3] = {{60, 10, 12}, {58, 8, 14}};
    std::memcpy(p.darkCircleLab, circles, sizeof circles);
    ExpectRowsMatchPixels<Sample>(PIXEL_OP_SKIN, p, kWidth, kHeight);
}

TEST_F(SkinOp, RowsTakeEveryStepAsPixelByPixel)
{
    ExpectEveryStepRowsMatchPixels<std::uint16_t>();
    ExpectEveryStepRowsMatchPixels<std::uint8_t>();
}

// References kept reduced and read enlarged give the photo the skin operation gives with the
// enlarged images themselves, by rows and pixel by pixel: random pictures, references of a
// fifth of the size enlarged over part of them, every step on.
template <typename Sample>
void ExpectReducedReferencesGiveTheEnlargedOnesResult()
{
    constexpr std::uint32_t kFull = sizeof(Sample) == 1 ? 255 : 65535;
    constexpr int kWidth = 300, kHeight = 24, kCovered = 220, kCoveredHeight = 21;
    std::mt19937 random(9);
    const auto any = [&] { return static_cast<Sample>(random() % (kFull + 1)); };
    CImageDataInfo colours(kCovered / 5, kCoveredHeight / 5 + 1, 3, sizeof(Sample));
    CImageDataInfo pores(colours.width, colours.height, 1, sizeof(Sample));
    for (int y = 0; y < colours.height; ++y)
        for (int x = 0; x < colours.width; ++x) {
            const std::uint32_t base = kFull * (60 + random() % 40) / 100;
            for (int c = 0; c < 3; ++c)
                testimages::Set<Sample>(colours, x, y, c, static_cast<Sample>(base - base * c * (random() % 8) / 100));
            testimages::Set<Sample>(pores, x, y, 0, any());
        }
    CImageDataInfo wholeColours, wholePores;
    ASSERT_TRUE(ResizeImage(colours, wholeColours, kCovered, kCoveredHeight, RESAMPLE_AUTO_LANCZOS, nullptr));
    ASSERT_TRUE(ResizeImage(pores, wholePores, kCovered, kCoveredHeight, RESAMPLE_AUTO_LANCZOS, nullptr));
    CSelectedRegion steps[6];
    const IntRect places[6] = {{0, 0, kWidth, kHeight}, {10, 0, 290, 20}, {0, 0, 1, 1},
                               {20, 1, 150, 13},        {60, 0, 200, 9},  {180, 4, 280, 24}};
    for (int k = 0; k < 6; ++k) {
        steps[k].Create(places[k].left, places[k].top, places[k].Width(), places[k].Height(), 0);
        for (int y = 0; y < steps[k].mask.height; ++y)
            for (int x = 0; x < steps[k].mask.width; ++x)
                testimages::Set<std::uint16_t>(steps[k].mask, x, y, 0, static_cast<std::uint16_t>(random() % 65536));
    }
    PIXEL_OP_SKIN_PARAM whole;
    whole.pores = 600;
    whole.wrinkles = 500;
    whole.shadow = 300;
    whole.shine = 800;
    whole.crowsFeet = 700;
    whole.darkCircles = 0.9f;
    whole.lighting = 200;
    whole.poreImage = &wholePores;
    whole.colourImage = &wholeColours;
    whole.imageX = 40;
    whole.imageY = 2;
    whole.shadowRegion = &steps[0];
    whole.wrinkleRegion = &steps[1];
    whole.spareRegion = &steps[2];
    whole.crowsFeetRegion = &steps[3];
    whole.darkCircleRegion[0] = &steps[4];
    whole.darkCircleRegion[1] = &steps[5];
    whole.labContext = &GetLabConversion();
    const double labs[3][3] = {{55, 14, 16}, {65, 12, 15}, {72, 10, 13}};
    std::memcpy(whole.skinLab, labs, sizeof labs);
    const double circles[2][3] = {{60, 10, 12}, {58, 8, 14}};
    std::memcpy(whole.darkCircleLab, circles, sizeof circles);
    PIXEL_OP_SKIN_PARAM reduced = whole;
    reduced.poreImage = &pores;
    reduced.colourImage = &colours;
    reduced.referenceWidth = kCovered;
    reduced.referenceHeight = kCoveredHeight;

    CImageDataInfo picture(kWidth, kHeight, 3, sizeof(Sample));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                testimages::Set<Sample>(picture, x, y, c, any());
    CImageDataInfo fromWhole, fromReduced;
    fromWhole = picture;
    fromReduced = picture;
    PIXEL_OP_SKIN_PARAM wholeCopy = whole, reducedCopy = reduced;
    ASSERT_TRUE(RunOne(fromWhole, PIXEL_OP_SKIN, wholeCopy));
    ASSERT_TRUE(RunOne(fromReduced, PIXEL_OP_SKIN, reducedCopy));
    for (int y = 0; y < kHeight; ++y)
        ASSERT_EQ(std::memcmp(fromWhole.GetPixelPtr(0, y), fromReduced.GetPixelPtr(0, y), kWidth * 3 * sizeof(Sample)),
                  0)
            << "row " << y;
    EXPECT_NE(std::memcmp(fromWhole.GetData(), picture.GetData(), std::size_t(picture.stride) * kHeight), 0);
    ExpectRowsMatchPixels<Sample>(PIXEL_OP_SKIN, reduced, kWidth, kHeight);
}

TEST_F(SkinOp, ReducedReferencesReadEnlargedGiveWhatTheEnlargedImagesGive)
{
    ExpectReducedReferencesGiveTheEnlargedOnesResult<std::uint16_t>();
    ExpectReducedReferencesGiveTheEnlargedOnesResult<std::uint8_t>();
}

} // namespace
