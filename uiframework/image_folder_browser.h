// The photo browser's panel around the folder strip: back, forward, up-level and browse
// buttons, the folder label and folder box, a status line, and the strip in a thin frame.
// It turns the strip's notifications into the status text, the button states and the
// context menu, and carries out the commands on entries: rename, delete to the trash, turn
// left or right, show in the file manager.
//
// The disk is the only truth: a rename or delete changes nothing in the strip; the strip
// learns the change from its folder monitor. A command that fails shows the system's words
// for the failure and leaves the strip as the disk is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/menu.h"
#include "uiframework/folder_combo_box.h"
#include "uiframework/folder_photo_list.h"
#include "uiframework/image_button.h"
#include "uiframework/image_process_thread.h"
#include "uiframework/label.h"
#include "uiframework/progress_wnd.h"
#include "uiframework/text_layout_cache.h"

namespace CVCTRL {

// Child ids of the browser.
constexpr std::intptr_t kBrowserBackId = 1000;
constexpr std::intptr_t kBrowserForwardId = 1001;
constexpr std::intptr_t kBrowserUpId = 1002;
constexpr std::intptr_t kBrowserBrowseId = 1003;
constexpr std::intptr_t kBrowserFolderBoxId = 1004;
constexpr std::intptr_t kBrowserListId = 1005;

// Commands on entries: the strip's hover buttons, the context menu and notification 126.
enum BROWSER_COMMAND : std::int16_t {
    kBrowserRename = 1,
    kBrowserDelete = 2,
    kBrowserRotateLeft = 3,
    kBrowserRotateRight = 4,
    kBrowserOpen = 5,
    kBrowserShowInFileManager = 6,
    kBrowserBatch = 8,
};

// The characters a new name may not hold.
inline constexpr char kIllegalNameCharacters[] = "\\/:*?\"<>|";

// Where the browser's parts go for a client size: d the metrics' row height, g the item gap,
// s nearest(dpiX / 96); the label and the folder box as wide as measured.
struct FOLDER_BROWSER_LAYOUT {
    RECT back{}, forward{}, up{}, browse{};
    RECT label{};
    RECT folderBox{};
    RECT frame{};
    RECT list{};
    RECT status{};
    int outline = 1; // s
};
FOLDER_BROWSER_LAYOUT ComputeFolderBrowserLayout(int cx, int cy, const UI_METRICS& metrics, int labelWidth,
                                                 int folderBoxWidth, int arrowWidth);

// " | <folders> <sub-folders text> | <files> <photos text> | <selected> <selected text>",
// then " | " and the name when there is one.
std::string FormatBrowserStatus(std::int32_t folders, std::int32_t files, std::int32_t selected,
                                const std::string& name);

// The part of a name the rename dialog offers and the part it keeps: a file's text before
// its last "." and the rest; a folder's whole name.
void SplitNameForRename(const std::string& name, bool folder, std::string& edited, std::string& kept);

// The warning of turns that failed: one name, or the count and the first ten names, one a
// line, and a line of six dots when there are more; then, when `metadataTooLarge` of them
// failed because their metadata does not fit a JPEG file, why and what works instead.
std::string FormatRotateFailures(const std::vector<std::string>& failed, std::size_t metadataTooLarge = 0);

// The context menu's entries from the top, built as the browser inserts them at the top.
using BrowserMenuItems = std::vector<platform::appkit::PopupMenuItem>;
void InsertMenuItemAtTop(BrowserMenuItems& items, UINT id, const std::string& text);
void InsertSeparatorAtTop(BrowserMenuItems& items);

class CImageFolderBrowser : public CD2DBaseWnd {
public:
    // Waits of a turn: the strip's worker, and the work thread while it shows no progress.
    static constexpr std::int64_t kWorkerWaitMilliseconds = 5000;
    static constexpr std::int64_t kStallMilliseconds = 60000;
    static constexpr std::int64_t kWaitSliceMilliseconds = 50;
    static constexpr std::int64_t kProgressDelayMilliseconds = 500;

    // The loader makes the strip's thumbnails (tests give a fake one).
    explicit CImageFolderBrowser(ThumbnailLoader loader = LoadFolderThumbnail);
    ~CImageFolderBrowser() override;

    // A visible child window of the class "ImageFolderBrowser".
    virtual bool Create(const RECT& rect, HWND parent, std::intptr_t id);

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    // The notifications of the strip and the folder box.
    void OnFolderSelected();
    void OnListFolderChanged();
    void UpdateStatusText();
    virtual void OnOpenItem() {}
    virtual void OnItemMenu(CFolderPhotoList::MENU_NOTIFY* query);
    virtual void OnItemCommand(const CFolderPhotoList::COMMAND_NOTIFY* command);
    // The entries of the context menu from the top.
    virtual void BuildItemMenu(const CFolderPhotoList::MENU_NOTIFY& query, BrowserMenuItems& items);

    // The path of an entry's name in the folder shown (the name itself in the drive view).
    std::string EntryPath(const std::string& name) const;

    void Rename(const std::string& name);
    void Delete(const std::vector<std::string>& names);
    void ShowInFileManager(const std::string& name);
    void Rotate(const std::vector<std::string>& names, bool clockwise);

    CImagePushButton backButton{true};
    CImagePushButton forwardButton{true};
    CImagePushButton upButton{true};
    CImagePushButton browseButton{true};
    CLabel folderLabel;
    CFolderComboBox folderBox;
    CFolderPhotoList list;
    std::string statusText;
    RECT statusRect{0, 0, 0, 0};
    RECT frameRect{0, 0, 0, 0};
    RECT listRect{0, 0, 0, 0};
    std::int32_t updating = 0;
    CTextLayoutCache statusLayout;
    // The thread that turns files (the application's work thread; not owned). Without one a
    // turn fails for every file.
    CImageProcessThread* workThread = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Seams over what a person answers (tests answer here).
    virtual std::intptr_t ShowMessage(const std::string& text, UINT flags);
    // The rename dialog with the offered text; false when cancelled.
    virtual bool AskNewName(const std::string& offered, std::string& entered);
    // Waits for the turn's done flag in slices, drawing between them, with the progress bar
    // over the strip after half a second (the top-level window disabled meanwhile); false
    // when the work thread ended or showed no progress for the stall limit.
    virtual bool WaitForRotation();
    std::unique_ptr<CProgressWnd> ShowRotationProgress(HWND owner);
    // Draws what waits to be drawn (the window thread is busy waiting).
    void HandlePaintMessages();

private:
    void RelayoutStatus();
    void EnableHistoryButtons();
};

} // namespace CVCTRL
