#include "foundation/pixel_sampling.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace ImageProcess;

namespace {

// A small 16-bit 3-channel picture whose samples encode their position.
struct Picture16 {
    int width, height, stride;
    std::vector<unsigned char> bytes;
    Picture16(int w, int h) : width(w), height(h), stride(((w - 1) * 6 + 32 + 31) / 32 * 32), bytes(stride * h)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    set(x, y, c, static_cast<std::uint16_t>(1000 * y + 10 * x + c));
    }
    std::uint16_t at(int x, int y, int c) const
    {
        std::uint16_t v;
        std::memcpy(&v, &bytes[y * stride + (x * 3 + c) * 2], 2);
        return v;
    }
    void set(int x, int y, int c, std::uint16_t v) { std::memcpy(&bytes[y * stride + (x * 3 + c) * 2], &v, 2); }
};

std::array<std::uint16_t, 3> Sample(const Picture16& p, double x, double y, bool bottomUp = false)
{
    std::array<std::uint16_t, 3> out{};
    if (!bottomUp) {
        SampleBilinearMirror16(p.width, p.height, 3, p.stride, p.bytes.data(), x, y, out.data());
        return out;
    }
    // The same picture stored bottom-up: row r lives at (height - 1 - r).
    std::vector<unsigned char> flipped(p.bytes.size());
    for (int r = 0; r < p.height; ++r)
        std::memcpy(&flipped[(p.height - 1 - r) * p.stride], &p.bytes[r * p.stride], p.stride);
    SampleBilinearMirror16(p.width, p.height, 3, -p.stride, flipped.data(), x, y, out.data());
    return out;
}

TEST(BilinearMirror, IntegerPointsReturnThePixel)
{
    Picture16 p(8, 8);
    const auto s = Sample(p, 3, 5);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(s[c], p.at(3, 5, c));
}

