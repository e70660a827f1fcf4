#include "imageview/tool_cursor.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/gfx/factory.h"
#include "platform/window/image_cursor.h"

namespace CVCTRL::IMGWND_TOOL {
namespace {

platform::gfx::Factory* SharedFactory()
{
    static std::unique_ptr<platform::gfx::Factory> factory = [] {
        std::unique_ptr<platform::gfx::Factory> made;
        platform::gfx::CreateFactory(made);
        return made;
    }();
    return factory.get();
}

// The open hand: '#' outline, '.' palm, anything else transparent.
constexpr const char* kOpenHand[] = {
    "                                ",
    "                                ",
    "           ##                   ",
    "        ## #..###               ",
    "       #..##..#..#              ",
    "       #..##..#..# #            ",
    "        #..#..#..##.#           ",
    "        #..#..#..#..#           ",
    "      ## #.......#..#           ",
    "     #..##..........#           ",
    "     #...#.........#            ",
    "      #............#            ",
    "       #...........#            ",
    "       #..........#             ",
    "        #.........#             ",
    "         #.......#              ",
    "         #.......#              ",
    "         #########              ",
};

} // namespace

HCURSOR DrawnCursor(int size, const std::function<void(platform::gfx::RenderTarget&)>& draw)
{
    platform::gfx::Factory* factory = SharedFactory();
    if (!factory || size < 1 || size > 1024)
        return 0;
    const auto side = static_cast<std::uint32_t>(size);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4, 0);
    std::shared_ptr<platform::gfx::RenderTarget> target;
    if (Failed(factory->CreateBitmapRenderTarget({pixels.data(), side, side, side * 4}, target)))
        return 0;
    target->BeginDraw();
    target->Clear({0, 0, 0, 0});
    draw(*target);
    if (Failed(target->EndDraw()))
        return 0;
    return platform::CreateCursorFromImage(pixels.data(), size, size, size * 4, size / 2, size / 2);
}

void DestroyDrawnCursor(HCURSOR& cursor)
{
    if (cursor && cursor != OpenHandCursor())
        platform::DestroyImageCursor(cursor);
    cursor = 0;
}

void DrawToolLine(platform::gfx::RenderTarget& dc, platform::gfx::PointF a, platform::gfx::PointF b,
                  const platform::gfx::SolidColorBrush& brush, float width)
{
    platform::gfx::Factory* factory = SharedFactory();
    std::shared_ptr<platform::gfx::PathGeometry> path;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (!factory || Failed(factory->CreatePathGeometry(path)) || Failed(path->Open(sink)))
        return;
    sink->BeginFigure(a, platform::gfx::FigureBegin::Hollow);
    sink->AddLine(b);
    sink->EndFigure(platform::gfx::FigureEnd::Open);
    if (Succeeded(sink->Close()))
        dc.DrawGeometry(*path, brush, width);
}

void DrawDashedCircle(platform::gfx::RenderTarget& dc, platform::gfx::PointF centre, float radius, int dashes,
                      const platform::gfx::SolidColorBrush& brush, float width)
{
    platform::gfx::Factory* factory = SharedFactory();
    std::shared_ptr<platform::gfx::StrokeStyle> style;
    platform::gfx::StrokeStyleProperties round;
    round.startCap = round.endCap = round.dashCap = platform::gfx::CapStyle::Round;
    std::shared_ptr<platform::gfx::PathGeometry> path;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (!factory || dashes < 1 || Failed(factory->CreateStrokeStyle(round, style)) ||
        Failed(factory->CreatePathGeometry(path)) || Failed(path->Open(sink)))
        return;
    const double step = 2.0 * M_PI / dashes;
    const auto at = [&](double angle) {
        return platform::gfx::PointF{centre.x + radius * static_cast<float>(std::cos(angle)),
                                     centre.y + radius * static_cast<float>(std::sin(angle))};
    };
    for (int i = 0; i < dashes; ++i) {
        const double from = i * step, to = from + step / 2.0;
        sink->BeginFigure(at(from), platform::gfx::FigureBegin::Hollow);
        sink->AddArc({at(to), {radius, radius}, 0.0f, platform::gfx::SweepDirection::Clockwise,
                      platform::gfx::ArcSize::Small});
        sink->EndFigure(platform::gfx::FigureEnd::Open);
    }
    if (Succeeded(sink->Close()))
        dc.DrawGeometry(*path, brush, width, style.get());
}

HCURSOR OpenHandCursor()
{
    static const HCURSOR cursor = [] {
        constexpr int kSide = 32;
        std::vector<std::uint8_t> pixels(kSide * kSide * 4, 0);
        for (int y = 0; y < static_cast<int>(std::size(kOpenHand)); ++y)
            for (int x = 0; kOpenHand[y][x]; ++x) {
                const char c = kOpenHand[y][x];
                if (c != '#' && c != '.')
                    continue;
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kSide + x) * 4];
                const std::uint8_t v = c == '#' ? 0 : 255;
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        return platform::CreateCursorFromImage(pixels.data(), kSide, kSide, kSide * 4, 10, 12);
    }();
    return cursor;
}

} // namespace CVCTRL::IMGWND_TOOL
