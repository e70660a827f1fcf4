#include "platform/window/icons.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/gfx/factory.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/render_target.h"
#include "platform/window/gdiplus.h"
#include "platform/window/system_metrics.h"

namespace platform {

struct IconObject {
    ICONBITS bits;
    bool shared = false;
};

namespace {

std::mutex g_foldersMutex;
std::vector<std::string> g_testFolders;
bool g_testFoldersSet = false;

std::vector<std::filesystem::path> ThemeFolders()
{
    {
        std::lock_guard<std::mutex> hold(g_foldersMutex);
        if (g_testFoldersSet)
            return {g_testFolders.begin(), g_testFolders.end()};
    }
    std::vector<std::filesystem::path> folders;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
        folders.emplace_back(std::filesystem::path(home) / "icons");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = list.find(':', start);
        const std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty())
            folders.emplace_back(std::filesystem::path(folder) / "icons");
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return folders;
}

const char* ThemeName(int id)
{
    switch (id) {
    case SIID_HELP: return "dialog-question";
    case SIID_WARNING: return "dialog-warning";
    case SIID_INFO: return "dialog-information";
    case SIID_ERROR: return "dialog-error";
    default: return nullptr;
    }
}

// Straight-alpha pixels of a PNG file; nothing when it cannot be read.
std::optional<ICONBITS> ReadPng(const std::filesystem::path& path)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    std::optional<ICONBITS> out;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        ICONBITS bits;
        bits.width = cairo_image_surface_get_width(surface);
        bits.height = cairo_image_surface_get_height(surface);
        bits.stride = bits.width * 4;
        bits.pixels.resize(static_cast<std::size_t>(bits.stride) * static_cast<std::size_t>(bits.height));
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < bits.height; ++y) {
            for (int x = 0; x < bits.width; ++x) {
                std::uint32_t argb;
                std::memcpy(&argb, data + y * stride + x * 4, 4);
                const std::uint32_t a = argb >> 24;
                std::uint8_t* p = bits.pixels.data() + y * bits.stride + x * 4;
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t v = (argb >> (8 * c)) & 0xFF; // premultiplied
                    p[c] = static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (v * 255 + a / 2) / a) : 0);
                }
                p[3] = static_cast<std::uint8_t>(a);
            }
        }
        out = std::move(bits);
    }
    cairo_surface_destroy(surface);
    return out;
}

// The theme's picture of that name, nearest at or above the size (else the largest).
std::optional<ICONBITS> FindThemePicture(const char* name, int size)
{
    std::optional<std::filesystem::path> best;
    int bestSize = 0;
    for (const std::filesystem::path& folder : ThemeFolders()) {
        const std::filesystem::path theme = folder / "Adwaita";
        std::error_code error;
        if (!std::filesystem::is_directory(theme, error))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(theme, error)) {
            const std::string dir = entry.path().filename().string();
            const int side = std::atoi(dir.c_str());
            if (side <= 0 || dir != std::to_string(side) + "x" + std::to_string(side))
                continue;
            for (const char* context : {"legacy", "status"}) {
                const std::filesystem::path file = entry.path() / context / (std::string(name) + ".png");
                if (!std::filesystem::is_regular_file(file, error))
                    continue;
                const bool better = !best || (bestSize < size ? side > bestSize : side >= size && side < bestSize);
                if (better) {
                    best = file;
                    bestSize = side;
                }
            }
        }
        if (best)
            break;
    }
    if (!best)
        return std::nullopt;
    std::optional<ICONBITS> picture = ReadPng(*best);
    if (!picture || (picture->width == size && picture->height == size))
        return picture;
    ICONBITS scaled;
    scaled.width = scaled.height = size;
    scaled.stride = size * 4;
    scaled.pixels.assign(static_cast<std::size_t>(scaled.stride) * size, 0);
    gdiplus::ScaleBicubic(picture->pixels.data(), picture->width, picture->height, picture->stride,
                          scaled.pixels.data(), size, size, scaled.stride);
    return scaled;
}

