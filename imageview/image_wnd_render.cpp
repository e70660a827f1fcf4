// The image view on screen: its drawing resources, the display cache and the per-paint image
// drawing through the display chain.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <cstring>

#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "foundation/wic_pixel_formats.h"
#include "imageprocess/color_transforms.h"
#include "imageprocess/d2d_device.h"
#include "imageprocess/d2d_dither_effect.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/d2d_fill_color_threshold_effect.h"
#include "imageprocess/d2d_raw_exposure_effect.h"
#include "imageview/image_wnd.h"
#include "uiframework/color_scheme.h"

namespace CVCTRL {

namespace {

constexpr const char* kCreateSource = "CVCTRL::CImageWnd::CreateDeviceResources";
constexpr const char* kConvertSource = "CVCTRL::CImageWnd::ConvertForRender";
constexpr const char* kPrepareSource = "CVCTRL::CImageWnd::PrepareDispCacheBitmap";
constexpr const char* kColorSource = "CVCTRL::CImageWnd::SetDisplayColorContext";
constexpr const char* kMaskSource = "CVCTRL::CImageWnd::PrepareTransMask";
// The light squares of the chequered pattern; the dark ones take scheme entry 1.
constexpr ColorF kLightBlock{0.85f, 0.85f, 0.85f, 1.0f};

HRESULT Report(const char* source, HRESULT hr, const char* step)
{
    ReportError(source, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), step);
    return hr;
}

// Makes an effect of a custom class, registering the class on the first refusal.
template <class Kind>
HRESULT MakeCustomEffect(platform::gfx::DrawingContext& context, const GUID& classId,
                         std::shared_ptr<platform::gfx::Effect>& effect)
{
    if (Succeeded(platform::gfx::CreateEffect(context, classId, effect)))
        return S_OK;
    Kind::Register(ImageProcess::D2D::CreateD2DFactory(), Kind::Bindings());
    return platform::gfx::CreateEffect(context, classId, effect);
}

int RoundUp512(int value) { return (value + 511) / 512 * 512; }

// Where a conversion reads and writes: the cache's (or drawing bitmap's) rows and the source's,
// the source pixel at (offsetX, offsetY) landing on the rows' pixel (0, 0).
struct COPY_ROWS {
    unsigned char* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    const unsigned char* source = nullptr;
    std::ptrdiff_t sourceStride = 0;
    int sourceWidth = 0;
    int channels = 0;
    int bytesPerPixel = 0;
    int offsetX = 0;
    int offsetY = 0;
};

// Copies pixels [left, right) of rows [top, bottom): every cache pixel gets the source
// pixel's components in their stored order (blue, green, red, then the fourth when there is
// one; grey three times for one channel) and a fourth at its maximum. Three- and four-channel
// pixels go 16 bytes at a time through one byte shuffle while the 16 bytes read lie inside the
// source row; the rest one by one, a 3-channel pixel read as three components, so that no
// read passes the row's last pixel.
template <class T>
void CopyRows(const COPY_ROWS& c, int left, int right, int top, int bottom)
{
    constexpr T opaque = static_cast<T>(~T{0});
    constexpr int size = static_cast<int>(sizeof(T));
    constexpr int step = 16 / (4 * size); // pixels per 16 bytes written
    const bool packed = (c.channels == 3 || c.channels == 4) && c.bytesPerPixel == c.channels * size;
    alignas(16) std::int8_t order[16];
    alignas(16) std::uint8_t fourth[16];
    for (int i = 0; i < 16; ++i) {
        const int pixel = i / (4 * size), component = i % (4 * size) / size, byte = i % size;
        order[i] = static_cast<std::int8_t>(component < 3 ? pixel * c.channels * size + component * size + byte : -1);
        fourth[i] = component == 3 ? 0xFF : 0;
    }
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(order));
    const __m128i alpha = _mm_load_si128(reinterpret_cast<const __m128i*>(fourth));
    // The last x whose 16-byte read stays inside the source row.
    const int lastVector =
        packed ? c.sourceWidth - c.offsetX - (16 + c.bytesPerPixel - 1) / c.bytesPerPixel : left - 1;
    for (int y = top; y < bottom; ++y) {
        T* out = reinterpret_cast<T*>(c.pixels + y * c.stride) + left * 4;
        const unsigned char* row = c.source + (y + c.offsetY) * c.sourceStride;
        int x = left;
        for (; x + step <= right && x <= lastVector; x += step, out += 4 * step) {
            const __m128i in = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(row + static_cast<std::ptrdiff_t>(x + c.offsetX) * c.bytesPerPixel));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(in, shuffle), alpha));
        }
        for (; x < right; ++x, out += 4) {
            const T* in = reinterpret_cast<const T*>(row + static_cast<std::ptrdiff_t>(x + c.offsetX) * c.bytesPerPixel);
            if (c.channels >= 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            } else {
                out[0] = out[1] = out[2] = in[0];
            }
            out[3] = opaque;
        }
    }
}

