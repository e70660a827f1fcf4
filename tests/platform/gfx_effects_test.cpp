// The effect graph: bitmaps in, built-in colour management and scale, drawing into a target,
// the registry's reading of effect descriptions, and the shader resources.
#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/color/builtin_profiles.h"
#include "platform/gfx/effects.h"
#include "platform/gfx/factory.h"
#include "platform/gfx/shader_resources.h"
#include "platform/imaging/imaging_factory.h"
#include "tests/support/test_support.h"

namespace {

using namespace platform::gfx;

DrawingContext& Context()
{
    static DrawingContext context(nullptr);
    return context;
}

// A width × height 64bppPRGBA bitmap of opaque colours from `color(x, y, rgb)`.
template <class Fill>
std::shared_ptr<Bitmap> Picture16(std::uint32_t width, std::uint32_t height, Fill color, std::uint16_t alpha = 65535)
{
    auto bitmap = std::make_shared<Bitmap>(SizeU{width, height}, PixelFormat::R16G16B16A16Unorm);
    std::vector<std::uint16_t> rows(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint16_t* p = &rows[(static_cast<std::size_t>(y) * width + x) * 4];
            color(x, y, p);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint16_t>(std::lround(p[c] * (alpha / 65535.0)));
            p[3] = alpha;
        }
    EXPECT_EQ(bitmap->CopyFromMemory(nullptr, rows.data(), width * 8), S_OK);
    return bitmap;
}

std::shared_ptr<Effect> Make(const GUID& id, const std::shared_ptr<Image>& input)
{
    std::shared_ptr<Effect> effect;
    EXPECT_EQ(CreateEffect(Context(), id, effect), S_OK);
    EXPECT_EQ(effect->SetInput(0, input), S_OK);
    return effect;
}

std::shared_ptr<ColorContext> Builtin(int index)
{
    return std::make_shared<ColorContext>(platform::BuiltinProfileBytes(index));
}

TEST(GfxEffects, BitmapsReadTheirLayoutsAsPremultipliedRgbaFloats)
{
    const std::uint8_t bgra[4] = {10, 20, 30, 40};
    auto source = std::shared_ptr<platform::Bitmap>();
    ASSERT_EQ(platform::ImagingFactory::Instance().CreateBitmapFromMemory(
                  1, 1, platform::PixelFormat::Format32bppPBGRA, 4, 4, bgra, source),
              S_OK);
    std::shared_ptr<Bitmap> asBgra, asRgba;
    ASSERT_EQ(CreateBitmapFromWicBitmap(Context(), source, nullptr, asBgra), S_OK);
    const PixelFormat rgba = PixelFormat::R8G8B8A8Unorm;
    ASSERT_EQ(CreateBitmapFromWicBitmap(Context(), source, &rgba, asRgba), S_OK);
    std::vector<float> a, b;
    ASSERT_EQ(ReadImagePixels(*asBgra, {0, 0, 2, 1}, a), S_OK);
    ASSERT_EQ(ReadImagePixels(*asRgba, {0, 0, 1, 1}, b), S_OK);
    EXPECT_FLOAT_EQ(a[0], 30 / 255.0f);
    EXPECT_FLOAT_EQ(a[2], 10 / 255.0f);
    EXPECT_FLOAT_EQ(a[3], 40 / 255.0f);
    EXPECT_EQ(a[7], 0.0f) << "outside the bitmap is transparent";
    EXPECT_FLOAT_EQ(b[0], 10 / 255.0f) << "the bytes read in the layout asked for";
    MappedRect mapped;
    ASSERT_EQ(asRgba->Map(mapped), S_OK);
    EXPECT_EQ(mapped.pitch, 4u);
    mapped.bits[1] = 255;
    ASSERT_EQ(ReadImagePixels(*asRgba, {0, 0, 1, 1}, b), S_OK);
    EXPECT_FLOAT_EQ(b[1], 1.0f) << "what is written in place shows";

    const PixelFormat wide = PixelFormat::R16G16B16A16Unorm;
    EXPECT_EQ(CreateBitmapFromWicBitmap(Context(), source, &wide, asRgba), E_INVALIDARG);
    std::shared_ptr<platform::Bitmap> grey;
    ASSERT_EQ(platform::ImagingFactory::Instance().CreateBitmap(2, 2, platform::PixelFormat::Format24bppBGR, grey),
              S_OK);
    EXPECT_EQ(CreateBitmapFromWicBitmap(Context(), grey, nullptr, asRgba), D2DERR_UNSUPPORTED_PIXEL_FORMAT);
    EXPECT_EQ(asBgra->CopyFromMemory(nullptr, bgra, 3), E_INVALIDARG);
    const RectL outside{0, 0, 2, 1};
    EXPECT_EQ(asBgra->CopyFromMemory(&outside, bgra, 8), E_INVALIDARG);
}

// Colour management against Little CMS's own 8-bit transform of the same colours, opaque and
// half transparent (the effect works on straight colour and premultiplies again).
TEST(GfxEffects, ColorManagementMatchesLittleCms)
{
    const auto levels = [](std::uint32_t x, std::uint32_t y, std::uint16_t* p) {
        p[0] = static_cast<std::uint16_t>(x * 257);
        p[1] = static_cast<std::uint16_t>(y * 257);
        p[2] = static_cast<std::uint16_t>(((x * 7 + y * 3) % 256) * 257);
    };
    cmsHPROFILE adobe = cmsOpenProfileFromMem(platform::BuiltinProfileBytes(1).data(),
                                              static_cast<cmsUInt32Number>(platform::BuiltinProfileBytes(1).size()));
    cmsHPROFILE srgb = cmsOpenProfileFromMem(platform::BuiltinProfileBytes(0).data(),
                                             static_cast<cmsUInt32Number>(platform::BuiltinProfileBytes(0).size()));
    cmsHTRANSFORM reference = cmsCreateTransform(adobe, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(reference, nullptr);
    for (const std::uint16_t alpha : {std::uint16_t(65535), std::uint16_t(32768)}) {
        SCOPED_TRACE(alpha);
        auto manage = Make(kColorManagementEffect, Picture16(256, 256, levels, alpha));
        ASSERT_EQ(manage->SetColorContext(kColorManagementSourceContext, Builtin(1)), S_OK);
        std::vector<float> out;
        ASSERT_EQ(ReadImagePixels(*manage, {0, 0, 256, 256}, out), S_OK);
        int worst = 0;
        for (std::uint32_t y = 0; y < 256; y += 3)
            for (std::uint32_t x = 0; x < 256; ++x) {
                std::uint16_t in16[3];
                levels(x, y, in16);
                const std::uint8_t in[3] = {std::uint8_t(in16[0] / 257), std::uint8_t(in16[1] / 257),
                                            std::uint8_t(in16[2] / 257)};
                std::uint8_t expected[3];
                cmsDoTransform(reference, in, expected, 1);
                const float* p = &out[(y * 256 + x) * 4];
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(static_cast<int>(std::lround(p[c] / p[3] * 255)) - expected[c]));
            }
        EXPECT_LE(worst, alpha == 65535 ? 1 : 2);
    }
    cmsDeleteTransform(reference);
    cmsCloseProfile(adobe);
    cmsCloseProfile(srgb);
}

// The bytes of an RGB display profile as a measuring device writes them: sRGB primaries and
// each curve a table of 4096 rising 16-bit entries that starts with a flat run of black.
std::vector<std::uint8_t> MeasuredDisplayProfile()
{
    std::vector<cmsUInt16Number> entries(4096);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double x = std::max(0.0, (static_cast<double>(i) - 40.0) / 4055.0);
        entries[i] = static_cast<cmsUInt16Number>(std::lround(65535.0 * std::pow(x, 2.3)));
    }
    cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(entries.size()),
                                                       entries.data());
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// Into a display profile of measured curves (inverted by the effect itself), against Little
// CMS's float transform; and every pixel converts alike wherever it falls in its row (the
// effect converts eight pixels at a time and the rest of the row one by one).
TEST(GfxEffects, ColorManagementIntoMeasuredCurvesMatchesLittleCms)
{
    const std::vector<std::uint8_t> display = MeasuredDisplayProfile();
    cmsHPROFILE adobe = cmsOpenProfileFromMem(platform::BuiltinProfileBytes(1).data(),
                                              static_cast<cmsUInt32Number>(platform::BuiltinProfileBytes(1).size()));
    cmsHPROFILE measured = cmsOpenProfileFromMem(display.data(), static_cast<cmsUInt32Number>(display.size()));
    cmsHTRANSFORM reference =
        cmsCreateTransform(adobe, TYPE_RGB_FLT, measured, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(reference, nullptr);
    const auto* light = static_cast<const cmsToneCurve*>(cmsReadTag(measured, cmsSigRedTRCTag));
    // Rows of 19 pixels whose colours repeat every 16: pixels 16 to 18 match 0 to 2.
    constexpr std::uint32_t kWidth = 19, kHeight = 64;
    const auto colour = [](std::uint32_t x, std::uint32_t y, std::uint16_t* p) {
        const std::uint32_t k = (x % 16) + 16 * y;
        p[0] = static_cast<std::uint16_t>((k * 4099) % 65536);
        p[1] = static_cast<std::uint16_t>((k * 911 + 300) % 65536);
        p[2] = static_cast<std::uint16_t>(k % 7 == 0 ? 0 : (k * 131) % 65536);
    };
    for (const std::uint16_t alpha : {std::uint16_t(65535), std::uint16_t(21845), std::uint16_t(0)}) {
        SCOPED_TRACE(alpha);
        auto manage = Make(kColorManagementEffect, Picture16(kWidth, kHeight, colour, alpha));
        ASSERT_EQ(manage->SetColorContext(kColorManagementSourceContext, Builtin(1)), S_OK);
        ASSERT_EQ(manage->SetColorContext(kColorManagementDestinationContext, std::make_shared<ColorContext>(display)),
                  S_OK);
        std::vector<float> out;
        ASSERT_EQ(ReadImagePixels(*manage, {0, 0, static_cast<std::int32_t>(kWidth), kHeight}, out), S_OK);
        float worst = 0.0f;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const float* p = &out[(y * kWidth + x) * 4];
                for (int c = 0; x >= 16 && c < 4; ++c)
                    ASSERT_EQ(p[c], out[(y * kWidth + x - 16) * 4 + c]) << x << "," << y << " component " << c;
                if (alpha == 0) {
                    EXPECT_TRUE(p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f) << "transparent pixels are black";
                    continue;
                }
                std::uint16_t in16[3];
                colour(x, y, in16);
                // The colour as the bitmap holds it: premultiplied and rounded to 16 bits.
                float in[3], expected[3];
                for (int c = 0; c < 3; ++c)
                    in[c] = std::min(1.0f, static_cast<float>(std::lround(in16[c] * (alpha / 65535.0))) / alpha);
                cmsDoTransform(reference, in, expected, 1);
                for (int c = 0; c < 3; ++c) {
                    // Compared as the light the display makes of them: in the darks one
                    // step of light spans many values, and Little CMS's own inverse of the
                    // table is coarser there than the effect's.
                    const float got = p[c] / p[3], want = std::clamp(expected[c], 0.0f, 1.0f);
                    worst = std::max(worst, std::fabs(cmsEvalToneCurveFloat(light, got) - cmsEvalToneCurveFloat(light, want)));
                }
            }
        EXPECT_LE(worst, 1.0f / 8192);
    }
    cmsDeleteTransform(reference);
    cmsCloseProfile(adobe);
    cmsCloseProfile(measured);
}

