// The reshape warps on small synthetic pictures: where content lands, how much a disc grows
// or shrinks, which pixels are left alone and what the changed-area mask says.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "face/reshape_warps.h"
#include "foundation/selected_region.h"
#include "tests/face/healing_images.h"
#include "tests/support/test_support.h"

namespace {

using healtest::Sample;

struct Format {
    int channels;
    int bytesPerChannel;
};

void PrintTo(const Format& f, std::ostream* os)
{
    *os << f.channels << "x" << 8 * f.bytesPerChannel;
}

constexpr int kSide = 80;

// A soft dot (or a sharp disc when `discRadius` > 0) of full brightness on black.
CImageDataInfo DotImage(const Format& f, double cx, double cy, double discRadius = 0)
{
    const std::uint32_t top = f.bytesPerChannel == 2 ? 65535 : 255;
    return healtest::MakeImage(kSide, kSide, f.channels, f.bytesPerChannel, [&](int x, int y, int) {
        double cover = 0;
        if (discRadius > 0) {
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    cover += std::hypot(x - 0.375 + 0.25 * i - cx, y - 0.375 + 0.25 * j - cy) < discRadius ? 1 : 0;
            cover /= 16;
        } else {
            cover = std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 2.0);
        }
        return static_cast<std::uint32_t>(std::lround(cover * top));
    });
}

double Level(const CImageDataInfo& image, int x, int y)
{
    return Sample(image, x, y, 0) / (image.bytesPerChannel == 2 ? 65535.0 : 255.0);
}

std::uint16_t MaskAt(const CSelectedRegion& region, int x, int y)
{
    return *reinterpret_cast<const std::uint16_t*>(region.mask.GetPixelPtr(x, y));
}

// Every pixel the area does not hold is byte-identical and unmarked; every pixel it holds is
// marked with `mark`.
void ExpectOnlyInside(const CImageDataInfo& before, const CImageDataInfo& after, const CSelectedRegion& changed,
                      const std::function<bool(int, int)>& inside, std::uint16_t mark)
{
    ASSERT_EQ(changed.mask.width, before.width);
    ASSERT_EQ(changed.mask.height, before.height);
    int wrong = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            if (inside(x, y)) {
                wrong += MaskAt(changed, x, y) != mark;
                continue;
            }
            wrong += MaskAt(changed, x, y) != 0;
            for (int c = 0; c < before.channels; ++c)
                wrong += Sample(before, x, y, c) != Sample(after, x, y, c);
        }
    EXPECT_EQ(wrong, 0);
}

bool RunSize(CImageDataInfo& image, const CIRCLE_SIZE_ITEM* items, int count, CSelectedRegion* changed)
{
    return (image.bytesPerChannel == 2 ? ImageProcess::CircleSize16 : ImageProcess::CircleSize8)(
        image.width, image.height, image.channels, image.stride, image.GetData(), items, count, changed);
}

bool RunMove(CImageDataInfo& image, const CIRCLE_MOVE_ITEM* items, int count, CSelectedRegion* changed)
{
    return (image.bytesPerChannel == 2 ? ImageProcess::CircleMove16 : ImageProcess::CircleMove8)(
        image.width, image.height, image.channels, image.stride, image.GetData(), items, count, changed);
}

bool RunCapsule(CImageDataInfo& image, const RECT_CIRCLE_MOVE_ITEM* items, int count, CSelectedRegion* changed)
{
    return (image.bytesPerChannel == 2 ? ImageProcess::RectCircleMove16 : ImageProcess::RectCircleMove8)(
        image.width, image.height, image.channels, image.stride, image.GetData(), items, count, changed);
}

class ReshapeWarps : public healtest::WithImageLibrary, public testing::WithParamInterface<Format> {};

