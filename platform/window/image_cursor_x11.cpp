#include "platform/window/image_cursor_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>
#ifdef MORVANE_HAVE_XCURSOR
#include <X11/Xcursor/Xcursor.h>
#endif

#include <cstring>
#include <vector>

#include "platform/window/image_cursor.h"

namespace platform {
namespace {

std::uint32_t PixelAt(const CURSOR_IMAGE& image, int x, int y)
{
    std::uint32_t value;
    std::memcpy(&value, &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4], 4);
    return value; // little-endian B, G, R, A bytes: 0xAARRGGBB
}

#ifdef MORVANE_HAVE_XCURSOR
Cursor ThroughXcursor(Display* display, const CURSOR_IMAGE& image)
{
    XcursorImage* xi = XcursorImageCreate(image.width, image.height);
    if (!xi)
        return 0;
    xi->xhot = static_cast<XcursorDim>(image.hotX);
    xi->yhot = static_cast<XcursorDim>(image.hotY);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            xi->pixels[y * image.width + x] = PixelAt(image, x, y);
    const Cursor cursor = XcursorImageLoadCursor(display, xi);
    XcursorImageDestroy(xi);
    return cursor;
}
#endif

Cursor ThroughRender(Display* display, const CURSOR_IMAGE& image)
{
    int eventBase = 0, errorBase = 0;
    if (!XRenderQueryExtension(display, &eventBase, &errorBase))
        return 0;
    XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardARGB32);
    if (!format)
        return 0;
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(image.width),
                                        static_cast<unsigned>(image.height), 32);
    XImage* ximage = XCreateImage(display, nullptr, 32, ZPixmap, 0, nullptr, static_cast<unsigned>(image.width),
                                  static_cast<unsigned>(image.height), 32, image.width * 4);
    if (!ximage) {
        XFreePixmap(display, pixmap);
        return 0;
    }
    std::vector<char> data(static_cast<std::size_t>(image.width) * image.height * 4);
    ximage->data = data.data();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            XPutPixel(ximage, x, y, PixelAt(image, x, y));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, ximage, 0, 0, 0, 0, static_cast<unsigned>(image.width),
              static_cast<unsigned>(image.height));
    XFreeGC(display, gc);
    ximage->data = nullptr; // ours, not Xlib's
    XDestroyImage(ximage);
    const Picture picture = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
    const Cursor cursor = XRenderCreateCursor(display, picture, static_cast<unsigned>(image.hotX),
                                              static_cast<unsigned>(image.hotY));
    XRenderFreePicture(display, picture);
    XFreePixmap(display, pixmap);
    return cursor;
}

// Two colours: shown where alpha is at least half, white where the pixel is light.
Cursor ThroughBitmaps(Display* display, const CURSOR_IMAGE& image)
{
    const int rowBytes = (image.width + 7) / 8;
    std::vector<char> shape(static_cast<std::size_t>(rowBytes) * image.height), mask(shape.size());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = PixelAt(image, x, y);
            const unsigned a = p >> 24;
            if (a < 128)
                continue;
            const unsigned light = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            const std::size_t at = static_cast<std::size_t>(y) * rowBytes + x / 8;
            mask[at] = static_cast<char>(mask[at] | (1 << (x % 8)));
            if (light * 2 > a * 3)
                shape[at] = static_cast<char>(shape[at] | (1 << (x % 8)));
        }
    const Window root = DefaultRootWindow(display);
    const auto w = static_cast<unsigned>(image.width), h = static_cast<unsigned>(image.height);
    const Pixmap source = XCreateBitmapFromData(display, root, shape.data(), w, h);
    const Pixmap maskPixmap = XCreateBitmapFromData(display, root, mask.data(), w, h);
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    const Cursor cursor = XCreatePixmapCursor(display, source, maskPixmap, &white, &black,
                                              static_cast<unsigned>(image.hotX), static_cast<unsigned>(image.hotY));
    XFreePixmap(display, source);
    XFreePixmap(display, maskPixmap);
    return cursor;
}

} // namespace

unsigned long CreateX11ImageCursor(_XDisplay* display, HCURSOR handle)
{
    CURSOR_IMAGE image;
    if (!display || !GetCursorImage(handle, image))
        return 0;
    Cursor cursor = 0;
#ifdef MORVANE_HAVE_XCURSOR
    cursor = ThroughXcursor(display, image);
#endif
    if (!cursor)
        cursor = ThroughRender(display, image);
    if (!cursor)
        cursor = ThroughBitmaps(display, image);
    return cursor;
}

} // namespace platform