TEST(GfxEffects, ColorManagementWithoutContextsOrWithEqualOnesChangesNothing)
{
    const auto noise = [](std::uint32_t x, std::uint32_t y, std::uint16_t* p) {
        p[0] = static_cast<std::uint16_t>(x * 4099 + y);
        p[1] = static_cast<std::uint16_t>(y * 911);
        p[2] = static_cast<std::uint16_t>(x * y * 31);
    };
    auto bitmap = Picture16(16, 8, noise);
    auto manage = Make(kColorManagementEffect, bitmap);
    std::vector<float> in, out;
    ASSERT_EQ(ReadImagePixels(*bitmap, {0, 0, 16, 8}, in), S_OK);
    ASSERT_EQ(ReadImagePixels(*manage, {0, 0, 16, 8}, out), S_OK);
    EXPECT_EQ(in, out);
    ASSERT_EQ(manage->SetColorContext(kColorManagementDestinationContext, Builtin(0)), S_OK);
    ASSERT_EQ(ReadImagePixels(*manage, {0, 0, 16, 8}, out), S_OK);
    EXPECT_EQ(in, out) << "a missing source is sRGB";

    EXPECT_EQ(manage->SetValue(kColorManagementSourceIntent, std::uint32_t{4}), E_INVALIDARG);
    EXPECT_EQ(manage->SetValue(kColorManagementSourceIntent, std::uint16_t{1}), E_INVALIDARG);
    EXPECT_EQ(manage->SetColorContext(kColorManagementSourceIntent, Builtin(0)), E_INVALIDARG);
    std::uint32_t intent = 9;
    ASSERT_EQ(manage->SetValue(kColorManagementDestinationIntent, std::uint32_t{1}), S_OK);
    ASSERT_EQ(manage->GetValue(kColorManagementDestinationIntent, intent), S_OK);
    EXPECT_EQ(intent, 1u);
}

