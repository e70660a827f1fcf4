// The file thumbnail list's items: adding, sorting, removing, selecting, finding by typed
// prefix, the context menu and its commands, and the tooltip texts.
#include "uiframework/file_thumb_list.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <locale>
#include <sstream>
#include <system_error>
#include <utility>

#include "foundation/dictionary.h"
#include "foundation/shell.h"
#include "foundation/strings.h"
#include "imagefile/description_reader.h"
#include "imagefile/lossless_transform.h"
#include "imagefile/thumbnails.h"
#include "platform/appkit/menu.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "uiframework/calvero_app.h"
#include "uiframework/file_types.h"
#include "uiframework/message_box.h"
#include "uiframework/multi_task_progress_dlg.h"
#include "uiframework/ui_texts.h"

namespace CVCTRL {

namespace {

namespace fs = std::filesystem;

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : key;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

template <class T> int Compare3(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The absolute, lexically normal form under which the list knows a path.
std::string NormalPath(const std::string& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error)
        return {};
    return absolute.lexically_normal().string();
}

std::string ExtensionOf(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 >= name.size())
        return {};
    return name.substr(dot);
}

// Whether the entry is hidden: a name starting with "." or an entry whose status cannot be read.
bool IsHiddenEntry(const fs::directory_entry& entry)
{
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] == '.')
        return true;
    std::error_code error;
    entry.status(error);
    return static_cast<bool>(error);
}

struct ScopedWaitCursor {
    ScopedWaitCursor() { platform::appkit::BeginWaitCursor(); }
    ~ScopedWaitCursor() { platform::appkit::EndWaitCursor(); }
};

struct AddFilesJob {
    CFileThumbList* list;
    const std::vector<std::string>* paths;
};

} // namespace

void CFileThumbList::FILE_ITEM::ClearThumbnails()
{
    thumbnail.Empty();
    thumbnailProfile.Close();
    for (int i = 0; i < 3; ++i) {
        bitmaps[i].Release();
        try {
            if (renderers[i].GetOutput())
                renderers[i].SetBitmap(nullptr);
        } catch (HRESULT) {
        }
    }
    quality = 0;
    effect = 0;
    effectResult = 0;
}

CFileThumbList::CFileThumbList()
{
    focusable = 1;
    acceptFiles = 1;
    windowThread = platform::CurrentThreadId();
    ask = [](const std::string& text, UINT flags) { return ShowMessageBox(text, flags, nullptr); };
    previewLoader = [](ImageFile::IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                       std::int32_t box) { return ImageFile::LoadPreviewImage(data, image, path, box, box); };
    GetFileExtensionList(rawExtensions, 0x20);
}

CFileThumbList::~CFileThumbList()
{
    if (m_hWnd)
        DestroyWindow();
    RemoveAll();
}

bool CFileThumbList::IsWindow() const { return m_hWnd != 0; }

void CFileThumbList::NotifyParent(UINT code)
{
    if (!IsWindow())
        return;
    if (CWnd* parent = GetParent())
        SendNotify(m_hWnd, parent->m_hWnd, code, nullptr);
}

std::int32_t CFileThumbList::CurrentGeneration()
{
    life_lock hold(generationLock);
    return generation;
}

std::int32_t CFileThumbList::NextGeneration()
{
    life_lock hold(generationLock);
    return ++generation;
}

int CFileThumbList::GetCount()
{
    life_lock hold(itemsLock);
    return static_cast<int>(items.size());
}

