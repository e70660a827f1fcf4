// Rounded rectangles, and compatible targets whose bitmaps become repeating brushes.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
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

    Canvas(std::uint32_t w, std::uint32_t h) : width(w), height(h), stride(w * 4), pixels(stride * h)
    {
        Factory factory;
        EXPECT_EQ(factory.CreateBitmapRenderTarget({pixels.data(), width, height, stride}, target), S_OK);
        target->BeginDraw();
        target->Clear({0, 0, 0, 1});
    }
    std::uint8_t Blue(std::uint32_t x, std::uint32_t y) const { return pixels[y * stride + x * 4]; }
    double Area() const
    {
        double sum = 0;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                sum += Blue(x, y) / 255.0;
        return sum;
    }
};

TEST(GfxRoundedRectangle, CornersTakeTheEllipseQuartersAreaAndRadiiAreLimitedToHalfTheSides)
{
    const SolidColorBrush white({1, 1, 1, 1});
    struct Case {
        RoundedRect shape;
        double area;
    };
    // Each corner leaves out a rx × ry box less a quarter of the ellipse: (4 − π)/4 of it.
    const double corners = (4.0 - std::numbers::pi);
    const Case cases[] = {
        {{{10, 10, 50, 30}, 5, 5}, 40.0 * 20.0 - corners * 25.0},
        {{{10, 10, 50, 30}, 8, 4}, 40.0 * 20.0 - corners * 32.0},
        // Radii beyond half the sides become 20 and 10: the ellipse inside the rectangle.
        {{{10, 10, 50, 30}, 50, 50}, std::numbers::pi * 20.0 * 10.0},
        {{{10, 10, 50, 30}, 0, 0}, 40.0 * 20.0},
    };
    for (const Case& c : cases) {
        Canvas canvas(60, 40);
        canvas.target->FillRoundedRectangle(c.shape, white);
        ASSERT_EQ(canvas.target->EndDraw(), S_OK);
        EXPECT_NEAR(canvas.Area(), c.area, 1.0) << c.shape.radiusX << " x " << c.shape.radiusY;
        EXPECT_EQ(canvas.Blue(30, 20), 255);
        EXPECT_EQ(canvas.Blue(10, 10) > 200, c.shape.radiusX == 0);
    }
    Canvas outline(60, 40);
    outline.target->DrawRoundedRectangle({{10.5f, 10.5f, 49.5f, 29.5f}, 4, 4}, white, 1.0f);
    ASSERT_EQ(outline.target->EndDraw(), S_OK);
    EXPECT_EQ(outline.Blue(30, 20), 0);
    EXPECT_EQ(outline.Blue(30, 10), 255);
}

TEST(GfxBitmapBrush, ACompatibleTargetsCheckerRepeatsAcrossAFill)
{
    Canvas canvas(20, 12);
    std::shared_ptr<BitmapRenderTarget> cells;
    ASSERT_EQ(canvas.target->CreateCompatibleRenderTarget({4, 4}, cells), S_OK);
    std::shared_ptr<SolidColorBrush> paint;
    cells->CreateSolidColorBrush({1, 1, 1, 1}, paint);
    cells->BeginDraw();
    cells->FillRectangle({0, 0, 2, 2}, *paint);
    cells->FillRectangle({2, 2, 4, 4}, *paint);
    ASSERT_EQ(cells->EndDraw(), S_OK);
    std::shared_ptr<TargetBitmap> bitmap;
    ASSERT_EQ(cells->GetBitmap(bitmap), S_OK);
    ASSERT_EQ(bitmap->GetPixelSize().width, 4u);
    std::shared_ptr<BitmapBrush> brush;
    ASSERT_EQ(canvas.target->CreateBitmapBrush(bitmap, ExtendMode::Wrap, ExtendMode::Wrap, InterpolationMode::Linear,
                                               brush),
              S_OK);
    canvas.target->FillRectangle({2, 0, 18, 12}, *brush);
    ASSERT_EQ(canvas.target->EndDraw(), S_OK);
    for (std::uint32_t y = 0; y < 12; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) {
            // Outside the fill the canvas stays black; inside, 2-pixel cells alternate from the origin.
            const bool inside = x >= 2 && x < 18;
            const bool light = ((x / 2) + (y / 2)) % 2 == 0;
            EXPECT_EQ(canvas.Blue(x, y), inside && light ? 255 : 0) << x << "," << y;
        }
}

TEST(GfxBitmapBrush, RefusesEmptySizesAndMissingBitmaps)
{
    Canvas canvas(4, 4);
    std::shared_ptr<BitmapRenderTarget> target;
    EXPECT_EQ(canvas.target->CreateCompatibleRenderTarget({0, 4}, target), E_INVALIDARG);
    EXPECT_EQ(canvas.target->CreateCompatibleRenderTarget({NAN, 4}, target), E_INVALIDARG);
    EXPECT_FALSE(target);
    std::shared_ptr<BitmapBrush> brush;
    EXPECT_EQ(canvas.target->CreateBitmapBrush(nullptr, ExtendMode::Wrap, ExtendMode::Wrap, InterpolationMode::Linear,
                                               brush),
              E_INVALIDARG);
    EXPECT_FALSE(brush);
    canvas.target->EndDraw();
}

} // namespace