// The picture times the mask's alpha, an A8 bitmap reading as transparent to opaque black;
// where the mask does not reach, and without a mask, nothing shows.
TEST(GfxEffects, AlphaMaskMultipliesThePictureByTheMasksAlpha)
{
    const auto grey = [](std::uint32_t x, std::uint32_t y, std::uint16_t* p) {
        p[0] = p[1] = p[2] = static_cast<std::uint16_t>(1000 * (x + 4 * y) + 500);
    };
    auto picture = Picture16(4, 2, grey);
    auto mask = std::make_shared<Bitmap>(SizeU{3, 2}, PixelFormat::A8Unorm);
    const std::uint8_t alpha[6] = {0, 51, 255, 102, 204, 1};
    ASSERT_EQ(mask->CopyFromMemory(nullptr, alpha, 3), S_OK);
    std::vector<float> masks;
    ASSERT_EQ(ReadImagePixels(*mask, {0, 0, 1, 1}, masks), S_OK);
    EXPECT_EQ(masks, (std::vector<float>{0, 0, 0, 0}));

    auto masked = Make(kAlphaMaskEffect, picture);
    std::vector<float> in, out;
    ASSERT_EQ(ReadImagePixels(*masked, {0, 0, 4, 2}, out), S_OK);
    EXPECT_EQ(out, std::vector<float>(32, 0.0f)) << "no mask, nothing shows";
    ASSERT_EQ(ReadImagePixels(*picture, {0, 0, 4, 2}, in), S_OK);
    // The alpha-only bitmap is read as its bytes; an effect over it gives the same alpha
    // through its rendered pixels.
    const std::shared_ptr<Image> kinds[] = {mask, Make(kScaleEffect, mask)};
    for (const std::shared_ptr<Image>& m : kinds) {
        ASSERT_EQ(masked->SetInput(1, m), S_OK);
        ASSERT_EQ(ReadImagePixels(*masked, {0, 0, 4, 2}, out), S_OK);
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                const float a = x < 3 ? alpha[3 * y + x] / 255.0f : 0.0f;
                for (int c = 0; c < 4; ++c)
                    EXPECT_FLOAT_EQ(out[(4 * y + x) * 4 + c], in[(4 * y + x) * 4 + c] * a)
                        << (m == mask ? "bitmap " : "effect ") << x << "," << y << " " << c;
            }
    }
    ASSERT_EQ(masked->SetInput(1, mask), S_OK);
    RectL bounds;
    ASSERT_EQ(GetImageBounds(*masked, bounds), S_OK);
    EXPECT_EQ(bounds, (RectL{0, 0, 4, 2})) << "the picture's bounds";
    EXPECT_EQ(masked->GetPropertyCount(), 0u);
}

