// Renderers: building the chain on a drawing context, colour contexts, inputs, output size,
// and what reaches a window's pixels from a real photo.
#include <lcms2.h>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "imageprocess/d2d_device.h"
#include "imageprocess/d2d_dither_effect.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/d2d_raw_exposure_effect.h"
#include "imageprocess/d2d_renderer.h"
#include "platform/color/builtin_profiles.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageProcess::D2D;
using platform::gfx::Effect;

std::shared_ptr<platform::gfx::DrawingContext> MakeContext()
{
    DeviceInfo info;
    EXPECT_EQ(GetDeviceInfo(info), S_OK);
    std::shared_ptr<platform::gfx::DrawingContext> context;
    EXPECT_EQ(info.d2dDevice->CreateDeviceContext(context), S_OK);
    return context;
}

std::shared_ptr<platform::Bitmap> Blank(std::uint32_t width, std::uint32_t height, WICPixelFormatGUID format)
{
    CWICBitmap bitmap;
    EXPECT_EQ(bitmap.Create(width, height, format), S_OK);
    std::fill_n(bitmap.object->Pixels(), bitmap.stride * height, std::uint8_t{0x80});
    return bitmap.object;
}

// The astronaut photo as 32-bit premultiplied BGRA.
std::shared_ptr<platform::Bitmap> Astronaut()
{
    std::shared_ptr<platform::BitmapSource> frame =
        testsupport::DecodePhoto(testsupport::PhotoFixture("astronaut.png"), platform::codecs::Container::Png);
    EXPECT_NE(frame, nullptr);
    CWICBitmap bitmap;
    EXPECT_EQ(bitmap.CreateConverted(frame), S_OK);
    return bitmap.object;
}

// Draws the renderer's output at the origin of an opaque black canvas of the size.
std::vector<std::uint8_t> Draw(const ImageRenderer& renderer, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    std::shared_ptr<platform::gfx::RenderTarget> target;
    EXPECT_EQ(CreateD2DFactory()->CreateBitmapRenderTarget({pixels.data(), width, height, width * 4}, target), S_OK);
    target->BeginDraw();
    target->Clear({0.0f, 0.0f, 0.0f, 1.0f});
    target->DrawImage(*renderer.GetOutput(), {0.0f, 0.0f}, platform::gfx::InterpolationMode::NearestNeighbor);
    EXPECT_EQ(target->EndDraw(), S_OK);
    return pixels;
}

TEST(D2DRenderer, ChainsAddedEffectsBeforeItsOwnAndStartsAgainAfterADiscard)
{
    WICBitmapRenderer renderer;
    EXPECT_EQ(renderer.CreateDeviceResources(nullptr), E_INVALIDARG);
    EXPECT_EQ(renderer.SetBitmap(Blank(4, 4, GUID_WICPixelFormat32bppPBGRA)), D2DERR_NOT_INITIALIZED);
    const auto context = MakeContext();
    ASSERT_EQ(renderer.CreateDeviceResources(context), S_OK);
    ASSERT_EQ(renderer.GetChain().size(), 3u);

    std::shared_ptr<Effect> first, second;
    ASSERT_EQ(platform::gfx::CreateEffect(*context, platform::gfx::kScaleEffect, first), S_OK);
    ASSERT_EQ(platform::gfx::CreateEffect(*context, platform::gfx::kScaleEffect, second), S_OK);
    renderer.AddEffect(first);
    renderer.AddEffect(second);
    const std::vector<Effect*> expected = {first.get(), second.get(), renderer.GetColorManagementEffect(),
                                           renderer.GetDitherEffect(), renderer.GetScaleEffect()};
    ASSERT_EQ(std::vector<Effect*>(renderer.GetChain().begin(), renderer.GetChain().end()), expected);
    for (std::size_t i = 1; i < expected.size(); ++i)
        EXPECT_EQ(expected[i]->GetInput(0).get(), expected[i - 1]);
    // An effect with nothing to do leaves the chain and comes back to its place.
    renderer.SetEffectActive(first.get(), false);
    ASSERT_EQ(renderer.GetChain().size(), 4u);
    EXPECT_EQ(renderer.GetChain().front(), second.get());
    EXPECT_EQ(renderer.GetColorManagementEffect()->GetInput(0).get(), second.get());
    renderer.SetEffectActive(first.get(), false);
    EXPECT_EQ(renderer.GetChain().size(), 4u);
    renderer.SetEffectActive(first.get(), true);
    ASSERT_EQ(std::vector<Effect*>(renderer.GetChain().begin(), renderer.GetChain().end()), expected);
    EXPECT_EQ(second->GetInput(0).get(), first.get());
    EXPECT_EQ(renderer.GetDitherEffect()->ClassId(), CLSID_DitherEffect);
    std::uint32_t value = 0;
    ASSERT_EQ(renderer.GetScaleEffect()->GetValue(platform::gfx::kScaleBorderMode, value), S_OK);
    EXPECT_EQ(value, 1u) << "hard border";
    ASSERT_EQ(renderer.GetColorManagementEffect()->GetValue(platform::gfx::kColorManagementDestinationIntent, value),
              S_OK);
    EXPECT_EQ(value, 1u) << "relative colorimetric";

    const auto source = Blank(400, 400, GUID_WICPixelFormat32bppPBGRA);
    ASSERT_EQ(renderer.SetBitmap(source), S_OK);
    EXPECT_EQ(first->GetInput(0), renderer.GetBitmap());
    ASSERT_EQ(renderer.SetOutputSize(200.0f, 100.0f), S_OK);
    EXPECT_EQ(renderer.GetScaleX(), 0.5f);
    EXPECT_EQ(renderer.GetScaleY(), 0.25f);

    renderer.DiscardDeviceResources();
    EXPECT_TRUE(renderer.GetChain().empty());
    EXPECT_EQ(renderer.GetOutput(), nullptr);
    EXPECT_EQ(renderer.GetScaleX(), 1.0f);
    EXPECT_EQ(renderer.GetSource(), nullptr);
    EXPECT_EQ(renderer.SetOutputSize(1.0f, 1.0f), E_POINTER);
    ASSERT_EQ(renderer.CreateDeviceResources(context), S_OK);
    EXPECT_EQ(renderer.GetChain().size(), 3u) << "added effects are not carried over";
}

