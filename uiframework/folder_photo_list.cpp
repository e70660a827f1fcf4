#include "uiframework/folder_photo_list.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "foundation/diagnostics.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/gfx/effects.h"
#include "platform/gfx/text_flags.h"
#include "platform/system/file_time.h"
#include "platform/thread/message_queue.h"
#include "platform/window/window.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr char kCreateSource[] = "CVCTRL::CFolderPhotoList::CreateDeviceResources";
constexpr UINT kStripStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr std::int64_t kWindowColor = 20;
constexpr std::size_t kSelectedColor = 22;
constexpr std::size_t kHoverColor = 20;
constexpr std::size_t kSeparatorDark = 31;
constexpr std::size_t kSeparatorLight = 29;
constexpr std::size_t kLabelColor = 41;
constexpr std::size_t kLabelHotColor = 42;
constexpr std::size_t kOutlineColor = 0;
constexpr std::size_t kCurrentColor = 1;
constexpr std::uint32_t kFineScaling = 5;   // high-quality cubic
constexpr std::uint32_t kCoarseScaling = 0; // nearest neighbour
constexpr std::uint32_t kLabelFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr std::int64_t kPaintSliceMilliseconds = 50;

int Nearest(double v) { return static_cast<int>(std::lround(v)); }
int EvenNearest(double v) { return static_cast<int>(std::nearbyint(v)); }

POINT MessagePoint(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

platform::FileTime UtcNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    return platform::FileTimeFromUnix(seconds.count(), nanoseconds.count());
}

// A black picture whose alpha fades along one side: 128 at the dark end, stepping down by
// 128 / length per pixel.
bool MakeShadow(CWICBitmap& bitmap, int width, int height, bool vertical, bool flipped)
{
    const int length = vertical ? height : width;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int step = vertical ? y : x;
            if (flipped)
                step = length - 1 - step;
            pixels[static_cast<std::size_t>((y * width + x) * 4 + 3)] =
                static_cast<std::uint8_t>(128 - step * (128 / length));
        }
    return Succeeded(bitmap.Create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                   GUID_WICPixelFormat32bppPBGRA, pixels.data(),
                                   static_cast<std::uint32_t>(pixels.size()), static_cast<std::uint32_t>(width * 4)));
}

const __DPIAWAREBITMAP* StepFor(const CDpiAwareImage* image, unsigned dpi)
{
    const __DPIAWAREBITMAP* step = image ? image->Find(dpi) : nullptr;
    return step && step->bitmap ? step : nullptr;
}

void SetScaling(ImageProcess::D2D::WICBitmapRenderer& renderer, std::uint32_t mode)
{
    if (platform::gfx::Effect* scale = renderer.GetScaleEffect())
        scale->SetValue(platform::gfx::kScaleInterpolationMode, mode);
}

void SetRendererColors(ImageProcess::D2D::WICBitmapRenderer& renderer, const CWICColorContext* display,
                       CWICColorContext* source)
{
    auto* destination = display && display->object ? const_cast<CWICColorContext*>(display) : nullptr;
    try {
        renderer.SetColorContextsFromWIC(destination, source);
    } catch (HRESULT) {
        // Reported where the context was refused; the renderer keeps what it had.
    }
}

} // namespace

PHOTO_STRIP_GEOMETRY ComputeStripGeometry(int cx, int cy, std::int64_t count, unsigned dpiX, unsigned dpiY,
                                          int scrollBarWidth)
{
    PHOTO_STRIP_GEOMETRY g;
    g.scale = std::max(1, Nearest(dpiX / 96.0));
    g.scrollBarHeight = scrollBarWidth;
    g.cellSize = std::max(1, cy - scrollBarWidth);
    g.gap = 2 * g.scale;
    g.pitch = g.cellSize + g.gap;
    g.inset = EvenNearest(g.cellSize * 0.04);
    g.totalWidth = static_cast<int>(std::min<std::int64_t>(INT32_MAX, g.pitch * std::max<std::int64_t>(0, count)));
    g.halfWidth = cx / 2;
    g.buttonSize = std::max(1, Nearest(16.0 * dpiX / 96.0));
    g.topShadow = std::max(1, Nearest(2.0 * dpiY / 96.0));
    g.sideShadow = std::max(1, Nearest(4.0 * dpiY / 96.0));
    return g;
}

