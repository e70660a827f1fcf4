// The image view: creation and destruction, the images it shows and its small copies, colour
// management settings, caption tags, the linked view and the navigators.
#include "imageview/image_wnd.h"

#include <algorithm>
#include <cmath>

#include "imageprocess/color_transforms.h"
#include "imageprocess/resize.h"
#include "imageview/navigator_ctrl.h"
#include "platform/window/window.h"

namespace CVCTRL {

namespace {

constexpr UINT kImgWndStyle = 0x56000000u; // visible child, clipping siblings and children
constexpr std::int64_t kViewColorIndex = 22;
constexpr std::int32_t kTagFontIndex = 2;
constexpr std::uint32_t kTagOneLine = 0x20;

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

bool SameSize(const CImageDataInfo* a, const CImageDataInfo* b)
{
    return a && b && a->width == b->width && a->height == b->height;
}

void TakeOverView(CImageWnd* view)
{
    view->SetZoom(kZoomFit, nullptr, nullptr);
    if (!view->m_navigationLocked) {
        view->m_navigationLocked = 1;
        view->NotifyNavigators(kNaviLocked);
    }
}

void GiveBackView(CImageWnd* view)
{
    if (view->m_navigationLocked) {
        view->m_navigationLocked = 0;
        view->NotifyNavigators(kNaviUnlocked);
    }
}

} // namespace

std::atomic<int> ZOOM_CACHE_REQUEST::live{0};

ZOOM_CACHE_REQUEST::ZOOM_CACHE_REQUEST(std::int32_t w, std::int32_t h, double s, std::int32_t preview)
    : width(w), height(h), scale(s), withPreview(preview)
{
    ++live;
}

ZOOM_CACHE_REQUEST::~ZOOM_CACHE_REQUEST() { --live; }

win32_lock CImageWnd::s_zoomBuildLock;

CImageWnd::CImageWnd()
{
    focusable = 1;
    SetImageWndToolViewHooks({&TakeOverView, &GiveBackView});
}

CImageWnd::~CImageWnd()
{
    // The window goes while this object's own destruction steps can still run.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
    StopPreviewThread();
    if (m_zoomCacheThread.Started()) {
        platform::PostThreadMessage(m_zoomCacheThread.Id(), platform::kQuitMessage, 0, 0);
        m_zoomCacheThread.Wait(-1);
        m_zoomCacheThread.Close();
    }
}

int CImageWnd::Margin() { return GetMetrics()->ScaleX(10); }

bool CImageWnd::Create(const RECT& rect, HWND parent, std::intptr_t id)
{
    const DISPLAY_CONTEXT* governing = GetDisplayContext(platform::appkit::CWnd::FromHandlePermanent(parent));
    const int margin = governing->metrics ? governing->metrics->ScaleX(10) : 10;
    RECT r = rect;
    r.right = std::max(r.right, r.left + 2 * margin + 1);
    r.bottom = std::max(r.bottom, r.top + 2 * margin + 1);
    return CreateWndEx(kImgWndStyle, 0, r, "ImgWnd", parent, id);
}

bool CImageWnd::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    if (colorIndex != kViewColorIndex || fontIndex != kTagFontIndex) {
        colorIndex = kViewColorIndex;
        fontIndex = kTagFontIndex;
        platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    if (!m_zoomCacheThread.Started())
        m_zoomCacheThread.Start([this] { return thdZoomedCaching(this); }, false, platform::kPriorityLowest);
    // A view without its zoom-cache thread would wait for ever on its first zoomed-out image.
    return m_zoomCacheThread.Started();
}

void CImageWnd::OnDestroyWnd()
{
    if (m_notifyNavigators)
        for (auto& [navigator, window] : NavigatorRegistry())
            if (navigator->m_view == this)
                navigator->m_view = nullptr;
    RemoveAllTools();
    ClearImage(true);
    if (m_linkedView && m_linkedView->m_linkedView == this)
        m_linkedView->m_linkedView = nullptr;
    m_linkedView = nullptr;
    StopPreviewThread();
    if (m_zoomCacheThread.Started()) {
        platform::PostThreadMessage(m_zoomCacheThread.Id(), platform::kQuitMessage, 0, 0);
        m_zoomCacheThread.Wait(-1);
        m_zoomCacheThread.Close();
    }
    CD2DBaseWnd::OnDestroyWnd();
}

void CImageWnd::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                               const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!m_image) {
        CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
        return;
    }
    {
        life_lock hold(m_imageLock);
        m_paintUpdate = update;
        m_paintCovered = {};
        RenderImage(dc, width, height, metrics, scheme);
        // The background goes round what the image covered (it is opaque there): up to four
        // bands of the update rectangle.
        RECT covered;
        if (!IntersectRect(covered, m_paintCovered, update)) {
            CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
        } else {
            const RECT bands[4] = {{update.left, update.top, update.right, covered.top},
                                   {update.left, covered.bottom, update.right, update.bottom},
                                   {update.left, covered.top, covered.left, covered.bottom},
                                   {covered.right, covered.top, update.right, covered.bottom}};
            for (const RECT& band : bands)
                if (!IsRectEmpty(band))
                    CD2DBaseWnd::FillBackground(dc, width, height, band, metrics, scheme);
        }
        platform::gfx::DrawingStateBlock state;
        dc->SaveDrawingState(state);
        WalkTools(kToolEventDraw, Walk::Broadcast, [&](IImageWndTool* tool) {
            tool->Draw(dc, width, height, update, metrics, scheme);
            return 0;
        });
        dc->RestoreDrawingState(state);
    }
    if (!m_showTags || !brush || !scheme || scheme->entries.size() <= static_cast<std::size_t>(m_tagTextColor))
        return;
    // Half-transparent boxes over the image and the overlays, the text centred in them.
    constexpr std::uint32_t kTagTextFlags = 37;
    for (const auto* tags : {&m_tagsLeft, &m_tagsRight})
        for (const TAGINFO& tag : *tags) {
            if (!tag.layout)
                continue;
            const platform::gfx::RectF box{tag.box[0], tag.box[1], tag.box[0] + tag.box[2], tag.box[1] + tag.box[3]};
            ColorF shade = scheme->entries[0];
            shade.a = 0.5f;
            brush->SetColor(shade);
            dc->FillRectangle(box, *brush);
            brush->SetColor(scheme->entries[static_cast<std::size_t>(m_tagTextColor)]);
            tag.layout->Draw(dc, tag.text.c_str(), static_cast<int>(tag.text.size()), kTagFontIndex, kTagTextFlags, box,
                             brush.get(), metrics, false);
        }
}

