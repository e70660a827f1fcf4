#include "uiframework/folder_photo_items.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "foundation/dictionary.h"
#include "foundation/shell.h"
#include "foundation/strings.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/shell/volumes.h"
#include "uiframework/file_types.h"

namespace CVCTRL {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRawKindMask = 1u << 5;

bool Hidden(const std::string& name) { return name.empty() || name[0] == '.'; }

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

void SortLogical(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareLogicalW(a, b) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

// What an entry of the folder is: 1 folder, 0 file, -1 hidden, unreadable or neither. Only a
// regular file can be a photo: a FIFO or device named like one would make its reader wait or
// act on the device.
int EntryKind(const std::string& path, const std::string& name)
{
    if (Hidden(name))
        return -1;
    std::error_code failed;
    const fs::file_status status = fs::status(path, failed);
    if (failed)
        return -1;
    if (status.type() == fs::file_type::directory)
        return 1;
    return status.type() == fs::file_type::regular ? 0 : -1;
}

// The volume view's label: the mount's last component; the root shows the computer's text.
std::string VolumeDisplayName(const std::string& path)
{
    if (path == "/")
        return localization::GetDictionary().GetText("IDS_COMPUTER");
    return path.substr(path.rfind('/') + 1);
}

// The folder above a path: "<COMPUTER>" above the root.
std::string ParentFolder(const std::string& path)
{
    if (path == "/")
        return kComputerFolder;
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LastComponent(const std::string& path)
{
    if (path == "/")
        return path;
    return path.substr(path.rfind('/') + 1);
}

} // namespace

std::string NormalizeFolderPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return {};
    std::string normal = fs::path(path).lexically_normal().generic_string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string JoinFolderPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string LowerExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension;
}

void EnumerateFolder(const std::string& path, int kind, const std::vector<std::string>& extensions,
                     std::vector<std::string>& folders, std::vector<std::string>& files)
{
    folders.clear();
    files.clear();
    if (kind == kFolderKindDrives) {
        folders = platform::ListMountedVolumes();
        SortLogical(folders);
        return;
    }
    std::error_code failed;
    fs::directory_iterator it(path, failed);
    for (; !failed && it != fs::directory_iterator(); it.increment(failed)) {
        const std::string name = it->path().filename().string();
        const int entry = EntryKind(JoinFolderPath(path, name), name);
        if (entry == 1)
            folders.push_back(name);
        else if (entry == 0 && Contains(extensions, LowerExtension(name)))
            files.push_back(name);
    }
    SortLogical(folders);
    SortLogical(files);
}

CFolderPhotoItems::CFolderPhotoItems()
{
    desktopFolder = NormalizeFolderPath(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY).string());
    if (desktopFolder.empty())
        throw std::runtime_error("CFolderPhotoItems: no desktop folder");
    GetFileExtensionList(extensions, kAllFileKinds);
    GetFileExtensionList(rawExtensions, kRawKindMask);
}

CFolderPhotoItems::~CFolderPhotoItems() = default;

bool CFolderPhotoItems::IsRawName(const std::string& name) const
{
    return Contains(rawExtensions, LowerExtension(name));
}

bool CFolderPhotoItems::IsAcceptedName(const std::string& name) const
{
    return Contains(extensions, LowerExtension(name));
}

void CFolderPhotoItems::PostThumbnailRequest(std::unique_ptr<THUMBNAIL_REQUEST> /*request*/, bool /*visible*/) {}

void CFolderPhotoItems::ClearList()
{
    StopWatching();
    OnClearing();
    items.clear();
    hovered = -1;
    focus = -1;
    currentFileItem = nullptr;
    selectedFiles = selectedFolders = folderCount = fileCount = 0;
    currentFolder.clear();
    kind = kFolderKindFolder;
    OnCleared();
}

std::unique_ptr<CFolderPhotoItems::LISTITEM> CFolderPhotoItems::MakeFile(const std::string& name) const
{
    auto item = std::make_unique<LISTITEM>();
    item->type = 0;
    item->raw = IsRawName(name) ? 1 : 0;
    item->name = name;
    item->displayText = name;
    return item;
}