void CopyRowsOf(const COPY_ROWS& c, int left, int right, int top, int bottom)
{
    if (c.bytesPerPixel / c.channels == 2)
        CopyRows<std::uint16_t>(c, left, right, top, bottom);
    else
        CopyRows<std::uint8_t>(c, left, right, top, bottom);
}

bool CopyWorker(std::int32_t /*stripNumber*/, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, std::int32_t, unsigned char*, std::int32_t widthB, std::int32_t, std::int32_t channelsB,
                std::int32_t bytesPerPixelB, std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX,
                std::int32_t offsetY, void*, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const COPY_ROWS copy{job->pixels, job->stride, pixelsB, strideB, widthB, channelsB, bytesPerPixelB, offsetX, offsetY};
    const IntRect& strip = job->strip;
    CopyRowsOf(copy, strip.left, strip.right, strip.top, strip.bottom);
    return true;
}

} // namespace

HRESULT CImageWnd::CreateDeviceResources()
{
    using namespace ImageProcess::D2D;
    if (HRESULT hr = CD2DBaseWnd::CreateDeviceResources(); Failed(hr))
        return Report(kCreateSource, hr, "super");
    HRESULT hr = device.d2dDevice ? device.d2dDevice->CreateDeviceContext(m_drawingContext) : E_UNEXPECTED;
    if (Succeeded(hr))
        hr = m_dispRenderer.CreateDeviceResources(m_drawingContext);
    if (Failed(hr))
        return Report(kCreateSource, hr, "dispRenderer");
    m_dispRenderer.GetScaleEffect()->SetValue(platform::gfx::kScaleInterpolationMode, std::uint32_t{0});

    hr = MakeCustomEffect<RawExposureEffect>(*m_drawingContext, CLSID_RawExposureEffect, m_rawExposureEffect);
    if (Failed(hr))
        return Report(kCreateSource, hr, "effDispProc");
    m_dispRenderer.AddEffect(m_rawExposureEffect);
    hr = MakeCustomEffect<FillColorThresholdEffect>(*m_drawingContext, CLSID_FillColorThresholdEffect,
                                                    m_thresholdEffect);
    if (Failed(hr))
        return Report(kCreateSource, hr, "effDispProc");

    // The markers are pure sRGB red and blue, expressed in the working space the display
    // images are in.
    float markers[2][3] = {{1, 0, 0}, {0, 0, 1}};
    if (const ImageProcess::ColorProfile::TRANSFORM_ENTRY* toWorking =
            ImageProcess::ColorProfile::SRGBToCameraRGB)
        ImageProcess::ColorProfile::Transforms::TransformRows(toWorking, ImageProcess::ColorProfile::SLOT_RGB_FLOAT,
                                                              markers, markers, 2, 1, sizeof markers);
    ColorF hi, lo;
    ClampColorF(hi, markers[0][0], markers[0][1], markers[0][2], 1.0f);
    ClampColorF(lo, markers[1][0], markers[1][1], markers[1][2], 1.0f);
    const float colorHi[4] = {hi.r, hi.g, hi.b, 1.0f}, colorLo[4] = {lo.r, lo.g, lo.b, 1.0f};
    m_thresholdEffect->SetValue(FILL_COLOR_THRESHOLD_PROP_COLOR_HI, colorHi);
    m_thresholdEffect->SetValue(FILL_COLOR_THRESHOLD_PROP_COLOR_LO, colorLo);
    m_dispRenderer.AddEffect(m_thresholdEffect);

    if (hr = m_toolRenderer.CreateDeviceResources(m_drawingContext); Failed(hr))
        return Report(kCreateSource, hr, "toolBmpRenderer");
    hr = platform::gfx::CreateEffect(*m_drawingContext, platform::gfx::kScaleEffect, m_maskScale);
    if (Succeeded(hr))
        hr = platform::gfx::CreateEffect(*m_drawingContext, platform::gfx::kAlphaMaskEffect, m_maskEffect);
    if (Succeeded(hr))
        hr = platform::gfx::CreateEffect(*m_drawingContext, platform::gfx::kChequerEffect, m_blocksEffect);
    if (Failed(hr))
        return Report(kCreateSource, hr, "mask");
    m_maskScale->SetValue(platform::gfx::kScaleInterpolationMode, std::uint32_t{0});
    m_maskScale->SetValue(platform::gfx::kScaleBorderMode, std::uint32_t{1});

    // Chains made again after a lost device convert as before.
    const DISPLAY_CONTEXT* display = GetContextInUse();
    SetDisplayColorContext(display && display->profile ? &display->profile->colorContext : nullptr);

    if (m_image)
        WalkTools(kToolEventDraw, Walk::Broadcast, [](IImageWndTool* tool) {
            tool->CreateDeviceResources();
            return 0;
        });
    return S_OK;
}