// ---- Images ----

bool CImageWnd::CopySourceRegion(CImageDataInfo& destination, const CImageDataInfo& source, int left, int top)
{
    if (!destination.IsValid() || !source.IsValid())
        return false;
    return source.CopyRect(destination, 0, 0, left, top, destination.width, destination.height);
}

bool CImageWnd::SetImage(CImageDataInfo* image, const CImageDataInfo* previewSource,
                         const CImageDataInfo* unprocessed, const CImageDataInfo* mask)
{
    SettleZoomCache();
    // The display path copies 1- and 2-byte channels; float images are not shown.
    if (!image || !image->IsValid() || image->bytesPerChannel > 2)
        return false;
    ClearImage(false);
    if (mask && mask->IsValid()) {
        if (mask->channels != 1 || mask->bytesPerChannel != 1 || !SameSize(mask, image))
            return false;
    } else {
        mask = nullptr;
    }
    m_image = image;
    m_previewSource = SameSize(previewSource, image) ? previewSource : nullptr;
    m_original = SameSize(unprocessed, image) ? unprocessed : nullptr;
    m_mask = mask;
    m_imageWidth = image->width;
    m_imageHeight = image->height;
    PrepareSmallCopies();
    NotifyNavigators(kNaviNewImage);
    const int step = m_zoomStep;
    SetZoom(m_zoomMode, &step, nullptr);
    m_zoomAnchor = {}; // no point was under the anchor before the picture came
    WalkTools(kToolEventImageSet, Walk::Broadcast, [](IImageWndTool* tool) {
        tool->OnImageSet();
        return 0;
    });
    Redraw(true, false);
    return true;
}