void CFolderPhotoItems::ShowFolder(const std::string& path, int folderKind)
{
    ClearList();
    platform::appkit::BeginWaitCursor();
    std::vector<std::string> folders, files;
    EnumerateFolder(path, folderKind, extensions, folders, files);
    currentFolder = path;
    kind = folderKind;

    auto up = std::make_unique<LISTITEM>();
    up->type = 1;
    up->upLevel = 1;
    up->name = kUpLevelName;
    up->displayText = localization::GetDictionary().GetText("IDS_FOLDERBROWSER_TEXT_UPLEVEL");
    items.push_back(std::move(up));
    for (const std::string& name : folders) {
        auto item = std::make_unique<LISTITEM>();
        item->type = 1;
        item->name = name;
        item->displayText = folderKind == kFolderKindDrives ? VolumeDisplayName(name) : name;
        items.push_back(std::move(item));
    }
    for (const std::string& name : files)
        items.push_back(MakeFile(name));

    if (!files.empty()) {
        auto request = std::make_unique<THUMBNAIL_REQUEST>();
        request->folder = path;
        for (std::size_t i = 1 + folders.size(); i < items.size(); ++i)
            request->entries.push_back({items[i].get(), items[i]->name, 0});
        PostThumbnailRequest(std::move(request), false);
    }
    focus = 0;
    if (folderKind == kFolderKindFolder)
        WatchFolder(path);
    LayoutAgain();
    folderCount = static_cast<std::int32_t>(folders.size());
    fileCount = static_cast<std::int32_t>(files.size());
    UpdateCurrentFileItem();
    platform::appkit::EndWaitCursor();
}

bool CFolderPhotoItems::BrowseTo(const std::string& requested)
{
    int folderKind = kFolderKindFolder;
    std::string path;
    if (requested == kComputerFolder) {
        folderKind = kFolderKindDrives;
        path = requested;
    } else {
        path = NormalizeFolderPath(requested);
        if (path.empty())
            return false;
    }
    if (path == currentFolder)
        return true;

    const std::int64_t leftFocus = focus;
    const std::int32_t leftSelected = focus >= 1 && GetItem(focus) ? GetItem(focus)->selected : 0;
    ShowFolder(path, folderKind);

    if (historyIndex >= 0 && historyIndex < static_cast<std::int64_t>(history.size())) {
        history[static_cast<std::size_t>(historyIndex)].focus = leftFocus;
        history[static_cast<std::size_t>(historyIndex)].wasSelected = leftSelected;
    }
    if (goingBack) {
        ++historyIndex;
    } else if (goingForward) {
        --historyIndex;
    } else {
        if (historyIndex > 0)
            history.erase(history.begin(), history.begin() + historyIndex);
        history.insert(history.begin(), HISTORY_ITEM{path, -1, 0});
        historyIndex = 0;
    }
    Notify(kPhotoListEntriesChanged);
    Notify(kPhotoListFolderShown);
    Notify(kPhotoListHoverChanged);
    Notify(kPhotoListSelectionChanged);
    return true;
}

void CFolderPhotoItems::Reload()
{
    if (currentFolder.empty())
        return;
    std::vector<std::string> selectedNames;
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i]->selected)
            selectedNames.push_back(items[i]->name);
    const std::string focusName = focus >= 1 && GetItem(focus) ? GetItem(focus)->name : std::string();
    const std::string folder = currentFolder;
    ShowFolder(folder, kind);
    for (const std::string& name : selectedNames)
        if (const std::int64_t i = FindItem(name); i >= 1)
            items[static_cast<std::size_t>(i)]->selected = 1;
    RecountSelection();
    if (!focusName.empty())
        focus = std::max<std::int64_t>(0, FindItem(focusName));
    Repaint(true);
    Notify(kPhotoListEntriesChanged);
    Notify(kPhotoListSelectionChanged);
}

void CFolderPhotoItems::GoUp()
{
    if (currentFolder.empty())
        return;
    if (currentFolder == kComputerFolder) {
        BrowseTo(desktopFolder);
        return;
    }
    const std::string left = currentFolder;
    BrowseTo(ParentFolder(left));
    EnsureVisible(FindItem(LastComponent(left)), true);
}