TEST(D2DRenderer, OnlyOtherLayoutsGoThroughAConverter)
{
    WICBitmapRenderer renderer;
    ASSERT_EQ(renderer.CreateDeviceResources(MakeContext()), S_OK);
    for (const WICPixelFormatGUID format : {GUID_WICPixelFormat32bppPBGRA, GUID_WICPixelFormat64bppPRGBA}) {
        const auto source = Blank(8, 8, format);
        ASSERT_EQ(renderer.SetBitmap(source), S_OK);
        EXPECT_EQ(renderer.GetSource(), source);
    }
    const auto bgr = Blank(8, 8, GUID_WICPixelFormat24bppBGR);
    ASSERT_EQ(renderer.SetBitmap(bgr), S_OK);
    EXPECT_NE(renderer.GetSource(), bgr);
    EXPECT_EQ(renderer.GetBitmap()->GetPixelFormat(), platform::gfx::PixelFormat::B8G8R8A8Unorm);
    ASSERT_EQ(renderer.SetBitmap(nullptr), S_OK);
    EXPECT_EQ(renderer.GetChain().front()->GetInput(0), nullptr);
    const std::vector<std::uint8_t> black = {0, 0, 0, 255, 0, 0, 0, 255};
    EXPECT_EQ(Draw(renderer, 2, 1), black) << "without input nothing is drawn, and that is no failure";
}

TEST(D2DRenderer, BitmapRendererWithoutResourcesOnlyKeepsItsBitmap)
{
    BitmapRenderer renderer;
    auto bitmap = std::make_shared<platform::gfx::Bitmap>(platform::gfx::SizeU{400, 400},
                                                          platform::gfx::PixelFormat::B8G8R8A8Unorm);
    renderer.SetBitmap(bitmap);
    EXPECT_EQ(renderer.GetBitmap(), bitmap);
    EXPECT_EQ(renderer.SetOutputSize({200.0f, 100.0f}), D2DERR_NOT_INITIALIZED);
    EXPECT_EQ(renderer.SetColorContexts(nullptr, nullptr), D2DERR_NOT_INITIALIZED);
    ASSERT_EQ(renderer.CreateDeviceResources(MakeContext()), S_OK);
    renderer.SetBitmap(bitmap);
    ASSERT_EQ(renderer.SetOutputSize({200.0f, 100.0f}), S_OK);
    EXPECT_EQ(renderer.GetScaleY(), 0.25f);
}

TEST(D2DRenderer, NullSourceContextIsSrgbAndNullDestinationStaysNull)
{
    BitmapRenderer renderer;
    ASSERT_EQ(renderer.CreateDeviceResources(MakeContext()), S_OK);
    ASSERT_EQ(renderer.SetColorContextsFromWIC(nullptr, nullptr), S_OK);
    std::shared_ptr<platform::gfx::ColorContext> source, destination;
    ASSERT_EQ(renderer.GetColorManagementEffect()->GetColorContext(platform::gfx::kColorManagementSourceContext, source),
              S_OK);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->ProfileBytes(), platform::BuiltinProfileBytes(0));
    ASSERT_EQ(renderer.GetColorManagementEffect()->GetColorContext(
                  platform::gfx::kColorManagementDestinationContext, destination),
              S_OK);
    EXPECT_EQ(destination, nullptr);

    CWICColorContext empty;
    ASSERT_EQ(empty.CreateUninitialized(), S_OK);
    EXPECT_THROW(renderer.SetColorContextsFromWIC(&empty, nullptr), HRESULT);
}

