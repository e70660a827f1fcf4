// The thumbnail grid of the photos chosen for a batch run. Files arrive from the owner's Add
// commands and from drops; each file's description and capture time are read once when it is
// added. The list sorts, selects with the mouse and the keyboard, finds by typed prefix,
// offers rotate / remove / show-in-file-manager, and makes thumbnails on a worker thread for
// the visible cells only.
//
// Threads and locks. Everything runs on the window thread except the thumbnail worker (and,
// during large additions, the progress dialog's worker, which holds the items lock for the
// whole run; meanwhile the window thread keeps off the items: it paints the background only).
// Requests travel to the worker as thread messages carrying a display index and a generation;
// finished thumbnails travel back through the pending array, taken every 50 ms. Every change
// of the items or their order raises the generation, so work still in flight is dropped.
// Lock order: visible range before items; the worker never holds items and worker lock at once.
//
// Paths are made absolute and lexically normal and then compared exactly: "a.jpg" and "A.jpg"
// are two photos. Sorting by name ignores letter case.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image_data_info.h"
#include "foundation/locks.h"
#include "foundation/wic_wrappers.h"
#include "imagefile/date_time.h"
#include "imagefile/image_file.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/d2d_renderer.h"
#include "platform/thread/thread.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/scroll_bar.h"
#include "uiframework/text_layout_cache.h"

namespace CVCTRL {

// Sent to the parent: lParam points to a byte that receives the accepted format mask (0: all).
constexpr UINT WM_BATCH_GET_INPUT_FORMATS = WM_USER + 34;
// Thread message to the thumbnail worker: wParam display index, lParam generation.
constexpr UINT WM_FILETHUMB_REQUEST = WM_USER + 100;
// WM_NOTIFY codes to the parent.
constexpr UINT kFileThumbItemsChanged = 127;
constexpr UINT kFileThumbSelectionChanged = 128;

// The cell geometry of one DPI: label height, inset and spacing give the three thumbnail sizes
// (4, 8 and 12 label heights) and the pitches.
struct FILE_THUMB_GEOMETRY {
    std::int32_t labelHeight = 20;
    std::int32_t inset = 4;
    std::int32_t spacing = 8;
    std::int32_t ThumbSize(int sizeIndex) const;
    std::int32_t CellWidth(int sizeIndex) const { return ThumbSize(sizeIndex) + 2 * inset; }
    std::int32_t CellHeight(int sizeIndex) const { return CellWidth(sizeIndex) + labelHeight; }
    std::int32_t ColumnPitch(int sizeIndex) const { return spacing + CellWidth(sizeIndex); }
    std::int32_t RowPitch(int sizeIndex) const { return ColumnPitch(sizeIndex) + labelHeight; }
    static FILE_THUMB_GEOMETRY FromMetrics(const UI_METRICS& metrics);
};

// The grid of n items in a grid rectangle; the scroll bar's width is taken off the columns
// when the content is taller than the grid.
struct FILE_THUMB_GRID {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t contentHeight = 0;
    bool needsScrollBar = false;
};
FILE_THUMB_GRID ComputeFileThumbGrid(std::int32_t itemCount, std::int32_t gridWidth, std::int32_t gridHeight,
                                     const FILE_THUMB_GEOMETRY& geometry, int sizeIndex,
                                     std::int32_t scrollBarWidth);
// First and last visible index (-1, -1 when nothing shows) at the scroll position.
void ComputeFileThumbRange(const FILE_THUMB_GRID& grid, std::int32_t itemCount, std::int32_t position,
                           std::int32_t gridHeight, std::int32_t rowPitch, std::int32_t& first, std::int32_t& last);

struct THUMB_RECT {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const THUMB_RECT&) const = default;
};

class CFileThumbList : public CD2DBaseWnd {
public:
    struct FILE_ITEM {
        FILE_ITEM() = default;
        FILE_ITEM(const FILE_ITEM&) = delete;
        FILE_ITEM& operator=(const FILE_ITEM&) = delete;
        // Frees the thumbnail image and bitmaps, empties the renderers, resets the flags.
        void ClearThumbnails();

        std::int32_t id = 0;
        std::string path;
        std::string name;
        std::string extension;
        ImageFile::IMAGE_FILE_DATA fileData;
        std::uint64_t fileSize = 0;
        ImageFile::DATE_TIME captureTime;
        CImageDataInfo thumbnail;
        ImageProcess::ColorProfile::Profile thumbnailProfile;
        std::int32_t quality = 0;
        std::int32_t effect = 0;
        std::int32_t effectResult = 0;
        CWICBitmap bitmaps[3];
        ImageProcess::D2D::WICBitmapRenderer renderers[3];
        CTextLayoutCache labelLayout;
        std::int32_t selected = 0;
        std::int32_t removeMark = 0;
    };

