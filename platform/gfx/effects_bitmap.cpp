#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/gfx/effects.h"
#include "platform/gfx/effects_internal.h"

namespace platform::gfx {

using namespace effects_internal;

namespace {

std::uint32_t BytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::A8Unorm: return 1;
    case PixelFormat::B8G8R8A8Unorm:
    case PixelFormat::R8G8B8A8Unorm: return 4;
    case PixelFormat::R16G16B16A16Unorm: return 8;
    case PixelFormat::R32G32B32A32Float: return 16;
    }
    return 0;
}

bool LayoutOf(platform::PixelFormat source, PixelFormat& layout)
{
    switch (source) {
    case platform::PixelFormat::Format32bppPBGRA: layout = PixelFormat::B8G8R8A8Unorm; return true;
    case platform::PixelFormat::Format32bppPRGBA: layout = PixelFormat::R8G8B8A8Unorm; return true;
    case platform::PixelFormat::Format64bppPRGBA: layout = PixelFormat::R16G16B16A16Unorm; return true;
    case platform::PixelFormat::Format128bppPRGBAFloat: layout = PixelFormat::R32G32B32A32Float; return true;
    default: return false;
    }
}

} // namespace

// Rows waiting to be written, in bands: each band pending, being written or written.
struct Bitmap::DeferredRows {
    enum : std::uint8_t { kPending, kWriting, kWritten };
    RectL rect;
    std::function<void(std::int32_t, std::int32_t)> write;
    std::int32_t bandRows = 1;
    std::vector<std::atomic<std::uint8_t>> bands;
};

Bitmap::~Bitmap() = default;

HRESULT Bitmap::DeferRows(const RectL& rect, std::function<void(std::int32_t, std::int32_t)> write)
{
    FlushRows();
    if (IsEmpty(rect) || !write || rect.left < 0 || rect.top < 0 || rect.right > static_cast<std::int32_t>(size_.width) ||
        rect.bottom > static_cast<std::int32_t>(size_.height))
        return E_INVALIDARG;
    auto deferred = std::make_unique<DeferredRows>();
    deferred->rect = rect;
    deferred->write = std::move(write);
    // A band for each strip a drawing of that width works on.
    deferred->bandRows = StripRows(rect.right - rect.left);
    deferred->bands = std::vector<std::atomic<std::uint8_t>>(
        static_cast<std::size_t>((rect.bottom - rect.top + deferred->bandRows - 1) / deferred->bandRows));
    for (auto& band : deferred->bands)
        band.store(DeferredRows::kPending, std::memory_order_relaxed);
    deferred_ = std::move(deferred);
    return S_OK;
}

void Bitmap::WriteDeferred(std::int32_t top, std::int32_t bottom) const
{
    DeferredRows& d = *deferred_;
    top = std::max(top, d.rect.top);
    bottom = std::min(bottom, d.rect.bottom);
    if (bottom <= top)
        return;
    const std::int32_t first = (top - d.rect.top) / d.bandRows, last = (bottom - 1 - d.rect.top) / d.bandRows;
    for (std::int32_t b = first; b <= last; ++b) {
        std::atomic<std::uint8_t>& band = d.bands[static_cast<std::size_t>(b)];
        std::uint8_t expected = DeferredRows::kPending;
        if (band.compare_exchange_strong(expected, DeferredRows::kWriting, std::memory_order_acquire)) {
            const std::int32_t y0 = d.rect.top + b * d.bandRows;
            d.write(y0, std::min(d.rect.bottom, y0 + d.bandRows));
            band.store(DeferredRows::kWritten, std::memory_order_release);
            continue;
        }
        // Another strip's thread is writing the band: it is a strip's worth of rows.
        while (band.load(std::memory_order_acquire) != DeferredRows::kWritten)
            std::this_thread::yield();
    }
}

void Bitmap::FlushRows()
{
    if (!deferred_)
        return;
    const DeferredRows& d = *deferred_;
    ForEachStrip(0, static_cast<std::int32_t>(d.bands.size()), 1,
                 [&](std::int32_t b0, std::int32_t b1) {
                     WriteDeferred(d.rect.top + b0 * d.bandRows, std::min(d.rect.bottom, d.rect.top + b1 * d.bandRows));
                 });
    deferred_.reset();
}

Bitmap::Bitmap(SizeU size, PixelFormat format)
    : size_(size), format_(format), bytesPerPixel_(BytesPerPixel(format)),
      pixels_(static_cast<std::size_t>(size.width) * size.height * BytesPerPixel(format))
{
}

