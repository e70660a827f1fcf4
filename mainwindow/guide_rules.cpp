#include "mainwindow/guide_rules.h"

#include <algorithm>
#include <cmath>

namespace {

// A quarter turn as the guide has always taken it: the float nearest 1.5708.
constexpr double kQuarterTurn = 1.5707999467849731;

} // namespace

std::array<int, 4> KeyPointZoomRect(POINT eye0, POINT eye1)
{
    const double dx = double(eye1.x) - eye0.x, dy = double(eye1.y) - eye0.y;
    const double distance = std::hypot(dx, dy);
    const double angle = std::atan2(dy, dx) + kQuarterTurn;
    const int mx = (eye0.x + eye1.x) / 2, my = (eye0.y + eye1.y) / 2;
    const int px = static_cast<int>(std::lround(mx + 1.5 * distance * std::cos(angle)));
    const int py = static_cast<int>(std::lround(my + 1.5 * distance * std::sin(angle)));
    const int left = std::min({eye0.x, eye1.x, px}), right = std::max({eye0.x, eye1.x, px});
    const int top = std::min({eye0.y, eye1.y, py}), bottom = std::max({eye0.y, eye1.y, py});
    return {left, top, right - left, bottom - top};
}

KEYPOINT_SWAPS OrderFrontalKeyPoints(std::vector<POINT>& points)
{
    KEYPOINT_SWAPS swaps;
    if (points.size() < 5)
        return swaps;
    auto cross = [](POINT a, POINT b, POINT c) {
        return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    };
    if (!(cross(points[0], points[1], points[3]) > 0)) {
        std::swap(points[0], points[1]);
        swaps.eyes = true;
    }
    if (cross(points[3], points[4], points[0]) > 0) {
        std::swap(points[3], points[4]);
        swaps.mouth = true;
    }
    return swaps;
}

int GuideFrame(int tip, int blink)
{
    if (tip >= kKeyPointCount)
        return 2 * (kKeyPointCount - 1);
    return 2 * std::max(tip, 0) + (blink ? 1 : 0);
}

std::array<std::string, 10> PhotoInfoTexts(const std::map<std::uint16_t, std::string>& tags,
                                           const std::string& unknown)
{
    std::array<std::string, 10> texts;
    const auto width = tags.find(256), height = tags.find(257);
    texts[0] = width != tags.end() && height != tags.end() ? width->second + " x " + height->second : unknown;
    for (std::size_t row = 1; row < texts.size(); ++row) {
        const auto found = tags.find(kPhotoInfoTags[row]);
        texts[row] = found != tags.end() ? found->second : unknown;
    }
    return texts;
}

int FacePointPicture(int faceType, int group, int mouthOpen)
{
    const int m = mouthOpen ? 1 : 0;
    if (faceType == 1) {
        switch (group) {
        case 0: return 3010;
        case 3: return 3011 + m;
        default: return kFacePictureProfile + m;
        }
    }
    switch (group) {
    case 1: return 3004;
    case 2: return 3005;
    case 3: return 3006 + m;
    default: return kFacePictureFrontal + m;
    }
}