void CImageWnd::DiscardDeviceResources()
{
    WalkTools(kToolEventDraw, Walk::Broadcast, [](IImageWndTool* tool) {
        tool->DiscardDeviceResources();
        return 0;
    });
    m_dispRenderer.DiscardDeviceResources();
    m_toolRenderer.DiscardDeviceResources();
    m_blocksEffect.reset();
    m_maskBitmap.reset();
    m_maskScale.reset();
    m_maskEffect.reset();
    m_dispBitmap.reset();
    m_rawExposureEffect.reset();
    m_thresholdEffect.reset();
    m_drawingContext.reset();
    CD2DBaseWnd::DiscardDeviceResources();
}

void CImageWnd::FreeDisplayCache()
{
    // The chains hold the bitmaps as their inputs: they let go first, so that the pixels go
    // now and not when the next photo's first bitmap replaces them.
    m_dispRenderer.SetBitmap(nullptr);
    if (m_maskScale)
        m_maskScale->SetInput(0, nullptr);
    if (m_maskEffect)
        m_maskEffect->SetInput(1, nullptr);
    m_dispBitmap.reset();
    m_maskBitmap.reset();
    m_dispCache.Release();
}

void CImageWnd::OnColorContextChanged(const CWICColorContext* displayContext)
{
    SetDisplayColorContext(displayContext);
}

void CImageWnd::SetDisplayColorContext(const CWICColorContext* displayContext)
{
    // The renderers keep their own references; they never change the contexts they are given.
    auto* display = displayContext && displayContext->object ? const_cast<CWICColorContext*>(displayContext) : nullptr;
    CWICColorContext* image = m_colorContext.object ? &m_colorContext : nullptr;
    try {
        if (HRESULT hr = m_dispRenderer.SetColorContextsFromWIC(display, image); Failed(hr))
            Report(kColorSource, hr, "dispRenderer");
        if (HRESULT hr = m_toolRenderer.SetColorContextsFromWIC(display, nullptr); Failed(hr))
            Report(kColorSource, hr, "toolBmpRenderer");
    } catch (HRESULT hr) {
        // A context the drawing layer refuses was reported where it was made; the chains keep
        // what they had, and nothing leaves the message loop.
        Report(kColorSource, hr, "color context");
    }
}