    struct ITEM_DISPINFO {
        std::int32_t index = 0;
        std::string name;
        THUMB_RECT cell;
        THUMB_RECT thumb;
        THUMB_RECT label;
    };

    struct UPDATE_THUMB {
        std::int32_t generation = 0;
        std::int32_t effectResult = 0;
        std::int32_t itemId = 0;
        std::int32_t index = 0;
        std::string path;
        ImageFile::IMAGE_FILE_DATA fileData;
        CImageDataInfo thumbnail;
        ImageProcess::ColorProfile::Profile profile;
        CWICBitmap bitmaps[3];
        std::int32_t quality = 0;
        std::int32_t effect = 0;
    };

    // The preview road (ImageFile::LoadPreviewImage unless replaced, e.g. by tests).
    using PreviewLoader = std::function<ImageFile::ERR_CODE(ImageFile::IMAGE_FILE_DATA& data, CImageDataInfo& image,
                                                            const std::string& path, std::int32_t box)>;
    // The optional preview effect: (output, thumbnail, profile, scale, description, previous
    // result, large size) → result.
    using PreviewEffect = std::function<std::int32_t(CImageDataInfo& output, const CImageDataInfo& thumbnail,
                                                     const ImageProcess::ColorProfile::Profile& profile, double scale,
                                                     const ImageFile::IMAGE_FILE_DATA& data,
                                                     std::int32_t previousResult, std::int32_t largeSize)>;
    // Questions to the user (the framework's message box unless replaced): the pressed id.
    using Question = std::function<std::intptr_t(const std::string& text, UINT flags)>;

    static constexpr std::uintptr_t kFindTimer = 100;
    static constexpr std::uintptr_t kResultTimer = 101;
    static constexpr int kProgressThreshold = 100;
    static constexpr int kScrollBarId = 0xFFFF;
    enum MenuCommand : UINT { kRotateLeft = 1, kRotateRight = 2, kRemove = 3, kShowInFolder = 4 };

    CFileThumbList();
    ~CFileThumbList() override;

    bool Create(const RECT& rect, HWND parent, std::intptr_t id);

    // A file an addition did not take, and why, as the user reads it.
    struct LEFT_OUT {
        std::string path;
        std::string reason;
    };
    // What the last addition was given and what it left out, in the order given.
    struct ADDITION {
        std::int32_t offered = 0;
        std::int32_t added = 0;
        std::vector<LEFT_OUT> leftOut;
    };

    // Adding. The count added; AddFolder -1 for a path that is not an existing folder. Each
    // call (AddFolder and AddPaths through AddFiles) rewrites LastAddition.
    int AddFiles(const std::vector<std::string>& paths);
    int AddFolder(const std::string& folder, std::uint32_t formatMask);
    int AddPaths(const std::vector<std::string>& paths);
    // The caller holds the items lock. The insertion index, or -1 with the reason in `why`
    // (when given): already listed, not a readable file, empty, or not a photo the program
    // reads.
    int AddOneFile(const std::string& path, std::string* why = nullptr);
    const ADDITION& LastAddition() const { return lastAddition; }

    void RemoveSelected();
    void RemoveMarked();
    void RemoveAll();
    void Sort(int key, bool ascending);
    static int CompareItems(const FILE_ITEM& a, const FILE_ITEM& b, int key);

    void SetThumbQuality(bool high);
    void SetPreviewEffect(bool on);
    void SetThumbSizeIndex(int index) { sizeIndex = index < 0 ? 0 : (index > 2 ? 2 : index); }

    // Selection.
    void SelectRange(int index);
    void SelectAll();
    // Moves the focus for a navigation key (Shift extends); true when it moved.
    bool OnNavigationKey(UINT key, bool shift);
    void OnTypedChar(char32_t character);
    int FindByPrefix(const std::string& prefix, int start) const;
    void ResetTypeToFind();
    void OnLeftClick(POINT point, bool shift, bool control);
    // The pop-up menu for a right click at the point (client coordinates); its items, or none
    // when the click hit no cell. The hit item becomes the selection as a right click does.
    std::vector<std::pair<UINT, std::string>> PrepareContextMenu(POINT point);
    void RunMenuCommand(UINT command);
    void RotateSelected(bool right);
    std::string GetToolTipText(int tool);
    // "512B", "37KB", "4.2MB".
    static std::string FormatFileSize(std::uint64_t size);

