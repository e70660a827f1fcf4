// Reads two X screen dumps of the program's main window, before and after a step change, and
// the window's place on the screen: "main_window_x11_check <before> <after> <x> <y> <width>
// <height>" prints "top <colours> right <changed> cell <colours> photo <colours>": the colours
// of the band under the menu bar (the top bar's buttons and step tabs), the thousandths of the
// right panel's pixels that changed (the step page that replaced the other), the colours of
// the photo browser's first cell at the bottom left, and the colours in the middle of the
// display area. Colours are counted at 4 bits a channel.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>

#include "tests/window_x11/xwd_image.h"

namespace {

struct Box {
    int left, top, right, bottom;
};

Box Clip(Box box, const xwd::Image& image)
{
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, int(image.width));
    box.bottom = std::min(box.bottom, int(image.height));
    return box;
}

std::size_t Colours(const xwd::Image& image, Box box)
{
    box = Clip(box, image);
    std::set<std::uint32_t> seen;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            seen.insert(image.At(x, y) & 0xF0F0F0);
    return seen.size();
}

long ChangedThousandths(const xwd::Image& a, const xwd::Image& b, Box box)
{
    box = Clip(box, a);
    long changed = 0, all = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            ++all;
            changed += (a.At(x, y) & 0xF0F0F0) != (b.At(x, y) & 0xF0F0F0);
        }
    return all ? changed * 1000 / all : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::cerr << "usage: main_window_x11_check <before xwd> <after xwd> <x> <y> <width> <height>\n";
        return 2;
    }
    xwd::Image before, after;
    if (!xwd::Read(argv[1], before) || !xwd::Read(argv[2], after) || before.width != after.width ||
        before.height != after.height)
        return 4;
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]), w = std::atoi(argv[5]), h = std::atoi(argv[6]);
    // At 96 DPI: the menu bar and the top bar take the first 90 pixels or so, the right panel
    // 300 pixels inside its 18-pixel bar, the photo browser the last 140 with its first cell
    // after the 18-pixel margin and the up-level arrows.
    const Box top{x + 20, y + 25, x + w - 20, y + 75};
    const Box right{x + w - 310, y + 120, x + w - 30, y + h - 170};
    const Box cell{x + 20, y + h - 120, x + 140, y + h - 25};
    const Box photo{x + w / 2 - 150, y + h / 2 - 100, x + w / 2 + 50, y + h / 2};
    std::printf("top %zu right %ld cell %zu photo %zu\n", Colours(after, top), ChangedThousandths(before, after, right),
                Colours(after, cell), Colours(after, photo));
    return 0;
}