HRESULT Bitmap::CopyFromMemory(const RectL* rect, const void* data, std::uint32_t stride)
{
    FlushRows();
    const RectL whole{0, 0, static_cast<std::int32_t>(size_.width), static_cast<std::int32_t>(size_.height)};
    const RectL area = rect ? *rect : whole;
    if (!data || IsEmpty(area) || area.left < 0 || area.top < 0 || area.right > whole.right ||
        area.bottom > whole.bottom)
        return E_INVALIDARG;
    const std::size_t rowBytes = static_cast<std::size_t>(area.right - area.left) * bytesPerPixel_;
    if (stride < rowBytes)
        return E_INVALIDARG;
    const auto* from = static_cast<const std::uint8_t*>(data);
    const std::size_t ownStride = static_cast<std::size_t>(size_.width) * bytesPerPixel_;
    // A frame's upload is megabytes: rows of about 1 MiB go to the worker threads side by side.
    const auto rows = static_cast<std::int32_t>(std::max<std::size_t>(1, (std::size_t{1} << 20) / rowBytes));
    ForEachStrip(area.top, area.bottom, rows, [&](std::int32_t y0, std::int32_t y1) {
        for (std::int32_t y = y0; y < y1; ++y)
            std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * ownStride +
                            static_cast<std::size_t>(area.left) * bytesPerPixel_,
                        from + static_cast<std::size_t>(y - area.top) * stride, rowBytes);
    });
    return S_OK;
}

HRESULT Bitmap::Map(MappedRect& mapped)
{
    FlushRows();
    mapped.pitch = static_cast<std::uint32_t>(size_.width * bytesPerPixel_);
    mapped.bits = pixels_.data();
    return mapped.bits ? S_OK : E_FAIL;
}

HRESULT Bitmap::WriteRows(const RectL& rect, const std::function<void(std::int32_t, std::int32_t)>& write)
{
    FlushRows();
    if (IsEmpty(rect) || rect.left < 0 || rect.top < 0 || rect.right > static_cast<std::int32_t>(size_.width) ||
        rect.bottom > static_cast<std::int32_t>(size_.height))
        return E_INVALIDARG;
    // Strips of about 1 MiB of the bitmap's rows, as an upload's.
    const std::size_t rowBytes = static_cast<std::size_t>(rect.right - rect.left) * bytesPerPixel_;
    const auto rows = static_cast<std::int32_t>(std::max<std::size_t>(1, (std::size_t{1} << 20) / rowBytes));
    ForEachStrip(rect.top, rect.bottom, rows, write);
    return S_OK;
}

HRESULT Bitmap::Prepare(int) { return S_OK; }

RectL Bitmap::Bounds() const
{
    return {0, 0, static_cast<std::int32_t>(size_.width), static_cast<std::int32_t>(size_.height)};
}

void Bitmap::Render(const RectL& rect, float* pixels, std::size_t stride) const
{
    if (deferred_)
        WriteDeferred(rect.top, rect.bottom);
    const RectL inside = Intersect(rect, Bounds());
    const std::size_t ownStride = static_cast<std::size_t>(size_.width) * bytesPerPixel_;
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
        float* out = pixels + static_cast<std::size_t>(y - rect.top) * stride;
        const std::size_t width = static_cast<std::size_t>(rect.right - rect.left);
        if (IsEmpty(inside) || y < inside.top || y >= inside.bottom) {
            std::fill(out, out + width * 4, 0.0f);
            continue;
        }
        std::fill(out, out + static_cast<std::size_t>(inside.left - rect.left) * 4, 0.0f);
        std::fill(out + static_cast<std::size_t>(inside.right - rect.left) * 4, out + width * 4, 0.0f);
        float* o = out + static_cast<std::size_t>(inside.left - rect.left) * 4;
        const std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * ownStride;
        const std::int32_t n = inside.right - inside.left;
        switch (format_) {
        case PixelFormat::B8G8R8A8Unorm: {
            const std::uint8_t* s = row + static_cast<std::size_t>(inside.left) * 4;
            for (std::int32_t i = 0; i < n; ++i) {
                o[4 * i + 0] = s[4 * i + 2] * (1.0f / 255.0f);
                o[4 * i + 1] = s[4 * i + 1] * (1.0f / 255.0f);
                o[4 * i + 2] = s[4 * i + 0] * (1.0f / 255.0f);
                o[4 * i + 3] = s[4 * i + 3] * (1.0f / 255.0f);
            }
            break;
        }
        case PixelFormat::R8G8B8A8Unorm: {
            const std::uint8_t* s = row + static_cast<std::size_t>(inside.left) * 4;
            for (std::int32_t i = 0; i < 4 * n; ++i)
                o[i] = s[i] * (1.0f / 255.0f);
            break;
        }
        case PixelFormat::R16G16B16A16Unorm: {
            std::uint16_t s[256];
            const std::uint8_t* from = row + static_cast<std::size_t>(inside.left) * 8;
            for (std::int32_t done = 0; done < 4 * n; done += 256) {
                const std::int32_t count = std::min(256, 4 * n - done);
                std::memcpy(s, from + static_cast<std::size_t>(done) * 2, static_cast<std::size_t>(count) * 2);
                for (std::int32_t i = 0; i < count; ++i)
                    o[done + i] = s[i] * (1.0f / 65535.0f);
            }
            break;
        }
        case PixelFormat::R32G32B32A32Float:
            std::memcpy(o, row + static_cast<std::size_t>(inside.left) * 16, static_cast<std::size_t>(n) * 16);
            break;
        case PixelFormat::A8Unorm: {
            const std::uint8_t* s = row + inside.left;
            for (std::int32_t i = 0; i < n; ++i) {
                o[4 * i] = o[4 * i + 1] = o[4 * i + 2] = 0.0f;
                o[4 * i + 3] = s[i] * (1.0f / 255.0f);
            }
            break;
        }
        }
    }
}

