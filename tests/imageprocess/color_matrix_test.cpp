#include "imageprocess/color_matrix.h"

#include <gtest/gtest.h>

#include <array>

using ImageProcess::COLOR_MATRIX;
using ImageProcess::GetColorMatrix;

namespace {

using Triple = std::array<float, 3>;

Triple Apply(std::uint32_t type, Triple in)
{
    COLOR_MATRIX m{};
    GetColorMatrix(m, type);
    return {m.Apply(0, in[0], in[1], in[2]), m.Apply(1, in[0], in[1], in[2]), m.Apply(2, in[0], in[1], in[2])};
}

void ExpectNear(const Triple& actual, const Triple& expected, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

} // namespace

TEST(ColorMatrix, KnownColoursLandWhereTheFormulasPutThem)
{
    struct Case {
        std::uint32_t type;
        Triple in;
        Triple out;
    };
    const Case cases[] = {
        {0, {1, 1, 1}, {1, 0, 0}},                         // white has no chroma
        {0, {0, 0, 1}, {0.114f, 1, -0.16261789f}},         // pure blue spans the full Cb
        {1, {0.114f, 1, -0.16261789f}, {0, 0, 1}},
        {8, {1, 1, 1}, {0.96418f, 1.0f, 0.82514f}},        // ProPhoto white is D50
        {9, {0.96418f, 1.0f, 0.82514f}, {1, 1, 1}},
        {4, {1, 1, 1}, {0.96418f, 1.0f, 0.82514f}},        // sRGB adapted to D50
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ExpectNear(Apply(c.type, c.in), c.out, 2e-5f);
    }
}

TEST(ColorMatrix, ColumnsLoadAsVectorsWithAZeroFourthLane)
{
    COLOR_MATRIX m{};
    GetColorMatrix(m, 0);
    EXPECT_FLOAT_EQ(m.columns[0][0], 0.299f); // R's weight for Y
    EXPECT_FLOAT_EQ(m.columns[2][1], 1.0f);   // B's weight for Cb
    EXPECT_FLOAT_EQ(m.columns[0][2], 1.0f);   // R's weight for Cr
    for (const auto& column : m.columns)
        EXPECT_EQ(column[3], 0.0f);
}

TEST(ColorMatrix, EachOddTypeInvertsTheEvenTypeBeforeIt)
{
    for (std::uint32_t even = 0; even < 12; even += 2) {
        SCOPED_TRACE(even);
        for (int basis = 0; basis < 3; ++basis) {
            Triple unit{};
            unit[basis] = 1.0f;
            ExpectNear(Apply(even + 1, Apply(even, unit)), unit, 1e-5f);
        }
    }
}

TEST(ColorMatrix, ConeSpaceFormsAreTheProductOfTheirParts)
{
    const Triple samples[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2f, 0.5f, 0.9f}};
    for (const auto& rgb : samples) {
        ExpectNear(Apply(6, rgb), Apply(2, Apply(4, rgb)), 1e-5f);
        ExpectNear(Apply(10, rgb), Apply(2, Apply(8, rgb)), 1e-5f);
    }
}

TEST(ColorMatrix, UnknownTypeLeavesTheOutputAlone)
{
    COLOR_MATRIX m{};
    for (auto& column : m.columns)
        column[0] = column[1] = column[2] = column[3] = 7.0f;
    EXPECT_EQ(&GetColorMatrix(m, 12), &m);
    for (const auto& column : m.columns)
        for (float v : column)
            EXPECT_EQ(v, 7.0f);
}