bool CImageWnd::ConvertForRender(const int region[4], const CImageDataInfo& source, const int* part)
{
    return ConvertForRender(region, source, part, false);
}

bool CImageWnd::ConvertForRender(const int region[4], const CImageDataInfo& source, const int* part, bool direct,
                                 bool deferred)
{
    CFunctionTimeCost timing("CVCTRL::CImageWnd::ConvertForRender");
    const int bytesPerChannel = source.bytesPerChannel == 2 ? 2 : 1;
    const int w = region[2], h = region[3];
    if (w <= 0 || h <= 0 || region[0] < 0 || region[1] < 0 || region[0] + w > source.width ||
        region[1] + h > source.height)
        return false;
    const bool fits = m_dispCache.object && static_cast<int>(m_dispCache.width) >= w &&
                      static_cast<int>(m_dispCache.height) >= h &&
                      static_cast<int>(m_dispCache.bitsPerPixel / 8 / 4) == bytesPerChannel;
    if (!fits) {
        m_dispBitmap.reset();
        const HRESULT hr = m_dispCache.Create(RoundUp512(w), RoundUp512(h),
                                              bytesPerChannel == 1 ? GUID_WICPixelFormat32bppPRGBA
                                                                   : GUID_WICPixelFormat64bppPRGBA);
        if (Failed(hr)) {
            Report(kConvertSource, hr, "create cache");
            return false;
        }
        ++m_dispCacheBuilds;
    }
    const int whole[4] = {0, 0, w, h};
    const int* p = part ? part : whole;
    if (p[0] < 0 || p[1] < 0 || p[2] <= 0 || p[3] <= 0 || p[0] + p[2] > w || p[1] + p[3] > h)
        return false;
    COPY_ROWS copy;
    copy.source = source.GetData();
    copy.sourceStride = source.stride;
    copy.sourceWidth = source.width;
    copy.channels = source.channels;
    copy.bytesPerPixel = source.channels * bytesPerChannel;
    copy.offsetX = region[0];
    copy.offsetY = region[1];
    // Straight into the drawing bitmap when it has the cache's layout: no second copy, and the
    // rows are written on the threads that draw them next.
    if (direct && DispBitmapMatchesCache()) {
        platform::gfx::MappedRect mapped;
        if (Failed(m_dispBitmap->Map(mapped)))
            return false;
        copy.pixels = mapped.bits;
        copy.stride = mapped.pitch;
        const platform::gfx::RectL rows{p[0], p[1], p[0] + p[2], p[1] + p[3]};
        const int left = p[0], right = p[0] + p[2];
        if (deferred)
            return Succeeded(m_dispBitmap->DeferRows(
                rows, [copy, left, right](std::int32_t top, std::int32_t bottom) {
                    CopyRowsOf(copy, left, right, top, bottom);
                }));
        return Succeeded(m_dispBitmap->WriteRows(
            rows, [&](std::int32_t top, std::int32_t bottom) { CopyRowsOf(copy, left, right, top, bottom); }));
    }
    CWICLockedBitmapData lock;
    if (HRESULT hr = m_dispCache.LockRect(lock); Failed(hr)) {
        Report(kConvertSource, hr, "lock cache");
        return false;
    }
    unsigned char* at = lock.data + static_cast<std::ptrdiff_t>(p[1]) * lock.stride +
                        static_cast<std::ptrdiff_t>(p[0]) * 4 * bytesPerChannel;
    return RunTiledBuffers(CopyWorker, p[2], p[3], bytesPerChannel, static_cast<std::int32_t>(lock.stride), at,
                           source.width, source.height, source.channels, bytesPerChannel, source.stride,
                           const_cast<unsigned char*>(source.GetData()), region[0] + p[0], region[1] + p[1]);
}

