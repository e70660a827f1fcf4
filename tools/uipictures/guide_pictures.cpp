#include "tools/uipictures/guide_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/gfx/factory.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/render_target.h"

namespace uipictures {

namespace {

using platform::gfx::ColorF;
using platform::gfx::PointF;

constexpr int kFrame = 200;
constexpr int kStripFrames = 12;
// The guide rectangle's grey, so the pictures sit in it without an edge.
const ColorF kBackground{60 / 255.0f, 60 / 255.0f, 60 / 255.0f, 1.0f};
const ColorF kLine{0.62f, 0.62f, 0.62f, 1.0f};
const ColorF kFeature{0.78f, 0.78f, 0.78f, 1.0f};
const ColorF kDimPoint{0.50f, 0.50f, 0.50f, 1.0f};
const ColorF kMarked{1.0f, 0.62f, 0.10f, 1.0f};
const ColorF kLit{1.0f, 0.90f, 0.35f, 1.0f};
const ColorF kPlaced{0.92f, 0.92f, 0.92f, 1.0f};
const ColorF kMouthInside{0.20f, 0.10f, 0.10f, 1.0f};

enum Part { kContour, kLeftBrowEye, kRightBrowEye, kNoseMouth, kPartCount };

// One frame's drawing: every coordinate is in the 200 × 200 frame, moved by the frame's offset.
class Painter {
public:
    Painter(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory, float dx)
        : target_(target), factory_(factory), dx_(dx)
    {
    }
    PointF At(PointF p) const { return {p.x + dx_, p.y}; }
    void Path(const std::vector<PointF>& points, bool closed, ColorF color, float width, bool fill = false)
    {
        std::shared_ptr<platform::gfx::PathGeometry> path;
        std::shared_ptr<platform::gfx::GeometrySink> sink;
        if (points.size() < 2 || Failed(factory_.CreatePathGeometry(path)) || Failed(path->Open(sink)))
            return;
        using platform::gfx::FigureBegin;
        sink->BeginFigure(At(points[0]), fill ? FigureBegin::Filled : FigureBegin::Hollow);
        // Through the points with a smooth curve (Catmull-Rom as cubic pieces).
        const auto n = static_cast<std::ptrdiff_t>(points.size());
        auto point = [&](std::ptrdiff_t i) {
            return points[std::size_t(closed ? (i % n + n) % n : std::clamp<std::ptrdiff_t>(i, 0, n - 1))];
        };
        const std::ptrdiff_t pieces = closed ? n : n - 1;
        for (std::ptrdiff_t i = 0; i < pieces; ++i) {
            const PointF p0 = point(i - 1), p1 = point(i), p2 = point(i + 1), p3 = point(i + 2);
            const PointF c1{p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6};
            const PointF c2{p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6};
            sink->AddBezier({At(c1), At(c2), At(p2)});
        }
        sink->EndFigure(closed ? platform::gfx::FigureEnd::Closed : platform::gfx::FigureEnd::Open);
        sink->Close();
        platform::gfx::SolidColorBrush brush(color);
        if (fill)
            target_.FillGeometry(*path, brush);
        else
            target_.DrawGeometry(*path, brush, width);
    }
    void Dot(PointF p, float r, ColorF color)
    {
        platform::gfx::SolidColorBrush brush(color);
        target_.FillEllipse({At(p), r, r}, brush);
    }
    void Ring(PointF p, float r, ColorF color, float width)
    {
        platform::gfx::SolidColorBrush brush(color);
        target_.DrawEllipse({At(p), r, r}, brush, width);
    }

private:
    platform::gfx::RenderTarget& target_;
    platform::gfx::Factory& factory_;
    float dx_;
};

// ---- the frontal face ----

std::vector<PointF> FrontalContour()
{
    std::vector<PointF> points;
    for (int i = 0; i <= 8; ++i) {
        const double a = M_PI * i / 8.0; // from the right ear down round the chin to the left
        points.push_back({float(100 + 56 * std::cos(a)), float(100 + 80 * std::sin(a))});
    }
    return points;
}

struct FrontalSide {
    std::vector<PointF> brow, eye;
    PointF iris;
};

FrontalSide FrontalFeatures(bool left)
{
    const float s = left ? -1.0f : 1.0f;
    auto x = [s](float distance) { return 100 + s * distance; };
    return {{{x(12), 70}, {x(24), 64}, {x(38), 67}},
            {{x(12), 86}, {x(24), 80}, {x(36), 86}, {x(24), 92}},
            {x(24), 86}};
}

std::vector<PointF> FrontalNose() { return {{96, 92}, {92, 112}, {100, 120}, {108, 112}, {104, 92}}; }

std::vector<PointF> FrontalMouth(bool open)
{
    if (open)
        return {{80, 144}, {100, 138}, {120, 144}, {100, 158}, {100, 146}, {100, 150}};
    return {{80, 146}, {100, 141}, {120, 146}, {100, 152}};
}

void DrawFrontalFace(Painter& p, bool mouthOpen)
{
    // Head: the cheeks and chin of the contour closed over the crown.
    std::vector<PointF> head = FrontalContour();
    head.push_back({52, 60});
    head.push_back({100, 22});
    head.push_back({148, 60});
    p.Path(head, true, kLine, 2.0f);
    for (bool left : {true, false}) {
        const FrontalSide side = FrontalFeatures(left);
        p.Path(side.brow, false, kFeature, 3.0f);
        p.Path(side.eye, true, kFeature, 1.5f);
        p.Dot(side.iris, 4.0f, kFeature);
    }
    const auto nose = FrontalNose();
    p.Path({nose[0], nose[1], nose[2], nose[3], nose[4]}, false, kFeature, 1.5f);
    const auto mouth = FrontalMouth(mouthOpen);
    if (mouthOpen) {
        p.Path({mouth[0], mouth[4], mouth[2], mouth[5]}, true, kMouthInside, 1.0f, true);
        p.Path({mouth[0], mouth[1], mouth[2], mouth[3]}, true, kFeature, 2.0f);
        p.Path({mouth[0], mouth[4], mouth[2], mouth[5]}, true, kFeature, 1.0f);
    } else {
        p.Path({mouth[0], mouth[1], mouth[2], mouth[3]}, true, kFeature, 2.0f);
        p.Path({mouth[0], {100, 147}, mouth[2]}, false, kFeature, 1.0f);
    }
}

// The face-point picture: every group's points, the marked part's bright.
void DrawFrontalPoints(Painter& p, bool mouthOpen, int marked)
{
    auto dots = [&](const std::vector<PointF>& points, Part part) {
        const bool on = marked < 0 || marked == part;
        for (PointF point : points)
            p.Dot(point, on ? 3.5f : 2.5f, on ? kMarked : kDimPoint);
    };
    dots(FrontalContour(), kContour);
    for (bool left : {true, false}) {
        const FrontalSide side = FrontalFeatures(left);
        dots(side.brow, left ? kLeftBrowEye : kRightBrowEye);
        dots(side.eye, left ? kLeftBrowEye : kRightBrowEye);
    }
    dots(FrontalNose(), kNoseMouth);
    dots(FrontalMouth(mouthOpen), kNoseMouth);
}

// ---- the profile, facing left ----

std::vector<PointF> ProfileLine()
{
    return {{118, 24}, {86, 40}, {78, 68}, {82, 82}, {58, 110}, {76, 120}, {72, 134},
            {80, 142}, {74, 150}, {80, 162}, {84, 176}, {112, 186}};
}

std::vector<PointF> ProfileEye() { return {{90, 88}, {98, 84}, {104, 88}, {98, 92}}; }
std::vector<PointF> ProfileBrow() { return {{86, 74}, {96, 70}, {106, 73}}; }
std::vector<PointF> ProfileNose() { return {{82, 82}, {70, 96}, {58, 110}, {70, 118}, {80, 116}}; }
std::vector<PointF> ProfileMouth(bool open)
{
    if (open)
        return {{72, 134}, {86, 142}, {74, 152}, {80, 144}};
    return {{72, 134}, {86, 142}, {74, 150}};
}

void DrawProfileFace(Painter& p, bool mouthOpen)
{
    std::vector<PointF> outline = ProfileLine();
    if (mouthOpen) {
        outline[8] = {74, 152};
        outline[9] = {80, 164};
    }
    outline.push_back({150, 170});
    outline.push_back({160, 110});
    outline.push_back({150, 50});
    outline.push_back({136, 30});
    outline.push_back({118, 24});
    p.Path(outline, false, kLine, 2.0f);
    p.Path({{136, 92}, {144, 88}, {148, 104}, {140, 116}, {134, 108}}, true, kLine, 1.5f); // the ear
    p.Path(ProfileBrow(), false, kFeature, 3.0f);
    p.Path(ProfileEye(), true, kFeature, 1.5f);
    p.Dot({96, 88}, 3.0f, kFeature);
    if (mouthOpen)
        p.Path({{72, 134}, {86, 142}, {74, 152}}, true, kMouthInside, 1.0f, true);
    p.Path({{72, 134}, {86, 142}}, false, kFeature, 1.5f);
}

void DrawProfilePoints(Painter& p, bool mouthOpen, int marked)
{
    auto dots = [&](const std::vector<PointF>& points, Part part) {
        const bool on = marked < 0 || marked == part;
        for (PointF point : points)
            p.Dot(point, on ? 3.5f : 2.5f, on ? kMarked : kDimPoint);
    };
    std::vector<PointF> contour = ProfileLine();
    contour.erase(contour.begin() + 3, contour.begin() + 10); // the nose and lips are their own parts
    dots(contour, kContour);
    dots(ProfileBrow(), kLeftBrowEye);
    dots(ProfileEye(), kLeftBrowEye);
    dots(ProfileNose(), kNoseMouth);
    dots(ProfileMouth(mouthOpen), kNoseMouth);
}

// ---- the key-point strips ----

const std::array<PointF, 6> kFrontalKeyPoints{{{76, 86}, {124, 86}, {100, 120}, {80, 146}, {120, 146}, {100, 180}}};
const std::array<PointF, 6> kProfileKeyPoints{{{97, 88}, {82, 82}, {58, 110}, {86, 142}, {72, 134}, {84, 176}}};

void DrawKeyPointFrame(Painter& p, bool profile, int tip, bool lit)
{
    if (profile)
        DrawProfileFace(p, false);
    else
        DrawFrontalFace(p, false);
    const auto& points = profile ? kProfileKeyPoints : kFrontalKeyPoints;
    for (int i = 0; i < tip; ++i)
        p.Dot(points[std::size_t(i)], 3.0f, kPlaced);
    const PointF next = points[std::size_t(tip)];
    if (lit) {
        p.Ring(next, 10.0f, kLit, 2.0f);
        p.Dot(next, 5.0f, kLit);
    } else {
        p.Ring(next, 6.0f, kMarked, 2.0f);
    }
}

struct GUIDE_PICTURE {
    int id;
    bool profile;
    bool mouthOpen;
    int marked; // the part whose points are bright; -1 all
};
constexpr GUIDE_PICTURE kFacePictures[] = {
    {3002, false, false, -1},          {3003, false, true, -1},          {3004, false, false, kLeftBrowEye},
    {3005, false, false, kRightBrowEye}, {3006, false, false, kNoseMouth}, {3007, false, true, kNoseMouth},
    {3008, true, false, -1},           {3009, true, true, -1},           {3010, true, false, kLeftBrowEye},
    {3011, true, false, kNoseMouth},   {3012, true, true, kNoseMouth},
};
constexpr int kFrontalStrip = 3013;
constexpr int kProfileStrip = 3014;

} // namespace

const std::vector<BitmapSpec>& GuideBitmaps()
{
    static const std::vector<BitmapSpec> list = [] {
        std::vector<BitmapSpec> specs;
        for (const GUIDE_PICTURE& picture : kFacePictures)
            specs.push_back({picture.id, kFrame, kFrame});
        specs.push_back({kFrontalStrip, kFrame * kStripFrames, kFrame});
        specs.push_back({kProfileStrip, kFrame * kStripFrames, kFrame});
        return specs;
    }();
    return list;
}

bool IsGuideBitmap(int id) { return id >= 3002 && id <= kProfileStrip; }

bool DrawGuideBitmap(const BitmapSpec& spec, std::vector<std::uint8_t>& rows, std::uint32_t stride)
{
    std::vector<std::uint8_t> pixels(std::size_t(spec.width) * spec.height * 4, 0);
    std::unique_ptr<platform::gfx::Factory> factory;
    std::shared_ptr<platform::gfx::RenderTarget> target;
    const platform::gfx::PixelBuffer buffer{pixels.data(), static_cast<std::uint32_t>(spec.width),
                                            static_cast<std::uint32_t>(spec.height),
                                            static_cast<std::uint32_t>(spec.width) * 4};
    if (!IsGuideBitmap(spec.id) || Failed(platform::gfx::CreateFactory(factory)) ||
        Failed(factory->CreateBitmapRenderTarget(buffer, target)))
        return false;
    target->BeginDraw();
    target->Clear(kBackground);
    if (spec.id == kFrontalStrip || spec.id == kProfileStrip) {
        for (int frame = 0; frame < kStripFrames; ++frame) {
            Painter p(*target, *factory, float(frame * kFrame));
            DrawKeyPointFrame(p, spec.id == kProfileStrip, frame / 2, frame % 2 == 1);
        }
    } else {
        for (const GUIDE_PICTURE& picture : kFacePictures) {
            if (picture.id != spec.id)
                continue;
            Painter p(*target, *factory, 0);
            if (picture.profile) {
                DrawProfileFace(p, picture.mouthOpen);
                DrawProfilePoints(p, picture.mouthOpen, picture.marked);
            } else {
                DrawFrontalFace(p, picture.mouthOpen);
                DrawFrontalPoints(p, picture.mouthOpen, picture.marked);
            }
        }
    }
    if (Failed(target->EndDraw()))
        return false;
    // Opaque throughout: the premultiplied colour is the colour.
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            const std::uint8_t* from = &pixels[(std::size_t(y) * spec.width + x) * 4];
            std::uint8_t* to = &rows[std::size_t(y) * stride + std::size_t(x) * 3];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    return true;
}

} // namespace uipictures