int CFileThumbList::AddOneFile(const std::string& path, std::string* why)
{
    const auto refuse = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return -1;
    };
    const std::string full = NormalPath(path);
    std::error_code error;
    if (!full.empty() && pathMap.count(full))
        return refuse(Text("IDS_FILETHUMBLIST_ALREADY_LISTED"));
    if (full.empty() || !fs::is_regular_file(full, error))
        return refuse(GetErrorText(ImageFile::ERR_FILE_NOT_ACCESSIBLE, true));
    const std::uintmax_t size = fs::file_size(full, error);
    if (error)
        return refuse(GetErrorText(ImageFile::ERR_FILE_NOT_ACCESSIBLE, true));
    if (size == 0)
        return refuse(Text("IDS_FILETHUMBLIST_EMPTY_FILE"));
    auto item = std::make_unique<FILE_ITEM>();
    item->path = full;
    item->name = fs::path(full).filename().string();
    item->extension = ExtensionOf(item->name);
    if (const int read = ImageFile::ReadImageFileMetadata(item->fileData, full); read != ImageFile::ERR_OK)
        // A kind the reader does not take (CMYK inks, say) is no fault of the file.
        return refuse(read == ImageFile::ERR_FORMAT_NOT_SUPPORTED ? Text("IDS_FILETHUMBLIST_KIND_NOT_READ")
                                                                   : GetErrorText(read, true));
    if (!ImageFile::GetCaptureTime(item->captureTime, item->fileData))
        return refuse(GetErrorText(ImageFile::ERR_READ_METADATA, true));
    item->id = nextId++;
    item->selected = 0;
    item->fileSize = size;
    FILE_ITEM* raw = item.release();
    pathMap.emplace(full, raw);

    std::size_t at = items.size();
    if (sortKey != 0 && !items.empty()) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int c = CompareItems(*raw, *items[i], sortKey);
            if (ascending ? c < 0 : c > 0) {
                at = i;
                break;
            }
        }
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), raw);
    if (anchorIndex == -1) {
        anchorIndex = 0;
        focusIndex = 0;
    }
    return static_cast<int>(at);
}

std::uint32_t CFileThumbList::AddFilesProgressWorker(MULTITASK_WORKER_PARAM* param)
{
    auto* job = static_cast<AddFilesJob*>(param->data);
    CFileThumbList* list = job->list;
    life_lock hold(list->itemsLock);
    const int total = static_cast<int>(job->paths->size());
    for (int i = 0; i < total; ++i) {
        if (param->dialog->IsStopRequested())
            break;
        const std::string& path = (*job->paths)[static_cast<std::size_t>(i)];
        std::string why;
        if (list->AddOneFile(path, &why) < 0)
            list->lastAddition.leftOut.push_back({path, why});
        param->dialog->SetProgress(i + 1, total, path);
    }
    return 0;
}

int CFileThumbList::AddFiles(const std::vector<std::string>& paths)
{
    NextGeneration();
    {
        life_lock hold(itemsLock);
        lastAddition = ADDITION{};
        lastAddition.offered = static_cast<std::int32_t>(paths.size());
    }
    int added = 0;
    if (static_cast<int>(paths.size()) > kProgressThreshold) {
        const int before = GetCount();
        CMultiTaskProgressDlg dialog(false, false, false, IsWindow() ? static_cast<CWnd*>(this) : nullptr);
        AddFilesJob job{this, &paths};
        // The window thread keeps off the items while the dialog's worker holds them.
        addingFiles = true;
        dialog.Run(Text("IDS_FILETHUMBLIST_ADDING_FILES"), &CFileThumbList::AddFilesProgressWorker, &job);
        addingFiles = false;
        added = GetCount() - before;
    } else {
        life_lock hold(itemsLock);
        for (const std::string& path : paths) {
            std::string why;
            if (AddOneFile(path, &why) >= 0)
                ++added;
            else
                lastAddition.leftOut.push_back({path, why});
        }
    }
    {
        life_lock hold(itemsLock);
        lastAddition.added = added;
    }
    if (added > 0 && IsWindow()) {
        RecalcLayout();
        NotifyParent(kFileThumbItemsChanged);
    }
    return added;
}

bool CFileThumbList::HasVisibleSubfolder(const std::string& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (IsHiddenEntry(*it))
            continue;
        std::error_code kindError;
        if (it->is_directory(kindError) && !it->is_symlink(kindError))
            return true;
    }
    return false;
}