void CFolderPhotoItems::RestoreFocus(const HISTORY_ITEM& entry)
{
    // The focus comes back even when the entry was not selected: it is what the browser names.
    if (entry.focus >= 0 && entry.focus < GetCount())
        focus = entry.focus;
    EnsureVisible(entry.focus, entry.wasSelected != 0);
}

void CFolderPhotoItems::GoBack()
{
    if (historyIndex < 0 || historyIndex >= static_cast<std::int64_t>(history.size()) - 1)
        return;
    goingBack = 1;
    const HISTORY_ITEM entry = history[static_cast<std::size_t>(historyIndex + 1)];
    BrowseTo(entry.folder);
    RestoreFocus(entry);
    goingBack = 0;
}

void CFolderPhotoItems::GoForward()
{
    if (historyIndex < 1)
        return;
    goingForward = 1;
    const HISTORY_ITEM entry = history[static_cast<std::size_t>(historyIndex - 1)];
    BrowseTo(entry.folder);
    RestoreFocus(entry);
    goingForward = 0;
}

std::int64_t CFolderPhotoItems::FindItem(const std::string& name) const
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->name == name)
            return static_cast<std::int64_t>(i);
    return -1;
}

bool CFolderPhotoItems::EnsureVisible(std::int64_t index, bool select)
{
    if (index < 0 || index >= GetCount())
        return false;
    ScrollToCentre(index);
    if (select)
        SelectItem(index, false, false);
    return true;
}

void CFolderPhotoItems::RecountSelection()
{
    selectedFiles = selectedFolders = 0;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!items[i]->selected)
            continue;
        if (items[i]->type == 1)
            ++selectedFolders;
        else
            ++selectedFiles;
    }
}

void CFolderPhotoItems::SendSelection()
{
    Repaint(true);
    Notify(kPhotoListSelectionChanged);
}

void CFolderPhotoItems::SelectItem(std::int64_t n, bool toggle, bool range)
{
    const std::int64_t count = GetCount();
    if (range) {
        if (n < 0)
            n = count - 1;
        if (n < count) {
            for (std::size_t i = 1; i < items.size(); ++i)
                items[i]->selected = 0;
            const std::int64_t from = std::max<std::int64_t>(1, std::min(n, focus));
            const std::int64_t to = std::min(count - 1, std::max(n, focus));
            for (std::int64_t i = from; i <= to; ++i)
                items[static_cast<std::size_t>(i)]->selected = 1;
        }
        RecountSelection();
    } else if (toggle) {
        if (n >= 1 && n < count) {
            LISTITEM& item = *items[static_cast<std::size_t>(n)];
            item.selected = item.selected ? 0 : 1;
            RecountSelection();
            focus = n;
        }
    } else if (n != 0 && n < count) {
        for (std::size_t i = 1; i < items.size(); ++i)
            items[i]->selected = static_cast<std::int64_t>(i) == n ? 1 : 0;
        RecountSelection();
        focus = n < 0 ? 0 : n;
    }
    SendSelection();
}

void CFolderPhotoItems::DeselectAll(bool focusUpLevel)
{
    for (auto& item : items)
        item->selected = 0;
    selectedFiles = selectedFolders = 0;
    if (focusUpLevel)
        focus = 0;
    SendSelection();
}

void CFolderPhotoItems::OpenItem(std::int64_t index)
{
    const LISTITEM* item = GetItem(index);
    if (!item)
        return;
    if (item->type == 0) {
        Notify(kPhotoListOpenFile);
    } else if (item->upLevel) {
        GoUp();
    } else {
        const std::string target = kind == kFolderKindDrives ? item->name : JoinFolderPath(currentFolder, item->name);
        BrowseTo(target);
    }
}