bool CImageWnd::UpdateImage(CImageDataInfo* image, const CImageDataInfo* previewSource,
                            const CImageDataInfo* unprocessed)
{
    SettleZoomCache();
    if (m_image && (!image || !image->IsValid() || image->bytesPerChannel > 2))
        return false;
    if (m_hWnd)
        platform::KillTimer(m_hWnd, kImgWndPreviewTimer);
    if (!m_image || !image || image->width != m_imageWidth || image->height != m_imageHeight)
        return SetImage(image, previewSource, unprocessed, nullptr);
    m_image = image;
    m_previewSource = SameSize(previewSource, image) ? previewSource : nullptr;
    m_original = SameSize(unprocessed, image) ? unprocessed : nullptr;
    PrepareSmallCopies();
    RepaintWholeOnNextPreview();
    if (m_zoomedOut)
        RequestZoomedCache();
    else if (m_previewSource)
        RunPreviewPass();
    else
        Redraw(true, false);
    NotifyNavigators(kNaviUpdated);
    WalkTools(kToolEventImageUpdated, Walk::Broadcast, [](IImageWndTool* tool) {
        tool->OnImageUpdated();
        return 0;
    });
    return true;
}

void CImageWnd::ClearImage(bool redraw)
{
    SettleZoomCache();
    if (m_image)
        WalkTools(kToolEventImageCleared, Walk::Broadcast, [](IImageWndTool* tool) {
            tool->OnImageCleared();
            return 0;
        });
    if (m_hWnd)
        platform::KillTimer(m_hWnd, kImgWndPreviewTimer);
    FreeSmallCopies();
    FreeZoomedCopies();
    FreeDisplayCache();
    m_image = nullptr;
    m_previewSource = nullptr;
    m_original = nullptr;
    m_mask = nullptr;
    m_imageWidth = m_imageHeight = 0;
    m_zoomedWidth = m_zoomedHeight = 0;
    m_scrollX = m_scrollY = 0;
    m_originX = m_originY = 0;
    m_visibleWidth = m_visibleHeight = 0;
    std::fill(std::begin(m_viewRect), std::end(m_viewRect), 0.0f);
    m_cacheOffsetX = m_cacheOffsetY = 0;
    m_centerX = m_centerY = 0;
    if (redraw) {
        Redraw(true, false);
        NotifyNavigators(kNaviCleared);
    }
}

void CImageWnd::FreeSmallCopies()
{
    m_smallImage.FreeData();
    m_smallPreviewSource.FreeData();
    m_smallMask.FreeData();
    for (CImageDataInfo* each : {&m_smallImage, &m_smallPreviewSource, &m_smallMask})
        each->width = each->height = each->stride = 0;
    m_smallScale = 1.0;
}

void CImageWnd::PrepareSmallCopies()
{
    if (!m_image) {
        FreeSmallCopies();
        return;
    }
    const CImageDataInfo* source = m_previewSource ? m_previewSource : m_image;
    const int longer = std::max(source->width, source->height);
    const int d = std::max(std::min(longer / 2, 512), 1);
    if (d >= longer) {
        // A one-pixel image: plain copies.
        m_smallScale = 1.0;
        if (m_previewSource) {
            m_smallPreviewSource = *m_previewSource;
            m_smallImage = *m_image;
        } else {
            m_smallImage = *m_image;
            m_smallPreviewSource.FreeData();
            m_smallPreviewSource.width = m_smallPreviewSource.height = m_smallPreviewSource.stride = 0;
        }
        if (m_mask)
            m_smallMask = *m_mask;
        return;
    }
    m_smallScale = double(d) / longer;
    const int w = std::max(RoundEven(double(m_imageWidth) * d / longer), 1);
    const int h = std::max(RoundEven(double(m_imageHeight) * d / longer), 1);
    if (m_previewSource) {
        ImageProcess::ResizeImage(*m_previewSource, m_smallPreviewSource, w, h, ImageProcess::RESAMPLE_AUTO, nullptr);
        if (m_smallImage.New(w, h, m_image->channels, m_image->bytesPerChannel))
            CopySourceRegion(m_smallImage, m_smallPreviewSource, 0, 0);
    } else {
        ImageProcess::ResizeImage(*m_image, m_smallImage, w, h, ImageProcess::RESAMPLE_AUTO, nullptr);
    }
    if (m_mask)
        ImageProcess::ResizeImage(*m_mask, m_smallMask, w, h, ImageProcess::RESAMPLE_BILINEAR, nullptr);
}