platform::gfx::PixelFormat CImageWnd::DispBitmapFormat() const
{
    return m_dispCache.bitsPerPixel > 32 ? platform::gfx::PixelFormat::R16G16B16A16Unorm
                                         : platform::gfx::PixelFormat::R8G8B8A8Unorm;
}

bool CImageWnd::DispBitmapMatchesCache() const
{
    const auto format = DispBitmapFormat();
    return m_dispBitmap && m_dispCache.object && m_dispBitmap->GetPixelSize().width == m_dispCache.width &&
           m_dispBitmap->GetPixelSize().height == m_dispCache.height && m_dispBitmap->GetPixelFormat() == format;
}

bool CImageWnd::PrepareDispCacheBitmap(const int region[4], const CImageDataInfo& source, const int* part,
                                       bool deferred)
{
    if (!m_drawingContext)
        return false;
    // A bitmap of the cache's layout is written in place; a new one is made from the cache.
    if (!ConvertForRender(region, source, part, true, deferred))
        return false;
    if (DispBitmapMatchesCache())
        return true;
    const auto format = DispBitmapFormat();
    m_dispBitmap.reset();
    const HRESULT hr =
        platform::gfx::CreateBitmapFromWicBitmap(*m_drawingContext, AsBitmapSource(m_dispCache), &format, m_dispBitmap);
    if (Failed(hr)) {
        m_dispBitmap.reset();
        Report(kPrepareSource, hr, "create display cache");
        return false;
    }
    ++m_dispBitmapBuilds;
    return true;
}

bool CImageWnd::ZoomedCopiesReady()
{
    return m_zoomCacheReady.IsSet() && m_zoomedImage.IsValid() && m_zoomedImage.width == m_zoomedWidth &&
           m_zoomedImage.height == m_zoomedHeight;
}

CImageWnd::RENDER_PLAN CImageWnd::PlanRender(bool ready) const
{
    RENDER_PLAN plan;
    const double s = m_scale;
    const double fx = m_viewRect[0], fy = m_viewRect[1], fw = m_viewRect[2], fh = m_viewRect[3];
    int* r = plan.region;
    int* d = plan.destination;
    d[0] = m_originX;
    d[1] = m_originY;
    d[2] = m_visibleWidth;
    d[3] = m_visibleHeight;
    const bool original = m_showOriginal.load() != 0;
    if (m_zoomedOut && ready) {
        plan.source = &m_zoomedImage;
        if (original)
            plan.source = m_zoomedOriginal.IsValid() ? &m_zoomedOriginal : &m_zoomedPreviewSource;
        plan.mask = m_zoomedMask.IsValid() ? &m_zoomedMask : nullptr;
        r[0] = m_cacheOffsetX;
        r[1] = m_cacheOffsetY;
        r[2] = m_visibleWidth;
        r[3] = m_visibleHeight;
    } else if (!m_zoomedOut) {
        plan.source = m_image;
        if (original)
            plan.source = m_original ? m_original : m_previewSource;
        plan.mask = m_mask;
        if (s == 1.0) {
            r[0] = static_cast<int>(std::nearbyint(fx));
            r[1] = static_cast<int>(std::nearbyint(fy));
            r[2] = static_cast<int>(std::nearbyint(fw));
            r[3] = static_cast<int>(std::nearbyint(fh));
        } else {
            // The view rectangle is kept in floats: at the right or bottom edge its far side
            // can land a hair past the image, and a region one pixel too large draws nothing.
            r[0] = static_cast<int>(std::floor(fx));
            r[1] = static_cast<int>(std::floor(fy));
            r[2] = std::min(static_cast<int>(std::ceil(fx + fw)), m_imageWidth) - r[0];
            r[3] = std::min(static_cast<int>(std::ceil(fy + fh)), m_imageHeight) - r[1];
            d[0] = m_originX - static_cast<int>(std::nearbyint((fx - std::trunc(fx)) * s));
            d[1] = m_originY - static_cast<int>(std::nearbyint((fy - std::trunc(fy)) * s));
            d[2] = static_cast<int>(std::nearbyint(r[2] * s));
            d[3] = static_cast<int>(std::nearbyint(r[3] * s));
        }
    } else {
        plan.source = &m_smallImage;
        plan.mask = m_mask && m_smallMask.IsValid() ? &m_smallMask : nullptr;
        const double t = m_smallScale;
        r[0] = static_cast<int>(std::floor(fx * t));
        r[1] = static_cast<int>(std::floor(fy * t));
        r[2] = std::clamp(static_cast<int>(std::nearbyint(fw * t)), 1, std::max(1, m_smallImage.width - r[0]));
        r[3] = std::clamp(static_cast<int>(std::nearbyint(fh * t)), 1, std::max(1, m_smallImage.height - r[1]));
    }
    return plan;
}