void CFolderPhotoItems::SetCurrentFile(const std::string& requested)
{
    currentFileItem = nullptr;
    std::string path;
    if (!requested.empty()) {
        std::error_code failed;
        const fs::path absolute = fs::absolute(requested, failed);
        if (!failed)
            path = NormalizeFolderPath(absolute.generic_string());
    }
    std::error_code failed;
    if (!path.empty() && path != "/" && fs::exists(path, failed) && !fs::is_directory(path, failed)) {
        const std::size_t slash = path.rfind('/');
        currentFileName = path.substr(slash + 1);
        currentFileFolder = slash == 0 ? std::string("/") : path.substr(0, slash);
        UpdateCurrentFileItem();
    }
    Repaint(false);
}

void CFolderPhotoItems::TakeWrittenFile(const std::string& path)
{
    const LISTITEM* wasCurrent = currentFileItem;
    SetCurrentFile(path);
    std::error_code failed;
    const fs::path absolute = fs::absolute(path, failed);
    const std::string normal = failed ? std::string() : NormalizeFolderPath(absolute.generic_string());
    const std::size_t slash = normal.rfind('/');
    if (slash == std::string::npos || kind != kFolderKindFolder)
        return;
    const std::string folder = slash == 0 ? std::string("/") : normal.substr(0, slash);
    const std::string name = normal.substr(slash + 1);
    if (folder != currentFolder)
        return;
    // Its thumbnail is asked for at once too; the monitor's records of it then only ask again.
    if (FindItem(name) < 1 && AddItem(name))
        ReloadThumbnail(name);
    if (currentFileItem && currentFileItem->name == name && currentFileItem != wasCurrent)
        EnsureVisible(FindItem(name), true);
}

void CFolderPhotoItems::UpdateCurrentFileItem()
{
    currentFileItem = nullptr;
    if (currentFolder.empty() || currentFolder != currentFileFolder)
        return;
    const std::int64_t index = FindItem(currentFileName);
    if (index >= 1 && items[static_cast<std::size_t>(index)]->type == 0)
        currentFileItem = items[static_cast<std::size_t>(index)].get();
}

std::string CFolderPhotoItems::GetFocusedItemText() const
{
    const LISTITEM* item = focus >= 1 ? GetItem(focus) : nullptr;
    return item ? item->displayText : std::string();
}

void CFolderPhotoItems::InsertInOrder(std::unique_ptr<LISTITEM> item)
{
    std::size_t at = 1;
    for (; at < items.size(); ++at) {
        const LISTITEM& other = *items[at];
        if (item->type == 1 ? (other.type == 0 || CompareLogicalW(other.name, item->name) > 0)
                            : (other.type == 0 && CompareLogicalW(other.name, item->name) > 0))
            break;
    }
    if (focus >= static_cast<std::int64_t>(at))
        ++focus;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
}

bool CFolderPhotoItems::AddItem(const std::string& name)
{
    if (kind != kFolderKindFolder || currentFolder.empty() || name.find('/') != std::string::npos)
        return false;
    const int entry = EntryKind(JoinFolderPath(currentFolder, name), name);
    if (entry < 0 || FindItem(name) >= 1)
        return false;
    std::unique_ptr<LISTITEM> item;
    if (entry == 1) {
        item = std::make_unique<LISTITEM>();
        item->type = 1;
        item->name = name;
        item->displayText = name;
    } else {
        if (!IsAcceptedName(name))
            return false;
        item = MakeFile(name);
    }
    const bool folder = item->type == 1;
    InsertInOrder(std::move(item));
    // The current file may be named before its entry arrives (a Save As into the folder
    // shown): the mark goes to the entry once it is there.
    if (!currentFileItem)
        UpdateCurrentFileItem();
    LayoutAgain();
    Repaint(true);
    if (folder)
        ++folderCount;
    else
        ++fileCount;
    Notify(kPhotoListEntriesChanged);
    return true;
}

bool CFolderPhotoItems::RemoveItem(const std::string& name)
{
    if (name.empty())
        return false;
    const std::int64_t index = FindItem(name);
    if (index < 1)
        return false;
    std::unique_ptr<LISTITEM> item = std::move(items[static_cast<std::size_t>(index)]);
    items.erase(items.begin() + index);
    if (focus == index)
        focus = 0;
    else if (focus > index)
        --focus;
    if (hovered == index)
        hovered = -1;
    else if (hovered > index)
        --hovered;
    if (currentFileItem == item.get()) {
        currentFileItem = nullptr;
        currentFileName.clear();
        currentFileFolder.clear();
    }
    LayoutAgain();
    Repaint(true);
    if (item->type == 1)
        --folderCount;
    else
        --fileCount;
    Notify(kPhotoListEntriesChanged);
    if (item->selected) {
        if (item->type == 1)
            --selectedFolders;
        else
            --selectedFiles;
        Notify(kPhotoListSelectionChanged);
    }
    return true;
}