double ClampStripCentre(double centre, const PHOTO_STRIP_GEOMETRY& g, int cx)
{
    const double pitch = g.pitch;
    if (cx < g.totalWidth)
        return std::min(std::max(centre, g.halfWidth / pitch), (g.halfWidth + g.totalWidth - cx) / pitch);
    return g.halfWidth / pitch;
}

int StripScrollPosition(double centre, const PHOTO_STRIP_GEOMETRY& g)
{
    return EvenNearest(centre * g.pitch) - g.halfWidth;
}

int StripLabelFormat(int cy, unsigned dpiY)
{
    if (cy < Nearest(100.0 * dpiY / 96.0))
        return 4;
    if (cy < Nearest(180.0 * dpiY / 96.0))
        return 3;
    return 2;
}

FITTED_PICTURE FitStripPicture(int areaWidth, int areaHeight, int width, int height)
{
    FITTED_PICTURE fitted;
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return fitted;
    const double f = std::min(double(areaWidth) / width, double(areaHeight) / height);
    fitted.scale = static_cast<float>(f);
    fitted.width = std::max(1, EvenNearest(f * width));
    fitted.height = std::max(1, EvenNearest(f * height));
    return fitted;
}

CFolderPhotoList::CFolderPhotoList(ThumbnailLoader loader) : loader_(std::move(loader))
{
    colorIndex = kWindowColor;
    folderImage_ = GetSkinImage("photolist_folder");
    upLevelImage_ = GetSkinImage("photolist_uplevel");
    fileImage_ = GetSkinImage("photolist_file");
    // The volume glyph stands for the system's drive icons: the large one, else the small one.
    driveImage_ = LoadDpiAwareImage(GetIconCache(), "icon_drive_256");
    if (!driveImage_)
        driveImage_ = LoadDpiAwareImage(GetIconCache(), "icon_drive_48");
}

CFolderPhotoList::~CFolderPhotoList()
{
    // The window goes while this object can still stop its threads and free their messages.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
    if (worker)
        worker->Quit();
}

bool CFolderPhotoList::Create(const RECT& rect, HWND parent, std::intptr_t id)
{
    return CreateWndEx(kStripStyle, 0, rect, "FolderPhotoList", parent, id);
}

bool CFolderPhotoList::AddCommand(bool leftGroup, std::int16_t id, const std::string& text,
                                  const std::string& imageName, bool forRaw, bool forFolders)
{
    if (text.empty())
        return false;
    for (const COMMAND_ITEM& command : commands)
        if (command.id == id)
            return false;
    COMMAND_ITEM command;
    command.id = id;
    command.text = text;
    if (!imageName.empty()) {
        command.image = LoadDpiAwareImage(GetIconCache(), "icon_" + imageName);
        command.hotImage = LoadDpiAwareImage(GetIconCache(), "icon_" + imageName + "_hot");
    }
    if ((command.image == nullptr) != (command.hotImage == nullptr))
        return false;
    command.leftGroup = leftGroup ? 1 : 0;
    command.forFiles = 1;
    command.forRaw = forRaw ? 1 : 0;
    command.forFolders = forFolders ? 1 : 0;
    commands.push_back(std::move(command));
    return true;
}

bool CFolderPhotoList::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    if (!scrollBar.Create(kBarBottom, RECT{0, 0, 1, 1}, m_hWnd, kStripScrollBarId))
        return false;
    labelFormat = 2;
    monitor.SetCallback(
        [](std::unique_ptr<GS_FILE::FOLDER_CHANGE> change, void* window) -> std::int32_t {
            if (platform::PostMessage(reinterpret_cast<HWND>(window), kMsgFolderChange, 0,
                                      reinterpret_cast<LPARAM>(change.get())))
                change.release();
            return 0;
        },
        reinterpret_cast<void*>(m_hWnd));
    if (!monitor.Start())
        return false;
    const HWND self = m_hWnd;
    worker = std::make_unique<CFolderThumbnailWorker>(loader_, [self](std::unique_ptr<THUMBNAIL_RESULT> result) {
        if (platform::PostMessage(self, kMsgThumbnailReady, 0, reinterpret_cast<LPARAM>(result.get())))
            result.release();
    });
    if (!worker->Start(platform::kPriorityLowest))
        return false;
    history.clear();
    historyIndex = -1;
    return true;
}