void CImageWnd::SetClippingWarning(int bits)
{
    if (bits == m_clipWarning)
        return;
    m_clipWarning = bits;
    Redraw(true, false);
}

void CImageWnd::ShowOriginal(int on)
{
    if (!m_image || !m_previewSource)
        return;
    if (on && !m_showOriginal) {
        if (m_hWnd)
            platform::KillTimer(m_hWnd, kImgWndPreviewTimer);
        m_showOriginal = 1;
        RepaintWholeOnNextPreview();
        NotifyNavigators(kNaviOriginalShown);
        Redraw(true, false);
    } else if (!on && m_showOriginal) {
        m_showOriginal = 0;
        m_showOriginalByKey = 0;
        NotifyNavigators(kNaviOriginalHidden);
        // The screen shows the original; the retouch the view holds may equal this preview's.
        RepaintWholeOnNextPreview();
        RunPreviewPass();
    }
}

void CImageWnd::SetColorProfile(const ImageProcess::ColorProfile::Profile* profile)
{
    // The transforms are looked up when first asked for (DisplayTransform, SrgbTransform): at
    // start-up the camera-RGB pairs are still being built on their own thread, and the window
    // need not wait for them.
    SetColorTransform(nullptr, profile);
    m_displayTransformAsked = profile == nullptr;
    m_srgbTransform = nullptr;
    m_srgbTransformAsked = profile == nullptr;
}

const ImageProcess::ColorProfile::TRANSFORM_ENTRY* CImageWnd::DisplayTransform()
{
    using namespace ImageProcess::ColorProfile;
    if (!m_displayTransformAsked) {
        m_displayTransformAsked = true;
        const DISPLAY_CONTEXT* display = GetContextInUse();
        if (m_imageProfile && display->profile)
            m_displayTransform = Transforms::Get(*m_imageProfile, display->profile->colorProfile, nullptr);
    }
    return m_displayTransform;
}

const ImageProcess::ColorProfile::TRANSFORM_ENTRY* CImageWnd::SrgbTransform()
{
    using namespace ImageProcess::ColorProfile;
    if (!m_srgbTransformAsked) {
        m_srgbTransformAsked = true;
        if (m_imageProfile)
            m_srgbTransform = Transforms::Get(*m_imageProfile, GetStandardProfile(0), nullptr);
    }
    return m_srgbTransform;
}

void CImageWnd::SetColorTransform(const ImageProcess::ColorProfile::TRANSFORM_ENTRY* transform,
                                  const ImageProcess::ColorProfile::Profile* profile)
{
    m_displayTransform = transform;
    m_displayTransformAsked = true;
    m_imageProfile = profile;
    if (profile)
        profile->ToWICColorContext(m_colorContext);
    else
        m_colorContext.Release();
    if (m_hWnd && platform::IsWindow(m_hWnd))
        SendMessage(kMsgDisplayProfileChanged, 0, reinterpret_cast<LPARAM>(GetContextInUse()));
    if (m_image)
        Redraw(false, false);
}

// ---- Tags ----

int CImageWnd::MeasureTag(const TAGINFO& tag)
{
    if (tag.text.empty())
        return 0;
    const platform::gfx::SizeF size =
        tag.layout->Measure(tag.text.c_str(), kTagFontIndex, kTagOneLine, {100000.0f, 100000.0f}, GetMetrics());
    return static_cast<int>(std::ceil(size.width)) + 2 * Margin();
}