int CFileThumbList::AddFolder(const std::string& folder, std::uint32_t formatMask)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return -1;
    bool recursive = false;
    if (HasVisibleSubfolder(folder))
        recursive = ask(Text("IDS_MSG_INCLUDE_SUBFOLDERS"), MB_YESNO | MB_ICONQUESTION) == IDYES;
    std::vector<std::string> found;
    {
        ScopedWaitCursor wait;
        std::vector<std::string> extensions;
        GetFileExtensionList(extensions, formatMask == 0 ? kAllFileKinds : formatMask);
        FindImageFiles(folder.c_str(), extensions, found, recursive);
    }
    return AddFiles(found);
}

std::uint32_t CFileThumbList::AcceptedFormats()
{
    std::uint8_t mask = 0;
    if (IsWindow())
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_BATCH_GET_INPUT_FORMATS, 0, reinterpret_cast<LPARAM>(&mask));
    return mask == 0 ? 0xFF : mask;
}

int CFileThumbList::AddPaths(const std::vector<std::string>& paths)
{
    std::vector<std::string> extensions;
    GetFileExtensionList(extensions, AcceptedFormats());
    bool asked = false;
    bool recursive = false;
    std::vector<std::string> taken;
    for (const std::string& path : paths) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (error || !fs::exists(status))
            continue;
        if (fs::is_directory(status)) {
            if (!asked && HasVisibleSubfolder(path)) {
                asked = true;
                recursive = ask(Text("IDS_MSG_INCLUDE_SUBFOLDERS"), MB_YESNO | MB_ICONQUESTION) == IDYES;
            }
            std::vector<std::string> found;
            FindImageFiles(path.c_str(), extensions, found, recursive);
            taken.insert(taken.end(), found.begin(), found.end());
        } else {
            const std::string extension = Lower(ExtensionOf(fs::path(path).filename().string()));
            if (!extension.empty() && std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
                taken.push_back(path);
        }
    }
    return AddFiles(taken);
}

void CFileThumbList::OnDropFiles(const std::vector<std::string>& paths) { AddPaths(paths); }

int CFileThumbList::CompareItems(const FILE_ITEM& a, const FILE_ITEM& b, int key)
{
    int c = 0;
    switch (key) {
    case 1: c = Sign(CompareLogicalW(a.name, b.name)); break;
    case 2: c = Compare3(a.captureTime.utc, b.captureTime.utc); break;
    case 3: c = Compare3(a.fileSize, b.fileSize); break;
    case 4: c = Sign(Lower(a.extension).compare(Lower(b.extension))); break;
    default: return Compare3(a.id, b.id);
    }
    return c != 0 ? c : Compare3(a.id, b.id);
}

void CFileThumbList::ClearVisibleThumbnails()
{
    life_lock hold(itemsLock);
    for (const ITEM_DISPINFO& info : dispInfo)
        if (info.index >= 0 && info.index < static_cast<int>(items.size()))
            items[static_cast<std::size_t>(info.index)]->ClearThumbnails();
}

void CFileThumbList::Sort(int key, bool ascendingOrder)
{
    bool reordered = false;
    if (key != sortKey) {
        sortKey = key;
        ascending = ascendingOrder;
        if (GetCount() > 1) {
            NextGeneration();
            ScopedWaitCursor wait;
            ClearVisibleThumbnails();
            life_lock hold(itemsLock);
            const bool descending = key != 0 && !ascending;
            // Exchange sort: ties keep the order of adding ascending, and come out reversed
            // descending.
            for (std::size_t i = 0; i + 1 < items.size(); ++i)
                for (std::size_t j = i + 1; j < items.size(); ++j) {
                    const int c = CompareItems(*items[j], *items[i], key);
                    if (descending ? c > 0 : c < 0)
                        std::swap(items[i], items[j]);
                }
            reordered = true;
        }
    } else if (ascendingOrder != ascending) {
        ascending = ascendingOrder;
        if (GetCount() > 1) {
            NextGeneration();
            ScopedWaitCursor wait;
            ClearVisibleThumbnails();
            life_lock hold(itemsLock);
            std::reverse(items.begin(), items.end());
            reordered = true;
        }
    }
    if (reordered) {
        {
            life_lock hold(itemsLock);
            anchorIndex = focusIndex = 0;
            for (FILE_ITEM* item : items)
                item->selected = 0;
            selectedCount = 0;
        }
        if (IsWindow())
            Invalidate(false);
        NotifyParent(kFileThumbSelectionChanged);
    }
    RecalcLayout();
}