TEST_P(ReshapeWarps, ACircleMoveCarriesADotFromTheCentreByTheShift)
{
    CImageDataInfo image = DotImage(GetParam(), 30, 40);
    const CImageDataInfo before = healtest::Copy(image);
    CIRCLE_MOVE_ITEM item;
    item.x = 30;
    item.y = 40;
    item.direction = CVector(3, -4); // any length: only its direction counts
    item.radius = 20;
    item.maxShift = 20; // amount 50 halves it: a shift of (6, -8)
    item.amount = 50;
    CSelectedRegion changed;
    ASSERT_TRUE(RunMove(image, &item, 1, &changed));

    double sum = 0, sx = 0, sy = 0;
    for (int y = 32 - 4; y <= 32 + 4; ++y)
        for (int x = 36 - 4; x <= 36 + 4; ++x) {
            const double v = Level(image, x, y);
            sum += v, sx += v * x, sy += v * y;
        }
    ASSERT_GT(sum, 0.5);
    EXPECT_NEAR(sx / sum, 36, 0.5);
    EXPECT_NEAR(sy / sum, 32, 0.5);
    // The disc around the moved centre, marked for amount 50: (1 - 0.25) * 65535.
    ExpectOnlyInside(before, image, changed,
                     [](int x, int y) { return (x - 36.0) * (x - 36.0) + (y - 32.0) * (y - 32.0) < 400; }, 49151);
}

TEST_P(ReshapeWarps, ACircleSizeGrowsOrShrinksADiscByItsScale)
{
    for (const double scale : {1.2, 0.8}) {
        CImageDataInfo image = DotImage(GetParam(), 40, 40, 6);
        const CImageDataInfo before = healtest::Copy(image);
        CIRCLE_SIZE_ITEM item{40, 40, 30, scale, 100};
        CSelectedRegion changed;
        ASSERT_TRUE(RunSize(image, &item, 1, &changed));
        double area = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                area += Level(image, x, y);
        EXPECT_NEAR(std::sqrt(area / M_PI), 6 * scale, 0.3) << scale;
        ExpectOnlyInside(before, image, changed,
                         [](int x, int y) { return (x - 40.0) * (x - 40.0) + (y - 40.0) * (y - 40.0) < 900; }, 65535);
    }
}

TEST_P(ReshapeWarps, ARectCircleMoveRewritesOnlyItsCapsule)
{
    CImageDataInfo image = healtest::MakeImage(kSide, kSide, GetParam().channels, GetParam().bytesPerChannel,
                                               [](int x, int y, int c) { return (x * 7 + y * 13 + c * 5) % 200; });
    const CImageDataInfo before = healtest::Copy(image);
    RECT_CIRCLE_MOVE_ITEM item;
    item.x0 = 20, item.y0 = 30, item.x1 = 50, item.y1 = 50;
    item.radius = 10;
    item.direction = CVector(0, 2);
    item.maxShift = 4;
    item.amount = 100;
    CSelectedRegion changed;
    ASSERT_TRUE(RunCapsule(image, &item, 1, &changed));
    const auto inside = [](int x, int y) {
        const double ex = 30, ey = 20, px = x - 20.0, py = y - 30.0;
        const double t = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        return std::hypot(px - t * ex, py - t * ey) < 10;
    };
    ExpectOnlyInside(before, image, changed, inside, 65535);
    // On the segment the full shift applies: content comes from 4 pixels above.
    EXPECT_EQ(Sample(image, 35, 40, 0), Sample(before, 35, 36, 0));
}

INSTANTIATE_TEST_SUITE_P(Formats, ReshapeWarps, testing::Values(Format{3, 1}, Format{4, 2}, Format{1, 2}),
                         [](const auto& info) {
                             return std::to_string(info.param.channels) + "x" +
                                    std::to_string(8 * info.param.bytesPerChannel);
                         });

class ReshapeWarpEdges : public healtest::WithImageLibrary {};

TEST_F(ReshapeWarpEdges, ACapsuleIsMeasuredAlikeAtEveryAngle)
{
    // A horizontal capsule on a picture and the vertical one on the transposed picture agree.
    const auto fill = [](int x, int y, int) { return static_cast<std::uint32_t>((x * 31 + y * y * 3) % 60000); };
    CImageDataInfo a = healtest::MakeImage(kSide, kSide, 1, 2, fill);
    CImageDataInfo b = healtest::MakeImage(kSide, kSide, 1, 2, [&](int x, int y, int c) { return fill(y, x, c); });
    RECT_CIRCLE_MOVE_ITEM h{15, 40, 60, 40, 9.5, CVector(1, 1), 6, 80};
    RECT_CIRCLE_MOVE_ITEM v{40, 15, 40, 60, 9.5, CVector(1, 1), 6, 80};
    CSelectedRegion ca, cb;
    ASSERT_TRUE(RunCapsule(a, &h, 1, &ca));
    ASSERT_TRUE(RunCapsule(b, &v, 1, &cb));
    int differ = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            differ += Sample(a, x, y, 0) != Sample(b, y, x, 0) || MaskAt(ca, x, y) != MaskAt(cb, y, x);
    EXPECT_EQ(differ, 0);
}