// Where the picture is transparent the pattern shows, in cells from its offset; where it is
// half transparent the pattern shows through by half; the output is opaque.
TEST(GfxEffects, ChequerLaysThePictureOverAChequeredPattern)
{
    const auto clear = [](std::uint32_t, std::uint32_t, std::uint16_t* p) { p[0] = p[1] = p[2] = 65535; };
    auto picture = Picture16(6, 4, clear, 0);
    auto chequer = Make(kChequerEffect, picture);
    const float light[4] = {0.8f, 0.8f, 0.8f, 1.0f}, dark[4] = {0.2f, 0.4f, 0.6f, 1.0f}, offset[2] = {1.0f, 0.0f};
    ASSERT_EQ(chequer->SetValue(kChequerCellSize, 2.0f), S_OK);
    ASSERT_EQ(chequer->SetValue(kChequerOffset, offset), S_OK);
    ASSERT_EQ(chequer->SetValue(kChequerLightColor, light), S_OK);
    ASSERT_EQ(chequer->SetValue(kChequerDarkColor, dark), S_OK);
    EXPECT_EQ(chequer->SetValue(kChequerCellSize, 0.5f), E_INVALIDARG);
    std::vector<float> out;
    ASSERT_EQ(ReadImagePixels(*chequer, {0, 0, 6, 4}, out), S_OK);
    // Columns 1 and 2 start the first cell: x = 0 is the last column of the cell before.
    const char* expected[4] = {"DLLDDL", "DLLDDL", "LDDLLD", "LDDLLD"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const float* want = expected[y][x] == 'L' ? light : dark;
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(out[(y * 6 + x) * 4 + c], want[c]) << x << "," << y;
        }
    auto half = Picture16(1, 1, clear, 32768);
    ASSERT_EQ(chequer->SetInput(0, half), S_OK);
    ASSERT_EQ(ReadImagePixels(*chequer, {0, 0, 1, 1}, out), S_OK);
    const float a = 32768 / 65535.0f;
    EXPECT_NEAR(out[0], a + (1 - a) * dark[0], 1e-4) << "half the picture, half the pattern";
    EXPECT_FLOAT_EQ(out[3], 1.0f);
}