bool CImageWnd::RegionPartUnder(const RENDER_PLAN& plan, const RECT& client, int part[4]) const
{
    const int* r = plan.region;
    const int* d = plan.destination;
    if (r[2] <= 0 || r[3] <= 0 || d[2] <= 0 || d[3] <= 0)
        return false;
    RECT shown;
    if (!IntersectRect(shown, client, {d[0], d[1], d[0] + d[2], d[1] + d[3]}))
        return false;
    const double sx = static_cast<double>(r[2]) / d[2], sy = static_cast<double>(r[3]) / d[3];
    const int left = std::max(0, static_cast<int>(std::floor((shown.left - d[0]) * sx)) - 1);
    const int top = std::max(0, static_cast<int>(std::floor((shown.top - d[1]) * sy)) - 1);
    const int right = std::min(r[2], static_cast<int>(std::ceil((shown.right - d[0]) * sx)) + 1);
    const int bottom = std::min(r[3], static_cast<int>(std::ceil((shown.bottom - d[1]) * sy)) + 1);
    if (right <= left || bottom <= top)
        return false;
    part[0] = left;
    part[1] = top;
    part[2] = right - left;
    part[3] = bottom - top;
    return true;
}

bool CImageWnd::ClientRectOf(const RENDER_PLAN& plan, const CImageDataInfo* image, const RECT& pixels,
                             RECT& client) const
{
    const int* r = plan.region;
    const int* d = plan.destination;
    if (!image || plan.source != image || r[2] <= 0 || r[3] <= 0)
        return false;
    const double sx = static_cast<double>(d[2]) / r[2], sy = static_cast<double>(d[3]) / r[3];
    client = {static_cast<int>(std::floor(d[0] + (pixels.left - r[0]) * sx)) - 1,
              static_cast<int>(std::floor(d[1] + (pixels.top - r[1]) * sy)) - 1,
              static_cast<int>(std::ceil(d[0] + (pixels.right - r[0]) * sx)) + 1,
              static_cast<int>(std::ceil(d[1] + (pixels.bottom - r[1]) * sy)) + 1};
    return true;
}

