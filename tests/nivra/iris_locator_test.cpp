#include "nivra/iris_locator.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

using nivra::EyeOutline;
using nivra::ShapePoint;

// An eye 30 pixels wide, corners at (35, 40) and (65, 40), lids 10 pixels apart, on skin.
const EyeOutline kEye{{35, 40}, {65, 40}, {44, 35}, {56, 35}, {44, 45}, {56, 45}};

struct EyePicture {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(100 * 80, 170);
    nivra::GreyImage View() const { return {pixels.data(), 100, 80, 100}; }
    void Paint(double cx, double cy, double radius, std::uint8_t value, bool onlyInsideLids)
    {
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool inDisc = std::hypot(x - cx, y - cy) <= radius;
                const bool inLids = std::abs(y - 40) <= 5.0 * (1 - std::pow((x - 50) / 15.0, 2));
                if (inDisc && (!onlyInsideLids || inLids))
                    pixels[y * 100 + x] = value;
            }
    }
};

EyePicture OpenEye(std::uint8_t whites, double irisX, std::uint8_t iris)
{
    EyePicture picture;
    picture.Paint(50, 40, 16, whites, true);
    picture.Paint(irisX, 40, 6.6, iris, true);
    return picture;
}

TEST(LocateIris, FindsAnIrisLookingAside)
{
    for (double irisX : {44.0, 50.0, 57.0}) {
        const EyePicture picture = OpenEye(225, irisX, 60);
        const nivra::GreyImage view = picture.View();
        const nivra::IrisEstimate iris = nivra::LocateIris(&view, kEye);
        EXPECT_TRUE(iris.refined);
        EXPECT_NEAR(iris.centre.x, irisX, 1.0);
        EXPECT_NEAR(iris.centre.y, 40, 1.5);
        EXPECT_DOUBLE_EQ(iris.radius, nivra::IRIS_RADIUS_PER_EYE_WIDTH * 30);
    }
}

// Where the image cannot tell, the pupil stays in the middle of the opening.
TEST(LocateIris, KeepsTheMiddleWhenTheImageCannotTell)
{
    const EyePicture noContrast = OpenEye(70, 57, 60);
    const EyePicture plain;
    const EyeOutline closed{{35, 40}, {65, 40}, {44, 39}, {56, 39}, {44, 41}, {56, 41}};
    const EyeOutline small{{45, 40}, {53, 40}, {47, 38}, {51, 38}, {47, 42}, {51, 42}};
    const EyeOutline atEdge{{1, 40}, {31, 40}, {10, 35}, {22, 35}, {10, 45}, {22, 45}};
    struct Case {
        const char* name;
        const EyePicture* picture;
        EyeOutline eye;
    };
    const EyePicture withIris = OpenEye(225, 57, 60);
    const Case cases[] = {
        {"no image", nullptr, kEye},         {"whites as dark as the iris", &noContrast, kEye},
        {"no iris at all", &plain, kEye},    {"eye nearly closed", &withIris, closed},
        {"eye too small", &withIris, small}, {"iris disc leaves the image", &withIris, atEdge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nivra::GreyImage view;
        if (c.picture != nullptr)
            view = c.picture->View();
        const nivra::IrisEstimate iris = nivra::LocateIris(c.picture != nullptr ? &view : nullptr, c.eye);
        EXPECT_FALSE(iris.refined);
        const ShapePoint middle = 0.25 * (c.eye.upperOuter + c.eye.upperInner + c.eye.lowerOuter + c.eye.lowerInner);
        EXPECT_DOUBLE_EQ(iris.centre.x, middle.x);
        EXPECT_DOUBLE_EQ(iris.centre.y, middle.y);
    }
}

} // namespace