TEST(GfxEffects, ScaleResamplesAboutTheOrigin)
{
    // Columns alternate black and white; rows are all alike.
    const auto stripes = [](std::uint32_t x, std::uint32_t, std::uint16_t* p) {
        p[0] = p[1] = p[2] = x % 2 ? 65535 : 0;
    };
    auto scale = Make(kScaleEffect, Picture16(8, 4, stripes));
    const float half[2] = {0.5f, 0.5f};
    ASSERT_EQ(scale->SetValue(kScaleScale, half), S_OK);
    RectL bounds;
    ASSERT_EQ(GetImageBounds(*scale, bounds), S_OK);
    EXPECT_EQ(bounds, (RectL{0, 0, 4, 2}));
    std::vector<float> out;
    ASSERT_EQ(ReadImagePixels(*scale, bounds, out), S_OK);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], i % 4 == 3 ? 1.0f : 0.5f, 1e-6f) << "linear takes the mean of each pair";

    ASSERT_EQ(scale->SetValue(kScaleInterpolationMode, std::uint32_t{0}), S_OK);
    ASSERT_EQ(ReadImagePixels(*scale, bounds, out), S_OK);
    EXPECT_EQ(out[0], 1.0f) << "nearest takes the pixel under the centre: the odd, white one";

    // Enlarged, the soft border fades the edge pixel into transparency; the hard one keeps it.
    const float twice[2] = {2.0f, 2.0f};
    ASSERT_EQ(scale->SetValue(kScaleScale, twice), S_OK);
    ASSERT_EQ(scale->SetValue(kScaleInterpolationMode, std::uint32_t{1}), S_OK);
    ASSERT_EQ(ReadImagePixels(*scale, {0, 0, 1, 1}, out), S_OK);
    EXPECT_NEAR(out[3], 0.5625f, 1e-6f);
    ASSERT_EQ(scale->SetValue(kScaleBorderMode, std::uint32_t{1}), S_OK);
    ASSERT_EQ(ReadImagePixels(*scale, {0, 0, 1, 1}, out), S_OK);
    EXPECT_EQ(out[3], 1.0f);

    const float bad[2] = {0.0f, 1.0f};
    EXPECT_EQ(scale->SetValue(kScaleScale, bad), E_INVALIDARG);
    EXPECT_EQ(scale->SetValue(kScaleScale, 1.0f), E_INVALIDARG) << "a scale is two floats";
    EXPECT_EQ(scale->SetValue(kScaleInterpolationMode, std::uint32_t{6}), E_INVALIDARG);
    float kept[2];
    ASSERT_EQ(scale->GetValue(kScaleScale, kept), S_OK);
    EXPECT_EQ(kept[0], 2.0f);
}

TEST(GfxEffects, DrawImageLaysThePictureOverTheTargetAtItsOffset)
{
    const auto red = [](std::uint32_t, std::uint32_t, std::uint16_t* p) {
        p[0] = 65535;
        p[1] = p[2] = 0;
    };
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 0);
    std::shared_ptr<RenderTarget> target;
    Factory factory;
    ASSERT_EQ(factory.CreateBitmapRenderTarget({pixels.data(), 8, 8, 32}, target), S_OK);
    target->BeginDraw();
    target->Clear({0.0f, 0.0f, 1.0f, 1.0f});
    auto opaque = Picture16(2, 2, red);
    auto half = Picture16(2, 2, red, 32768);
    target->DrawImage(*opaque, {1.0f, 2.0f}, InterpolationMode::NearestNeighbor);
    target->DrawImage(*half, {5.0f, 5.0f}, InterpolationMode::Linear);
    target->DrawImage(*opaque, {6.5f, 0.0f}, InterpolationMode::Linear);
    ASSERT_EQ(target->EndDraw(), S_OK);
    const auto at = [&](int x, int y, int c) { return static_cast<int>(pixels[(y * 8 + x) * 4 + c]); };
    EXPECT_EQ(at(1, 2, 2), 255);
    EXPECT_EQ(at(1, 2, 0), 0);
    EXPECT_EQ(at(3, 2, 0), 255) << "right of the picture the target stays";
    EXPECT_EQ(at(5, 5, 2), 128);
    EXPECT_EQ(at(5, 5, 0), 127) << "half the blue shows through";
    EXPECT_EQ(at(6, 0, 2), 128) << "half a pixel in, linear blends half";
    EXPECT_EQ(at(7, 0, 2), 255);

    target->BeginDraw();
    target->SetTransform(Matrix3x2F::Scale(2.0f, 2.0f));
    target->DrawImage(*opaque, {}, InterpolationMode::Linear);
    EXPECT_EQ(target->EndDraw(), D2DERR_UNSUPPORTED_OPERATION);
}

