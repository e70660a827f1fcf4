#include "face/heal_image.h"

#include <gtest/gtest.h>

#include "tests/face/healing_images.h"
#include "tests/face/healing_shapes.h"

namespace {

using namespace ImageProcess;
using healtest::MakeImage;
using healtest::Sample;

class HealImageTest : public healtest::WithImageLibrary {};

// A textured picture: no two neighbours alike.
std::uint32_t Texture(int x, int y, int c, int bytesPerChannel)
{
    const std::uint32_t v = static_cast<std::uint32_t>(x * 733 + y * 1291 + c * 4099 + (x * y) % 997) % 50000 + 5000;
    return bytesPerChannel == 2 ? v : v >> 8;
}

TEST_F(HealImageTest, AFlatSourceHealsFlatInsideTheAreaOnly)
{
    const struct {
        int channels;
        int bytesPerChannel;
        std::uint32_t value;
    } cases[] = {{3, 2, 40000}, {3, 1, 200}, {1, 2, 12345}, {4, 1, 17}};
    // A disc inside the picture, and one cut by the picture's edge (outline vertices off it).
    const healtest::Shape shapes[] = {{"disc", 10, 12, 40, 40, healtest::Disc(30, 30, 15), 1},
                                      {"cut", 0, 0, 30, 40, healtest::Disc(0, 20, 15), 1}};
    for (const auto& shape : shapes)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << shape.name << ", " << c.channels << " x " << c.bytesPerChannel);
            const CSelectedRegion region = healtest::MakeRegion(shape.x, shape.y, shape.width, shape.height, shape.inside);
            auto data = PrepareHealingData(&region);
            ASSERT_NE(data, nullptr);
            const CImageDataInfo source = MakeImage(64, 64, c.channels, c.bytesPerChannel, [&](int, int, int) { return c.value; });
            CImageDataInfo destination = MakeImage(64, 64, c.channels, c.bytesPerChannel, [](int x, int, int ch) {
                return static_cast<std::uint32_t>(x + ch);
            });
            ASSERT_TRUE(HealImage(destination, source, nullptr, 0, 0, data.get()));
            int wrong = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    for (int ch = 0; ch < c.channels; ++ch) {
                        const bool healed = shape.inside(x, y) && ch < 3;
                        wrong += Sample(destination, x, y, ch) != (healed ? c.value : static_cast<std::uint32_t>(x + ch));
                    }
            EXPECT_EQ(wrong, 0);
        }
}

TEST_F(HealImageTest, APatchEqualToTheSourceReproducesIt)
{
    const struct {
        int bytesPerChannel;
        int patchX, patchY;
    } cases[] = {{2, 0, 0}, {1, 0, 0}, {2, 5, 3}, {1, -4, 7}};
    const CSelectedRegion region = healtest::MakeRegion(8, 10, 50, 40, [](int x, int y) {
        return healtest::Disc(25, 30, 14)(x, y) || healtest::Disc(40, 28, 9)(x, y);
    });
    auto data = PrepareHealingData(&region);
    ASSERT_NE(data, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytesPerChannel << " bytes, patch at " << c.patchX << ", " << c.patchY);
        const int b = c.bytesPerChannel;
        const CImageDataInfo source = MakeImage(64, 64, 3, b, [b](int x, int y, int ch) { return Texture(x, y, ch, b); });
        // The patch pixel for (x, y) is at (x + patchX, y + patchY).
        const CImageDataInfo patch = MakeImage(80, 80, 3, b, [&](int x, int y, int ch) {
            return Texture(x - c.patchX, y - c.patchY, ch, b);
        });
        CImageDataInfo destination = MakeImage(64, 64, 3, b, [](int, int, int) { return 0u; });
        ASSERT_TRUE(HealImage(destination, source, &patch, c.patchX, c.patchY, data.get()));
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const bool inside = region.mask.GetPixelPtr(x - 8, y - 10) != nullptr &&
                                        *reinterpret_cast<const std::uint16_t*>(region.mask.GetPixelPtr(x - 8, y - 10)) != 0;
                    wrong += Sample(destination, x, y, ch) != (inside ? Texture(x, y, ch, b) : 0u);
                }
        EXPECT_EQ(wrong, 0);
        EXPECT_LE(data->lumaRanges.front().lowest, data->lumaRanges.front().highest);
    }
}

TEST_F(HealImageTest, HalfAMaskBlendsHalfTheHealedValue)
{
    const CSelectedRegion region = healtest::MakeRegion(0, 0, 40, 40, healtest::Disc(20, 20, 12), 32768);
    auto data = PrepareHealingData(&region);
    ASSERT_NE(data, nullptr);
    const CImageDataInfo source = MakeImage(40, 40, 3, 2, [](int, int, int) { return 40000u; });
    CImageDataInfo destination = MakeImage(40, 40, 3, 2, [](int, int, int) { return 10000u; });
    ASSERT_TRUE(HealImage(destination, source, nullptr, 0, 0, data.get()));
    const std::uint32_t half = (32768u * 40000u + 32767u * 10000u + 32767u) / 65535u;
    EXPECT_EQ(Sample(destination, 20, 20, 1), half);
    EXPECT_EQ(Sample(destination, 9, 20, 0), half);
    EXPECT_EQ(Sample(destination, 3, 3, 0), 10000u);
}

TEST_F(HealImageTest, BadInputsAreRefusedWithNothingWritten)
{
    const CSelectedRegion region = healtest::MakeRegion(0, 0, 20, 20, healtest::Disc(10, 10, 6));
    auto data = PrepareHealingData(&region);
    ASSERT_NE(data, nullptr);
    HEALING_DATA empty;
    empty.region = &region;
    const CImageDataInfo source16 = MakeImage(20, 20, 3, 2, [](int, int, int) { return 30000u; });
    const CImageDataInfo source8 = MakeImage(20, 20, 3, 1, [](int, int, int) { return 90u; });
    const CImageDataInfo floats(20, 20, 3, 4);
    const CImageDataInfo none;
    const struct {
        const char* what;
        const CImageDataInfo& source;
        const CImageDataInfo* patch;
        HEALING_DATA* data;
    } cases[] = {
        {"depths differ", source8, nullptr, data.get()}, {"patch depth differs", source16, &source8, data.get()},
        {"invalid source", none, nullptr, data.get()},   {"invalid patch", source16, &none, data.get()},
        {"float source", floats, nullptr, data.get()},   {"no data", source16, nullptr, nullptr},
        {"no item", source16, nullptr, &empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CImageDataInfo destination = MakeImage(20, 20, 3, 2, [](int, int, int) { return 7u; });
        EXPECT_FALSE(HealImage(destination, c.source, c.patch, 0, 0, c.data));
        EXPECT_EQ(Sample(destination, 10, 10, 0), 7u);
    }
}

} // namespace
