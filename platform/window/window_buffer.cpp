#include "platform/window/window_buffer.h"

#include <cstring>

#include "platform/window/backend.h"
#include "platform/window/window_internal.h"

namespace platform {

using namespace window_internal;

namespace {

// Callers hold the mutex. Keeps what fits of the old pixels when the size changes.
std::shared_ptr<BackBuffer> SizedBuffer(WindowData& top)
{
    const auto width = static_cast<std::uint32_t>(std::max(0, top.Width()));
    const auto height = static_cast<std::uint32_t>(std::max(0, top.Height()));
    if (top.buffer && top.buffer->width == width && top.buffer->height == height)
        return top.buffer;
    auto buffer = std::make_shared<BackBuffer>();
    buffer->width = width;
    buffer->height = height;
    buffer->pixels.assign(std::size_t{width} * height * 4, 0);
    if (top.buffer) {
        const std::uint32_t rows = std::min(height, top.buffer->height);
        const std::uint32_t bytes = std::min(width, top.buffer->width) * 4;
        for (std::uint32_t y = 0; y < rows; ++y)
            std::memcpy(&buffer->pixels[std::size_t{y} * width * 4], &top.buffer->pixels[std::size_t{y} * top.buffer->width * 4],
                        bytes);
    }
    top.buffer = buffer;
    return buffer;
}

} // namespace

bool GetWindowDrawingArea(HWND window, WindowDrawingArea& area)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return false;
    WindowData* top = s.TopLevelOf(w);
    auto buffer = SizedBuffer(*top);
    area.pixels = buffer->pixels.empty() ? nullptr : buffer->pixels.data();
    area.bufferWidth = buffer->width;
    area.bufferHeight = buffer->height;
    area.stride = buffer->width * 4;
    area.origin = s.OriginInTopLevel(w);
    area.size = {w->Width(), w->Height()};
    area.visible = VisibleParts(s, w);
    area.keep = buffer;
    return true;
}

void PresentWindowArea(HWND window, const RECT& area)
{
    HWND topHandle = 0;
    RECT shown{};
    BackBufferView view;
    std::shared_ptr<BackBuffer> keep;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return;
        WindowData* top = s.TopLevelOf(w);
        if (!top->buffer || !top->Visible())
            return;
        const POINT origin = s.OriginInTopLevel(w);
        const RECT bounds{0, 0, static_cast<int>(top->buffer->width), static_cast<int>(top->buffer->height)};
        if (!IntersectRect(shown, OffsetRect(area, origin.x, origin.y), bounds))
            return;
        topHandle = top->handle;
        keep = top->buffer;
        view = BackBufferView{keep->pixels.data(), keep->width, keep->height, keep->width * 4};
    }
    Backend().Present(topHandle, shown, view);
}

bool ReadBackBufferPixel(HWND topLevel, int x, int y, std::uint32_t& bgra)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(topLevel);
    if (!w || w->parent || !w->buffer || x < 0 || y < 0 || x >= static_cast<int>(w->buffer->width) ||
        y >= static_cast<int>(w->buffer->height))
        return false;
    std::memcpy(&bgra, &w->buffer->pixels[(std::size_t(y) * w->buffer->width + x) * 4], 4);
    return true;
}

} // namespace platform