void CImageWnd::RenderImage(platform::gfx::RenderTarget* dc, int /*width*/, int /*height*/, const UI_METRICS* metrics,
                            const COLOR_SCHEME* scheme)
{
    using namespace ImageProcess::D2D;
    if (!m_image || !m_dispRenderer.GetOutput() || !m_rawExposureEffect || !m_thresholdEffect)
        return;
    const bool ready = ZoomedCopiesReady();
    std::optional<life_read_write_lock> zoomedRead;
    if (m_zoomedOut && ready)
        zoomedRead.emplace(m_zoomCacheLock, true);
    const RENDER_PLAN plan = PlanRender(ready);
    const CImageDataInfo* source = plan.source;
    const int* r = plan.region;
    const int* d = plan.destination;
    // Only what the paint updates is converted and uploaded; the chain itself runs inside
    // the paint's clip.
    int part[4];
    if (!source || !source->IsValid() || d[2] <= 0 || d[3] <= 0 || !RegionPartUnder(plan, m_paintUpdate, part) ||
        !PrepareDispCacheBitmap(r, *source, part, true))
        return;
    // The source's rows go into the bitmap as the chain's strips read them, still in cache
    // when the chain converts them; what the drawing did not read is copied when it is done.
    struct FlushWhenDrawn {
        platform::gfx::Bitmap* bitmap;
        ~FlushWhenDrawn() { bitmap->FlushRows(); }
    } flush{m_dispBitmap.get()};

    // Raw exposure stays in the chain even when off: it puts the cache's blue-green-red
    // components in red-green-blue order. The clipping markers, with nothing to do unless
    // asked for, stay out of it.
    m_rawExposureEffect->SetValue(RAW_EXPOSURE_PROP_ENABLED, std::uint32_t{0});
    m_dispRenderer.SetEffectActive(m_thresholdEffect.get(), m_clipWarning != 0);
    const float offset[2] = {static_cast<float>(r[0]), static_cast<float>(r[1])};
    const float size[2] = {static_cast<float>(source->width), static_cast<float>(source->height)};
    m_dispRenderer.GetDitherEffect()->SetValue(DITHER_PROP_OFFSET_IN_SRC, offset);
    m_dispRenderer.GetDitherEffect()->SetValue(DITHER_PROP_SRC_SIZE, size);
    m_dispRenderer.GetDitherEffect()->SetValue(DITHER_PROP_ENABLED,
                                               std::uint32_t{source->bytesPerChannel > 1 ? 1u : 0u});
    m_thresholdEffect->SetValue(FILL_COLOR_THRESHOLD_PROP_THRESHOLD_LO, (m_clipWarning & 1) ? 1.0f / 255.0f : 0.0f);
    m_thresholdEffect->SetValue(FILL_COLOR_THRESHOLD_PROP_THRESHOLD_HI, (m_clipWarning & 2) ? 254.0f / 255.0f : 1.0f);

    const platform::gfx::RectF df{static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[0] + d[2]),
                                  static_cast<float>(d[1] + d[3])};
    if (!plan.mask) {
        dc->PushAxisAlignedClip(df, platform::gfx::AntialiasMode::Aliased);
        m_dispRenderer.SetBitmap(m_dispBitmap);
        m_dispRenderer.SetScale(static_cast<float>(d[2]) / static_cast<float>(r[2]),
                                static_cast<float>(d[3]) / static_cast<float>(r[3]));
        dc->DrawImage(*m_dispRenderer.GetOutput(), {df.left, df.top}, platform::gfx::InterpolationMode::NearestNeighbor);
        dc->PopAxisAlignedClip();
        // The bitmap is at least the region's size, so its scaled picture reaches past the
        // destination on every side, and raw exposure makes it opaque.
        m_paintCovered = {d[0], d[1], d[0] + d[2], d[1] + d[3]};
    } else if (!RenderMasked(dc, plan, df, part, metrics, scheme)) {
        return;
    }
    // The whole image drawn from the pixels the preview writes into: the screen shows them,
    // and the next preview need only repaint what it changes.
    RECT shown, updated;
    if (source == (m_zoomedOut ? &m_zoomedImage : m_image) &&
        IntersectRect(shown, m_paintCovered, {0, 0, clientSize.cx, clientSize.cy}) &&
        IntersectRect(updated, shown, m_paintUpdate) && updated == shown)
        m_repaintWhole = false;
}

