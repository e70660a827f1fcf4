// The display effects: their frame, registration, property functions and what their shaders
// compute, run through the effect graph.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "imageprocess/d2d_dither_effect.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/d2d_fill_color_threshold_effect.h"
#include "imageprocess/d2d_raw_exposure_effect.h"
#include "imageprocess/d2d_shaders.h"
#include "platform/system/xml_text.h"

namespace {

using namespace ImageProcess::D2D;
using platform::gfx::Effect;

platform::gfx::DrawingContext& Context()
{
    static platform::gfx::DrawingContext context(nullptr);
    return context;
}

// An effect of the class on a float picture of the given premultiplied pixels (one row),
// registered first when it is not yet.
template <class Kind>
std::shared_ptr<Effect> Make(const GUID& id, const std::vector<float>& pixels)
{
    std::shared_ptr<Effect> effect;
    if (platform::gfx::CreateEffect(Context(), id, effect) == D2DERR_EFFECT_IS_NOT_REGISTERED) {
        EXPECT_EQ(Kind::Register(CreateD2DFactory(), Kind::Bindings()), S_OK);
        EXPECT_EQ(platform::gfx::CreateEffect(Context(), id, effect), S_OK);
    }
    const auto width = static_cast<std::uint32_t>(pixels.size() / 4);
    auto bitmap = std::make_shared<platform::gfx::Bitmap>(platform::gfx::SizeU{width, 1},
                                                          platform::gfx::PixelFormat::R32G32B32A32Float);
    EXPECT_EQ(bitmap->CopyFromMemory(nullptr, pixels.data(), width * 16), S_OK);
    EXPECT_EQ(effect->SetInput(0, bitmap), S_OK);
    return effect;
}

std::vector<float> Output(Effect& effect)
{
    platform::gfx::RectL bounds;
    EXPECT_EQ(platform::gfx::GetImageBounds(effect, bounds), S_OK);
    std::vector<float> out;
    EXPECT_EQ(platform::gfx::ReadImagePixels(effect, bounds, out), S_OK);
    return out;
}

TEST(D2DEffects, DitherIsRegisteredFromItsDescriptionOnDemand)
{
    platform::gfx::Factory& factory = *CreateD2DFactory();
    platform::gfx::UnregisterEffect(factory, CLSID_DitherEffect);
    std::shared_ptr<Effect> effect;
    ASSERT_EQ(platform::gfx::CreateEffect(Context(), CLSID_DitherEffect, effect), D2DERR_EFFECT_IS_NOT_REGISTERED);
    EXPECT_EQ(DitherEffect::Register(nullptr, DitherEffect::Bindings()), E_INVALIDARG);
    EXPECT_EQ(DitherEffect::Register(&factory, nullptr), E_INVALIDARG);
    ASSERT_EQ(DitherEffect::Register(&factory, DitherEffect::Bindings()), S_OK);
    ASSERT_EQ(platform::gfx::CreateEffect(Context(), CLSID_DitherEffect, effect), S_OK);

    platform::gfx::RegisteredEffectInfo info;
    ASSERT_EQ(platform::gfx::GetRegisteredEffectInfo(CLSID_DitherEffect, info), S_OK);
    EXPECT_EQ(info.displayName, "Dither");
    EXPECT_EQ(info.inputs, std::vector<std::string>{"source"});
    ASSERT_EQ(info.properties.size(), 3u);
    EXPECT_EQ(info.properties[0].name, "Enabled");
    EXPECT_EQ(info.properties[0].maxValue, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(info.properties[2].name, "SrcSize");

    // The text itself: CR LF lines, tab indents, the one input line as the template puts it.
    const EFFECT_PROPERTY_XML level{"Level", "float", "1.0", "0.0", nullptr};
    const std::string xml = BuildEffectXml("Probe", &level, 1);
    EXPECT_NE(xml.find("\t<Inputs>\r\n\t\t<Input name = 'source'/>\r\n\t</Inputs>\r\n"), std::string::npos);
    EXPECT_NE(xml.find("\t\t<Property name='Min' type='float' value='0.0'/>\r\n"), std::string::npos);
    EXPECT_EQ(xml.find("Max"), std::string::npos);
    EXPECT_EQ(xml.find("##"), std::string::npos);
    TiXmlDocument document;
    ASSERT_EQ(platform::ParseXmlText(document, xml), platform::XmlTextResult::Parsed);
    EXPECT_STREQ(document.RootElement()->FirstChildElement("Property")->Attribute("value"), "Probe");

    // Registered defaults reach the effect through its bindings.
    float size[2] = {-1.0f, -1.0f};
    ASSERT_EQ(effect->GetValue(DITHER_PROP_SRC_SIZE, size), S_OK);
    EXPECT_EQ(size[0], 0.0f);
    platform::gfx::RegisteredEffectInfo other;
    EXPECT_EQ(platform::gfx::GetRegisteredEffectInfo(CLSID_RawExposureEffect, other), D2DERR_EFFECT_IS_NOT_REGISTERED)
        << "the view registers the other two itself";
}

TEST(D2DEffects, PropertyFunctionsCheckSizes)
{
    DitherEffect* dither = nullptr;
    EffectImpl* impl = nullptr;
    ASSERT_EQ(DitherEffect::CreateEffectImpl(&impl), S_OK);
    dither = &EffectFrom<DitherEffect>(impl);
    const float offset[2] = {3.0f, 4.0f};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(offset);
    ASSERT_EQ(DitherEffect::SetOffsetInSrc(impl, bytes, 8), S_OK);
    EXPECT_EQ(DitherEffect::SetOffsetInSrc(impl, bytes + 4, 4), E_INVALIDARG);
    EXPECT_EQ(dither->constants.offsetInSrc[0], 3.0f) << "a wrong size changes nothing";
    const std::uint32_t seven = 7;
    ASSERT_EQ(DitherEffect::SetEnabled(impl, reinterpret_cast<const std::uint8_t*>(&seven), 4), S_OK);
    EXPECT_EQ(dither->constants.enabled, 1u) << "flags are stored as 0 or 1";

    std::uint8_t small[2] = {0xAA, 0xAA};
    std::uint32_t actual = 0;
    EXPECT_EQ(DitherEffect::GetEnabled(impl, small, 2, &actual), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small[0], 0xAA) << "a short buffer gets nothing";
    EXPECT_EQ(actual, 4u);
    actual = 0;
    EXPECT_EQ(DitherEffect::GetOffsetInSrc(impl, nullptr, 0, &actual), S_OK);
    EXPECT_EQ(actual, 8u);
    float read[2] = {};
    EXPECT_EQ(DitherEffect::GetOffsetInSrc(impl, reinterpret_cast<std::uint8_t*>(read), 8, nullptr), S_OK);
    EXPECT_EQ(read[1], 4.0f);

    // The frame's own contract.
    auto* frame = static_cast<BasePixelVertexEffect*>(dither);
    void* answer = nullptr;
    ASSERT_EQ(frame->QueryInterface(EffectInterface::DrawTransform, &answer), S_OK);
    EXPECT_EQ(answer, static_cast<platform::gfx::DrawTransform*>(dither));
    EXPECT_EQ(frame->ReferenceCount(), 2u);
    EXPECT_EQ(frame->Release(), 1u);
    EXPECT_EQ(impl->Initialize(nullptr, nullptr), E_INVALIDARG);
    platform::gfx::TransformGraph graph;
    EXPECT_EQ(impl->SetGraph(nullptr), E_INVALIDARG);
    EXPECT_EQ(impl->SetGraph(&graph), E_NOTIMPL);
    const platform::gfx::RectL in{1, 2, 30, 40};
    platform::gfx::RectL out, opaque;
    EXPECT_EQ(frame->MapInputRectsToOutputRect(&in, &in, 2, &out, &opaque), E_INVALIDARG);
    ASSERT_EQ(frame->MapInputRectsToOutputRect(&in, &in, 1, &out, &opaque), S_OK);
    EXPECT_TRUE(out == in && frame->InputRect() == in);
    EXPECT_EQ(frame->MapInvalidRect(1, in, &out), E_INVALIDARG);
    EXPECT_EQ(frame->SetDrawInfo(nullptr), E_INVALIDARG);
    EXPECT_EQ(frame->Release(), 0u);

    platform::gfx::EffectContext context;
    EXPECT_EQ(LoadPixelShader(&context, GUID_DitherPS, "Missing"), HResultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadPixelShader(&context, GUID_DitherPS, "Dither"), S_OK) << "resource names ignore case";
}

// A row of colours in 1/1000 steps, opaque, with exact black and white at its ends.
std::vector<float> Ramp(int count)
{
    std::vector<float> pixels;
    pixels.insert(pixels.end(), {0.0f, 0.0f, 0.0f, 1.0f});
    for (int i = 1; i < count - 1; ++i) {
        const float v = i / 1000.0f;
        pixels.insert(pixels.end(), {v, v * 0.5f, 1.0f - v, 1.0f});
    }
    pixels.insert(pixels.end(), {1.0f, 1.0f, 1.0f, 1.0f});
    return pixels;
}

TEST(D2DEffects, DitherMovesColoursTowardNearby8BitLevels)
{
    const std::vector<float> input = Ramp(1000);
    auto dither = Make<DitherEffect>(CLSID_DitherEffect, input);
    EXPECT_EQ(Output(*dither), input) << "off, the picture passes unchanged";

    const float size[2] = {4000.0f, 3000.0f};
    ASSERT_EQ(dither->SetValue(DITHER_PROP_SRC_SIZE, size), S_OK);
    ASSERT_EQ(dither->SetValue(DITHER_PROP_ENABLED, std::uint32_t{1}), S_OK);
    const std::vector<float> out = Output(*dither);
    double shift = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % 4 == 3 || i < 4 || i >= out.size() - 4) {
            EXPECT_EQ(out[i], input[i]) << "alpha, black and white pass unchanged";
            continue;
        }
        // r = c + 0.75 (q − c) with q one of the 8-bit levels within 2 of c.
        const double q = (out[i] - 0.25 * input[i]) / 0.75 * 255.0;
        EXPECT_NEAR(q, std::round(q), 2e-3) << i;
        EXPECT_LT(std::fabs(q - input[i] * 255.0), 2.0) << i;
        shift += out[i] - input[i];
    }
    // The noise rounds half a level down on average.
    EXPECT_NEAR(shift / (out.size() * 3 / 4) * 255.0, -0.375, 0.1);
}

