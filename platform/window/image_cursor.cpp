#include "platform/window/image_cursor.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace platform {
namespace {

// Above every shape number of LoadCursor, and still an int for the display's cursor call.
constexpr HCURSOR kFirstImageCursor = 0x10000000;
constexpr HCURSOR kLastImageCursor = 0x7FFFFFFF;
constexpr int kLargest = 1024;

struct Registry {
    std::mutex mutex;
    std::map<HCURSOR, CURSOR_IMAGE> cursors;
    HCURSOR next = kFirstImageCursor;
};

Registry& Cursors()
{
    static Registry registry;
    return registry;
}

} // namespace

HCURSOR CreateCursorFromImage(const std::uint8_t* pixels, int width, int height, int stride, int hotX, int hotY)
{
    if (!pixels || width < 1 || height < 1 || width > kLargest || height > kLargest || stride < width * 4)
        return 0;
    CURSOR_IMAGE image;
    image.width = width;
    image.height = height;
    image.hotX = std::clamp(hotX, 0, width - 1);
    image.hotY = std::clamp(hotY, 0, height - 1);
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * width * 4],
                    pixels + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width) * 4);
    Registry& r = Cursors();
    std::lock_guard<std::mutex> hold(r.mutex);
    if (r.next > kLastImageCursor)
        return 0;
    const HCURSOR handle = r.next++;
    r.cursors.emplace(handle, std::move(image));
    return handle;
}

bool DestroyImageCursor(HCURSOR cursor)
{
    Registry& r = Cursors();
    std::lock_guard<std::mutex> hold(r.mutex);
    return r.cursors.erase(cursor) == 1;
}

bool IsImageCursor(HCURSOR cursor)
{
    Registry& r = Cursors();
    std::lock_guard<std::mutex> hold(r.mutex);
    return r.cursors.count(cursor) == 1;
}

bool GetCursorImage(HCURSOR cursor, CURSOR_IMAGE& out)
{
    Registry& r = Cursors();
    std::lock_guard<std::mutex> hold(r.mutex);
    const auto found = r.cursors.find(cursor);
    if (found == r.cursors.end())
        return false;
    out = found->second;
    return true;
}

std::size_t ImageCursorCountForTesting()
{
    Registry& r = Cursors();
    std::lock_guard<std::mutex> hold(r.mutex);
    return r.cursors.size();
}

} // namespace platform