bool CImageWnd::RenderMasked(platform::gfx::RenderTarget* dc, const RENDER_PLAN& plan, const platform::gfx::RectF& df,
                             const int part[4], const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    using namespace platform::gfx;
    const int* r = plan.region;
    const int* d = plan.destination;
    if (!m_maskScale || !m_maskEffect || !m_blocksEffect || Failed(PrepareTransMask(plan.mask, r, part)))
        return false;
    PrepareTransBlocks(metrics, scheme);
    // The mask is scaled exactly as the image, so that each drawn pixel takes the mask of the
    // image pixel it shows.
    const float scale[2] = {static_cast<float>(d[2]) / static_cast<float>(r[2]),
                            static_cast<float>(d[3]) / static_cast<float>(r[3])};
    m_maskScale->SetValue(kScaleScale, scale);
    m_maskScale->SetInput(0, m_maskBitmap);
    m_dispRenderer.SetBitmap(m_dispBitmap);
    m_dispRenderer.SetScale(scale[0], scale[1]);
    m_maskEffect->SetInput(0, m_dispRenderer.GetOutput());
    // One to one (and zoomed out onto the zoomed copies) the mask is read as it is.
    if (scale[0] == 1.0f && scale[1] == 1.0f)
        m_maskEffect->SetInput(1, m_maskBitmap);
    else
        m_maskEffect->SetInput(1, m_maskScale);
    m_blocksEffect->SetInput(0, m_maskEffect);
    dc->PushAxisAlignedClip(df, AntialiasMode::Aliased);
    dc->DrawImage(*m_blocksEffect, {df.left, df.top}, InterpolationMode::NearestNeighbor);
    dc->PopAxisAlignedClip();
    m_paintCovered = {d[0], d[1], d[0] + d[2], d[1] + d[3]};
    return true;
}

HRESULT CImageWnd::PrepareTransMask(const CImageDataInfo* mask, const int region[4], const int part[4])
{
    using namespace platform::gfx;
    if (!mask || !mask->IsValid() || !m_drawingContext)
        return E_INVALIDARG;
    const int l = region[0] + part[0], t = region[1] + part[1], w = part[2], h = part[3];
    if (w <= 0 || h <= 0 || l < 0 || t < 0 || l + w > mask->width || t + h > mask->height || mask->channels != 1 ||
        mask->bytesPerChannel != 1)
        return E_INVALIDARG;
    const SizeU size{m_dispCache.width, m_dispCache.height};
    if (!m_maskBitmap || m_maskBitmap->GetPixelSize().width != size.width ||
        m_maskBitmap->GetPixelSize().height != size.height)
        m_maskBitmap = std::make_shared<Bitmap>(size, PixelFormat::A8Unorm);
    const RectL rect{part[0], part[1], part[0] + w, part[1] + h};
    const HRESULT hr = m_maskBitmap->CopyFromMemory(&rect, mask->GetData() + static_cast<std::ptrdiff_t>(t) * mask->stride + l,
                                                    static_cast<std::uint32_t>(mask->stride));
    if (Failed(hr))
        return Report(kMaskSource, hr, "Update bitmap");
    return S_OK;
}

void CImageWnd::PrepareTransBlocks(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    using namespace platform::gfx;
    const int b = std::max(1, metrics ? metrics->ScaleX(m_blockSize) : m_blockSize);
    // Both colours as an 8-bit target holds them, so that they are drawn exactly.
    const auto opaque = [](const ColorF& c) {
        const auto byte = [](float v) { return static_cast<float>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)) / 255.0f; };
        return std::array<float, 4>{byte(c.r), byte(c.g), byte(c.b), 1.0f};
    };
    const ColorF dark = scheme && scheme->entries.size() > 1 ? scheme->entries[1] : ColorF{1, 1, 1, 1};
    const float size = static_cast<float>(b);
    m_blocksEffect->SetValue(kChequerCellSize, size);
    m_blocksEffect->SetValue(kChequerLightColor, opaque(kLightBlock));
    m_blocksEffect->SetValue(kChequerDarkColor, opaque(dark));
    // Anchored to the image's top-left corner, so that it scrolls with it.
    const float offset[2] = {static_cast<float>(-m_viewRect[0] * m_scale), static_cast<float>(-m_viewRect[1] * m_scale)};
    m_blocksEffect->SetValue(kChequerOffset, offset);
}

} // namespace CVCTRL