TEST(D2DEffects, DitherNoiseIsFixedToThePictureAndNeverNaN)
{
    // The same picture cut 10 pixels further right, told so by OffsetInSrc, dithers alike.
    std::vector<float> whole = Ramp(60);
    whole.back() = 0.9f;
    std::vector<float> cut(whole.begin() + 40, whole.end());
    auto a = Make<DitherEffect>(CLSID_DitherEffect, whole);
    auto b = Make<DitherEffect>(CLSID_DitherEffect, cut);
    const float size[2] = {60.0f, 1.0f}, offset[2] = {10.0f, 0.0f};
    for (auto* effect : {a.get(), b.get()}) {
        ASSERT_EQ(effect->SetValue(DITHER_PROP_SRC_SIZE, size), S_OK);
        ASSERT_EQ(effect->SetValue(DITHER_PROP_ENABLED, std::uint32_t{1}), S_OK);
    }
    ASSERT_EQ(b->SetValue(DITHER_PROP_OFFSET_IN_SRC, offset), S_OK);
    const std::vector<float> wholeOut = Output(*a), cutOut = Output(*b);
    EXPECT_TRUE(std::equal(cutOut.begin(), cutOut.end(), wholeOut.begin() + 40));

    EXPECT_EQ(DitherNoise(0.5f), 0.5f);
    for (float u = 0.0f; u < 1.0f; u += 0.01f) {
        const float d = DitherNoise(u);
        EXPECT_TRUE(d >= -0.5f && d <= 1.5f) << u;
    }
    // No size set: the place is not a number; the noise falls back to no offset.
    auto unsized = Make<DitherEffect>(CLSID_DitherEffect, whole);
    ASSERT_EQ(unsized->SetValue(DITHER_PROP_ENABLED, std::uint32_t{1}), S_OK);
    for (float v : Output(*unsized))
        EXPECT_TRUE(std::isfinite(v));
}