void Bitmap::RenderAlpha(const RectL& rect, float* alpha, std::size_t stride) const
{
    if (format_ != PixelFormat::A8Unorm) {
        Image::RenderAlpha(rect, alpha, stride);
        return;
    }
    if (deferred_)
        WriteDeferred(rect.top, rect.bottom);
    const RectL inside = Intersect(rect, Bounds());
    const std::size_t width = static_cast<std::size_t>(rect.right - rect.left);
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
        float* out = alpha + static_cast<std::size_t>(y - rect.top) * stride;
        if (IsEmpty(inside) || y < inside.top || y >= inside.bottom) {
            std::fill(out, out + width, 0.0f);
            continue;
        }
        std::fill(out, out + (inside.left - rect.left), 0.0f);
        std::fill(out + (inside.right - rect.left), out + width, 0.0f);
        const std::uint8_t* s = pixels_.data() + static_cast<std::size_t>(y) * size_.width + inside.left;
        float* o = out + (inside.left - rect.left);
        for (std::int32_t i = 0; i < inside.right - inside.left; ++i)
            o[i] = s[i] * (1.0f / 255.0f);
    }
}

HRESULT CreateBitmapFromWicBitmap(DrawingContext&, const std::shared_ptr<platform::BitmapSource>& source,
                                  const PixelFormat* format, std::shared_ptr<Bitmap>& bitmap)
{
    bitmap.reset();
    if (!source)
        return E_INVALIDARG;
    std::uint32_t width = 0, height = 0;
    platform::PixelFormat sourceFormat;
    HRESULT hr = source->GetSize(width, height);
    if (Succeeded(hr))
        hr = source->GetPixelFormat(sourceFormat);
    if (Failed(hr))
        return hr;
    PixelFormat layout;
    if (!LayoutOf(sourceFormat, layout))
        return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
    if (format) {
        if (BytesPerPixel(*format) != BytesPerPixel(layout))
            return E_INVALIDARG;
        layout = *format;
    }
    if (width == 0 || height == 0)
        return E_INVALIDARG;
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * height * BytesPerPixel(layout);
    if (bytes >= (1ull << 32))
        return E_OUTOFMEMORY;
    auto made = std::make_shared<Bitmap>(SizeU{width, height}, layout);
    hr = source->CopyPixels(nullptr, width * BytesPerPixel(layout), static_cast<std::uint32_t>(bytes),
                            made->pixels_.data());
    if (Failed(hr))
        return hr;
    bitmap = std::move(made);
    return S_OK;
}

HRESULT CreateColorContextFromWicColorContext(DrawingContext&, const platform::ColorContext& wicContext,
                                              std::shared_ptr<ColorContext>& colorContext)
{
    colorContext.reset();
    std::uint32_t size = 0;
    HRESULT hr = wicContext.GetProfileBytes(0, nullptr, size);
    if (Failed(hr))
        return hr;
    std::vector<std::uint8_t> bytes(size);
    hr = wicContext.GetProfileBytes(size, bytes.data(), size);
    if (Failed(hr))
        return hr;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    const bool rgb = profile && cmsGetColorSpace(profile) == cmsSigRgbData;
    if (profile)
        cmsCloseProfile(profile);
    if (!rgb)
        return E_INVALIDARG;
    colorContext = std::make_shared<ColorContext>(std::move(bytes));
    return S_OK;
}

} // namespace platform::gfx
