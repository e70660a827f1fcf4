// Masked drawing: alpha-only bitmaps from memory, layers weighted by an opacity brush, the
// copy blend, a bitmap brush moved by its transform, and a bitmap stretched over a rectangle.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/effects.h"
#include "platform/gfx/factory.h"

namespace {

using namespace platform::gfx;

struct Canvas {
    std::uint32_t width, height, stride;
    std::vector<std::uint8_t> pixels;
    std::shared_ptr<RenderTarget> target;

    Canvas(std::uint32_t w, std::uint32_t h, const ColorF& background) : width(w), height(h), stride(w * 4), pixels(stride * h)
    {
        Factory factory;
        EXPECT_EQ(factory.CreateBitmapRenderTarget({pixels.data(), width, height, stride}, target), S_OK);
        target->BeginDraw();
        target->Clear(background);
    }
    // Blue, green, red, alpha.
    std::array<int, 4> At(std::uint32_t x, std::uint32_t y) const
    {
        const std::uint8_t* p = &pixels[y * stride + x * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

std::shared_ptr<TargetBitmap> AlphaBitmap(RenderTarget& target, std::uint32_t w, std::uint32_t h,
                                          const std::vector<std::uint8_t>& alphas)
{
    std::shared_ptr<TargetBitmap> bitmap;
    EXPECT_EQ(target.CreateBitmap({w, h}, BitmapFormat::A8, alphas.data(), w, bitmap), S_OK);
    return bitmap;
}

TEST(GfxMaskedDrawing, ALayerWeighsItsDrawingByTheOpacityBrush)
{
    // Columns of the mask: opaque, opaque, half, clear, then repeated by the brush's wrap.
    const std::vector<std::uint8_t> alphas = {255, 255, 128, 0, 255, 255, 128, 0};
    struct Case {
        const char* name;
        float shiftX; // the brush's translation
        int redAt[6]; // expected red of columns 0..5 (blue is 255 - red over the blue ground)
    };
    const Case cases[] = {
        {"in place", 0, {255, 255, 128, 0, 255, 255}},
        {"moved two right", 2, {128, 0, 255, 255, 128, 0}},
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 2, {0, 0, 1, 1});
        std::shared_ptr<BitmapBrush> brush;
        ASSERT_EQ(canvas.target->CreateBitmapBrush(AlphaBitmap(*canvas.target, 4, 2, alphas), ExtendMode::Wrap,
                                                   ExtendMode::Wrap, InterpolationMode::NearestNeighbor, brush),
                  S_OK);
        brush->SetTransform(Matrix3x2F::Translation(c.shiftX, 0));
        canvas.target->PushLayer({{0, 0, 6, 2}, brush.get(), AntialiasMode::Aliased, 1.0f});
        canvas.target->FillRectangle({0, 0, 6, 2}, SolidColorBrush({1, 0, 0, 1}));
        canvas.target->PopLayer();
        ASSERT_EQ(canvas.target->EndDraw(), S_OK);
        for (int x = 0; x < 6; ++x) {
            const auto p = canvas.At(x, 1);
            EXPECT_NEAR(p[2], c.redAt[x], 1) << c.name << " column " << x;
            EXPECT_NEAR(p[0], 255 - c.redAt[x], 1) << c.name << " column " << x;
            EXPECT_EQ(p[3], 255) << c.name << " column " << x;
        }
    }
}

TEST(GfxMaskedDrawing, TheCopyBlendReplacesAndTheStateBlockKeepsIt)
{
    Canvas canvas(4, 1, {1, 1, 1, 1});
    DrawingStateBlock saved;
    canvas.target->SaveDrawingState(saved);
    canvas.target->SetPrimitiveBlend(PrimitiveBlend::Copy);
    canvas.target->FillRectangle({0, 0, 2, 1}, SolidColorBrush({1, 0, 0, 0.5f}));
    canvas.target->RestoreDrawingState(saved);
    EXPECT_EQ(canvas.target->GetPrimitiveBlend(), PrimitiveBlend::SourceOver);
    canvas.target->FillRectangle({2, 0, 4, 1}, SolidColorBrush({1, 0, 0, 0.5f}));
    ASSERT_EQ(canvas.target->EndDraw(), S_OK);
    // Replaced: half-transparent red, premultiplied. Laid over: pink on white.
    const auto copied = canvas.At(0, 0), over = canvas.At(3, 0);
    EXPECT_NEAR(copied[3], 128, 1);
    EXPECT_NEAR(copied[2], 128, 1);
    EXPECT_EQ(copied[0], 0);
    EXPECT_EQ(over[3], 255);
    EXPECT_EQ(over[2], 255);
    EXPECT_NEAR(over[0], 128, 1);
}

TEST(GfxMaskedDrawing, ABitmapIsStretchedNearestOverItsDestination)
{
    Canvas canvas(8, 8, {0, 0, 0, 1});
    // 2 × 2 BGRA: blue, green / red, white.
    const std::uint8_t quad[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::shared_ptr<TargetBitmap> bitmap;
    ASSERT_EQ(canvas.target->CreateBitmap({2, 2}, BitmapFormat::Bgra, quad, 8, bitmap), S_OK);
    canvas.target->DrawBitmap(*bitmap, {0, 0, 8, 8}, 1.0f, InterpolationMode::NearestNeighbor);
    ASSERT_EQ(canvas.target->EndDraw(), S_OK);
    EXPECT_EQ(canvas.At(3, 3), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(canvas.At(4, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(canvas.At(0, 7), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(canvas.At(7, 4), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(GfxMaskedDrawing, BitmapsFromMemoryCheckTheirRowsAndLayersMustBePopped)
{
    Canvas canvas(4, 4, {0, 0, 0, 1});
    std::shared_ptr<TargetBitmap> bitmap;
    const std::vector<std::uint8_t> rows(64, 7);
    EXPECT_EQ(canvas.target->CreateBitmap({5, 2}, BitmapFormat::A8, rows.data(), 4, bitmap), E_INVALIDARG);
    EXPECT_EQ(canvas.target->CreateBitmap({0, 2}, BitmapFormat::A8, nullptr, 0, bitmap), E_INVALIDARG);
    ASSERT_EQ(canvas.target->CreateBitmap({5, 2}, BitmapFormat::A8, rows.data(), 5, bitmap), S_OK);
    EXPECT_EQ(bitmap->Pixels().stride, 8u); // rows padded to whole words
    const RectL outside{3, 0, 6, 1};
    EXPECT_EQ(bitmap->CopyFromMemory(&outside, rows.data(), 8), E_INVALIDARG);
    const RectL corner{3, 1, 5, 2};
    const std::uint8_t two[2] = {200, 201};
    ASSERT_EQ(bitmap->CopyFromMemory(&corner, two, 2), S_OK);
    EXPECT_EQ(bitmap->Pixels().pixels[8 + 4], 201);
    EXPECT_EQ(bitmap->Pixels().pixels[8 + 2], 7);

    canvas.target->PushLayer({{0, 0, 4, 4}, nullptr, AntialiasMode::Aliased, 1.0f});
    EXPECT_EQ(canvas.target->EndDraw(), D2DERR_WRONG_STATE);
}

} // namespace