void CFolderPhotoList::OnDestroyWnd()
{
    ClearList();
    history.clear();
    historyIndex = -1;
    if (worker)
        worker->Quit();
    monitor.thread.stopAndWait();
    DropQueuedMessages();
    DiscardDeviceResources();
    CD2DBaseWnd::OnDestroyWnd();
}

void CFolderPhotoList::DropQueuedMessages()
{
    platform::Message message;
    while (platform::PeekMessage(message, kMsgFolderChange, kMsgThumbnailReady, true)) {
        if (message.window != m_hWnd) {
            platform::DispatchMessage(message);
        } else if (message.message == kMsgFolderChange) {
            delete reinterpret_cast<GS_FILE::FOLDER_CHANGE*>(message.lParam);
        } else if (message.message == kMsgThumbnailReady) {
            delete reinterpret_cast<THUMBNAIL_RESULT*>(message.lParam);
        }
    }
}

// ---- hooks of the entries ----

void CFolderPhotoList::OnClearing()
{
    // The worker may be on one file of the old folder: wait until it has dropped its queue,
    // painting meanwhile so the window never freezes behind a slow decoder.
    if (worker)
        worker->CancelAndWait(
            [] {
                platform::Message paint;
                while (platform::PeekMessage(paint, WM_PAINT, WM_PAINT, true))
                    platform::DispatchMessage(paint);
            },
            kPaintSliceMilliseconds);
}

void CFolderPhotoList::OnCleared()
{
    hoveredCommand = -1;
    centre = 0.0;
    if (scrollBar.m_hWnd) {
        ++suppressScroll;
        scrollBar.SetRange(1, 1);
        --suppressScroll;
    }
}

void CFolderPhotoList::PostThumbnailRequest(std::unique_ptr<THUMBNAIL_REQUEST> request, bool visible)
{
    if (!worker)
        return;
    if (visible)
        worker->PostVisibleRequest(std::move(request));
    else
        worker->PostFolderRequest(std::move(request));
}

void CFolderPhotoList::Notify(UINT code)
{
    if (!m_hWnd)
        return;
    platform::appkit::NMHDR header;
    SendNotify(m_hWnd, platform::GetParent(m_hWnd), code, &header);
}

void CFolderPhotoList::LayoutAgain()
{
    if (!m_hWnd)
        return;
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    OnLayout(client.right, client.bottom, GetMetrics());
}

void CFolderPhotoList::Repaint(bool now)
{
    if (!m_hWnd)
        return;
    platform::InvalidateRect(m_hWnd, nullptr, false);
    if (now && platform::IsWindowVisible(m_hWnd))
        platform::UpdateWindow(m_hWnd);
}

void CFolderPhotoList::ScrollToCentre(std::int64_t index)
{
    RECT client{};
    if (m_hWnd)
        platform::GetClientRect(m_hWnd, client);
    if (geometry.totalWidth <= client.right)
        return;
    centre = static_cast<double>(index) + 0.5;
    LayoutAgain();
}

void CFolderPhotoList::WatchFolder(const std::string& path) { monitor.SetFolder(path.c_str()); }

void CFolderPhotoList::StopWatching() { monitor.StopWatching(); }

// ---- layout and scrolling ----

void CFolderPhotoList::MakeShadows()
{
    if (!topShadow_ || static_cast<int>(topShadow_.height) != geometry.topShadow)
        MakeShadow(topShadow_, 1, geometry.topShadow, true, false);
    if (!leftShadow_ || static_cast<int>(leftShadow_.width) != geometry.sideShadow) {
        MakeShadow(leftShadow_, geometry.sideShadow, 1, false, false);
        MakeShadow(rightShadow_, geometry.sideShadow, 1, false, true);
    }
}

void CFolderPhotoList::OnLayout(int cx, int cy, const UI_METRICS* metrics)
{
    if (!metrics)
        return;
    geometry = ComputeStripGeometry(cx, cy, GetCount(), metrics->dpiX, metrics->dpiY, metrics->scrollBarWidth);
    MakeShadows();
    ++suppressScroll;
    if (scrollBar.m_hWnd) {
        platform::MoveWindow(scrollBar.m_hWnd, 0, cy - geometry.scrollBarHeight, cx, geometry.scrollBarHeight, true);
        scrollBar.SetRange(geometry.totalWidth, std::min(cx, geometry.totalWidth));
    }
    centre = ClampStripCentre(centre, geometry, cx);
    position = StripScrollPosition(centre, geometry);
    if (scrollBar.m_hWnd)
        scrollBar.SetPos(position);
    --suppressScroll;
    const int format = StripLabelFormat(cy, metrics->dpiY);
    if (format != labelFormat) {
        labelFormat = format;
        Repaint(false);
    }
    fineQuality = 0;
    RestartTimers();
}