    // Read access for the owner (hold the items lock while iterating from another thread).
    int GetCount();
    int GetSelectedCount() const { return selectedCount; }
    const std::vector<FILE_ITEM*>& Items() const { return items; }
    basic_lock& ItemsLock() { return itemsLock; }
    int GetFocus() const { return focusIndex; }
    int GetAnchor() const { return anchorIndex; }
    int GetSortKey() const { return sortKey; }
    bool IsAscending() const { return ascending; }

    // The view side.
    void RecalcLayout();
    void UpdateVisibleRange();
    void EnsureVisible(int index);
    void RefreshThumbnails();
    int HitTest(POINT point);
    void ScrollTo(int position);
    static THUMB_RECT FitThumbRect(const THUMB_RECT& cell, std::int32_t inset, std::int32_t thumbSize,
                                   std::int32_t width, std::int32_t height);
    // One worker request: makes the thumbnail of item `index` for generation `generation`;
    // true when the walk goes on with the next index.
    bool ProcessRequest(std::int32_t index, std::int32_t generation);
    // Timer 101: the finished thumbnails go to their items. The number taken over.
    int TakePendingResults();
    std::int32_t CurrentGeneration();
    std::int32_t NextGeneration();

    // Framework hooks.
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    void OnDestroyWnd() override;
    void OnDropFiles(const std::vector<std::string>& paths) override;
    void OnGetTooltipText(std::uintptr_t toolId) override;
    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    bool PreTranslateMessage(platform::Message& message) override;

    PreviewLoader previewLoader;
    PreviewEffect previewEffect;
    Question ask;

    // State (read by tests and the owner).
    FILE_THUMB_GEOMETRY geometry;
    FILE_THUMB_GRID grid;
    RECT gridRect{1, 1, 2, 2};
    std::int32_t scrollPos = 0;
    std::int32_t firstVisible = -1, lastVisible = -1;
    std::vector<ITEM_DISPINFO> dispInfo;
    std::int32_t sizeIndex = 0;
    std::string findBuffer;
    std::int32_t findStart = -1;
    // Decodes made by the worker (previews read), for tests and the log.
    std::atomic<int> decodes{0};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void NotifyParent(UINT code);
    bool IsWindow() const;
    void RecalcLayoutLocked();
    void ClearVisibleThumbnails();
    void PostRequest(std::int32_t index, std::int32_t generation);
    void DeletePending();
    void ApplyResult(UPDATE_THUMB& record);
    std::uint32_t ThumbnailWorker();
    std::uint32_t AcceptedFormats();
    bool HasVisibleSubfolder(const std::string& folder);
    static std::uint32_t AddFilesProgressWorker(struct MULTITASK_WORKER_PARAM* param);
    void OnVScroll(int code);
    bool OnMouseWheel(int delta);
    void OnContextMenu(POINT point);
    void DrawItem(platform::gfx::RenderTarget* dc, const ITEM_DISPINFO& info, bool focused, float b,
                  const UI_METRICS* metrics);
    int PageItems();

    std::vector<FILE_ITEM*> items;
    std::map<std::string, FILE_ITEM*> pathMap;
    ADDITION lastAddition; // written under the items lock
    std::int32_t selectedCount = 0;
    std::int32_t anchorIndex = -1;
    std::int32_t focusIndex = -1;
    std::int32_t sortKey = 0;
    bool ascending = true;
    std::int32_t highQuality = 0;
    std::int32_t effectOn = 0;
    std::int32_t generation = 0;
    std::int32_t nextId = 0;
    std::atomic<bool> addingFiles{false};
    platform::ThreadId windowThread;

    win32_lock rangeLock, itemsLock, workerLock, generationLock, qualityLock, effectLock, pendingLock;
    std::vector<std::unique_ptr<UPDATE_THUMB>> pending;
    platform::Thread worker;
    bool workerStarted = false;
    std::unique_ptr<CNoArrowScrollBar> scrollBar;
    CDpiAwareImage* placeholder = nullptr;
    ImageProcess::D2D::WICBitmapRenderer placeholderRenderer;
    std::shared_ptr<platform::gfx::DrawingContext> drawingContext;
    std::vector<std::string> rawExtensions;
};

} // namespace CVCTRL
