// What the application asks of the program's main window. The application reaches its main
// window only through this class; the main window of the program implements it beside its
// window class, and the program hands the application a factory that makes it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/image_data_info.h"
#include "imageview/image_wnd.h"
#include "platform/appkit/wnd.h"
#include "platform/system/rect.h"

namespace CVCTRL {
class CToolsPanel;
}

// Sent to the main window before and after every step change (wParam, lParam 0).
constexpr UINT WM_APP_STEP_CHANGING = 0x464;
constexpr UINT WM_APP_STATE_CHANGED = 0x465;
// Posted by the main window to itself once it is made: open the first file of the command line.
constexpr UINT WM_APP_OPEN_FIRST_FILE = 0x429;
// Posted by the main window to itself: the photo browser takes the file BrowseToFileLater named.
constexpr UINT WM_APP_BROWSE_LATER = 0x42a;

class IMainWindow {
public:
    virtual ~IMainWindow() = default;

    // The window object; its handle is 0 until CreateMainWnd succeeded. Deleting the main
    // window object destroys the window.
    virtual platform::appkit::CWnd* GetWnd() = 0;
    // Makes the top-level window ("PanelHost") at the rectangle with the title; with an owner,
    // disables the owner once made. False when the window could not be made.
    virtual bool CreateMainWnd(const RECT& rect, const std::string& title, HWND owner) = 0;
    // True: the empty state (no image, tools detached, side panels hidden); false: editing.
    virtual void SetEmpty(bool empty) = 0;
    // The top bar's buttons from the application's state.
    virtual void UpdateButtons() = 0;
    // The face-thumbnail strip sized to the number of faces.
    virtual void FitThumbsToFaceCount() = 0;

    // The display area of the centre window: its layout (0 one view, 1 and 2 before and
    // after), and the zoom of its main image view (0 fit, 1 fill, 2 one to one; a step in or
    // out). HasZoomableView is false when there is no display area or its view is disabled.
    virtual int GetDisplayLayout() = 0;
    virtual void SetDisplayLayout(int layout) = 0;
    virtual bool HasZoomableView() = 0;
    virtual void SetViewZoom(int mode) = 0;
    virtual void ZoomViewStep(bool in) = 0;

    // The display area's after view (the main image view) and before view; null before the
    // window is made.
    virtual CVCTRL::CImageWnd* GetAfterView() = 0;
    virtual CVCTRL::CImageWnd* GetBeforeView() = 0;
    // Hands the display area its images (not owned: they live until ClearImages or the next
    // call): the image shown, the source of its preview, the original and the mask. False
    // when the view refused them.
    virtual bool SetImages(CImageDataInfo* image, const CImageDataInfo* previewSource, const CImageDataInfo* original,
                           const CImageDataInfo* mask) = 0;
    virtual void ClearImages() = 0;
    // The preview function SetEmpty(false) installs on the views (null: the image is shown as
    // it is). Called by the application before the window is made.
    virtual void SetPreviewFunction(CVCTRL::ImageWndPreviewFunc function) = 0;

    // What the document asks of the main window besides its views. Each has a default for a
    // window that does not have the part yet: nothing is refreshed.
    //
    // The face-thumbnail strip redrawn for the current face.
    virtual void RefreshFaceThumbs() {}
    // The current step's panel reloaded from the application's live records.
    virtual void RefreshStepPanel() {}
    // The face-point guide panel from the current face.
    virtual void RefreshFacePointGuide() {}
    // The make-over and reshape pages' panels back to their first state, scrolled to the top.
    virtual void ResetAdjustPanels() {}
    // The apply buttons of both preset strips.
    virtual void EnablePresetApply(bool /*enable*/) {}
    // The photo browser: shows the folder and selects the file (show), and in every case takes
    // the path as its current file (empty: none).
    virtual void BrowseToFile(const std::string& /*path*/, bool /*show*/) {}
    // BrowseToFile once the messages already waiting have been handled (the opened photo's
    // faces drawn first); a BrowseToFile in between takes its place.
    virtual void BrowseToFileLater(const std::string& path, bool show) { BrowseToFile(path, show); }
    // The photo browser after a save wrote the file: it becomes the current file and, unless
    // it was that already, the one selected; it is listed at once in the folder shown (the
    // folder monitor may tell of it much later). With showFolder the browser goes to the
    // file's folder first.
    virtual void ShowSavedFile(const std::string& path, bool showFolder) { BrowseToFile(path, showFolder); }

    // What the command dispatcher asks of the main window (defaults: no such part).
    //
    // The make-over panel's tools strip, whose selected entry mirrors the tool that is on.
    virtual CVCTRL::CToolsPanel* GetToolsPanel() { return nullptr; }
    // The make-over panel's adjustment sections, disabled while a tool of the strip is on.
    virtual void EnableAdjustSections(bool /*enable*/) {}
};

// Makes the main window object, told whether this is a normal run (not a filter run).
using MainWindowFactory = std::function<std::unique_ptr<IMainWindow>(bool normalRun)>;