void CFolderPhotoList::RestartTimers()
{
    if (!m_hWnd)
        return;
    platform::SetTimer(m_hWnd, kStripQualityTimer, kStripQualityMilliseconds);
    platform::SetTimer(m_hWnd, kStripRequestTimer, kStripRequestMilliseconds);
}

void CFolderPhotoList::OnScroll(WPARAM code)
{
    if (suppressScroll || LOWORD(static_cast<std::uintptr_t>(code)) == SB_ENDSCROLL || geometry.pitch <= 0)
        return;
    // The bar's own position: the message's 16 bits cannot hold a long folder's width.
    position = scrollBar.position;
    centre = double(geometry.halfWidth + position) / geometry.pitch;
    fineQuality = 0;
    platform::InvalidateRect(m_hWnd, nullptr, false);
    RestartTimers();
}

void CFolderPhotoList::RequestVisibleThumbnails()
{
    const std::int64_t n = GetCount();
    if (n == 0 || geometry.pitch <= 0)
        return;
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    const std::int64_t first = std::max<std::int64_t>(0, position / geometry.pitch);
    const std::int64_t last = std::min<std::int64_t>(n - 1, (position + client.right) / geometry.pitch);
    auto request = std::make_unique<THUMBNAIL_REQUEST>();
    request->folder = currentFolder;
    for (std::int64_t i = first; i <= last; ++i) {
        const LISTITEM& item = *items[static_cast<std::size_t>(i)];
        if (item.type == 0)
            request->entries.push_back({&item, item.name, item.thumbnailTime});
    }
    if (!request->entries.empty())
        PostThumbnailRequest(std::move(request), true);
}

void CFolderPhotoList::OnThumbnailReady(std::unique_ptr<THUMBNAIL_RESULT> result)
{
    if (!result || result->folder != currentFolder || !result->item || !result->bitmap)
        return;
    for (std::size_t i = 1; i < items.size(); ++i) {
        LISTITEM& item = *items[i];
        if (&item != result->item || item.type != 0 || item.name != result->name)
            continue;
        item.thumbnail.Swap(result->bitmap);
        item.thumbnailTime = UtcNow();
        RECT client{};
        platform::GetClientRect(m_hWnd, client);
        const std::int64_t left = geometry.pitch * static_cast<std::int64_t>(i) - position;
        if (left < client.right && left + geometry.pitch > 0)
            platform::InvalidateRect(m_hWnd, nullptr, false);
        return;
    }
}

// ---- hit tests ----

std::int64_t CFolderPhotoList::HitTest(POINT point) const
{
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    if (geometry.pitch <= 0 || point.x < 0 || point.x >= std::min(geometry.totalWidth, int(client.right)) ||
        point.y < 0 || point.y >= client.bottom)
        return -1;
    const std::int64_t index = (point.x + position) / geometry.pitch;
    return index < GetCount() ? index : -1;
}

RECT CFolderPhotoList::CellRect(std::int64_t index) const
{
    const int x = static_cast<int>(geometry.pitch * index - position);
    return RECT{x, 0, x + geometry.pitch, geometry.cellSize};
}

std::vector<std::size_t> CFolderPhotoList::CommandsFor(std::int64_t index) const
{
    std::vector<std::size_t> shown;
    const LISTITEM* item = GetItem(index);
    if (!item || item->upLevel || kind == kFolderKindDrives)
        return shown;
    const unsigned dpi = const_cast<CFolderPhotoList*>(this)->GetMetrics()->dpiX;
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const COMMAND_ITEM& command = commands[k];
        const bool applies =
            item->type == 1 ? command.forFolders != 0 : (command.forFiles != 0 && (!item->raw || command.forRaw));
        if (applies && StepFor(command.image, dpi))
            shown.push_back(k);
    }
    return shown;
}