// A drawn stand-in: a round badge (a triangle for warnings) with a white mark.
ICONBITS DrawPicture(int id, int size)
{
    ICONBITS bits;
    bits.width = bits.height = size;
    bits.stride = size * 4;
    bits.pixels.assign(static_cast<std::size_t>(bits.stride) * size, 0);
    gfx::PixelBuffer buffer{bits.pixels.data(), std::uint32_t(size), std::uint32_t(size), std::uint32_t(bits.stride)};
    gfx::RenderTarget target(buffer);
    const float s = float(size);
    gfx::ColorF badge{0.11f, 0.45f, 0.85f, 1.0f};
    if (id == IDI_HAND)
        badge = {0.82f, 0.16f, 0.16f, 1.0f};
    else if (id == IDI_EXCLAMATION)
        badge = {0.96f, 0.70f, 0.05f, 1.0f};
    const gfx::SolidColorBrush fill(badge), white({1.0f, 1.0f, 1.0f, 1.0f});
    target.BeginDraw();
    if (id == IDI_EXCLAMATION) {
        auto triangle = std::make_shared<gfx::PathGeometry>();
        std::shared_ptr<gfx::GeometrySink> sink;
        if (Succeeded(triangle->Open(sink))) {
            sink->BeginFigure({s / 2, s * 0.06f}, gfx::FigureBegin::Filled);
            const gfx::PointF corners[] = {{s * 0.97f, s * 0.92f}, {s * 0.03f, s * 0.92f}};
            sink->AddLines(corners, 2);
            sink->EndFigure(gfx::FigureEnd::Closed);
            sink->Close();
            target.FillGeometry(*triangle, fill);
        }
    } else {
        target.FillEllipse({{s / 2, s / 2}, s * 0.47f, s * 0.47f}, fill);
    }
    const float bar = s * 0.11f;
    if (id == IDI_HAND) {
        target.FillRectangle({s * 0.25f, s / 2 - bar / 2, s * 0.75f, s / 2 + bar / 2}, white);
    } else if (id == IDI_QUESTION) {
        target.DrawEllipse({{s / 2, s * 0.38f}, s * 0.14f, s * 0.12f}, white, bar);
        target.FillRectangle({s / 2 - bar / 2, s * 0.5f, s / 2 + bar / 2, s * 0.62f}, white);
        target.FillEllipse({{s / 2, s * 0.75f}, bar * 0.7f, bar * 0.7f}, white);
    } else if (id == IDI_EXCLAMATION) {
        target.FillRectangle({s / 2 - bar / 2, s * 0.32f, s / 2 + bar / 2, s * 0.66f}, white);
        target.FillEllipse({{s / 2, s * 0.78f}, bar * 0.7f, bar * 0.7f}, white);
    } else {
        target.FillEllipse({{s / 2, s * 0.28f}, bar * 0.7f, bar * 0.7f}, white);
        target.FillRectangle({s / 2 - bar / 2, s * 0.42f, s / 2 + bar / 2, s * 0.76f}, white);
    }
    target.EndDraw();
    // The target's pixels are premultiplied; icons keep straight alpha.
    for (std::size_t i = 0; i + 3 < bits.pixels.size(); i += 4) {
        const std::uint32_t a = bits.pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            bits.pixels[i + c] =
                static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (bits.pixels[i + c] * 255u + a / 2) / a) : 0);
    }
    return bits;
}

} // namespace

void SetIconThemeFoldersForTesting(const std::vector<std::string>& folders)
{
    std::lock_guard<std::mutex> hold(g_foldersMutex);
    g_testFolders = folders;
    g_testFoldersSet = !folders.empty();
}

HRESULT SHGetStockIconInfo(int id, UINT flags, SHSTOCKICONINFO& info)
{
    info.hIcon = nullptr;
    const char* name = ThemeName(id);
    if (!name)
        return E_INVALIDARG;
    if (!(flags & SHGSI_ICON))
        return S_OK;
    std::optional<ICONBITS> picture = FindThemePicture(name, GetSystemMetrics(SM_CXICON));
    if (!picture)
        return E_FAIL;
    info.hIcon = new IconObject{std::move(*picture), false};
    return S_OK;
}

HICON LoadIcon(int id)
{
    if (id != IDI_HAND && id != IDI_QUESTION && id != IDI_EXCLAMATION && id != IDI_ASTERISK)
        return nullptr;
    static std::mutex mutex;
    static auto* drawn = new std::vector<std::pair<std::pair<int, int>, IconObject*>>; // lives until the process ends
    const int size = GetSystemMetrics(SM_CXICON);
    std::lock_guard<std::mutex> hold(mutex);
    for (const auto& [key, icon] : *drawn)
        if (key == std::make_pair(id, size))
            return icon;
    auto* icon = new IconObject{DrawPicture(id, size), true};
    drawn->push_back({{id, size}, icon});
    return icon;
}

bool DestroyIcon(HICON icon)
{
    if (!icon || icon->shared)
        return false;
    delete icon;
    return true;
}

bool GetIconBits(HICON icon, ICONBITS& out)
{
    if (!icon)
        return false;
    out = icon->bits;
    return true;
}

} // namespace platform