void CFileThumbList::RemoveSelected()
{
    if (items.empty() || selectedCount == 0)
        return;
    if (selectedCount == static_cast<int>(items.size())) {
        RemoveAll();
        return;
    }
    {
        life_lock hold(itemsLock);
        for (FILE_ITEM* item : items)
            if (item->selected)
                item->removeMark = 1;
    }
    RemoveMarked();
    life_lock hold(itemsLock);
    if (focusIndex >= 0 && focusIndex < static_cast<int>(items.size())) {
        for (FILE_ITEM* item : items)
            item->selected = 0;
        items[static_cast<std::size_t>(focusIndex)]->selected = 1;
        selectedCount = 1;
    }
}

void CFileThumbList::RemoveMarked()
{
    if (items.empty())
        return;
    NextGeneration();
    {
        life_lock hold(itemsLock);
        std::vector<FILE_ITEM*> kept;
        int before = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            FILE_ITEM* item = items[i];
            if (!item->removeMark) {
                kept.push_back(item);
                continue;
            }
            pathMap.erase(item->path);
            if (item->selected)
                --selectedCount;
            if (static_cast<int>(i) < focusIndex)
                ++before;
            delete item;
        }
        items.swap(kept);
        if (!items.empty()) {
            focusIndex = std::clamp(focusIndex - before, 0, static_cast<int>(items.size()) - 1);
            anchorIndex = focusIndex;
            selectedCount = 1;
        } else {
            focusIndex = anchorIndex = -1;
            selectedCount = 0;
        }
        // The records of the visible range may name items that are gone.
        dispInfo.clear();
    }
    if (IsWindow()) {
        RecalcLayout();
        EnsureVisible(focusIndex);
        NotifyParent(kFileThumbItemsChanged);
        NotifyParent(kFileThumbSelectionChanged);
    }
}

void CFileThumbList::RemoveAll()
{
    // The lock order of the view (visible range before items) holds only because this runs
    // on the window thread, the one that takes the visible-range lock first.
    assert(platform::CurrentThreadId() == windowThread);
    NextGeneration();
    life_lock hold(itemsLock);
    if (items.empty())
        return;
    for (FILE_ITEM* item : items)
        delete item;
    items.clear();
    pathMap.clear();
    dispInfo.clear();
    selectedCount = 0;
    anchorIndex = focusIndex = -1;
    if (IsWindow()) {
        RecalcLayout();
        NotifyParent(kFileThumbItemsChanged);
        NotifyParent(kFileThumbSelectionChanged);
    }
}

void CFileThumbList::SetThumbQuality(bool high)
{
    {
        life_lock hold(qualityLock);
        if (highQuality == static_cast<int>(high))
            return;
        highQuality = high;
    }
    if (IsWindow())
        UpdateVisibleRange();
}

void CFileThumbList::SetPreviewEffect(bool on)
{
    {
        life_lock hold(effectLock);
        if (effectOn == static_cast<int>(on))
            return;
        effectOn = on;
    }
    if (IsWindow())
        UpdateVisibleRange();
}

void CFileThumbList::SelectRange(int index)
{
    life_lock hold(itemsLock);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    const int low = std::min(anchorIndex, index), high = std::max(anchorIndex, index);
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        items[static_cast<std::size_t>(i)]->selected = i >= low && i <= high;
    focusIndex = index;
    selectedCount = high - low + 1;
}