RECT CFolderPhotoList::CommandRect(std::int64_t index, std::size_t command) const
{
    const RECT cell = CellRect(index);
    const int size = geometry.buttonSize;
    int left = cell.left + geometry.inset;
    int right = cell.left + geometry.pitch - geometry.inset - size;
    for (std::size_t k : CommandsFor(index)) {
        const bool leftGroup = commands[k].leftGroup != 0;
        const int x = leftGroup ? left : right;
        if (k == command)
            return RECT{x, geometry.inset, x + size, geometry.inset + size};
        if (leftGroup)
            left += size;
        else
            right -= size;
    }
    return RECT{0, 0, 0, 0};
}

std::vector<std::int64_t> CFolderPhotoList::CommandTargets(std::int64_t index) const
{
    std::vector<std::int64_t> targets;
    if (selectedFiles + selectedFolders >= 2) {
        for (std::size_t i = 1; i < items.size(); ++i)
            if (items[i]->selected)
                targets.push_back(static_cast<std::int64_t>(i));
    } else if (GetItem(index)) {
        targets.push_back(index);
    }
    return targets;
}

// ---- mouse ----

void CFolderPhotoList::InvalidateCell(std::int64_t index)
{
    if (index < 0 || !m_hWnd)
        return;
    RECT cell = CellRect(index);
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    cell.bottom = client.bottom;
    platform::InvalidateRect(m_hWnd, &cell, false);
}

void CFolderPhotoList::OnMouseMove(POINT point)
{
    const std::int64_t entry = HitTest(point);
    if (entry != hovered) {
        InvalidateCell(hovered);
        InvalidateCell(entry);
        hovered = entry;
        Notify(kPhotoListHoverChanged);
    }
    std::int64_t command = -1;
    if (hovered >= 1 && kind != kFolderKindDrives) {
        for (std::size_t k : CommandsFor(hovered)) {
            const RECT r = CommandRect(hovered, k);
            if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
                command = static_cast<std::int64_t>(k);
                break;
            }
        }
    }
    if (command != hoveredCommand) {
        hoveredCommand = command;
        InvalidateCell(hovered);
    }
}

void CFolderPhotoList::OnMouseLeave()
{
    InvalidateCell(hovered);
    hovered = -1;
    hoveredCommand = -1;
    Notify(kPhotoListHoverChanged);
}

