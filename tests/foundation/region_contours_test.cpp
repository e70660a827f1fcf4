#include "foundation/region_contours.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Points = std::vector<ContourPoint>;

// A region at (x, y) from rows of '#' (65535) and '.' (0).
CSelectedRegion RegionOf(std::int32_t x, std::int32_t y, const std::vector<std::string>& rows)
{
    CSelectedRegion region;
    EXPECT_TRUE(region.Create(x, y, static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()), 0));
    for (std::size_t j = 0; j < rows.size(); ++j) {
        auto* row = reinterpret_cast<std::uint16_t*>(region.mask.GetData() + j * region.mask.stride);
        for (std::size_t i = 0; i < rows[j].size(); ++i)
            row[i] = rows[j][i] == '#' ? 65535 : 0;
    }
    return region;
}

std::list<REGION_CONTOUR> ContoursOf(const CSelectedRegion& region)
{
    std::list<REGION_CONTOUR> contours;
    EXPECT_TRUE(GetContours(region, contours));
    return contours;
}

TEST(RegionContours, SinglePixelAndSquareOutlines)
{
    auto single = ContoursOf(RegionOf(10, 20, {"#"}));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single.front().outline, (Points{{9, 20}, {10, 19.25}, {10.75, 20}, {10, 20.75}}));
    EXPECT_TRUE(single.front().holes.empty());

    auto square = ContoursOf(RegionOf(10, 20, {"###", "###", "###"}));
    ASSERT_EQ(square.size(), 1u);
    EXPECT_EQ(square.front().outline,
              (Points{{9, 20}, {10, 19.25}, {11, 19.25}, {12, 19.25}, {12.75, 20}, {12.75, 21}, {12.75, 22},
                      {12, 22.75}, {11, 22.75}, {10, 22.75}, {9.25, 22}, {9.25, 21}}));
    EXPECT_TRUE(square.front().holes.empty());
}

TEST(RegionContours, OnePixelHoleIsASinglePoint)
{
    auto contours = ContoursOf(RegionOf(0, 0, {"#####", "#####", "##.##", "#####", "#####"}));
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours.front().outline.size(), 20u);
    ASSERT_EQ(contours.front().holes.size(), 1u);
    EXPECT_EQ(contours.front().holes[0], (Points{{2, 2}}));
}

TEST(RegionContours, SeparateAreasComeInScanOrder)
{
    auto contours = ContoursOf(RegionOf(0, 0, {"##..##", "##..##"}));
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours.front().outline.front(), (ContourPoint{-1, 0}));
    EXPECT_EQ(contours.back().outline.front(), (ContourPoint{3, 0}));
    EXPECT_EQ(contours.back().outline.size(), contours.front().outline.size());
}

TEST(RegionContours, AnIslandInAHoleIsAnotherHoleOfTheFrame)
{
    auto contours = ContoursOf(RegionOf(0, 0, {"#######", "#.....#", "#.....#", "#..#..#", "#.....#", "#.....#",
                                               "#######"}));
    ASSERT_EQ(contours.size(), 1u);
    const REGION_CONTOUR& frame = contours.front();
    ASSERT_EQ(frame.holes.size(), 2u);
    EXPECT_EQ(frame.holes[0].size(), 16u);
    EXPECT_EQ(frame.holes[0].front(), (ContourPoint{1, 1}));
    EXPECT_EQ(frame.holes[1], (Points{{4, 3}, {3, 3.75}, {2.25, 3}, {3, 2.25}}));
}

TEST(RegionContours, EmptyAndInvalidRegions)
{
    std::list<REGION_CONTOUR> contours;
    EXPECT_TRUE(GetContours(RegionOf(3, 3, {"...", "..."}), contours));
    EXPECT_TRUE(contours.empty());
    EXPECT_FALSE(GetContours(CSelectedRegion{}, contours));
}

TEST(RegionContours, RandomMasksGiveClosedOutlinesAroundTheirPixels)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + static_cast<int>(random() % 12);
        const int height = 1 + static_cast<int>(random() % 12);
        std::vector<std::string> rows(height, std::string(width, '.'));
        const unsigned density = random() % 100;
        int pixels = 0;
        for (auto& row : rows)
            for (char& c : row)
                if (random() % 100 < density) {
                    c = '#';
                    ++pixels;
                }
        std::list<REGION_CONTOUR> contours;
        ASSERT_TRUE(GetContours(RegionOf(-3, 5, rows), contours));
        if (pixels == 0) {
            EXPECT_TRUE(contours.empty());
            continue;
        }
        ASSERT_FALSE(contours.empty());
        for (const REGION_CONTOUR& contour : contours) {
            ASSERT_FALSE(contour.outline.empty());
            for (const ContourPoint& p : contour.outline) {
                EXPECT_GE(p.x, -4.0);
                EXPECT_LE(p.x, -3.0 + width);
                EXPECT_GE(p.y, 4.0);
                EXPECT_LE(p.y, 5.0 + height);
            }
        }
    }
}

} // namespace