void CFileThumbList::SelectAll()
{
    {
        life_lock hold(itemsLock);
        for (FILE_ITEM* item : items)
            item->selected = 1;
        selectedCount = static_cast<int>(items.size());
    }
    if (IsWindow())
        Invalidate(false);
    NotifyParent(kFileThumbSelectionChanged);
}

int CFileThumbList::PageItems()
{
    const int cellHeight = geometry.CellHeight(sizeIndex);
    const int rowsShown = cellHeight > 0 ? static_cast<int>(gridRect.bottom - gridRect.top) / cellHeight : 0;
    return std::max(grid.columns, 1) * rowsShown;
}

bool CFileThumbList::OnNavigationKey(UINT key, bool shift)
{
    const int count = static_cast<int>(items.size());
    if (count == 0)
        return false;
    const int f = focusIndex, c = std::max(grid.columns, 1);
    int next = f;
    switch (key) {
    case VK_PRIOR: next = std::max(0, f - PageItems()); break;
    case VK_NEXT: next = std::min(count - 1, f + PageItems()); break;
    case VK_END: next = count - 1; break;
    case VK_HOME: next = 0; break;
    case VK_LEFT: next = f - 1; break;
    case VK_UP: next = f - c; break;
    case VK_RIGHT: next = f + 1; break;
    case VK_DOWN: next = f + c; break;
    default: return false;
    }
    if (next < 0 || next >= count)
        return false;
    if (shift) {
        SelectRange(next);
    } else {
        life_lock hold(itemsLock);
        for (FILE_ITEM* item : items)
            item->selected = 0;
        items[static_cast<std::size_t>(next)]->selected = 1;
        selectedCount = 1;
        anchorIndex = focusIndex = next;
    }
    if (IsWindow())
        Invalidate(false);
    EnsureVisible(focusIndex);
    NotifyParent(kFileThumbSelectionChanged);
    return true;
}

int CFileThumbList::FindByPrefix(const std::string& prefix, int start) const
{
    if (prefix.empty())
        return -1;
    const std::string wanted = Lower(prefix);
    const int count = static_cast<int>(items.size());
    auto matches = [&](int i) { return Lower(items[static_cast<std::size_t>(i)]->name).rfind(wanted, 0) == 0; };
    for (int i = start + 1; i < count; ++i)
        if (matches(i))
            return i;
    for (int i = 0; i <= start && i < count; ++i)
        if (matches(i))
            return i;
    return -1;
}

