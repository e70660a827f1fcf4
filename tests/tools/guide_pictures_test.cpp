// The guide panels' pictures: one 200 × 200 picture for each face part, two strips of twelve
// frames in which each key point's second frame is lit for the blink.
#include "tools/uipictures/guide_pictures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace uipictures;

std::vector<std::uint8_t> Draw(const BitmapSpec& spec)
{
    std::vector<std::uint8_t> rows(std::size_t(spec.width) * 3 * spec.height);
    EXPECT_TRUE(DrawGuideBitmap(spec, rows, std::uint32_t(spec.width) * 3)) << spec.id;
    return rows;
}

// The frame's pixels out of a strip's rows.
std::vector<std::uint8_t> Frame(const std::vector<std::uint8_t>& rows, int width, int frame)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 200; ++y) {
        const std::uint8_t* row = &rows[std::size_t(y) * width * 3 + std::size_t(frame) * 200 * 3];
        pixels.insert(pixels.end(), row, row + 200 * 3);
    }
    return pixels;
}

TEST(GuidePictures, EveryPartHasItsOwnPictureAndEveryKeyPointBlinks)
{
    const std::vector<BitmapSpec>& specs = GuideBitmaps();
    ASSERT_EQ(specs.size(), 13u);
    std::vector<std::vector<std::uint8_t>> faces;
    for (const BitmapSpec& spec : specs) {
        if (spec.id <= 3012) {
            EXPECT_EQ(spec.width, 200) << spec.id;
            faces.push_back(Draw(spec));
            continue;
        }
        EXPECT_EQ(spec.width, 2400) << spec.id;
        EXPECT_EQ(spec.height, 200) << spec.id;
        const auto strip = Draw(spec);
        for (int tip = 0; tip < 6; ++tip) {
            EXPECT_NE(Frame(strip, spec.width, 2 * tip), Frame(strip, spec.width, 2 * tip + 1))
                << spec.id << " " << tip;
            if (tip > 0) {
                EXPECT_NE(Frame(strip, spec.width, 2 * tip), Frame(strip, spec.width, 2 * tip - 2))
                    << spec.id << " " << tip;
            }
        }
        // The corner shows the guide rectangle's grey (60, 60, 60).
        EXPECT_EQ(strip[0], 60);
        EXPECT_EQ(strip[2], 60);
    }
    ASSERT_EQ(faces.size(), 11u);
    for (std::size_t a = 0; a < faces.size(); ++a)
        for (std::size_t b = a + 1; b < faces.size(); ++b)
            EXPECT_NE(faces[a], faces[b]) << 3002 + a << " and " << 3002 + b;
    EXPECT_FALSE(IsGuideBitmap(3001));
}

} // namespace
