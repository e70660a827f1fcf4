// Reads an X screen dump (xwd) of the program in face-point fitting and prints
// "markers <count> <left> <top> <right> <bottom>": how many pixels have the face point
// markers' and outlines' green (green well above red and blue) and the box they span. With
// "lowest" after the file it prints "lowest <x> <y>": the lowest such pixel (the middle of
// the lowest row's run), where the chin's point lies.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/window_x11/xwd_image.h"

int main(int argc, char** argv)
{
    const bool lowest = argc == 3 && std::string(argv[2]) == "lowest";
    if (argc != 2 && !lowest) {
        std::cerr << "usage: document_x11_check <xwd file> [lowest]\n";
        return 2;
    }
    xwd::Image screen;
    if (!xwd::Read(argv[1], screen))
        return 4;
    long count = 0;
    std::uint32_t runLeft = 0, runRight = 0; // the green run of the lowest row
    std::uint32_t left = screen.width, top = screen.height, right = 0, bottom = 0;
    for (std::uint32_t y = 0; y < screen.height; ++y)
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            const std::uint32_t v = screen.At(x, y);
            const int r = int(v >> 16), g = int((v >> 8) & 0xFF), bl = int(v & 0xFF);
            if (g >= 80 && g >= r + 40 && g >= bl + 40) {
                ++count;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                if (y + 1 > bottom) {
                    runLeft = x;
                    bottom = y + 1;
                }
                if (y + 1 == bottom)
                    runRight = x;
            }
        }
    if (lowest) {
        if (count == 0)
            return 1;
        std::printf("lowest %u %u\n", (runLeft + runRight) / 2, bottom - 1);
        return 0;
    }
    std::printf("markers %ld %u %u %u %u\n", count, count ? left : 0, count ? top : 0, right, bottom);
    return 0;
}