// The photo through the renderer, compared with the photo (sRGB both ways), with Little CMS's
// 8-bit transform of it (Adobe RGB source), and halved.
TEST(D2DRenderer, AstronautReachesTheWindowAsLittleCmsWouldShowIt)
{
    const auto photo = Astronaut();
    ASSERT_NE(photo, nullptr);
    WICBitmapRenderer renderer;
    ASSERT_EQ(renderer.CreateDeviceResources(MakeContext()), S_OK);
    ASSERT_EQ(renderer.SetBitmap(photo), S_OK);
    ASSERT_EQ(renderer.SetColorContextsFromWIC(&GetStandardColorContext(0), &GetStandardColorContext(0)), S_OK);
    const std::uint32_t stride = photo->Stride();
    const std::uint8_t* in = photo->Pixels();
    const auto worst = [&](const std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& expected) {
        int most = 0;
        for (std::uint32_t y = 0; y < 512; ++y)
            for (std::uint32_t x = 0; x < 512 * 4; ++x)
                most = std::max(most, std::abs(out[y * 2048 + x] - expected[y * 2048 + x]));
        return most;
    };
    std::vector<std::uint8_t> original(512 * 2048);
    for (std::uint32_t y = 0; y < 512; ++y)
        std::copy_n(in + y * stride, 2048, original.begin() + y * 2048);
    EXPECT_LE(worst(Draw(renderer, 512, 512), original), 1);

    const auto& adobeBytes = platform::BuiltinProfileBytes(1);
    const auto& srgbBytes = platform::BuiltinProfileBytes(0);
    cmsHPROFILE adobe = cmsOpenProfileFromMem(adobeBytes.data(), static_cast<cmsUInt32Number>(adobeBytes.size()));
    cmsHPROFILE srgb = cmsOpenProfileFromMem(srgbBytes.data(), static_cast<cmsUInt32Number>(srgbBytes.size()));
    cmsHTRANSFORM transform = cmsCreateTransform(adobe, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_RELATIVE_COLORIMETRIC,
                                                 cmsFLAGS_COPY_ALPHA);
    std::vector<std::uint8_t> expected(original.size());
    cmsDoTransform(transform, original.data(), expected.data(), 512 * 512);
    cmsDeleteTransform(transform);
    cmsCloseProfile(adobe);
    cmsCloseProfile(srgb);
    ASSERT_EQ(renderer.SetColorContextsFromWIC(nullptr, &GetStandardColorContext(1)), S_OK);
    EXPECT_LE(worst(Draw(renderer, 512, 512), expected), 2);

    ASSERT_EQ(renderer.SetColorContextsFromWIC(nullptr, nullptr), S_OK);
    ASSERT_EQ(renderer.SetOutputSize(256.0f, 256.0f), S_OK);
    platform::gfx::RectL bounds;
    ASSERT_EQ(platform::gfx::GetImageBounds(*renderer.GetOutput(), bounds), S_OK);
    EXPECT_TRUE(bounds == (platform::gfx::RectL{0, 0, 256, 256}));
    const std::vector<std::uint8_t> half = Draw(renderer, 256, 256);
    for (int c = 0; c < 3; ++c) {
        double a = 0.0, b = 0.0;
        for (std::size_t i = c; i < original.size(); i += 4)
            a += original[i];
        for (std::size_t i = c; i < half.size(); i += 4)
            b += half[i];
        EXPECT_NEAR(b / (256 * 256), a / (512 * 512), 1.0) << c;
    }
}

// The image view feeds blue-green-red pixels in an R8G8B8A8 bitmap and relies on RawExposure,
// even when off, to put red and blue back in place before colour management.
TEST(D2DRenderer, ViewChainRestoresChannelOrderThroughRawExposure)
{
    const auto context = MakeContext();
    BitmapRenderer renderer;
    ASSERT_EQ(renderer.CreateDeviceResources(context), S_OK);
    std::shared_ptr<Effect> raw;
    if (platform::gfx::CreateEffect(*context, CLSID_RawExposureEffect, raw) == D2DERR_EFFECT_IS_NOT_REGISTERED) {
        ASSERT_EQ(RawExposureEffect::Register(CreateD2DFactory(), RawExposureEffect::Bindings()), S_OK);
        ASSERT_EQ(platform::gfx::CreateEffect(*context, CLSID_RawExposureEffect, raw), S_OK);
    }
    renderer.AddEffect(raw);
    // A cache pixel: blue 200, green 100, red 50, then the fourth component at its maximum.
    CWICBitmap cache;
    const std::uint8_t bgra[4] = {200, 100, 50, 255};
    ASSERT_EQ(cache.Create(1, 1, GUID_WICPixelFormat32bppPRGBA, bgra, 4, 4), S_OK);
    std::shared_ptr<platform::gfx::Bitmap> bitmap;
    const platform::gfx::PixelFormat layout = platform::gfx::PixelFormat::R8G8B8A8Unorm;
    ASSERT_EQ(platform::gfx::CreateBitmapFromWicBitmap(*context, cache.object, &layout, bitmap), S_OK);
    renderer.SetBitmap(bitmap);
    ASSERT_EQ(raw->SetValue(RAW_EXPOSURE_PROP_ENABLED, std::uint32_t{0}), S_OK);
    const std::vector<std::uint8_t> out = Draw(renderer, 1, 1);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{200, 100, 50, 255})) << "blue, green, red on screen as in the cache";
}

} // namespace