void CImageWnd::AddTag(int side, const std::string& text)
{
    const UI_METRICS* metrics = GetMetrics();
    TAGINFO tag;
    tag.text = text;
    tag.side = side == 1 ? 1 : 0;
    tag.box[1] = float(Margin());
    tag.box[3] = float(metrics->ScaleY(20));
    tag.layout = std::make_shared<CTextLayoutCache>();
    (side == 1 ? m_tagsLeft : m_tagsRight).push_back(std::move(tag));
    LayoutTags();
    if (m_image)
        Redraw(false, false);
}

void CImageWnd::LayoutTags()
{
    const UI_METRICS* metrics = GetMetrics();
    const int margin = Margin();
    const int height = metrics->ScaleY(20);
    const int gap = metrics->ScaleX(4);
    int x = margin;
    for (TAGINFO& tag : m_tagsLeft) {
        const int w = MeasureTag(tag);
        tag.box[0] = float(x);
        tag.box[1] = float(margin);
        tag.box[2] = float(w);
        tag.box[3] = float(height);
        x += w + gap;
    }
    int r = clientSize.cx - margin;
    for (TAGINFO& tag : m_tagsRight) {
        const int w = MeasureTag(tag);
        tag.box[0] = float(r - w);
        tag.box[1] = float(margin);
        tag.box[2] = float(w);
        tag.box[3] = float(height);
        r -= w + gap;
    }
}

void CImageWnd::ShowTags(int show)
{
    if (show == m_showTags)
        return;
    m_showTags = show;
    if (m_image)
        Redraw(false, false);
}

void CImageWnd::ClearTags()
{
    m_tagsLeft.clear();
    m_tagsRight.clear();
    if (m_hWnd && platform::IsWindow(m_hWnd))
        Redraw(false, false);
}

// ---- Links and navigators ----

void CImageWnd::LinkView(CImageWnd* other)
{
    if (m_linking)
        return;
    m_linking = 1;
    m_linkedView = other;
    if (other)
        other->LinkView(this);
    m_linking = 0;
}

void CImageWnd::Redraw(bool updateNow, bool deferred)
{
    RedrawWnd(m_hWnd, updateNow, nullptr, deferred);
    if (deferred)
        return;
    if (m_linkedView && platform::IsWindow(m_linkedView->m_hWnd) && m_linkedView->m_image && m_linkedDirty) {
        m_linkedDirty = 0;
        RedrawWnd(m_linkedView->m_hWnd, updateNow, nullptr, false);
    }
}

void CImageWnd::NotifyNavigators(int event)
{
    if (!m_notifyNavigators)
        return;
    // A navigator may unbind itself or others while it is told: walk a copy.
    std::vector<INavigatorCtrl*> bound;
    for (auto& [navigator, window] : NavigatorRegistry())
        if (navigator->m_view == this)
            bound.push_back(navigator);
    for (INavigatorCtrl* navigator : bound) {
        if (!NavigatorRegistry().count(navigator) || navigator->m_view != this)
            continue;
        switch (event) {
        case kNaviUnbind: navigator->m_view = nullptr; break;
        case kNaviCleared: navigator->OnImageChanged(0, 1); break;
        case kNaviNewImage: navigator->OnImageChanged(1, 0); break;
        case kNaviUpdated: navigator->OnImageChanged(0, 0); break;
        case kNaviViewChanged:
            if (m_image)
                navigator->OnViewChanged(m_viewRect, m_imageWidth, m_imageHeight, m_zoomMode, m_zoomStep);
            break;
        case kNaviLocked: navigator->SetNavigationLocked(1); break;
        case kNaviUnlocked: navigator->SetNavigationLocked(0); break;
        case kNaviOriginalShown: navigator->OnShowOriginal(1); break;
        case kNaviOriginalHidden: navigator->OnShowOriginal(0); break;
        default: break;
        }
    }
}

} // namespace CVCTRL