void CFolderPhotoList::OnLeftDown(POINT point, WPARAM keys)
{
    if (items.empty())
        return;
    OnMouseMove(point);
    const std::int64_t hit = HitTest(point);
    if (hit >= 1) {
        if (hoveredCommand >= 0 && hoveredCommand < static_cast<std::int64_t>(commands.size())) {
            COMMAND_NOTIFY notify;
            notify.command = commands[static_cast<std::size_t>(hoveredCommand)].id;
            notify.names.push_back(items[static_cast<std::size_t>(hit)]->name);
            SendNotify(m_hWnd, platform::GetParent(m_hWnd), kPhotoListCommand, &notify.header);
        } else {
            SelectItem(hit, (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0);
        }
        return;
    }
    DeselectAll(hit == 0);
}

void CFolderPhotoList::OnRightDown(POINT point)
{
    const std::int64_t hit = HitTest(point);
    if (hit < 1)
        return;
    if (items[static_cast<std::size_t>(hit)]->selected)
        focus = hit;
    else
        SelectItem(hit, false, false);
    const std::vector<std::int64_t> targets = CommandTargets(hit);
    // The names are taken now: while the menu is open the folder may change under it.
    std::vector<std::string> names;
    std::int32_t rawFiles = 0;
    for (std::int64_t i : targets) {
        const LISTITEM& item = *items[static_cast<std::size_t>(i)];
        names.push_back(item.name);
        if (item.type == 0 && item.raw)
            ++rawFiles;
    }
    platform::appkit::CMenu menu;
    menu.CreatePopupMenu();
    MENU_NOTIFY query;
    query.menu = &menu;
    query.driveView = kind == kFolderKindDrives ? 1 : 0;
    query.selectedFiles = selectedFiles;
    query.selectedRawFiles = rawFiles;
    query.selectedFolders = selectedFolders;
    const HWND parent = platform::GetParent(m_hWnd);
    SendNotify(m_hWnd, parent, kPhotoListContextMenu, &query.header);
    if (menu.GetMenuItemCount() <= 0)
        return;
    POINT screen = point;
    platform::ClientToScreen(m_hWnd, screen);
    const int chosen = menu.TrackPopupMenu(TPM_BOTTOMALIGN | TPM_RETURNCMD | TPM_VERPOSANIMATION, screen.x,
                                           screen.y, platform::appkit::CWnd::FromHandlePermanent(parent));
    if (chosen <= 0)
        return;
    platform::appkit::BeginWaitCursor();
    COMMAND_NOTIFY notify;
    notify.command = static_cast<std::int16_t>(chosen);
    notify.names = std::move(names);
    SendNotify(m_hWnd, parent, kPhotoListCommand, &notify.header);
    platform::appkit::EndWaitCursor();
}

bool CFolderPhotoList::PreTranslateMessage(platform::Message& message)
{
    if (message.message == WM_MOUSEWHEEL && (message.window == m_hWnd || message.window == scrollBar.m_hWnd)) {
        platform::SendMessage(m_hWnd, WM_MOUSEWHEEL, message.wParam, message.lParam);
        return true;
    }
    return CD2DBaseWnd::PreTranslateMessage(message);
}

LRESULT CFolderPhotoList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kMsgFolderChange: {
        std::unique_ptr<GS_FILE::FOLDER_CHANGE> change(reinterpret_cast<GS_FILE::FOLDER_CHANGE*>(lParam));
        if (change)
            OnFolderChange(*change);
        return 0;
    }
    case kMsgThumbnailReady:
        OnThumbnailReady(std::unique_ptr<THUMBNAIL_RESULT>(reinterpret_cast<THUMBNAIL_RESULT*>(lParam)));
        return 0;
    case WM_TIMER:
        if (wParam == kStripRequestTimer) {
            platform::KillTimer(m_hWnd, kStripRequestTimer);
            RequestVisibleThumbnails();
            return 0;
        }
        if (wParam == kStripQualityTimer) {
            platform::KillTimer(m_hWnd, kStripQualityTimer);
            fineQuality = 1;
            Repaint(true);
            return 0;
        }
        break;
    case WM_HSCROLL:
        if (static_cast<HWND>(lParam) == scrollBar.m_hWnd) {
            OnScroll(wParam);
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        RECT client{};
        platform::GetClientRect(m_hWnd, client);
        const int delta = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(wParam)));
        scrollBar.SetPos(position - (client.right / 4) * (delta / WHEEL_DELTA));
        fineQuality = 0;
        POINT pointer = MessagePoint(lParam);
        platform::ScreenToClient(m_hWnd, pointer);
        OnMouseMove(pointer);
        RestartTimers();
        return 0;
    }
    case WM_MOUSEMOVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        OnMouseMove(MessagePoint(lParam));
        return result;
    }
    case WM_MOUSELEAVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        OnMouseLeave();
        return result;
    }
    case WM_LBUTTONDOWN: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        OnLeftDown(MessagePoint(lParam), wParam);
        return result;
    }
    case WM_RBUTTONDOWN: OnRightDown(MessagePoint(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OpenItem(HitTest(MessagePoint(lParam))); return 0;
    case WM_XBUTTONUP:
        if (GET_XBUTTON_WPARAM(wParam) == XBUTTON1) {
            GoBack();
            return 1;
        }
        if (GET_XBUTTON_WPARAM(wParam) == XBUTTON2) {
            GoForward();
            return 1;
        }
        break;
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

// ---- device resources and drawing ----

HRESULT CFolderPhotoList::CreateDeviceResources()
{
    HRESULT hr = CD2DBaseWnd::CreateDeviceResources();
    if (Failed(hr)) {
        ReportError(kCreateSource, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), "super");
        return hr;
    }
    struct Step {
        ImageProcess::D2D::WICBitmapRenderer& renderer;
        std::shared_ptr<platform::gfx::DrawingContext>& context;
        const char* name;
    };
    const Step steps[] = {{iconRenderer_, iconContext_, "iconRenderer"},
                          {shadowRenderer_, shadowContext_, "shadowRenderer"},
                          {thumbRenderer_, thumbContext_, "thumbRenderer"}};
    for (const Step& step : steps) {
        hr = device.d2dDevice ? device.d2dDevice->CreateDeviceContext(step.context) : E_UNEXPECTED;
        if (Succeeded(hr))
            hr = step.renderer.CreateDeviceResources(step.context);
        if (Failed(hr)) {
            ReportError(kCreateSource, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), step.name);
            return hr;
        }
    }
    SetScaling(shadowRenderer_, kCoarseScaling);
    const DISPLAY_CONTEXT* display = GetContextInUse();
    OnColorContextChanged(display && display->profile ? &display->profile->colorContext : nullptr);
    return S_OK;
}