// The shader works on two pixels at a time where it can: every pixel of a row comes out as it
// does alone, bit for bit, black and white ones among them, at a usual place in the picture
// and at one whose noise angle takes the other road.
TEST(D2DEffects, DitherGivesEachPixelOfARowWhatItGivesItAlone)
{
    std::vector<float> row = Ramp(37);
    for (int c = 0; c < 3; ++c) {
        row[4 * 5 + c] = 0.0f;
        row[4 * 6 + c] = 1.0f;
    }
    for (const float offset : {3.0f, 5.0e7f}) {
        SCOPED_TRACE(offset);
        const DITHER_CONSTANTS k{{offset, 2.0f}, {40.0f, 30.0f}, 1};
        const auto shade = [&](float* pixels, std::uint32_t count, float x) {
            platform::gfx::ShaderRow line;
            line.pixels = pixels;
            line.count = count;
            line.sceneX = x;
            line.sceneY = 7.5f;
            line.constants = reinterpret_cast<const std::uint8_t*>(&k);
            line.constantSize = sizeof k;
            DitherShader(line);
        };
        std::vector<float> together = row;
        shade(together.data(), 37, 0.5f);
        EXPECT_NE(together, row);
        for (std::uint32_t i = 0; i < 37; ++i) {
            float alone[4];
            std::copy(row.begin() + 4 * i, row.begin() + 4 * i + 4, alone);
            shade(alone, 1, 0.5f + static_cast<float>(i));
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(together[4 * i + c], alone[c]) << "pixel " << i << " component " << c;
        }
    }
}