void CFileThumbList::OnTypedChar(char32_t character)
{
    if (items.empty() || character < 0x20 || character == 0x7F)
        return;
    if (findStart == -1)
        findStart = focusIndex;
    std::string typed;
    if (character < 0x80) {
        typed.push_back(static_cast<char>(character));
    } else {
        // The UTF-8 form of the character.
        char32_t c = character;
        if (c < 0x800) {
            typed += static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            typed += static_cast<char>(0xE0 | (c >> 12));
            typed += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            typed += static_cast<char>(0xF0 | (c >> 18));
            typed += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            typed += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        typed += static_cast<char>(0x80 | (c & 0x3F));
    }
    if (findBuffer.size() == typed.size() && Lower(findBuffer) == Lower(typed))
        findStart = focusIndex;
    else
        findBuffer += typed;
    const int found = FindByPrefix(findBuffer, findStart);
    if (found >= 0) {
        {
            life_lock hold(itemsLock);
            for (FILE_ITEM* item : items)
                item->selected = 0;
            items[static_cast<std::size_t>(found)]->selected = 1;
            selectedCount = 1;
            anchorIndex = focusIndex = found;
        }
        if (IsWindow())
            Invalidate(false);
        EnsureVisible(found);
        NotifyParent(kFileThumbSelectionChanged);
    } else {
        platform::MessageBeep(MB_OK);
    }
    if (IsWindow())
        platform::SetTimer(m_hWnd, kFindTimer, 500);
}

void CFileThumbList::ResetTypeToFind()
{
    if (IsWindow())
        platform::KillTimer(m_hWnd, kFindTimer);
    findBuffer.clear();
    findStart = -1;
}

void CFileThumbList::OnLeftClick(POINT point, bool shift, bool control)
{
    const int hit = HitTest(point);
    if (items.empty())
        return;
    if (shift) {
        if (hit >= 0)
            SelectRange(hit);
    } else if (control && hit >= 0) {
        life_lock hold(itemsLock);
        FILE_ITEM* item = items[static_cast<std::size_t>(hit)];
        item->selected = !item->selected;
        selectedCount += item->selected ? 1 : -1;
        focusIndex = anchorIndex = hit;
    } else if (!control) {
        life_lock hold(itemsLock);
        for (FILE_ITEM* item : items)
            item->selected = 0;
        selectedCount = 0;
        if (hit >= 0) {
            items[static_cast<std::size_t>(hit)]->selected = 1;
            selectedCount = 1;
            focusIndex = hit;
        }
        anchorIndex = focusIndex;
    }
    if (IsWindow())
        Invalidate(false);
    if (hit >= 0)
        EnsureVisible(focusIndex);
    NotifyParent(kFileThumbSelectionChanged);
}

std::vector<std::pair<UINT, std::string>> CFileThumbList::PrepareContextMenu(POINT point)
{
    std::vector<std::pair<UINT, std::string>> menu;
    const int hit = HitTest(point);
    if (items.empty() || hit < 0)
        return menu;
    if (!items[static_cast<std::size_t>(hit)]->selected) {
        {
            life_lock hold(itemsLock);
            for (FILE_ITEM* item : items)
                item->selected = 0;
            selectedCount = 0;
        }
        NotifyParent(kFileThumbSelectionChanged);
        life_lock hold(itemsLock);
        items[static_cast<std::size_t>(hit)]->selected = 1;
        selectedCount = 1;
        anchorIndex = focusIndex = hit;
    }
    if (IsWindow())
        Invalidate(false);
    EnsureVisible(focusIndex);
    int raw = 0;
    for (const FILE_ITEM* item : items)
        if (item->selected && item->fileData.isRaw)
            ++raw;
    if (raw < selectedCount) {
        menu.emplace_back(kRotateLeft, Text("IDS_ROTATEL"));
        menu.emplace_back(kRotateRight, Text("IDS_ROTATER"));
        menu.emplace_back(0, std::string());
    }
    menu.emplace_back(kRemove, Text("IDS_REMOVE"));
    if (selectedCount == 1)
        menu.emplace_back(kShowInFolder, Text("IDS_FOLDERBROWSER_COMMAND_SHOWINEXP") + "\u2026");
    return menu;
}

void CFileThumbList::OnContextMenu(POINT point)
{
    const auto entries = PrepareContextMenu(point);
    if (entries.empty())
        return;
    platform::appkit::CMenu menu;
    menu.CreatePopupMenu();
    for (const auto& [id, text] : entries)
        menu.AppendMenu(id == 0 ? MF_SEPARATOR : MF_STRING, id, text);
    POINT screen = point;
    platform::ClientToScreen(m_hWnd, screen);
    const UINT command = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_RETURNCMD | TPM_VERPOSANIMATION, screen.x, screen.y, GetParent() ? GetParent() : this));
    RunMenuCommand(command);
}