// A picture keeps to the pushed clip, as every other drawing does.
// Deferred rows are written once each, when a drawing first reads them (directly or through
// an effect that reads rows here and there), and the rest when flushed or when the bitmap is
// mapped again.
TEST(GfxEffects, DeferredRowsAreWrittenOnceWhenFirstRead)
{
    constexpr int kWidth = 16, kHeight = 40;
    auto bitmap = std::make_shared<Bitmap>(SizeU{kWidth, kHeight}, PixelFormat::R8G8B8A8Unorm);
    MappedRect mapped;
    ASSERT_EQ(bitmap->Map(mapped), S_OK);
    std::vector<std::atomic<int>> writes(kHeight);
    const RectL rows{2, 3, 14, 37};
    const auto write = [&](std::int32_t top, std::int32_t bottom) {
        for (std::int32_t y = top; y < bottom; ++y) {
            ++writes[y];
            for (std::int32_t x = rows.left; x < rows.right; ++x) {
                std::uint8_t* p = mapped.bits + y * mapped.pitch + x * 4;
                p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7, p[3] = 255;
            }
        }
    };
    const auto count = [&](int top, int bottom, int times) {
        for (int y = top; y < bottom; ++y)
            if (writes[y] != times)
                return false;
        return true;
    };
    EXPECT_EQ(bitmap->DeferRows({2, 3, 14, 41}, write), E_INVALIDARG);
    ASSERT_EQ(bitmap->DeferRows(rows, write), S_OK);
    EXPECT_TRUE(count(0, kHeight, 0)) << "nothing is written before it is read";

    std::vector<float> out;
    ASSERT_EQ(ReadImagePixels(*bitmap, {0, 12, kWidth, 20}, out), S_OK);
    EXPECT_TRUE(count(12, 20, 1));
    EXPECT_FLOAT_EQ(out[(3 * kWidth + 5) * 4 + 1], 15 / 255.0f) << "row 15 as written";
    EXPECT_EQ(out[(3 * kWidth + 1) * 4 + 3], 0.0f) << "columns outside the rows keep what they had";

    auto half = Make(kScaleEffect, bitmap);
    const float scale[2] = {0.5f, 0.5f};
    ASSERT_EQ(half->SetValue(kScaleScale, scale), S_OK);
    ASSERT_EQ(half->SetValue(kScaleInterpolationMode, std::uint32_t{0}), S_OK);
    ASSERT_EQ(ReadImagePixels(*half, {0, 0, kWidth / 2, kHeight / 2}, out), S_OK);
    EXPECT_FLOAT_EQ(out[(16 * (kWidth / 2) + 3) * 4 + 0], 7 / 255.0f) << "pixel (7, 33) through the scale";
    EXPECT_FLOAT_EQ(out[(16 * (kWidth / 2) + 3) * 4 + 1], 33 / 255.0f);

    bitmap->FlushRows();
    EXPECT_TRUE(count(0, rows.top, 0) && count(rows.top, rows.bottom, 1) && count(rows.bottom, kHeight, 0))
        << "every row of the rectangle once, no other";
    ASSERT_EQ(bitmap->DeferRows(rows, write), S_OK);
    ASSERT_EQ(bitmap->Map(mapped), S_OK);
    EXPECT_TRUE(count(rows.top, rows.bottom, 2)) << "mapping again writes what was deferred first";
}

// Pixels are laid four at a time where all four replace the target: each comes out as the
// rounding of its own samples, clamped, whether it falls in such a group or not, for a plain
// drawing (the half-transparent pixel's group blended pixel by pixel) and for a copy.
TEST(GfxEffects, DrawImageTurnsEveryPixelIntoBytesAsItsOwn)
{
    constexpr int kWidth = 11;
    const float samples[kWidth][4] = {
        {0.0f, 1.0f, 0.5f, 1.0f},       {-0.25f, 1.5f, 0.5f / 255, 1.0f}, {1.5f / 255, 2.5f / 255, 0.9999f, 1.0f},
        {0.2f, 0.4f, 0.6f, 1.25f},      {0.1f, 0.2f, 0.3f, 1.0f},          {0.25f, 0.125f, 0.0f, 0.5f},
        {0.7f, 0.8f, 0.9f, 1.0f},       {0.3f, 0.3f, 0.3f, 1.0f},          {0.05f, 0.5f, 0.95f, 1.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},       {0.6f, 0.4f, 0.2f, 1.0f},
    };
    auto picture = std::make_shared<Bitmap>(SizeU{kWidth, 1}, PixelFormat::R32G32B32A32Float);
    ASSERT_EQ(picture->CopyFromMemory(nullptr, samples, sizeof samples), S_OK);
    const auto byte = [](float v) {
        const float x = v * 255.0f + 0.5f;
        return static_cast<int>(x < 0.0f ? 0.0f : (x > 255.0f ? 255.0f : x));
    };
    const std::uint8_t background[4] = {200, 100, 50, 255};
    for (const PrimitiveBlend blend : {PrimitiveBlend::SourceOver, PrimitiveBlend::Copy}) {
        const bool copy = blend == PrimitiveBlend::Copy;
        SCOPED_TRACE(copy ? "copy" : "over");
        std::vector<std::uint8_t> pixels(kWidth * 4);
        for (int x = 0; x < kWidth; ++x)
            std::copy(background, background + 4, &pixels[x * 4]);
        std::shared_ptr<RenderTarget> target;
        Factory factory;
        ASSERT_EQ(factory.CreateBitmapRenderTarget({pixels.data(), kWidth, 1, kWidth * 4}, target), S_OK);
        target->BeginDraw();
        target->SetPrimitiveBlend(blend);
        target->DrawImage(*picture, {0.0f, 0.0f}, InterpolationMode::NearestNeighbor);
        ASSERT_EQ(target->EndDraw(), S_OK);
        for (int x = 0; x < kWidth; ++x) {
            const float* s = samples[x];
            int want[4];
            if (copy || s[3] >= 1.0f) {
                want[0] = byte(s[2]), want[1] = byte(s[1]), want[2] = byte(s[0]);
                want[3] = copy ? byte(s[3]) : 255;
            } else if (s[3] > 0.0f) {
                const float keep = (1.0f - s[3]) * (1.0f / 255.0f);
                for (int c = 0; c < 3; ++c)
                    want[c] = byte(s[2 - c] + background[c] * keep);
                want[3] = byte(s[3] + background[3] * keep);
            } else {
                std::copy(background, background + 4, want);
            }
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(pixels[x * 4 + c], want[c]) << "pixel " << x << " byte " << c;
        }
    }
}

