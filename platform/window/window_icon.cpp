#include "platform/window/window_icon.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/window/backend.h"
#include "platform/window/window.h"

namespace platform {

namespace {

struct Icons {
    std::mutex mutex;
    std::map<HWND, ICONBITS> byWindow;
};

Icons& AllIcons()
{
    static auto* icons = new Icons; // lives until the process ends
    return *icons;
}

} // namespace

bool SetWindowIcon(HWND window, int width, int height, const std::uint8_t* premultipliedBgra, int stride)
{
    if (!IsWindow(window) || width <= 0 || height <= 0 || !premultipliedBgra || stride < width * 4)
        return false;
    ICONBITS bits;
    bits.width = width;
    bits.height = height;
    bits.stride = width * 4;
    bits.pixels.resize(std::size_t(bits.stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* from = premultipliedBgra + std::size_t(y) * stride + std::size_t(x) * 4;
            std::uint8_t* to = &bits.pixels[std::size_t(y) * bits.stride + std::size_t(x) * 4];
            const unsigned alpha = from[3];
            for (int c = 0; c < 3; ++c)
                to[c] = alpha ? static_cast<std::uint8_t>(std::min(255u, (from[c] * 255u + alpha / 2) / alpha)) : 0;
            to[3] = from[3];
        }
    {
        Icons& icons = AllIcons();
        std::lock_guard<std::mutex> hold(icons.mutex);
        // Windows that are gone leave the table as icons are set.
        for (auto it = icons.byWindow.begin(); it != icons.byWindow.end();)
            it = IsWindow(it->first) ? std::next(it) : icons.byWindow.erase(it);
        icons.byWindow[window] = bits;
    }
    Backend().TopLevelIcon(window, bits);
    return true;
}

bool GetWindowIcon(HWND window, ICONBITS& out)
{
    Icons& icons = AllIcons();
    std::lock_guard<std::mutex> hold(icons.mutex);
    auto found = icons.byWindow.find(window);
    if (found == icons.byWindow.end() || !IsWindow(window))
        return false;
    out = found->second;
    return true;
}

} // namespace platform