TEST(BilinearMirror, BordersMirrorIntoTheImage)
{
    Picture16 oneRow(4, 1);
    const auto s = Sample(oneRow, -0.5, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(s[c], oneRow.at(0, 0, c));

    Picture16 p(5, 4);
    // Column -2 mirrors to 1, row 5 (= 2 * height - 5 - 1) to 2.
    const auto far = Sample(p, -2, 5);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(far[c], p.at(1, 2, c));
    // Points many image sizes away still land inside.
    const auto veryFar = Sample(p, 1.0e6 + 0.25, -7.0e5);
    (void)veryFar;
}

TEST(BilinearMirror, WeightsAreFixedPointWithRounding)
{
    Picture16 p(4, 4);
    p.set(1, 1, 0, 100);
    p.set(2, 1, 0, 201);
    p.set(1, 2, 0, 300);
    p.set(2, 2, 0, 401);
    // At (1.5, 1.5) every weight is 16384: (16384 * 1002 + 32768) >> 16 = 251.
    EXPECT_EQ(Sample(p, 1.5, 1.5)[0], 251);
    // (1.25, 1): w00 = 49152, w10 = 16384 -> (49152 * 100 + 16384 * 201 + 32768) >> 16 = 125.
    EXPECT_EQ(Sample(p, 1.25, 1)[0], 125);
}

TEST(BilinearMirror, NegativeStrideReadsRowsBottomUp)
{
    Picture16 p(6, 5);
    for (double y : {0.0, 1.25, 3.5, 4.0})
        EXPECT_EQ(Sample(p, 2.75, y, true), Sample(p, 2.75, y));
}

TEST(BilinearMirror, EightBitGreyFollowsTheSameFormula)
{
    std::vector<unsigned char> img(2 * 32, 0);
    img[0] = 10;
    img[1] = 250;
    img[32] = 30;
    img[33] = 90;
    std::uint8_t out = 0;
    SampleBilinearMirror8(2, 2, 1, 32, img.data(), 0.5, 0.5, &out);
    EXPECT_EQ(out, (16384u * (10 + 250 + 30 + 90) + 32768u) >> 16);
}

struct Hsv {
    std::uint32_t r, g, b;
    std::uint16_t h, s, v;
};

TEST(ColourMath, RgbToHsvKnownColours)
{
    const Hsv cases[] = {
        {65535, 0, 0, 0, 65535, 65535},       {0, 65535, 0, 21845, 65535, 65535},
        {0, 0, 65535, 43691, 65535, 65535},   {65535, 65535, 0, 10923, 65535, 65535},
        {1000, 1000, 1000, 0, 0, 1000},       {65535, 0, 1000, 65369, 65535, 65535},
    };
    for (const auto& c : cases) {
        std::uint16_t h, s, v;
        RGBToHSV16(c.r, c.g, c.b, h, s, v);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
}

TEST(ColourMath, RgbToHslKnownColours)
{
    const Hsv cases[] = {
        {65535, 0, 0, 0, 65535, 32768},
        {65535, 32768, 32768, 0, 65535, 49152},
        {32768, 32768, 32768, 0, 0, 32768},
    };
    for (const auto& c : cases) {
        std::uint16_t h, s, l;
        RGBToHSL16(c.r, c.g, c.b, h, s, l);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(l, c.v);
    }
}

TEST(ColourMath, HsvAndHslToRgbKnownColours)
{
    struct Case {
        std::uint32_t h, s, v;
        std::uint16_t r, g, b;
        bool lightness;
    };
    const Case cases[] = {
        {0, 65535, 65535, 65535, 0, 0, false},     {21845, 65535, 65535, 2, 65535, 0, false},
        {43691, 65535, 65535, 2, 0, 65535, false}, {10923, 65535, 65535, 65533, 65535, 0, false},
        {0, 65535, 32768, 65535, 1, 1, true},      {21845, 65535, 32768, 1, 65535, 1, true},
    };
    for (const auto& c : cases) {
        std::uint16_t r, g, b;
        if (c.lightness)
            HSLToRGB16(c.h, c.s, c.v, r, g, b);
        else
            HSVToRGB16(c.h, c.s, c.v, r, g, b);
        EXPECT_EQ(r, c.r) << c.h;
        EXPECT_EQ(g, c.g) << c.h;
        EXPECT_EQ(b, c.b) << c.h;
    }
}

TEST(ColourMath, RoundTripsStayWithinAFewUnits)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> component(0, 65535);
    int worstHsv = 0, worstHsl = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t rgb[3] = {component(random), component(random), component(random)};
        std::uint16_t h, s, v, out[3];
        RGBToHSV16(rgb[0], rgb[1], rgb[2], h, s, v);
        HSVToRGB16(h, s, v, out[0], out[1], out[2]);
        for (int c = 0; c < 3; ++c)
            worstHsv = std::max(worstHsv, std::abs(static_cast<int>(out[c]) - static_cast<int>(rgb[c])));
        RGBToHSL16(rgb[0], rgb[1], rgb[2], h, s, v);
        HSLToRGB16(h, s, v, out[0], out[1], out[2]);
        for (int c = 0; c < 3; ++c)
            worstHsl = std::max(worstHsl, std::abs(static_cast<int>(out[c]) - static_cast<int>(rgb[c])));
    }
    // A hue step of 1/65536 turn moves a component by up to about six units, so the round
    // trip is close but not exact; these bounds hold over millions of random colours.
    EXPECT_LE(worstHsv, 6);
    EXPECT_LE(worstHsl, 10);
}

TEST(BlendPixel, AlphaMixesTheTouchedChannels)
{
    std::uint16_t pixel[4] = {0, 100, 200, 300};
    const std::uint16_t colour[4] = {65535, 65535, 65535, 65535};
    BlendPixel16(pixel, colour, 3, 0);
    EXPECT_EQ(pixel[0], 0);
    BlendPixel16(pixel, colour, 3, 32768);
    EXPECT_EQ(pixel[0], 32768);
    EXPECT_EQ(pixel[3], 300); // three channels leave the fourth alone
    BlendPixel16(pixel, colour, 4, 65535);
    EXPECT_EQ(pixel[3], 65535);

    std::uint8_t small[4] = {100, 100, 100, 100};
    const std::uint8_t paint[4] = {200, 200, 200, 200};
    BlendPixel8(small, paint, 2, 32768); // any other count touches channel 0 only
    EXPECT_EQ(small[0], (32768u * 200 + 32767u * 100 + 32767u) / 65535u);
    EXPECT_EQ(small[1], 100);
}

} // namespace