TEST(GfxEffects, DrawImageKeepsToTheClip)
{
    const auto red = [](std::uint32_t, std::uint32_t, std::uint16_t* p) {
        p[0] = 65535;
        p[1] = p[2] = 0;
    };
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 0);
    std::shared_ptr<RenderTarget> target;
    Factory factory;
    ASSERT_EQ(factory.CreateBitmapRenderTarget({pixels.data(), 8, 8, 32}, target), S_OK);
    target->BeginDraw();
    target->Clear({0.0f, 0.0f, 1.0f, 1.0f});
    target->PushAxisAlignedClip({2.0f, 3.0f, 5.0f, 6.0f}, AntialiasMode::Aliased);
    target->DrawImage(*Picture16(8, 8, red), {1.0f, 1.0f}, InterpolationMode::NearestNeighbor);
    target->PopAxisAlignedClip();
    ASSERT_EQ(target->EndDraw(), S_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 3 && y < 6;
            EXPECT_EQ(pixels[(y * 8 + x) * 4 + 2], inside ? 255 : 0) << x << "," << y;
        }
}

TEST(GfxEffects, EffectsCreatedByClassIdAndLinked)
{
    std::shared_ptr<Effect> effect;
    const GUID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(CreateEffect(Context(), unknown, effect), D2DERR_EFFECT_IS_NOT_REGISTERED);
    EXPECT_EQ(effect, nullptr);

    auto a = Make(kScaleEffect, nullptr);
    auto b = Make(kScaleEffect, a);
    EXPECT_EQ(b->SetInput(1, a), E_INVALIDARG);
    RectL bounds{1, 1, 2, 2};
    EXPECT_EQ(GetImageBounds(*b, bounds), S_OK);
    EXPECT_TRUE(bounds == RectL{}) << "an empty input draws nothing";
    ASSERT_EQ(a->SetInput(0, b), S_OK);
    EXPECT_EQ(GetImageBounds(*b, bounds), D2DERR_CYCLIC_GRAPH);
    a->SetInput(0, nullptr);
}

EffectImpl* g_none = nullptr;
HRESULT NoEffect(EffectImpl** effect)
{
    *effect = g_none;
    return E_OUTOFMEMORY;
}
HRESULT Store(EffectImpl*, const std::uint8_t*, std::uint32_t) { return S_OK; }
HRESULT Load(const EffectImpl*, std::uint8_t*, std::uint32_t, std::uint32_t*) { return S_OK; }

TEST(GfxEffects, RegistryRefusesADamagedDescriptionAndReadsADeclaredEncoding)
{
    const std::vector<unsigned char> damaged =
        testsupport::ReadDamagedFixture("effect-description-utf8-lead-byte-at-end.xml");
    ASSERT_EQ(damaged.size(), 13u);
    const GUID id = {0x0BADF00D, 0x3, 0x4, {1, 2, 3, 4, 5, 6, 7, 8}};
    Factory factory;
    EXPECT_EQ(RegisterEffectFromString(factory, id, std::string(damaged.begin(), damaged.end()), {}, NoEffect),
              E_INVALIDARG);

    const std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><Effect>"
                               "<Property name='DisplayName' type='string' value='Caf\xE9'/></Effect>";
    ASSERT_EQ(RegisterEffectFromString(factory, id, latin1, {}, NoEffect), S_OK);
    RegisteredEffectInfo info;
    ASSERT_EQ(GetRegisteredEffectInfo(id, info), S_OK);
    EXPECT_EQ(info.displayName, "Caf\xC3\xA9");
    EXPECT_EQ(UnregisterEffect(factory, id), S_OK);
}