TEST_F(ReshapeWarpEdges, ItemsThatCannotMoveAnythingAreSkippedSilently)
{
    CImageDataInfo image = DotImage({3, 1}, 40, 40, 8);
    const CImageDataInfo before = healtest::Copy(image);
    const CIRCLE_SIZE_ITEM sizes[] = {
        {40, 40, 0, 1.2, 100}, {40, 40, 20, 1.0, 100}, {40, 40, 20, 1.2, 0}, {40, 40, NAN, 1.2, 100}};
    const CIRCLE_MOVE_ITEM moves[] = {
        {40, 40, CVector(1, 0), 20, 5, 0},   {40, 40, CVector(0, 0), 20, 5, 100},
        {40, 40, CVector(1, 0), 20, 0, 100}, {40, 40, CVector(NAN, 1), 20, 5, 100},
        {500, 500, CVector(1, 0), 20, 5, 100}, // wholly outside the picture
    };
    const RECT_CIRCLE_MOVE_ITEM capsules[] = {
        {10, 10, 60, 60, 8, CVector(1, 0), 5, -50}, {10, 10, 60, 60, 8, CVector(0, 0), 5, 100},
        {-90, -90, -50, -50, 8, CVector(1, 0), 5, 100}};
    CSelectedRegion changed;
    changed.Create(3, 3, 5, 5, 65535); // whatever the region held is replaced
    testsupport::DebugCapture capture;
    ASSERT_TRUE(RunSize(image, sizes, 4, &changed));
    ASSERT_TRUE(RunMove(image, moves, 5, &changed));
    ASSERT_TRUE(RunCapsule(image, capsules, 3, &changed));
    EXPECT_FALSE(capture.contains("Cycle")) << capture.text();
    ExpectOnlyInside(before, image, changed, [](int, int) { return false; }, 0);
}

TEST_F(ReshapeWarpEdges, ACircleSizeScaleIsCappedByItsRadius)
{
    // A bright pixel on black; radius 1.1 holds it and its four neighbours. Scale 5 is cut to
    // 1.1, so a neighbour samples k = (1 - 1 / 1.1) × (1.21 - 1) / 1.21 of the way to the centre.
    CImageDataInfo image =
        healtest::MakeImage(9, 9, 1, 2, [](int x, int y, int) { return x == 4 && y == 4 ? 65535u : 0u; });
    const CIRCLE_SIZE_ITEM item{4, 4, 1.1, 5.0, 100};
    ASSERT_TRUE(RunSize(image, &item, 1, nullptr));
    const double k = (1 - 1 / 1.1) * (1.21 - 1) / 1.21;
    EXPECT_NEAR(Sample(image, 5, 4, 0), k * 65535, 2);
    EXPECT_NEAR(Sample(image, 4, 3, 0), k * 65535, 2);
    EXPECT_EQ(Sample(image, 4, 4, 0), 65535u);
}

TEST_F(ReshapeWarpEdges, EachAppliedMoveWritesItsCycleLineAndLaterItemsSeeEarlierOnes)
{
    CImageDataInfo image = DotImage({3, 2}, 30, 40);
    // Two moves of (5, 0) each: the dot ends 10 pixels to the right.
    const CIRCLE_MOVE_ITEM moves[] = {{30, 40, CVector(1, 0), 12, 5, 100}, {35, 40, CVector(2, 0), 12, 5, 100}};
    testsupport::DebugCapture capture;
    ASSERT_TRUE(RunMove(image, moves, 2, nullptr));
    EXPECT_TRUE(capture.contains("[DEBUG][ImageProcess::CircleMove]Cycle 0: "));
    EXPECT_TRUE(capture.contains("[DEBUG][ImageProcess::CircleMove]Cycle 1: "));
    EXPECT_GT(Level(image, 40, 40), 0.9);
    EXPECT_LT(Level(image, 30, 40), 0.05);
}

} // namespace
