#include "uiframework/image_folder_browser.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>
#include <unordered_set>

#include "foundation/dictionary.h"
#include "foundation/shell.h"
#include "platform/system/error_text.h"
#include "platform/window/combo_box.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/window.h"
#include "uiframework/calvero_app.h"
#include "uiframework/message_box.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/progress_record.h"
#include "uiframework/progress_wnd.h"
#include "uiframework/text_input_dlg.h"

namespace CVCTRL {

namespace {

constexpr char kEllipsisText[] = "\xE2\x80\xA6"; // U+2026
constexpr int kStatusFormat = 3;                  // 10 points
constexpr std::size_t kOutlineColor = 27;
constexpr std::size_t kStatusColor = 41;
constexpr std::size_t kListedFailures = 10;

const char* Text(const char* key) { return localization::GetDictionary().GetText(key); }

// nearest(value), halves to even.
int NearestEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// One turn's request with everything it points to, on the heap: a turn that is given up
// leaves it to the work thread, which may still write into it.
struct ROTATE_JOB {
    ROTATE_FILES_REQUEST request;
    std::vector<std::string> names;
    std::vector<std::string> turned;
    std::vector<std::string> metadataTooLarge;
};

// Turns given up before the work thread came to their end. The thread runs its requests one
// after another, so once a later turn has finished, every earlier one has too.
std::vector<std::unique_ptr<ROTATE_JOB>>& AbandonedTurns()
{
    static std::vector<std::unique_ptr<ROTATE_JOB>> jobs;
    return jobs;
}

} // namespace

FOLDER_BROWSER_LAYOUT ComputeFolderBrowserLayout(int cx, int cy, const UI_METRICS& metrics, int labelWidth,
                                                 int folderBoxWidth, int arrowWidth)
{
    FOLDER_BROWSER_LAYOUT l;
    const int d = metrics.rowHeight;
    const int g = metrics.smallGap;
    const int s = std::max(1, NearestEven(metrics.dpiX / 96.0));
    l.outline = s;
    l.back = {0, g, d, g + d};
    l.forward = {d, g, 2 * d, g + d};
    l.up = {2 * d, g, 3 * d, g + d};
    l.browse = {3 * d, g, 4 * d, g + d};
    const int labelLeft = 4 * d + g;
    l.label = {labelLeft, g, labelLeft + std::max(labelWidth, 0), g + d};
    const int boxLeft = l.label.right + g;
    l.folderBox = {boxLeft, g, boxLeft + std::max(folderBoxWidth, g + arrowWidth), g + d};
    l.frame = {0, d + 2 * g, cx, cy};
    const int inset = s + metrics.borderWidth;
    l.list = {l.frame.left + inset, l.frame.top + inset, l.frame.right - inset, l.frame.bottom - inset};
    l.status = {l.folderBox.right, l.folderBox.top, l.list.right, l.folderBox.bottom};
    return l;
}

std::string FormatBrowserStatus(std::int32_t folders, std::int32_t files, std::int32_t selected,
                                const std::string& name)
{
    std::string text = localization::FormatText(
        " | %d %s | %d %s | %d %s",
        {std::to_string(folders), Text("IDS_FOLDERBROWSER_TEXT_SUBFOLDERS"), std::to_string(files),
         Text("IDS_FOLDERBROWSER_TEXT_PHOTOS"), std::to_string(selected), Text("IDS_FOLDERBROWSER_TEXT_SELECTED")});
    if (!name.empty())
        text += " | " + name;
    return text;
}

void SplitNameForRename(const std::string& name, bool folder, std::string& edited, std::string& kept)
{
    const std::size_t dot = folder ? std::string::npos : name.rfind('.');
    edited = dot == std::string::npos ? name : name.substr(0, dot);
    kept = dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string FormatRotateFailures(const std::vector<std::string>& failed, std::size_t metadataTooLarge)
{
    if (failed.empty())
        return {};
    std::string text;
    if (failed.size() == 1) {
        text = localization::FormatText(Text("IDS_FOLDERBROWSER_MSG_ROTATE_FAILED"), {failed[0]});
    } else {
        std::string list;
        for (std::size_t i = 0; i < failed.size() && i < kListedFailures; ++i)
            list += "\n" + failed[i];
        if (failed.size() > kListedFailures)
            list += "\n......";
        text = localization::FormatText(Text("IDS_FOLDERBROWSER_MSG_ROTATE_FAILED_MULTI"),
                                        {std::to_string(failed.size()), list});
    }
    if (metadataTooLarge == 0)
        return text;
    std::string why;
    if (failed.size() == 1)
        why = Text("IDS_FOLDERBROWSER_MSG_ROTATE_METADATA_TOO_LARGE");
    else if (metadataTooLarge >= failed.size())
        why = Text("IDS_FOLDERBROWSER_MSG_ROTATE_METADATA_TOO_LARGE_ALL");
    else
        why = localization::FormatText(Text("IDS_FOLDERBROWSER_MSG_ROTATE_METADATA_TOO_LARGE_SOME"),
                                       {std::to_string(metadataTooLarge)});
    return text + "\n\n" + why;
}

void InsertMenuItemAtTop(BrowserMenuItems& items, UINT id, const std::string& text)
{
    platform::appkit::PopupMenuItem item;
    item.id = id;
    item.text = text;
    items.insert(items.begin(), item);
}

void InsertSeparatorAtTop(BrowserMenuItems& items)
{
    platform::appkit::PopupMenuItem item;
    item.separator = true;
    items.insert(items.begin(), item);
}

CImageFolderBrowser::CImageFolderBrowser(ThumbnailLoader loader) : list(std::move(loader)) {}

CImageFolderBrowser::~CImageFolderBrowser() = default;

bool CImageFolderBrowser::Create(const RECT& rect, HWND parent, std::intptr_t id)
{
    return CreateWnd(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, "ImageFolderBrowser", parent,
                     id);
}

bool CImageFolderBrowser::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    const int d = metrics->rowHeight;
    const RECT square{0, 0, d, d};
    struct Button {
        CImagePushButton* button;
        const char* image;
        std::intptr_t id;
        std::string tip;
    };
    const Button buttons[] = {
        {&backButton, "browser_back", kBrowserBackId, Text("IDS_FOLDERBROWSER_TEXT_BACK")},
        {&forwardButton, "browser_forward", kBrowserForwardId, Text("IDS_FOLDERBROWSER_TEXT_FORWARD")},
        {&upButton, "browser_uplevel", kBrowserUpId, Text("IDS_FOLDERBROWSER_TEXT_UPLEVEL")},
        {&browseButton, "browser_browse", kBrowserBrowseId,
         std::string(Text("IDS_FOLDERCOMBO_SELECTFOLDER")) + kEllipsisText},
    };
    for (const Button& b : buttons) {
        if (!b.button->Create(b.image, square, m_hWnd, b.id))
            return false;
        CBaseButton::SetToolTipText(b.button, b.tip);
    }
    // The history is empty until the first folder is shown.
    platform::EnableWindow(backButton.m_hWnd, false);
    platform::EnableWindow(forwardButton.m_hWnd, false);

    if (!folderLabel.Create(std::string(Text("IDS_FOLDER")) + ":", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, square,
                            m_hWnd, 0))
        return false;
    if (!folderBox.Create(square, m_hWnd, kBrowserFolderBoxId))
        return false;
    folderBox.maxHistory = 20;
    folderBox.SetAutoFit(true);
    CBaseButton::SetToolTipText(&folderBox, Text("IDS_FOLDERBROWSER_TIP_FOLDER"));
    if (!list.Create(square, m_hWnd, kBrowserListId))
        return false;
    // Registered rename, delete, right, left: rename leftmost, turn right rightmost.
    list.AddCommand(true, kBrowserRename, std::string(Text("IDS_RENAME")) + kEllipsisText, "browser_cmd_rename", true,
                    true);
    list.AddCommand(true, kBrowserDelete, std::string(Text("IDS_DELETE")) + kEllipsisText, "browser_cmd_delete", true,
                    true);
    list.AddCommand(false, kBrowserRotateRight, Text("IDS_ROTATER"), "browser_cmd_rotater", false, false);
    list.AddCommand(false, kBrowserRotateLeft, Text("IDS_ROTATEL"), "browser_cmd_rotatel", false, false);
    return true;
}

void CImageFolderBrowser::OnLayout(int cx, int cy, const UI_METRICS* metrics)
{
    if (!metrics || !list.m_hWnd)
        return;
    const int labelWidth = folderLabel.CalcTextWidth(metrics, nullptr);
    const RECT box = RectInParent(folderBox.m_hWnd);
    const FOLDER_BROWSER_LAYOUT l =
        ComputeFolderBrowserLayout(cx, cy, *metrics, labelWidth, box.right - box.left, folderBox.GetArrowWidth(metrics));
    auto place = [](platform::appkit::CWnd& w, const RECT& r) {
        platform::MoveWindow(w.m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
    };
    place(backButton, l.back);
    place(forwardButton, l.forward);
    place(upButton, l.up);
    place(browseButton, l.browse);
    place(folderLabel, l.label);
    place(folderBox, l.folderBox);
    place(list, l.list);
    frameRect = l.frame;
    listRect = l.list;
    RelayoutStatus();
}

void CImageFolderBrowser::RelayoutStatus()
{
    if (!folderBox.m_hWnd)
        return;
    const RECT box = RectInParent(folderBox.m_hWnd);
    statusRect = {box.right, box.top, std::max(box.right, listRect.right), box.bottom};
}

void CImageFolderBrowser::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                         const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (!dc || !metrics)
        return;
    const float s = static_cast<float>(std::max(1, NearestEven(metrics->dpiX / 96.0)));
    if (frameRect.right > frameRect.left && frameRect.bottom > frameRect.top) {
        platform::gfx::SolidColorBrush outline(SchemeColor(scheme, kOutlineColor));
        const platform::gfx::RectF r{frameRect.left + s / 2, frameRect.top + s / 2, frameRect.right - s / 2,
                                     frameRect.bottom - s / 2};
        dc->DrawRectangle(r, outline, s);
    }
    if (!statusText.empty() && statusRect.right > statusRect.left) {
        const platform::gfx::RectF r{static_cast<float>(statusRect.left),
                                     static_cast<float>(statusRect.top), static_cast<float>(statusRect.right),
                                     static_cast<float>(statusRect.bottom)};
        statusLayout.DrawWithColor(dc, statusText.c_str(), kStatusFormat,
                                   DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, r,
                                   SchemeColor(scheme, kStatusColor), metrics, false);
    }
}

LRESULT CImageFolderBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const auto id = static_cast<std::intptr_t>(LOWORD(wParam));
        const UINT code = HIWORD(wParam);
        switch (id) {
        case kBrowserBackId: list.GoBack(); return 0;
        case kBrowserForwardId: list.GoForward(); return 0;
        case kBrowserUpId: list.GoUp(); return 0;
        case kBrowserBrowseId: folderBox.BrowseFolder(); return 0;
        case kBrowserFolderBoxId:
            if (code == CBN_SELCHANGE)
                OnFolderSelected();
            return 0;
        default: break;
        }
    } else if (message == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<platform::appkit::NMHDR*>(lParam);
        if (static_cast<std::intptr_t>(header->idFrom) == kBrowserListId) {
            switch (header->code) {
            case kPhotoListFolderShown: OnListFolderChanged(); return 0;
            case kPhotoListEntriesChanged:
            case kPhotoListHoverChanged:
            case kPhotoListSelectionChanged: UpdateStatusText(); return 0;
            case kPhotoListOpenFile: OnOpenItem(); return 0;
            case kPhotoListContextMenu: OnItemMenu(reinterpret_cast<CFolderPhotoList::MENU_NOTIFY*>(header)); return 0;
            case kPhotoListCommand:
                OnItemCommand(reinterpret_cast<const CFolderPhotoList::COMMAND_NOTIFY*>(header));
                return 0;
            default: break;
            }
        }
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

void CImageFolderBrowser::OnFolderSelected()
{
    if (!created || updating)
        return;
    const std::string folder = folderBox.GetSelectedString();
    if (!folder.empty())
        list.BrowseTo(folder);
}

void CImageFolderBrowser::OnListFolderChanged()
{
    updating = 1;
    folderBox.SetFolder(list.GetCurrentFolder());
    updating = 0;
    EnableHistoryButtons();
    // The box fitted itself to the new folder: the status line starts at its right edge.
    RelayoutStatus();
    UpdateStatusText();
}

void CImageFolderBrowser::EnableHistoryButtons()
{
    const auto count = static_cast<std::int64_t>(list.history.size());
    if (backButton.m_hWnd)
        platform::EnableWindow(backButton.m_hWnd, list.historyIndex >= 0 && list.historyIndex < count - 1);
    if (forwardButton.m_hWnd)
        platform::EnableWindow(forwardButton.m_hWnd, list.historyIndex > 0);
}

void CImageFolderBrowser::UpdateStatusText()
{
    std::string name;
    if (list.hovered >= 1) {
        if (const auto* item = list.GetItem(list.hovered))
            name = item->displayText;
    } else {
        name = list.GetFocusedItemText();
    }
    statusText = FormatBrowserStatus(list.folderCount, list.fileCount, list.selectedFiles + list.selectedFolders, name);
    RelayoutStatus();
    if (m_hWnd) {
        platform::InvalidateRect(m_hWnd, &statusRect, false);
        platform::UpdateWindow(m_hWnd);
    }
}

void CImageFolderBrowser::BuildItemMenu(const CFolderPhotoList::MENU_NOTIFY& query, BrowserMenuItems& items)
{
    const std::int32_t n = query.selectedFiles + query.selectedFolders;
    if (n <= 1 && !query.driveView) {
        InsertMenuItemAtTop(items, kBrowserOpen, Text("IDS_OPEN"));
        InsertMenuItemAtTop(items, kBrowserRename, std::string(Text("IDS_RENAME")) + kEllipsisText);
    }
    if (!query.driveView)
        InsertMenuItemAtTop(items, kBrowserDelete, Text("IDS_DELETE"));
    if (n <= 1)
        InsertMenuItemAtTop(items, kBrowserShowInFileManager,
                            std::string(Text("IDS_FOLDERBROWSER_COMMAND_SHOWINEXP")) + kEllipsisText);
    if (query.selectedFolders == 0 && query.selectedRawFiles < query.selectedFiles) {
        InsertSeparatorAtTop(items);
        InsertMenuItemAtTop(items, kBrowserRotateRight, Text("IDS_ROTATER"));
        InsertMenuItemAtTop(items, kBrowserRotateLeft, Text("IDS_ROTATEL"));
    }
}

void CImageFolderBrowser::OnItemMenu(CFolderPhotoList::MENU_NOTIFY* query)
{
    if (!query || !query->menu)
        return;
    BrowserMenuItems items;
    BuildItemMenu(*query, items);
    // The menu comes empty, so appending the finished list puts every item where inserting
    // it at the top would have.
    for (const auto& item : items) {
        if (item.separator)
            query->menu->AppendMenu(MF_SEPARATOR);
        else
            query->menu->AppendMenu(MF_STRING, item.id, item.text);
    }
}

std::string CImageFolderBrowser::EntryPath(const std::string& name) const
{
    if (list.GetFolderKind() == kFolderKindDrives)
        return name;
    return JoinFolderPath(list.GetCurrentFolder(), name);
}

void CImageFolderBrowser::OnItemCommand(const CFolderPhotoList::COMMAND_NOTIFY* command)
{
    if (!command || command->names.empty())
        return;
    switch (command->command) {
    case kBrowserRename: Rename(command->names.front()); break;
    case kBrowserDelete: Delete(command->names); break;
    case kBrowserShowInFileManager: ShowInFileManager(command->names.front()); break;
    case kBrowserRotateLeft: Rotate(command->names, false); break;
    case kBrowserRotateRight: Rotate(command->names, true); break;
    default: break;
    }
}

void CImageFolderBrowser::Rename(const std::string& name)
{
    if (list.GetFolderKind() == kFolderKindDrives)
        return;
    const auto* item = list.GetItem(list.FindItem(name));
    std::string edited, kept;
    SplitNameForRename(name, item && item->type == 1, edited, kept);
    std::string entered;
    if (!AskNewName(edited, entered))
        return;
    const std::string newName = entered + kept;
    int error = 0;
    CCalveroApp* app = GetCalveroApp();
    void* owner = app ? reinterpret_cast<void*>(app->GetMainHwnd()) : nullptr;
    if (!RenameFSObjects(list.GetCurrentFolder(), name.c_str(), newName.c_str(), true, true, true, owner, &error)) {
        ShowMessage(platform::SystemErrorText(error ? error : EIO), MB_ICONERROR);
        return;
    }
    if (app)
        app->OnFileRenamed(EntryPath(name), EntryPath(newName));
}

void CImageFolderBrowser::Delete(const std::vector<std::string>& names)
{
    if (names.empty() || list.GetFolderKind() == kFolderKindDrives)
        return;
    const std::string question = names.size() == 1
                                     ? localization::FormatText(Text("IDS_MSG_DELETE_ASK"), {names.front()})
                                     : std::string(Text("IDS_MSG_DELETE_ITEMS"));
    if (ShowMessage(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::vector<std::filesystem::path> paths;
    paths.reserve(names.size());
    for (const std::string& name : names)
        paths.emplace_back(EntryPath(name));
    int error = 0;
    if (!DeleteFSObjects(paths.data(), static_cast<int>(paths.size()), &error))
        ShowMessage(platform::SystemErrorText(error ? error : EIO), MB_ICONERROR);
}

void CImageFolderBrowser::ShowInFileManager(const std::string& name)
{
    const bool drive = list.GetFolderKind() == kFolderKindDrives;
    const int result = ShowInExplorer(EntryPath(name), drive);
    if (result == 0)
        return;
    // 2: the item is gone; otherwise no file manager could be started.
    ShowMessage(platform::SystemErrorText(result == 2 ? ENOENT : ENOSYS), MB_ICONERROR);
}

void CImageFolderBrowser::Rotate(const std::vector<std::string>& requested, bool clockwise)
{
    if (list.GetFolderKind() == kFolderKindDrives)
        return;
    // The worker may be reading one of the files; it is stopped first, but never waited for
    // without end.
    if (list.worker)
        list.worker->CancelAndWait([this] { HandlePaintMessages(); }, kWaitSliceMilliseconds, kWorkerWaitMilliseconds);
    list.RequestUnselectedThumbnails();

    auto job = std::make_unique<ROTATE_JOB>();
    bool rawLeftOut = false;
    for (const std::string& name : requested) {
        if (list.IsRawName(name))
            rawLeftOut = true;
        else
            job->names.push_back(name);
    }
    if (rawLeftOut && ShowMessage(Text("IDS_MSG_RAW_CANT_ROTATE_CONTINUE"), MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    if (job->names.empty()) {
        list.RequestVisibleThumbnails();
        return;
    }
    // The open photo may be among them: the application asks about its unsaved changes while
    // the files are still as they were, and a Cancel there turns none of them.
    if (CCalveroApp* app = GetCalveroApp()) {
        std::vector<std::string> paths;
        paths.reserve(job->names.size());
        for (const std::string& name : job->names)
            paths.push_back(EntryPath(name));
        if (!app->OnFilesChanging(paths)) {
            list.RequestVisibleThumbnails();
            return;
        }
    }
    job->request.direction = clockwise ? 1 : 0;
    job->request.folder = list.GetCurrentFolder();
    job->request.names = &job->names;
    job->request.done = &job->turned;
    job->request.metadataTooLarge = &job->metadataTooLarge;
    BeginProgress(static_cast<std::int32_t>(std::min<std::size_t>(job->names.size(), INT32_MAX)));
    const bool posted = workThread && workThread->PostThreadMessage(kRotateFilesMessage, job->names.size(),
                                                                    reinterpret_cast<std::intptr_t>(&job->request));
    std::vector<std::string> failed;
    // The paths of the files that changed, or may still change.
    std::vector<std::string> changed;
    const bool settled = posted && WaitForRotation();
    if (settled) {
        AbandonedTurns().clear();
        const std::unordered_set<std::string> turned(job->turned.begin(), job->turned.end());
        for (const std::string& name : job->names) {
            if (!turned.count(name))
                failed.push_back(name);
            else
                changed.push_back(EntryPath(name));
        }
    } else {
        // Nothing is known of the files' state: every one counts as not turned, and the
        // request stays alive for a thread that may still reach it.
        failed = job->names;
        if (posted) {
            for (const std::string& name : job->names)
                changed.push_back(EntryPath(name));
            AbandonedTurns().push_back(std::move(job));
        }
    }
    list.RequestVisibleThumbnails();
    if (!failed.empty())
        ShowMessage(FormatRotateFailures(failed, settled ? job->metadataTooLarge.size() : 0), MB_ICONEXCLAMATION);
    // The application's open photo may be among them.
    if (CCalveroApp* app = GetCalveroApp(); app && !changed.empty())
        app->OnFilesChanged(changed, settled);
}

bool CImageFolderBrowser::WaitForRotation()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastChange = start;
    PROGRESS_SNAPSHOT seen = TakeProgressSnapshot();
    std::unique_ptr<CProgressWnd> progress;
    HWND owner = 0;
    bool done = false;
    for (;;) {
        if (IsProgressDone()) {
            done = true;
            break;
        }
        // The progress window closes itself only once the work is done (and clears the record).
        if (progress && !(progress->GetSafeHwnd() && platform::IsWindow(progress->GetSafeHwnd()))) {
            done = true;
            break;
        }
        if (!workThread || !workThread->IsRunning())
            break;
        for (int i = 0; i < kWaitSliceMilliseconds / 10 && !IsProgressDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = Clock::now();
        if (!progress && m_hWnd && now - start >= std::chrono::milliseconds(kProgressDelayMilliseconds)) {
            if (platform::appkit::CWnd* top = GetTopLevelWnd(); top && top->m_hWnd) {
                owner = top->m_hWnd;
                progress = ShowRotationProgress(owner);
            }
        }
        HandlePaintMessages();
        if (progress && progress->GetSafeHwnd()) {
            platform::Message message;
            while (platform::PeekMessage(message, progress->GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_REMOVE))
                platform::DispatchMessage(message);
        }
        const PROGRESS_SNAPSHOT snapshot = TakeProgressSnapshot();
        if (snapshot.stage != seen.stage || snapshot.position != seen.position) {
            seen = snapshot;
            lastChange = Clock::now();
        } else if (Clock::now() - lastChange > std::chrono::milliseconds(kStallMilliseconds)) {
            done = IsProgressDone();
            break;
        }
    }
    if (progress && progress->GetSafeHwnd() && platform::IsWindow(progress->GetSafeHwnd()))
        progress->DestroyWindow();
    if (owner)
        platform::EnableWindow(owner, true);
    return done;
}

std::unique_ptr<CProgressWnd> CImageFolderBrowser::ShowRotationProgress(HWND owner)
{
    // A bar across the strip, as the work thread's progress shows over the photo.
    const UI_METRICS* metrics = GetMetrics();
    const int inset = metrics ? metrics->ScaleX(15) : 15, height = metrics ? metrics->ScaleY(20) : 20;
    POINT a{listRect.left, listRect.top}, b{listRect.right, listRect.bottom};
    platform::ClientToScreen(m_hWnd, a);
    platform::ClientToScreen(m_hWnd, b);
    RECT rect{a.x + inset, (a.y + b.y - height) / 2, std::max(b.x - inset, a.x + inset + height), 0};
    rect.bottom = rect.top + height;
    auto progress = std::make_unique<CProgressWnd>();
    progress->placement = rect;
    if (!progress->CreateWndEx(WS_POPUP | WS_VISIBLE, 0, rect, "ProgressWnd", owner, 0))
        return nullptr;
    platform::EnableWindow(owner, false);
    return progress;
}

void CImageFolderBrowser::HandlePaintMessages()
{
    platform::Message message;
    while (platform::PeekMessage(message, 0, WM_PAINT, WM_PAINT, PM_REMOVE))
        platform::DispatchMessage(message);
}

std::intptr_t CImageFolderBrowser::ShowMessage(const std::string& text, UINT flags)
{
    return ShowMessageBox(text, flags, nullptr);
}

bool CImageFolderBrowser::AskNewName(const std::string& offered, std::string& entered)
{
    CTextInputDlg dialog;
    dialog.title = Text("IDS_FOLDERBROWSER_COMMAND_RENAME_TITLE");
    dialog.width = 200;
    dialog.illegalCharacters = kIllegalNameCharacters;
    dialog.initialText = offered;
    dialog.cancelWhenUnchanged = true;
    if (dialog.DoModal() != IDOK)
        return false;
    entered = dialog.text;
    return true;
}

} // namespace CVCTRL