void CFolderPhotoItems::OnItemRenamed(const std::string& oldName, const std::string& newName)
{
    if (oldName.empty() || newName.empty() || kind != kFolderKindFolder)
        return;
    std::error_code failed;
    const bool mayStay =
        fs::is_directory(JoinFolderPath(currentFolder, newName), failed) || IsAcceptedName(newName);
    const std::int64_t index = FindItem(oldName);
    if (const std::int64_t replaced = FindItem(newName); replaced >= 1 && replaced != index) {
        if (index >= 1)
            RemoveItem(oldName);
        ReloadThumbnail(newName);
        return;
    }
    if (index < 1) {
        if (mayStay)
            AddItem(newName);
        return;
    }
    if (!mayStay) {
        RemoveItem(oldName);
        return;
    }
    std::string focusName = focus >= 1 && GetItem(focus) ? GetItem(focus)->name : std::string();
    if (focus == index)
        focusName = newName;
    focus = 0;
    std::unique_ptr<LISTITEM> item = std::move(items[static_cast<std::size_t>(index)]);
    items.erase(items.begin() + index);
    if (hovered >= index)
        hovered = -1;
    item->name = newName;
    item->displayText = newName;
    if (item->type == 0)
        item->raw = IsRawName(newName) ? 1 : 0;
    const bool wasSelected = item->selected != 0;
    const bool wasCurrent = item.get() == currentFileItem;
    InsertInOrder(std::move(item));
    if (wasSelected)
        EnsureVisible(FindItem(newName), true);
    focus = std::max<std::int64_t>(0, FindItem(focusName));
    if (wasCurrent)
        currentFileName = newName;
    else if (!currentFileItem)
        UpdateCurrentFileItem();
    Notify(kPhotoListEntriesChanged);
    Repaint(true);
}

void CFolderPhotoItems::OnFolderChange(const GS_FILE::FOLDER_CHANGE& change)
{
    std::error_code failed;
    switch (change.action) {
    case 0:
        // A file moved in from elsewhere over a listed one replaces its content only.
        if (FindItem(change.newName) >= 1)
            ReloadThumbnail(change.newName);
        else
            AddItem(change.newName);
        break;
    case 1:
        // A removal is believed only while the name is really gone: a record of the folder
        // just left must not take away an entry of the same name here.
        if (!change.newName.empty() && !fs::exists(fs::symlink_status(JoinFolderPath(currentFolder, change.newName), failed)))
            RemoveItem(change.newName);
        break;
    case 2: ReloadThumbnail(change.newName); break;
    case 3: OnItemRenamed(change.oldName, change.newName); break;
    case -1: Reload(); break;
    default: break;
    }
}

void CFolderPhotoItems::ReloadThumbnail(const std::string& name)
{
    const std::int64_t index = FindItem(name);
    if (index < 1 || items[static_cast<std::size_t>(index)]->type != 0)
        return;
    const LISTITEM& item = *items[static_cast<std::size_t>(index)];
    auto request = std::make_unique<THUMBNAIL_REQUEST>();
    request->folder = currentFolder;
    request->entries.push_back({&item, item.name, item.thumbnailTime});
    PostThumbnailRequest(std::move(request), true);
}

void CFolderPhotoItems::RequestUnselectedThumbnails()
{
    auto request = std::make_unique<THUMBNAIL_REQUEST>();
    request->folder = currentFolder;
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i]->type == 0 && !items[i]->selected)
            request->entries.push_back({items[i].get(), items[i]->name, 0});
    if (!request->entries.empty())
        PostThumbnailRequest(std::move(request), false);
}

} // namespace CVCTRL