void CFolderPhotoList::DiscardDeviceResources()
{
    iconRenderer_.DiscardDeviceResources();
    shadowRenderer_.DiscardDeviceResources();
    thumbRenderer_.DiscardDeviceResources();
    iconContext_.reset();
    shadowContext_.reset();
    thumbContext_.reset();
    CD2DBaseWnd::DiscardDeviceResources();
}

void CFolderPhotoList::OnColorContextChanged(const CWICColorContext* displayContext)
{
    SetRendererColors(iconRenderer_, displayContext, nullptr);
    SetRendererColors(shadowRenderer_, displayContext, nullptr);
    // Thumbnails are made in Adobe RGB (1998).
    SetRendererColors(thumbRenderer_, displayContext, &GetStandardColorContext(1));
}

void CFolderPhotoList::DrawPicture(platform::gfx::RenderTarget* dc, ImageProcess::D2D::WICBitmapRenderer& renderer,
                                   const std::shared_ptr<platform::BitmapSource>& source, int w, int h,
                                   const RECT& area, platform::gfx::RectF* drawn)
{
    const FITTED_PICTURE fitted = FitStripPicture(area.right - area.left, area.bottom - area.top, w, h);
    if (!source || fitted.width <= 0 || !renderer.GetOutput())
        return;
    if ((renderer.GetSource() != source && Failed(renderer.SetBitmap(source))) ||
        Failed(renderer.SetOutputSize(float(fitted.width), float(fitted.height))) || !renderer.GetOutput())
        return;
    const float x = float(area.left + (area.right - area.left - fitted.width) / 2);
    const float y = float(area.top + (area.bottom - area.top - fitted.height) / 2);
    dc->DrawImage(*renderer.GetOutput(), {x, y}, platform::gfx::InterpolationMode::Linear);
    if (drawn)
        *drawn = {x, y, x + float(fitted.width), y + float(fitted.height)};
}