void CFileThumbList::RunMenuCommand(UINT command)
{
    switch (command) {
    case kShowInFolder:
        for (const FILE_ITEM* item : items)
            if (item->selected) {
                ShowInExplorer(item->path, false);
                break;
            }
        break;
    case kRemove: RemoveSelected(); break;
    case kRotateLeft:
    case kRotateRight: {
        bool anyRaw = false;
        for (const FILE_ITEM* item : items)
            anyRaw = anyRaw || (item->selected && item->fileData.isRaw);
        if (anyRaw && ask(Text("IDS_MSG_RAW_CANT_ROTATE_CONTINUE"), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        RotateSelected(command == kRotateRight);
        break;
    }
    default: break;
    }
}

void CFileThumbList::RotateSelected(bool right)
{
    if (selectedCount == 0)
        return;
    ScopedWaitCursor wait;
    const std::int32_t g = NextGeneration();
    std::vector<std::string> turned;
    {
        life_lock work(workerLock);
        life_lock hold(itemsLock);
        for (std::size_t i = 0; i < items.size(); ++i) {
            FILE_ITEM* item = items[i];
            if (!item->selected || item->fileData.isRaw)
                continue;
            if (ImageFile::LosslessTransform(item->path, right ? ImageFile::TurnRight : ImageFile::TurnLeft, nullptr) !=
                0)
                continue;
            turned.push_back(item->path);
            if (item->thumbnail.IsValid())
                item->ClearThumbnails();
            // A rotated photo's size changes: its description is read again.
            ImageFile::ReadImageFileMetadata(item->fileData, item->path);
            for (ITEM_DISPINFO& info : dispInfo)
                if (info.index == static_cast<int>(i))
                    info.thumb = {info.cell.x + geometry.inset, info.cell.y + geometry.inset,
                                  geometry.ThumbSize(sizeIndex), geometry.ThumbSize(sizeIndex)};
        }
    }
    if (firstVisible >= 0)
        PostRequest(firstVisible, g);
    if (IsWindow())
        Invalidate(false);
    // The open photo may be among them. The list's dialog is up over the document, so it is
    // not read again under it: a later Save goes to a new file.
    if (CCalveroApp* app = GetCalveroApp(); app && !turned.empty())
        app->OnFilesChanged(turned, false);
}

std::string CFileThumbList::FormatFileSize(std::uint64_t size)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(size);
    int unit = 0;
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, unit < 2 ? "%.0f%s" : "%.1f%s", value, units[unit]);
    return text;
}

std::string CFileThumbList::GetToolTipText(int tool)
{
    life_lock range(rangeLock);
    const int position = tool - 1;
    if (position < 0 || position >= static_cast<int>(dispInfo.size()))
        return {};
    life_lock hold(itemsLock);
    const int index = dispInfo[static_cast<std::size_t>(position)].index;
    if (index < 0 || index >= static_cast<int>(items.size()))
        return {};
    const FILE_ITEM& item = *items[static_cast<std::size_t>(index)];
    // The capture date in the user's own date form.
    std::string date;
    {
        std::tm tm{};
        tm.tm_year = item.captureTime.local.year - 1900;
        tm.tm_mon = item.captureTime.local.month - 1;
        tm.tm_mday = item.captureTime.local.day;
        std::ostringstream out;
        try {
            out.imbue(std::locale(""));
        } catch (const std::exception&) {
        }
        std::use_facet<std::time_put<char>>(out.getloc()).put(out, out, ' ', &tm, 'x');
        date = out.str();
        if (item.captureTime.hasZone) {
            const int minutes = std::abs(item.captureTime.zoneMinutes);
            char zone[16];
            std::snprintf(zone, sizeof zone, " %c%.2d:%.2d", item.captureTime.zoneMinutes < 0 ? '-' : '+',
                          minutes / 60, minutes % 60);
            date += zone;
        }
    }
    const std::string folder = item.path.substr(0, item.path.rfind('/') == std::string::npos ? 0 : item.path.rfind('/'));
    const int w = item.fileData.width, h = item.fileData.height;
    char text[2048];
    std::snprintf(text, sizeof text, "%s: %s\r\n%s: %d\u00D7%d(%.1fMP), %s\r\n%s: %s\r\n%s: %s",
                  Text("IDS_NAME").c_str(), item.name.c_str(), Text("IDS_SIZE").c_str(), w, h,
                  static_cast<double>(w) * h * 1e-6, FormatFileSize(item.fileSize).c_str(),
                  Text("IDS_DATE").c_str(), date.c_str(), Text("IDS_FOLDER").c_str(), folder.c_str());
    return text;
}

void CFileThumbList::OnGetTooltipText(std::uintptr_t toolId) { toolTipText = GetToolTipText(static_cast<int>(toolId)); }

} // namespace CVCTRL
