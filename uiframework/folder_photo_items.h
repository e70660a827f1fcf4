// The entries of the photo browser's folder strip, apart from its window: reading a folder or
// the computer's volumes, the back and forward history, the selection and focus, the file
// open in the editor, and the single-entry changes that keep the strip in step with the
// disk. Everything here runs on the window thread; the window supplies the hooks (painting,
// layout, notifications, the thumbnail worker and the folder monitor).
//
// Paths are UTF-8 with "/" separators, absolute and lexically normal, without a trailing
// "/" (the root stays "/"). Names and paths compare exactly: two files whose names differ
// only in letter case are two photos. Sorting follows CompareLogicalW (case-blind, digits as
// numbers, ties broken by bytes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/folder_monitor.h"
#include "foundation/wic_wrappers.h"
#include "platform/system/file_time.h"
#include "uiframework/folder_combo_box.h" // kComputerFolder, the folder text of the volume view
#include "uiframework/text_layout_cache.h"

namespace CVCTRL {

struct THUMBNAIL_REQUEST;

// The name of the up-level entry.
inline constexpr char kUpLevelName[] = "<..>";

// Notification codes the strip sends its parent.
constexpr UINT kPhotoListFolderShown = 120;
constexpr UINT kPhotoListEntriesChanged = 121;
constexpr UINT kPhotoListOpenFile = 122;
constexpr UINT kPhotoListHoverChanged = 123;
constexpr UINT kPhotoListSelectionChanged = 124;
constexpr UINT kPhotoListContextMenu = 125;
constexpr UINT kPhotoListCommand = 126;

enum FOLDER_KIND : int { kFolderKindFolder = 0, kFolderKindDrives = 1 };

// Absolute, lexically normal, no trailing "/"; empty for an empty or relative path.
std::string NormalizeFolderPath(const std::string& path);
// folder + "/" + name, without doubling the root's separator.
std::string JoinFolderPath(const std::string& folder, const std::string& name);
// The lower-case extension with its dot ("" without one): the text from the last "."
// of the name on.
std::string LowerExtension(const std::string& name);

// The sub-folders and photo files of a folder (hidden entries, those whose status cannot be
// read, and files of other kinds left out), or the volumes in the drive view; each list
// sorted and without duplicates. A folder that cannot be read gives two empty lists.
void EnumerateFolder(const std::string& path, int kind, const std::vector<std::string>& extensions,
                     std::vector<std::string>& folders, std::vector<std::string>& files);

class CFolderPhotoItems {
public:
    struct LISTITEM {
        std::int32_t type = 0;    // 1 folder-like (folder, volume, up-level), 0 photo file
        std::int32_t upLevel = 0; // 1 only for the up-level entry
        std::int32_t raw = 0;     // 1 for a camera RAW extension
        std::string name;         // file-system name; a volume's mount path; "<..>"
        std::string displayText;  // the label
        std::int32_t selected = 0;
        CTextLayoutCache labelLayout;
        CWICBitmap thumbnail;
        platform::FileTime thumbnailTime = 0; // when the thumbnail arrived (UTC); 0 none
    };

    struct HISTORY_ITEM {
        std::string folder;
        std::int64_t focus = -1;
        std::int32_t wasSelected = 0;
    };

    // Reads the desktop folder (throws std::runtime_error when there is none) and the
    // accepted extensions.
    CFolderPhotoItems();
    virtual ~CFolderPhotoItems();
    CFolderPhotoItems(const CFolderPhotoItems&) = delete;
    CFolderPhotoItems& operator=(const CFolderPhotoItems&) = delete;

    // Shows a folder or the volumes ("<COMPUTER>"). False only for a relative path; true
    // without re-reading when it is the folder shown.
    bool BrowseTo(const std::string& path);
    void GoUp();
    void GoBack();
    void GoForward();
    // Index of the entry of that exact name (the up-level entry included); -1 when none.
    std::int64_t FindItem(const std::string& name) const;
    // Scrolls the entry into the middle and, with select, selects it alone. False for an
    // index outside the entries.
    bool EnsureVisible(std::int64_t index, bool select);
    void SelectItem(std::int64_t index, bool toggle, bool range);
    // Deselects everything (a click beside the entries); on the up-level entry the focus
    // becomes 0.
    void DeselectAll(bool focusUpLevel);
    // The double-click action: opens a folder-like entry, asks the parent to open a file.
    void OpenItem(std::int64_t index);
    void SetCurrentFile(const std::string& path);
    // A file the program has just written (a save): the current file, as SetCurrentFile makes
    // it. In the folder shown it is listed at once, without waiting for the folder monitor's
    // record of it, and, unless its entry was the current one already, selected alone and
    // scrolled to.
    void TakeWrittenFile(const std::string& path);
    std::string GetFocusedItemText() const;

