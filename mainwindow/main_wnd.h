// The program's main window: the top-level "PanelHost" window whose client is the display
// area with the photo (the after view alone, or before and after, with the bar below). It passes the menu and accelerator commands to the application, asks
// before a modified photo is closed with the window, and opens the first file of the command
// line once it is made. The side panels, the top bar, the face thumbnails and the preset
// strips join it later; until then their calls do nothing.
#pragma once

#include "app/main_window.h"
#include "imageview/image_display_area.h"
#include "platform/appkit/wnd.h"

class CMainWnd : public platform::appkit::CWnd, public IMainWindow {
public:
    // The display area's control id.
    static constexpr int kDisplayAreaId = 1;

    // normalRun: a desktop run (not a filter run for a host program).
    explicit CMainWnd(bool normalRun);
    ~CMainWnd() override;

    platform::appkit::CWnd* GetWnd() override { return this; }
    bool CreateMainWnd(const RECT& rect, const std::string& title, HWND owner) override;
    void SetEmpty(bool empty) override;
    void UpdateButtons() override {}
    void FitThumbsToFaceCount() override {}
    int GetDisplayLayout() override { return m_displayArea.m_layout; }
    void SetDisplayLayout(int layout) override;
    bool HasZoomableView() override;
    void SetViewZoom(int mode) override;
    void ZoomViewStep(bool in) override;
    CVCTRL::CImageWnd* GetAfterView() override;
    CVCTRL::CImageWnd* GetBeforeView() override;
    bool SetImages(CImageDataInfo* image, const CImageDataInfo* previewSource, const CImageDataInfo* original,
                   const CImageDataInfo* mask) override;
    void ClearImages() override;
    void SetPreviewFunction(CVCTRL::ImageWndPreviewFunc function) override { m_previewFunction = function; }

    CVCTRL::CImageDisplayArea& GetDisplayArea() { return m_displayArea; }
    bool IsEmpty() const { return m_empty; }
    bool IsNormalRun() const { return m_normalRun; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // WM_CLOSE: false keeps the window open.
    bool OnClose();
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    void LayoutClient();

    bool m_normalRun;
    bool m_empty = true;
    HWND m_owner = 0;
    CVCTRL::ImageWndPreviewFunc m_previewFunction = nullptr;
    CVCTRL::CImageDisplayArea m_displayArea;
};