TEST(D2DEffects, RawExposureExchangesChannelsAndMakesAlphaOneEvenWhenOff)
{
    const std::vector<float> input = {0.1f, 0.2f, 0.3f, 0.5f, 0.0f, 0.0f, 0.0f, 0.25f};
    auto raw = Make<RawExposureEffect>(CLSID_RawExposureEffect, input);
    EXPECT_EQ(Output(*raw), (std::vector<float>{0.3f, 0.2f, 0.1f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
    ASSERT_EQ(raw->SetValue(RAW_EXPOSURE_PROP_ENABLED, std::uint32_t{1}), S_OK);
    const std::vector<float> on = Output(*raw);
    EXPECT_EQ(on[7], 1.0f);
    EXPECT_EQ(on[4], 0.0f) << "black stays black";
}

TEST(D2DEffects, RawExposureCurvesAndClamps)
{
    EXPECT_EQ(RawExposureEffect::WhitePoint(1.0f, 1.0f), 1.0);
    EXPECT_FLOAT_EQ(RawExposureEffect::ToneCurve(1.0f, 1.0f).back(), 1.0f);
    EXPECT_EQ(RawExposureEffect::WhitePoint(8.0f, 1.0f), kToneCurveWhite);
    EXPECT_EQ(RawExposureEffect::WhitePoint(0.5f, 0.5f), 1.0);
    // With w = 4 the curve reaches 1 where ExpMul × x = 4.
    const std::vector<float> tone = RawExposureEffect::ToneCurve(8.0f, 0.5f);
    EXPECT_NEAR(tone[4096], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(RawExposureEffect::DisplayCurve()[8192], 1.0f);

    auto raw = Make<RawExposureEffect>(CLSID_RawExposureEffect, {0.5f, 0.5f, 0.5f, 1.0f});
    auto& impl = EffectFrom<RawExposureEffect>(raw->GetImplementation());
    ASSERT_EQ(raw->SetValue(RAW_EXPOSURE_PROP_EXP_MUL, -5.0f), S_OK);
    EXPECT_EQ(impl.constants.expMul, 1e-12f);
    ASSERT_EQ(raw->SetValue(RAW_EXPOSURE_PROP_RAW_MAX, 2.0f), S_OK);
    float rawMax = 0.0f;
    ASSERT_EQ(raw->GetValue(RAW_EXPOSURE_PROP_RAW_MAX, rawMax), S_OK);
    EXPECT_EQ(rawMax, 1.0f);
    EXPECT_EQ(raw->SetValue(RAW_EXPOSURE_PROP_EXP_MUL, std::uint32_t{2}), S_OK) << "four bytes either way";
    EXPECT_EQ(raw->SetValue(RAW_EXPOSURE_PROP_EXP_MUL, 2.0), E_INVALIDARG);

    // The textures hold the curves of the settings in force.
    ASSERT_EQ(raw->SetValue(RAW_EXPOSURE_PROP_EXP_MUL, 2.0f), S_OK);
    const std::vector<float> expected = RawExposureEffect::ToneCurve(2.0f, 1.0f);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), impl.m_txACESLut->Texels()));
}

// The tone curve at v, read as the shader reads its table.
float Tone(const std::vector<float>& curve, float v)
{
    const float x = std::clamp(v, 0.0f, 1.0f) * 8192.0f;
    const auto i = std::min(static_cast<std::size_t>(x), std::size_t{8191});
    return curve[i] + (x - i) * (curve[i + 1] - curve[i]);
}

TEST(D2DEffects, RawExposureKeepsHuesThroughTheToneCurve)
{
    // Blue-green-red in, as the view feeds it: c = (0.6, 0.3, 0.15) for the red, green, blue
    // input (0.15, 0.3, 0.6); then a grey, and a colour so dark that both ends hit the floor.
    auto raw = Make<RawExposureEffect>(CLSID_RawExposureEffect, {0.15f, 0.3f, 0.6f, 1.0f, 0.4f, 0.4f, 0.4f, 1.0f,
                                                                 1e-5f, 2e-5f, 3e-5f, 1.0f});
    ASSERT_EQ(raw->SetValue(RAW_EXPOSURE_PROP_ENABLED, std::uint32_t{1}), S_OK);
    ASSERT_EQ(raw->SetValue(RAW_EXPOSURE_PROP_EXP_MUL, 2.0f), S_OK);
    const std::vector<float> out = Output(*raw);
    const std::vector<float> tone = RawExposureEffect::ToneCurve(2.0f, 1.0f);
    const std::vector<float> display = RawExposureEffect::DisplayCurve();
    const auto linear = [&](float encoded) {
        // Back through the display curve by search: it rises.
        float lo = 0.0f, hi = 1.0f;
        for (int i = 0; i < 40; ++i) {
            const float mid = (lo + hi) / 2;
            (Tone(display, mid) < encoded ? lo : hi) = mid;
        }
        return lo;
    };
    const float tMax = Tone(tone, 0.6f), tMin = Tone(tone, 0.15f);
    EXPECT_NEAR(linear(out[0]), tMax, 1e-4f);
    EXPECT_NEAR(linear(out[2]), tMin, 1e-4f);
    const float k = std::log(tMin / tMax) / std::log(0.15f / 0.6f);
    EXPECT_NEAR(linear(out[1]), tMax * std::pow(0.3f / 0.6f, k), 1e-4f);
    EXPECT_NEAR(linear(out[4]), Tone(tone, 0.4f), 1e-4f) << "a grey goes through the curve alone";
    for (float v : out)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(D2DEffects, FillColorThresholdMarksClippedPixels)
{
    const std::vector<float> input = {1.0f, 0.2f, 0.2f, 0.5f, 0.001f, 0.002f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f};
    auto fill = Make<FillColorThresholdEffect>(CLSID_FillColorThresholdEffect, input);
    EXPECT_EQ(Output(*fill), input) << "thresholds 0 and 1 change nothing";
    const float hi[4] = {0.9f, 0.8f, 0.7f, 0.0f}, lo[4] = {0.1f, 0.2f, 0.3f, 0.0f};
    ASSERT_EQ(fill->SetValue(FILL_COLOR_THRESHOLD_PROP_COLOR_HI, hi), S_OK);
    ASSERT_EQ(fill->SetValue(FILL_COLOR_THRESHOLD_PROP_COLOR_LO, lo), S_OK);
    ASSERT_EQ(fill->SetValue(FILL_COLOR_THRESHOLD_PROP_THRESHOLD_HI, 0.996f), S_OK);
    ASSERT_EQ(fill->SetValue(FILL_COLOR_THRESHOLD_PROP_THRESHOLD_LO, 1.0f / 255.0f), S_OK);
    EXPECT_EQ(Output(*fill), (std::vector<float>{0.9f, 0.8f, 0.7f, 0.5f, 0.1f, 0.2f, 0.3f, 1.0f, 0.5f, 0.5f, 0.5f,
                                                 1.0f}));
    ASSERT_EQ(fill->SetValue(FILL_COLOR_THRESHOLD_PROP_THRESHOLD_HI, 3.0f), S_OK);
    float threshold = 0.0f;
    ASSERT_EQ(fill->GetValue(FILL_COLOR_THRESHOLD_PROP_THRESHOLD_HI, threshold), S_OK);
    EXPECT_EQ(threshold, 1.0f);
    EXPECT_EQ(fill->SetValue(FILL_COLOR_THRESHOLD_PROP_COLOR_HI, threshold), E_INVALIDARG);
}

} // namespace