TEST(GfxEffects, RegistryReadsTheDescription)
{
    const std::string xml =
        "<?xml version='1.0'?>\r\n<Effect>\r\n"
        "\t<Property name='DisplayName' type='string' value='Probe'/>\r\n"
        "\t<Property name='Author' type='string' value='x'/>\r\n"
        "\t<Inputs>\r\n\t\t<Input name = 'source'/>\r\n\t</Inputs>\r\n"
        "\t<Property name='Level' type='float'>\r\n"
        "\t\t<Property name='DisplayName' type='string' value='Level'/>\r\n"
        "\t\t<Property name='Default' type='float' value='1.5'/>\r\n"
        "\t\t<Property name='Min' type='float' value='0.0'/>\r\n"
        "\t</Property>\r\n"
        "\t<Property name='Where' type='vector2'>\r\n"
        "\t\t<Property name='Default' type='vector2' value='(2.0, -3.0)'/>\r\n"
        "\t</Property>\r\n"
        "</Effect>\r\n";
    const GUID id = {0x0BADF00D, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    Factory factory;
    const PropertyBinding level{"Level", Store, Load};
    const PropertyBinding stray{"Nothing", Store, Load};
    EXPECT_EQ(RegisterEffectFromString(factory, id, xml, {&stray, 1}, NoEffect), E_INVALIDARG);
    EXPECT_EQ(RegisterEffectFromString(factory, id, "<Effect>", {}, NoEffect), E_INVALIDARG);
    EXPECT_EQ(RegisterEffectFromString(factory, id, xml, {&level, 1}, nullptr), E_INVALIDARG);
    RegisteredEffectInfo info;
    EXPECT_EQ(GetRegisteredEffectInfo(id, info), D2DERR_EFFECT_IS_NOT_REGISTERED);

    ASSERT_EQ(RegisterEffectFromString(factory, id, xml, {&level, 1}, NoEffect), S_OK);
    ASSERT_EQ(GetRegisteredEffectInfo(id, info), S_OK);
    EXPECT_EQ(info.displayName, "Probe");
    EXPECT_EQ(info.inputs, std::vector<std::string>{"source"});
    ASSERT_EQ(info.properties.size(), 2u);
    float value[2];
    std::memcpy(value, info.properties[0].defaultValue.data(), 4);
    EXPECT_EQ(value[0], 1.5f);
    EXPECT_EQ(info.properties[0].minValue.size(), 4u);
    EXPECT_TRUE(info.properties[0].maxValue.empty());
    EXPECT_EQ(info.properties[1].type, PropertyType::Vector2);
    std::memcpy(value, info.properties[1].defaultValue.data(), 8);
    EXPECT_EQ(value[1], -3.0f);

    std::shared_ptr<Effect> effect;
    EXPECT_EQ(CreateEffect(Context(), id, effect), E_OUTOFMEMORY) << "the creation function's failure";
    EXPECT_EQ(UnregisterEffect(factory, id), S_OK);
    EXPECT_EQ(UnregisterEffect(factory, id), D2DERR_EFFECT_IS_NOT_REGISTERED);
}

void Probe(const ShaderRow&) {}

TEST(GfxEffects, ShaderResourcesAndTextures)
{
    PixelShader shader = nullptr;
    ASSERT_EQ(RegisterShaderResource("SHADER_PROBE_PS", Probe), S_OK);
    ASSERT_EQ(FindShaderResource("shader_Probe_ps", shader), S_OK);
    EXPECT_EQ(shader, Probe);
    EXPECT_EQ(FindShaderResource("shader_missing_ps", shader), HResultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(shader, nullptr);

    EffectContext context;
    std::shared_ptr<ResourceTexture> texture;
    const float ramp[3] = {0.0f, 1.0f, 4.0f};
    EXPECT_EQ(context.CreateResourceTexture({3, 2, true, true}, nullptr, 0, texture), E_INVALIDARG);
    ASSERT_EQ(context.CreateResourceTexture({3, 1, true, true}, ramp, 3, texture), S_OK);
    EXPECT_FLOAT_EQ(texture->Sample(0.5f), 1.0f) << "the middle texel's centre";
    EXPECT_FLOAT_EQ(texture->Sample(2.5f / 3.0f - 0.25f / 3.0f), 3.25f) << "linear between texels";
    EXPECT_FLOAT_EQ(texture->Sample(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(texture->Sample(2.0f), 4.0f) << "clamped at the ends";
    EXPECT_EQ(texture->Update(ramp, 2), E_INVALIDARG);
}

} // namespace