    bool AddItem(const std::string& name);
    bool RemoveItem(const std::string& name);
    // A name moved onto an entry that is listed already (a save writes its file beside the
    // photo and renames it over): that entry stays and its picture is made again.
    void OnItemRenamed(const std::string& oldName, const std::string& newName);
    // Asks the worker for a file entry's thumbnail again, if its file was written since.
    void ReloadThumbnail(const std::string& name);
    // One record of the folder monitor. Action -1 (changes were lost) reads the folder again,
    // keeping selection and focus by name.
    void OnFolderChange(const GS_FILE::FOLDER_CHANGE& change);

    // Every file entry that is not selected, as one folder-wide request.
    void RequestUnselectedThumbnails();

    const std::string& GetCurrentFolder() const { return currentFolder; }
    int GetFolderKind() const { return kind; }
    std::int64_t GetCount() const { return static_cast<std::int64_t>(items.size()); }
    const LISTITEM* GetItem(std::int64_t index) const
    {
        return index >= 0 && index < GetCount() ? items[static_cast<std::size_t>(index)].get() : nullptr;
    }
    bool IsRawName(const std::string& name) const;
    bool IsAcceptedName(const std::string& name) const;

    std::string currentFolder;
    std::string desktopFolder;
    std::vector<std::string> extensions;    // every photo kind, lower case with the dot
    std::vector<std::string> rawExtensions; // the camera RAW kind alone
    std::vector<std::unique_ptr<LISTITEM>> items;
    std::vector<HISTORY_ITEM> history; // newest first
    std::int64_t historyIndex = -1;
    std::int32_t goingBack = 0;
    std::int32_t goingForward = 0;
    std::int64_t focus = -1;
    std::int64_t hovered = -1;
    std::int32_t selectedFiles = 0;
    std::int32_t selectedFolders = 0;
    std::int32_t folderCount = 0;
    std::int32_t fileCount = 0;
    std::string currentFileName;
    std::string currentFileFolder;
    const LISTITEM* currentFileItem = nullptr;
    int kind = kFolderKindFolder;

protected:
    // Hooks of the window. Clearing runs OnClearing before the entries are deleted (the
    // worker must let go of them) and OnCleared after.
    virtual void OnClearing() {}
    virtual void OnCleared() {}
    virtual void PostThumbnailRequest(std::unique_ptr<THUMBNAIL_REQUEST> request, bool visible);
    virtual void Notify(UINT /*code*/) {}
    virtual void LayoutAgain() {}
    virtual void Repaint(bool /*now*/) {}
    virtual void ScrollToCentre(std::int64_t /*index*/) {}
    virtual void WatchFolder(const std::string& /*path*/) {}
    virtual void StopWatching() {}

    void ClearList();
    void UpdateCurrentFileItem();

private:
    // Reads the folder into fresh entries (clearing first); no history or notification.
    void ShowFolder(const std::string& path, int folderKind);
    void Reload();
    void RestoreFocus(const HISTORY_ITEM& entry);
    std::unique_ptr<LISTITEM> MakeFile(const std::string& name) const;
    void InsertInOrder(std::unique_ptr<LISTITEM> item);
    void RecountSelection();
    void SendSelection();
};

// A batch of thumbnails to make, handed to the worker with its message; the worker owns it
// from then on. Entry pointers are carried back, never read by the worker.
struct THUMBNAIL_REQUEST {
    struct ENTRY {
        const CFolderPhotoItems::LISTITEM* item = nullptr;
        std::string name;
        platform::FileTime seen = 0; // the entry's thumbnail time; 0 forces a load
    };
    std::string folder;
    std::int32_t next = 0;
    std::vector<ENTRY> entries;
};

// One finished thumbnail, owned by the window once posted.
struct THUMBNAIL_RESULT {
    std::string folder;
    const CFolderPhotoItems::LISTITEM* item = nullptr;
    std::string name; // matched with the pointer, so an entry made anew at a freed address is not taken
    CWICBitmap bitmap;
};

} // namespace CVCTRL
