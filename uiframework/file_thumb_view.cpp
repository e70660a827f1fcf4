// The file thumbnail list's view: the grid and its scroll bar, the visible range and its
// tooltips, the thumbnail worker and the hand-over of its results, and the drawing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "foundation/diagnostics.h"
#include "imagefile/photo_reader.h"
#include "imagefile/thumbnails.h"
#include "imageprocess/color_transforms.h"
#include "imageprocess/resize.h"
#include "platform/thread/message_queue.h"
#include "platform/window/window.h"
#include "uiframework/file_thumb_list.h"
#include "uiframework/file_types.h"
#include "uiframework/image_button.h"
#include "uiframework/scroll_bar.h"

namespace CVCTRL {

namespace {

// Images whose pixels live in a bitmap of the imaging layer.
constexpr std::uint32_t kBitmapStorage = 1;

// Nearest integer, halves to even.
std::int32_t RoundEven(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

RECT ToRect(const THUMB_RECT& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

bool Meets(const THUMB_RECT& r, const RECT& update)
{
    return r.x < update.right && r.x + r.width > update.left && r.y < update.bottom && r.y + r.height > update.top;
}

std::string LowerExtension(const std::string& extension)
{
    std::string out = extension;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The image scaled by the factor (each side at least 1), or a copy at the same size.
bool ScaleImage(const CImageDataInfo& source, CImageDataInfo& out, double factor)
{
    const std::int32_t w = std::max(1, RoundEven(source.width * factor));
    const std::int32_t h = std::max(1, RoundEven(source.height * factor));
    return ImageProcess::ResizeImage(source, out, w, h, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr);
}

// The image in Adobe RGB (1998) as a 32bppPBGRA bitmap.
bool ToAdobeBitmap(const CImageDataInfo& image, const ImageProcess::ColorProfile::Profile& profile, CWICBitmap& out)
{
    namespace cp = ImageProcess::ColorProfile;
    // Pictures come as RGB: a profile of another colour space (a grey photo's) describes the
    // file, not these pixels, which are then taken as sRGB.
    const bool rgb = profile.IsValid() && cmsGetColorSpace(profile.GetHandle()) == cmsSigRgbData;
    const cp::Profile& source = rgb ? profile : cp::GetStandardProfile(0);
    const auto* entry = cp::Transforms::Get(source, cp::GetStandardProfile(1), nullptr);
    CImageDataInfo converted(image.width, image.height, 3, 1, kBitmapStorage);
    if (!converted.IsValid() || !converted.ConvertColors(image, 0, 0, entry, nullptr))
        return false;
    converted.FreeData();
    return Succeeded(out.CreateConverted(AsBitmapSource(converted.bitmap))) && out.object;
}

} // namespace

std::int32_t FILE_THUMB_GEOMETRY::ThumbSize(int sizeIndex) const
{
    static const int factors[3] = {4, 8, 12};
    return factors[std::clamp(sizeIndex, 0, 2)] * labelHeight;
}

FILE_THUMB_GEOMETRY FILE_THUMB_GEOMETRY::FromMetrics(const UI_METRICS& metrics)
{
    FILE_THUMB_GEOMETRY g;
    g.labelHeight = metrics.controlHeight;
    g.inset = metrics.gap;
    g.spacing = metrics.dialogMargin;
    return g;
}

FILE_THUMB_GRID ComputeFileThumbGrid(std::int32_t n, std::int32_t gridWidth, std::int32_t gridHeight,
                                     const FILE_THUMB_GEOMETRY& geometry, int sizeIndex, std::int32_t scrollBarWidth)
{
    FILE_THUMB_GRID g;
    if (n <= 0)
        return g;
    const std::int32_t pitch = geometry.ColumnPitch(sizeIndex);
    const std::int32_t rowPitch = geometry.RowPitch(sizeIndex);
    const std::int32_t available = std::max(0, gridWidth - geometry.spacing);
    auto fill = [&](std::int32_t width) {
        g.columns = std::max(1, width / pitch);
        g.rows = (n + g.columns - 1) / g.columns;
        g.contentHeight = geometry.spacing + g.rows * rowPitch;
    };
    fill(available);
    if (gridHeight < g.contentHeight) {
        g.needsScrollBar = true;
        fill(available - scrollBarWidth);
    }
    return g;
}

void ComputeFileThumbRange(const FILE_THUMB_GRID& grid, std::int32_t n, std::int32_t pos, std::int32_t gridHeight,
                           std::int32_t rowPitch, std::int32_t& first, std::int32_t& last)
{
    first = last = -1;
    if (n <= 0 || grid.columns <= 0 || rowPitch <= 0)
        return;
    const std::int32_t firstRow = pos / rowPitch;
    const std::int32_t lastRow = std::min(grid.rows - 1, (gridHeight - 1 + pos) / rowPitch);
    if (lastRow < firstRow)
        return;
    first = firstRow * grid.columns;
    last = std::min(n, grid.columns * (lastRow + 1)) - 1;
    if (first > last)
        first = last = -1;
}

THUMB_RECT CFileThumbList::FitThumbRect(const THUMB_RECT& cell, std::int32_t inset, std::int32_t t, std::int32_t w,
                                        std::int32_t h)
{
    THUMB_RECT box{cell.x + inset, cell.y + inset, t, t};
    if (w <= 0 || h <= 0)
        return box;
    std::int32_t width, height;
    if (w < h) {
        height = std::min(h, t);
        width = std::max(1, RoundEven(static_cast<double>(height) * w / h));
    } else {
        width = std::min(w, t);
        height = std::max(1, RoundEven(static_cast<double>(h) / w * width));
    }
    return {box.x + (t - width) / 2, box.y + (t - height) / 2, width, height};
}

bool CFileThumbList::Create(const RECT& rect, HWND parent, std::intptr_t id)
{
    return CreateWnd(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, rect, "FileThumbList",
                     parent, id);
}

bool CFileThumbList::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    placeholder = GetSkinImage("photolist_file");
    if (metrics)
        geometry = FILE_THUMB_GEOMETRY::FromMetrics(*metrics);
    colorIndex = 11;
    scrollBar = std::make_unique<CNoArrowScrollBar>();
    if (!scrollBar->Create(kBarRight, {1, 1, 100, 100}, m_hWnd, kScrollBarId))
        return false;
    platform::ShowWindow(scrollBar->m_hWnd, SW_HIDE);
    platform::EnableWindow(scrollBar->m_hWnd, false);
    {
        life_lock hold(generationLock);
        generation = 0;
    }
    if (!worker.Start([this] { return ThumbnailWorker(); }, false, platform::kPriorityBelowNormal))
        return false;
    workerStarted = true;
    platform::SetTimer(m_hWnd, kResultTimer, 50);
    return true;
}

void CFileThumbList::OnDestroyWnd()
{
    if (workerStarted) {
        platform::PostThreadMessage(worker.Id(), platform::kQuitMessage, 0, 0);
        worker.Wait(-1);
        worker.Close();
        workerStarted = false;
    }
    DeletePending();
    {
        life_lock hold(itemsLock);
        for (FILE_ITEM* item : items)
            item->ClearThumbnails();
    }
    DiscardDeviceResources();
    CD2DBaseWnd::OnDestroyWnd();
}

void CFileThumbList::DeletePending()
{
    life_lock hold(pendingLock);
    pending.clear();
}

void CFileThumbList::OnLayout(int width, int height, const UI_METRICS* metrics)
{
    if (IsDpiChanging(m_hWnd) && metrics) {
        geometry = FILE_THUMB_GEOMETRY::FromMetrics(*metrics);
        DeletePending();
        ClearVisibleThumbnails();
    }
    const int barWidth = metrics ? metrics->scrollBarWidth : 12;
    gridRect = {1, 1, std::max(width - 1, barWidth + 1), std::max(height - 1, 2)};
    RecalcLayout();
    if (scrollBar && scrollBar->m_hWnd)
        platform::MoveWindow(scrollBar->m_hWnd, gridRect.right - barWidth, gridRect.top, barWidth,
                             gridRect.bottom - gridRect.top, true);
}

void CFileThumbList::RecalcLayout()
{
    if (!IsWindow())
        return;
    // While the progress dialog's worker holds the items, the layout waits for its end.
    if (addingFiles)
        return;
    const int barWidth = GetMetrics() ? GetMetrics()->scrollBarWidth : 12;
    {
        life_lock hold(itemsLock);
        grid = ComputeFileThumbGrid(static_cast<int>(items.size()), gridRect.right - gridRect.left,
                                    gridRect.bottom - gridRect.top, geometry, sizeIndex, barWidth);
    }
    scrollPos = std::clamp(scrollPos, 0, std::max(0, grid.contentHeight - (gridRect.bottom - gridRect.top)));
    if (scrollBar && scrollBar->m_hWnd) {
        if (grid.needsScrollBar) {
            scrollBar->SetRange(std::max(1, grid.contentHeight), std::max(1, int(gridRect.bottom - gridRect.top)));
            scrollBar->position = std::clamp(scrollPos, 0, std::max(0, scrollBar->total - scrollBar->page));
            scrollBar->UpdateGeometry();
            scrollBar->Invalidate(false);
            scrollPos = scrollBar->position;
        }
        platform::EnableWindow(scrollBar->m_hWnd, grid.needsScrollBar);
        platform::ShowWindow(scrollBar->m_hWnd, grid.needsScrollBar ? SW_SHOW : SW_HIDE);
    }
    UpdateVisibleRange();
}

void CFileThumbList::UpdateVisibleRange()
{
    if (addingFiles)
        return;
    const int pos = grid.needsScrollBar ? std::max(0, scrollPos) : 0;
    bool request = false;
    std::int32_t first = -1;
    {
        life_lock range(rangeLock);
        life_lock hold(itemsLock);
        const int n = static_cast<int>(items.size());
        const int gridHeight = gridRect.bottom - gridRect.top;
        const int rowPitch = geometry.RowPitch(sizeIndex);
        std::int32_t last = -1;
        ComputeFileThumbRange(grid, n, pos, gridHeight, rowPitch, first, last);
        // Only visible items keep thumbnails.
        for (const ITEM_DISPINFO& info : dispInfo)
            if (info.index < n && (info.index < first || info.index > last))
                items[static_cast<std::size_t>(info.index)]->ClearThumbnails();
        const int oldCount = static_cast<int>(dispInfo.size());
        if (first < 0) {
            dispInfo.clear();
        } else {
            dispInfo.assign(static_cast<std::size_t>(last - first + 1), ITEM_DISPINFO{});
            const int t = geometry.ThumbSize(sizeIndex);
            const int quality = [this] { life_lock q(qualityLock); return highQuality; }();
            const int effect = [this] { life_lock e(effectLock); return effectOn; }();
            for (int index = first; index <= last; ++index) {
                const int row = index / grid.columns, column = index % grid.columns;
                const int x = geometry.spacing + column * geometry.ColumnPitch(sizeIndex);
                const int y = row * rowPitch + geometry.spacing - pos;
                ITEM_DISPINFO& info = dispInfo[static_cast<std::size_t>(index - first)];
                const FILE_ITEM& item = *items[static_cast<std::size_t>(index)];
                info.index = index;
                info.name = item.name;
                info.cell = {x + gridRect.left - 1, y + gridRect.top - 1, geometry.CellWidth(sizeIndex),
                             geometry.CellHeight(sizeIndex)};
                info.label = {info.cell.x + geometry.inset, info.cell.y + 2 * geometry.inset + t, t,
                              geometry.labelHeight};
                info.thumb = FitThumbRect(info.cell, geometry.inset, t, item.bitmaps[sizeIndex].width,
                                          item.bitmaps[sizeIndex].height);
                if (!item.thumbnail.IsValid() || item.quality != quality || item.effect != effect)
                    request = true;
            }
        }
        if (IsWindow() && toolTip.m_hWnd) {
            for (int i = 0; i < static_cast<int>(dispInfo.size()); ++i)
                toolTip.AddTool(this, {}, ToRect(dispInfo[static_cast<std::size_t>(i)].cell),
                                static_cast<std::uintptr_t>(i + 1));
            for (int i = static_cast<int>(dispInfo.size()); i < oldCount; ++i)
                toolTip.SetToolRect(this, static_cast<std::uintptr_t>(i + 1), {0, 0, 0, 0});
        }
        firstVisible = first;
        lastVisible = last;
    }
    if (request && workerStarted && first >= 0)
        PostRequest(first, NextGeneration());
    if (IsWindow() && platform::IsWindowVisible(m_hWnd))
        Invalidate(false);
}

void CFileThumbList::PostRequest(std::int32_t index, std::int32_t g)
{
    if (workerStarted)
        platform::PostThreadMessage(worker.Id(), WM_FILETHUMB_REQUEST, static_cast<std::uintptr_t>(index), g);
}

void CFileThumbList::RefreshThumbnails()
{
    if (workerStarted && firstVisible >= 0)
        PostRequest(firstVisible, NextGeneration());
}

void CFileThumbList::EnsureVisible(int index)
{
    if (!IsWindow() || index < 0 || index >= static_cast<int>(items.size()) || grid.columns <= 0)
        return;
    const int top = geometry.spacing + (index / grid.columns) * geometry.RowPitch(sizeIndex);
    const int page = gridRect.bottom - gridRect.top;
    const int cellHeight = geometry.CellHeight(sizeIndex);
    if (top >= scrollPos && scrollPos + page >= top + cellHeight) {
        Invalidate(false);
        return;
    }
    ScrollTo(top >= scrollPos ? top + cellHeight - page : top);
}

void CFileThumbList::ScrollTo(int position)
{
    const int page = gridRect.bottom - gridRect.top;
    scrollPos = std::clamp(position, 0, std::max(0, grid.contentHeight - page));
    if (!grid.needsScrollBar)
        scrollPos = 0;
    if (scrollBar && scrollBar->m_hWnd && grid.needsScrollBar) {
        scrollBar->position = scrollPos;
        scrollBar->UpdateGeometry();
        scrollBar->Invalidate(false);
    }
    UpdateVisibleRange();
    if (IsWindow())
        platform::UpdateWindow(m_hWnd);
}

int CFileThumbList::HitTest(POINT point)
{
    life_lock range(rangeLock);
    for (const ITEM_DISPINFO& info : dispInfo)
        if (point.x >= info.cell.x && point.x < info.cell.x + info.cell.width && point.y >= info.cell.y &&
            point.y < info.cell.y + info.cell.height)
            return info.index;
    return -1;
}

void CFileThumbList::OnVScroll(int code)
{
    const int rowPitch = geometry.RowPitch(sizeIndex);
    const int page = gridRect.bottom - gridRect.top;
    int position = scrollPos;
    switch (code) {
    case SB_LINEUP: position -= rowPitch; break;
    case SB_LINEDOWN: position += rowPitch; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = grid.contentHeight; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = scrollBar ? scrollBar->position : position; break;
    default: return;
    }
    ScrollTo(position);
}

bool CFileThumbList::OnMouseWheel(int delta)
{
    if (!grid.needsScrollBar || delta == 0)
        return false;
    ScrollTo(scrollPos + (delta < 0 ? 1 : -1) * geometry.RowPitch(sizeIndex));
    return true;
}

// The worker: one request at a time from its queue, each one item of the visible range.
std::uint32_t CFileThumbList::ThumbnailWorker()
{
    for (;;) {
        platform::Message message;
        if (!platform::PeekMessage(message, 0, 0, true)) {
            platform::WaitForMessage(100);
            continue;
        }
        if (message.message == platform::kQuitMessage)
            return 0;
        if (message.message != WM_FILETHUMB_REQUEST)
            continue;
        const auto index = static_cast<std::int32_t>(message.wParam);
        const auto g = static_cast<std::int32_t>(message.lParam);
        if (ProcessRequest(index, g))
            PostRequest(index + 1, g);
    }
}

bool CFileThumbList::ProcessRequest(std::int32_t index, std::int32_t g)
{
    const std::int32_t K = geometry.ThumbSize(2);
    const int effect = [this] { life_lock e(effectLock); return effectOn; }();
    const int quality = [this] { life_lock q(qualityLock); return highQuality; }();
    if (g != CurrentGeneration())
        return false;

    std::int32_t id = 0, itemQuality = 0, itemEffect = 0, previousResult = 0;
    std::string path, extension;
    bool reusable = false;
    bool itemIsRaw = false;
    double photoWidth = 0;
    CImageDataInfo thumbnail;
    ImageProcess::ColorProfile::Profile profile;
    {
        life_lock hold(itemsLock);
        if (index >= 0 && index < static_cast<int>(items.size())) {
            const FILE_ITEM& item = *items[static_cast<std::size_t>(index)];
            id = item.id;
            path = item.path;
            extension = item.extension;
            itemIsRaw = item.fileData.isRaw != 0;
            photoWidth = item.fileData.width;
            itemQuality = item.quality;
            itemEffect = item.effect;
            previousResult = item.effect ? item.effectResult : 0;
            if (item.thumbnail.IsValid()) {
                thumbnail = item.thumbnail;
                profile.Assign(item.thumbnailProfile);
            }
            reusable = item.thumbnail.IsValid() && item.quality == quality;
        }
    }
    if (path.empty())
        return false;

    {
        life_lock work(workerLock);
        auto record = std::make_unique<UPDATE_THUMB>();
        record->generation = g;
        record->itemId = id;
        record->index = index;
        record->path = path;
        if (!reusable) {
            thumbnail.Empty();
            CImageDataInfo image;
            ++decodes;
            ImageFile::ERR_CODE result = ImageFile::ERR_BAD_ARGUMENT;
            try {
                result = previewLoader(record->fileData, image, path, K);
            } catch (...) {
                result = ImageFile::ERR_UNEXPECTED;
            }
            if (quality)
                record->quality = 1;
            if (result == 0 && quality && image.IsValid() && image.width < K && image.height < K &&
                !itemIsRaw) {
                std::vector<std::string>::const_iterator found =
                    std::find(rawExtensions.begin(), rawExtensions.end(), LowerExtension(extension));
                if (found == rawExtensions.end()) {
                    CImageDataInfo full;
                    ImageFile::IMAGE_FILE_DATA fullData;
                    if (ImageFile::LoadPhotoByKind(fullData, full, path, nullptr) == 0 && full.IsValid())
                        image = std::move(full);
                }
            }
            if (result == 0 && image.IsValid()) {
                std::int32_t w, h;
                if (image.width >= image.height) {
                    w = K;
                    h = std::max(1, RoundEven(static_cast<double>(K) * image.height / image.width));
                } else {
                    w = std::max(1, RoundEven(static_cast<double>(K) * image.width / image.height));
                    h = K;
                }
                if (!ImageProcess::ResizeImage(image, thumbnail, w, h, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr))
                    thumbnail.Empty();
                profile.Assign(record->fileData.profile);
            }
        } else {
            record->quality = itemQuality;
            record->effect = effect;
        }

        bool append = false;
        if (thumbnail.IsValid()) {
            record->thumbnail = thumbnail;
            record->profile.Assign(profile);
            CImageDataInfo output;
            bool changed = false;
            if (previewEffect && effect) {
                record->effect = 1;
                const double scale = photoWidth > 0 ? thumbnail.width / photoWidth : 1.0;
                record->effectResult =
                    previewEffect(output, record->thumbnail, record->profile, scale, record->fileData, previousResult, K);
                changed = record->effectResult != previousResult;
            }
            if (!output.IsValid())
                output = record->thumbnail;
            const std::int32_t longest = std::max(output.width, output.height);
            CImageDataInfo small, medium;
            const bool scaled =
                ScaleImage(output, small, static_cast<double>(geometry.ThumbSize(0)) / longest) &&
                ScaleImage(output, medium, static_cast<double>(geometry.ThumbSize(1)) / longest);
            if (scaled && ToAdobeBitmap(small, record->profile, record->bitmaps[0]) &&
                ToAdobeBitmap(medium, record->profile, record->bitmaps[1]) &&
                ToAdobeBitmap(output, record->profile, record->bitmaps[2]))
                append = !reusable || changed || itemEffect != effect;
            // A quality switch re-requests the item: its record goes back even when reusable.
            append = append || (scaled && itemQuality != quality);
        }
        if (append) {
            life_lock hold(pendingLock);
            pending.push_back(std::move(record));
        }
    }

    life_lock range(rangeLock);
    return firstVisible <= index && index < lastVisible;
}

int CFileThumbList::TakePendingResults()
{
    std::vector<std::unique_ptr<UPDATE_THUMB>> taken;
    {
        life_lock hold(pendingLock);
        taken.swap(pending);
    }
    int applied = 0;
    const std::int32_t current = CurrentGeneration();
    for (auto& record : taken) {
        if (record->generation != current || record->index < firstVisible || record->index > lastVisible)
            continue;
        life_lock hold(itemsLock);
        if (record->index >= static_cast<int>(items.size()))
            continue;
        FILE_ITEM& item = *items[static_cast<std::size_t>(record->index)];
        if (item.id != record->itemId)
            continue;
        if (item.fileData.path.empty())
            item.fileData.path = record->fileData.path;
        item.ClearThumbnails();
        item.thumbnail = std::move(record->thumbnail);
        item.thumbnailProfile.Assign(record->profile);
        item.quality = record->quality;
        item.effect = record->effect;
        item.effectResult = record->effectResult;
        for (int s = 0; s < 3; ++s) {
            item.bitmaps[s].object = record->bitmaps[s].object;
            item.bitmaps[s].UpdateInfo();
        }
        for (ITEM_DISPINFO& info : dispInfo)
            if (info.index == record->index) {
                info.thumb = FitThumbRect(info.cell, geometry.inset, geometry.ThumbSize(sizeIndex),
                                          item.bitmaps[sizeIndex].width, item.bitmaps[sizeIndex].height);
                if (IsWindow()) {
                    const RECT cell = ToRect(info.cell);
                    platform::InvalidateRect(m_hWnd, &cell, false);
                }
            }
        ++applied;
    }
    return applied;
}

HRESULT CFileThumbList::CreateDeviceResources()
{
    if (HRESULT hr = CD2DBaseWnd::CreateDeviceResources(); Failed(hr)) {
        ReportError("CVCTRL::CFileThumbList::CreateDeviceResources", "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), "super");
        return hr;
    }
    if (HRESULT hr = CreateButtonRenderer(device, placeholderRenderer, drawingContext); Failed(hr)) {
        ReportError("CVCTRL::CFileThumbList::CreateDeviceResources", "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), "defThumbRenderer");
        return hr;
    }
    OnColorContextChanged(nullptr);
    return S_OK;
}

void CFileThumbList::DiscardDeviceResources()
{
    {
        life_lock hold(itemsLock);
        for (FILE_ITEM* item : items)
            for (auto& renderer : item->renderers)
                renderer.DiscardDeviceResources();
    }
    placeholderRenderer.DiscardDeviceResources();
    drawingContext.reset();
    CD2DBaseWnd::DiscardDeviceResources();
}

void CFileThumbList::OnColorContextChanged(const CWICColorContext* displayContext)
{
    const DISPLAY_CONTEXT* display = GetContextInUse();
    if (!displayContext && display && display->profile)
        displayContext = &display->profile->colorContext;
    auto* destination =
        displayContext && displayContext->object ? const_cast<CWICColorContext*>(displayContext) : nullptr;
    try {
        if (placeholderRenderer.GetOutput())
            placeholderRenderer.SetColorContextsFromWIC(destination, &GetStandardColorContext(1));
        if (addingFiles)
            return;
        life_lock hold(itemsLock);
        for (const ITEM_DISPINFO& info : dispInfo)
            if (info.index < static_cast<int>(items.size()))
                for (auto& renderer : items[static_cast<std::size_t>(info.index)]->renderers)
                    if (renderer.GetOutput())
                        renderer.SetColorContextsFromWIC(destination, &GetStandardColorContext(1));
    } catch (HRESULT) {
        // Reported where the context was refused; the renderers keep what they had.
    }
}

void CFileThumbList::DrawItem(platform::gfx::RenderTarget* dc, const ITEM_DISPINFO& info, bool focused, float b,
                              const UI_METRICS* metrics)
{
    const COLOR_SCHEME* scheme = GetColorScheme();
    auto entry = [&](std::size_t i, float alpha) {
        ColorF c = i < scheme->entries.size() ? scheme->entries[i] : ColorF{1, 1, 1, 1};
        c.a *= alpha;
        return platform::gfx::SolidColorBrush(c);
    };
    FILE_ITEM& item = *items[static_cast<std::size_t>(info.index)];
    const platform::gfx::RectF cell{float(info.cell.x), float(info.cell.y), float(info.cell.x + info.cell.width),
                                    float(info.cell.y + info.cell.height)};
    const platform::gfx::RectF outline{cell.left + b / 2, cell.top + b / 2, cell.right - b / 2, cell.bottom - b / 2};
    if (item.selected) {
        dc->FillRectangle(cell, entry(13, focused ? 0.5f : 0.25f));
        dc->DrawRectangle(outline, entry(13, focused ? 0.75f : 0.5f), b);
    }
    if (focused && info.index == focusIndex)
        dc->DrawRectangle(outline, entry(13, 1.0f), item.selected ? 2 * b : b);

    const platform::gfx::RectF thumb{float(info.thumb.x), float(info.thumb.y), float(info.thumb.x + info.thumb.width),
                                     float(info.thumb.y + info.thumb.height)};
    auto& renderer = item.renderers[sizeIndex];
    bool drawn = false;
    if (item.bitmaps[sizeIndex].object && drawingContext) {
        try {
            if (!renderer.GetOutput() && Succeeded(renderer.CreateDeviceResources(drawingContext))) {
                const DISPLAY_CONTEXT* display = GetContextInUse();
                renderer.SetColorContextsFromWIC(display && display->profile && display->profile->colorContext.object
                                                     ? &display->profile->colorContext
                                                     : nullptr,
                                                 &GetStandardColorContext(1));
            }
            const auto source = AsBitmapSource(item.bitmaps[sizeIndex]);
            if (renderer.GetOutput() && (renderer.GetSource() == source || Succeeded(renderer.SetBitmap(source))) &&
                Succeeded(renderer.SetOutputSize(float(info.thumb.width), float(info.thumb.height))) &&
                renderer.GetOutput()) {
                dc->DrawImage(*renderer.GetOutput(), {thumb.left, thumb.top}, platform::gfx::InterpolationMode::Linear);
                dc->DrawRectangle({thumb.left - b / 2, thumb.top - b / 2, thumb.right + b / 2, thumb.bottom + b / 2},
                                  entry(15, 1.0f), b);
                drawn = true;
            }
        } catch (HRESULT) {
        }
    }
    if (!drawn && placeholder && placeholderRenderer.GetOutput()) {
        const __DPIAWAREBITMAP* step = placeholder->Find(96);
        if (step && step->bitmap) {
            const auto source = AsBitmapSource(step->bitmap);
            if ((placeholderRenderer.GetSource() == source || Succeeded(placeholderRenderer.SetBitmap(source))) &&
                Succeeded(placeholderRenderer.SetOutputSize(float(info.thumb.width), float(info.thumb.height))) &&
                placeholderRenderer.GetOutput())
                dc->DrawImage(*placeholderRenderer.GetOutput(), {thumb.left, thumb.top},
                              platform::gfx::InterpolationMode::Linear);
        }
    }
    const platform::gfx::RectF label{float(info.label.x), float(info.label.y), float(info.label.x + info.label.width),
                                     float(info.label.y + info.label.height)};
    const auto text = entry(15, 1.0f);
    item.labelLayout.Draw(dc, item.name.c_str(), -1, 5, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, label,
                          &text, metrics, false);
}

void CFileThumbList::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                    const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    const unsigned dpi = metrics ? metrics->dpiX : 96;
    const float b = dpi == 96 ? 1.0f : std::max(1.0f, std::round(dpi / 96.0f));
    const bool focused = platform::GetFocus() == m_hWnd;
    // While the progress dialog's worker holds the items the list shows its background only.
    if (!addingFiles) {
        life_lock range(rangeLock);
        life_lock hold(itemsLock);
        for (const ITEM_DISPINFO& info : dispInfo)
            if (info.index < static_cast<int>(items.size()) && Meets(info.cell, update))
                DrawItem(dc, info, focused, b, metrics);
    }
    ColorF border = scheme && scheme->entries.size() > 17 ? scheme->entries[focused ? 16 : 17] : ColorF{1, 1, 1, 1};
    dc->DrawRectangle({b / 2, b / 2, width - b / 2, height - b / 2}, platform::gfx::SolidColorBrush(border), b);
}

bool CFileThumbList::PreTranslateMessage(platform::Message& message)
{
    if (message.window == reinterpret_cast<std::uintptr_t>(m_hWnd)) {
        if (message.message == WM_KEYDOWN) {
            switch (message.wParam) {
            case VK_PRIOR:
            case VK_NEXT:
            case VK_END:
            case VK_HOME:
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (SendMessage(WM_KEYDOWN, message.wParam, message.lParam) == 1)
                    return true;
                break;
            default: break;
            }
        } else if (message.message == WM_CHAR || message.message == WM_MOUSEWHEEL) {
            SendMessage(message.message, message.wParam, message.lParam);
            return true;
        }
    }
    return CD2DBaseWnd::PreTranslateMessage(message);
}

LRESULT CFileThumbList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VSCROLL:
        CD2DBaseWnd::WindowProc(message, wParam, lParam);
        platform::SetFocus(m_hWnd);
        OnVScroll(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        const int delta = static_cast<std::int16_t>(HIWORD(wParam));
        if (OnMouseWheel(delta))
            return 0;
        break;
    }
    case WM_LBUTTONDOWN: {
        CD2DBaseWnd::WindowProc(message, wParam, lParam);
        platform::SetFocus(m_hWnd);
        OnLeftClick({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, (wParam & MK_SHIFT) != 0,
                    (wParam & MK_CONTROL) != 0);
        return 0;
    }
    case WM_RBUTTONUP:
        CD2DBaseWnd::WindowProc(message, wParam, lParam);
        OnContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_KEYDOWN: {
        const bool control = platform::GetKeyState(VK_CONTROL) < 0;
        const bool shift = platform::GetKeyState(VK_SHIFT) < 0;
        if (wParam == VK_BACK || wParam == VK_DELETE) {
            RemoveSelected();
            return 0;
        }
        if (control && wParam == 'A') {
            SelectAll();
            return 0;
        }
        return OnNavigationKey(static_cast<UINT>(wParam), shift) ? 1 : 0;
    }
    case WM_CHAR:
        OnTypedChar(static_cast<char32_t>(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kFindTimer) {
            ResetTypeToFind();
            return 0;
        }
        if (wParam == kResultTimer) {
            if (!addingFiles) {
                CFunctionTimeCost cost("CVCTRL::CFileThumbList::OnTimer", "UpdateThumbnails");
                TakePendingResults();
            }
            return 0;
        }
        break;
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