void CFolderPhotoList::DrawCell(platform::gfx::RenderTarget* dc, std::int64_t index, int x, const UI_METRICS* metrics,
                                const COLOR_SCHEME* scheme)
{
    LISTITEM& item = *items[static_cast<std::size_t>(index)];
    const PHOTO_STRIP_GEOMETRY& g = geometry;
    const bool isHovered = index == hovered;
    RECT client{};
    platform::GetClientRect(m_hWnd, client);

    if (item.selected || isHovered) {
        brush->SetColor(SchemeColor(scheme, item.selected ? kSelectedColor : kHoverColor));
        dc->FillRectangle({float(x), 0, float(x + g.pitch), float(g.cellSize)}, *brush);
    }
    const int xs = x + g.cellSize;
    if (xs >= -g.gap && xs < client.right) {
        brush->SetColor(SchemeColor(scheme, kSeparatorDark));
        dc->FillRectangle({float(xs), 0, float(xs + g.gap / 2), float(client.bottom)}, *brush);
        brush->SetColor(SchemeColor(scheme, kSeparatorLight));
        dc->FillRectangle({float(xs + g.gap / 2), 0, float(xs + g.gap), float(client.bottom)}, *brush);
    }
    const RECT inner{x + g.inset, g.inset, x + g.pitch - g.inset, g.cellSize - g.inset};
    int imageTop = inner.top;
    std::string label = item.displayText;
    if (isHovered && !item.upLevel && kind != kFolderKindDrives) {
        const std::vector<std::size_t> shown = CommandsFor(index);
        for (std::size_t k : shown) {
            const COMMAND_ITEM& command = commands[k];
            const bool hot = static_cast<std::int64_t>(k) == hoveredCommand;
            const __DPIAWAREBITMAP* step = StepFor(hot ? command.hotImage : command.image, metrics->dpiX);
            if (!step)
                continue;
            const RECT r = CommandRect(index, k);
            if (iconRenderer_.GetOutput() &&
                Succeeded(iconRenderer_.SetBitmap(AsBitmapSource(step->bitmap))) &&
                Succeeded(iconRenderer_.SetOutputSize(float(g.buttonSize), float(g.buttonSize))))
                dc->DrawImage(*iconRenderer_.GetOutput(), {float(r.left), float(r.top)},
                              platform::gfx::InterpolationMode::Linear);
            if (hot)
                label = command.text;
        }
        if (!shown.empty())
            imageTop = inner.top + g.buttonSize + g.inset;
    }
    const int rowHeight = metrics->textLineHeight > 0 ? metrics->textLineHeight : metrics->rowHeight;
    const platform::gfx::RectF labelRect{float(inner.left), float(inner.bottom - rowHeight), float(inner.right),
                                         float(inner.bottom)};
    item.labelLayout.DrawWithColor(dc, label.c_str(), labelFormat, kLabelFlags, labelRect,
                                   SchemeColor(scheme, item.selected || isHovered ? kLabelHotColor : kLabelColor),
                                   metrics, false);
    const RECT area{inner.left, imageTop, inner.right, static_cast<int>(labelRect.top) - g.inset};
    if (area.right <= area.left || area.bottom <= area.top)
        return;

    const CDpiAwareImage* cellImage = nullptr;
    if (kind == kFolderKindDrives && index >= 1) {
        const __DPIAWAREBITMAP* step = StepFor(driveImage_, 96);
        if (step) {
            const SIZE size{static_cast<int>(step->bitmap.width), static_cast<int>(step->bitmap.height)};
            DrawPicture(dc, iconRenderer_, AsBitmapSource(step->bitmap), size.cx, size.cy, area, nullptr);
            return;
        }
        cellImage = folderImage_;
    } else if (item.upLevel) {
        cellImage = upLevelImage_;
    } else if (item.type == 1) {
        cellImage = folderImage_;
    } else if (item.thumbnail) {
        platform::gfx::RectF drawn{};
        DrawPicture(dc, thumbRenderer_, AsBitmapSource(item.thumbnail), int(item.thumbnail.width),
                    int(item.thumbnail.height), area, &drawn);
        if (drawn.right > drawn.left) {
            const float s = float(g.scale);
            brush->SetColor(SchemeColor(scheme, kOutlineColor));
            dc->DrawRectangle({drawn.left - s / 2, drawn.top - s / 2, drawn.right + s / 2, drawn.bottom + s / 2},
                              *brush, s);
            if (&item == currentFileItem) {
                brush->SetColor(SchemeColor(scheme, kCurrentColor));
                dc->DrawRectangle(
                    {drawn.left - 1.5f * s, drawn.top - 1.5f * s, drawn.right + 1.5f * s, drawn.bottom + 1.5f * s},
                    *brush, s);
            }
        }
        return;
    } else {
        cellImage = fileImage_;
    }
    if (const __DPIAWAREBITMAP* step = StepFor(cellImage, metrics->dpiX)) {
        const SIZE size = cellImage->GetSize(metrics->dpiX);
        DrawPicture(dc, thumbRenderer_, AsBitmapSource(step->bitmap), size.cx, size.cy, area, nullptr);
    }
}

void CFolderPhotoList::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                      const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (items.empty() || !brush || !metrics || geometry.pitch <= 0)
        return;
    const std::uint32_t scaling = fineQuality ? kFineScaling : kCoarseScaling;
    SetScaling(iconRenderer_, scaling);
    SetScaling(thumbRenderer_, scaling);
    for (std::int64_t i = std::max(0, position / geometry.pitch); i < GetCount(); ++i) {
        const int x = static_cast<int>(geometry.pitch * i - position);
        if (x >= update.right)
            break;
        if (x + geometry.pitch <= update.left)
            continue;
        DrawCell(dc, i, x, metrics, scheme);
    }
    const auto drawShadow = [&](const CWICBitmap& shadow, float x, float w, float h) {
        if (!shadow || !shadowRenderer_.GetOutput() ||
            Failed(shadowRenderer_.SetBitmap(AsBitmapSource(shadow))) ||
            Failed(shadowRenderer_.SetOutputSize(w, h)))
            return;
        dc->DrawImage(*shadowRenderer_.GetOutput(), {x, 0}, platform::gfx::InterpolationMode::NearestNeighbor);
    };
    drawShadow(topShadow_, 0, float(width), float(geometry.topShadow));
    if (position > 0)
        drawShadow(leftShadow_, 0, float(geometry.sideShadow), float(height));
    if (position + width < geometry.totalWidth)
        drawShadow(rightShadow_, float(width - geometry.sideShadow), float(geometry.sideShadow), float(height));
}

} // namespace CVCTRL
