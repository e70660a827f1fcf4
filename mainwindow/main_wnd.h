// The program's main window: the editor window with the program's panels docked around the
// photo (the top bar, the step pages at the right, the face list at the left and the photo
// browser below). It follows the application's steps (message 0x465), extends the Edit menu
// with the step, preset and tool commands, draws its own empty-state texts, and asks before a
// modified photo goes with the window. The application reaches it through IMainWindow.
//
// Window thread only.
#pragma once

#include <optional>
#include <string>

#include "app/main_window.h"
#include "imageview/editor_main_wnd.h"
#include "mainwindow/bottom_panel.h"
#include "mainwindow/face_list.h"
#include "mainwindow/right_panel.h"
#include "mainwindow/top_panel.h"

class CMainWnd : public CVCTRL::CEditorMainWnd, public IMainWindow {
public:
    // The smallest window, and the right panel's width range (96 DPI).
    static constexpr POINT kMinWindowSize{900, 690};
    static constexpr int kRightPanelMinWidth = 300;
    static constexpr int kRightPanelMaxWidth = 381;
    // The empty picture's clickable area and texts (96 DPI, over the 642 x 429 picture).
    static constexpr RECT kHotRect{206, 25, 437, 225};
    static constexpr RECT kOpenTextRect{206, 170, 437, 225};
    static constexpr RECT kFirstStepTextRect{85, 402, 223, 428};
    static constexpr int kStepTextSpacing = 168;

    // acceptDroppedFiles: false for a filter run, whose window takes no dropped files.
    explicit CMainWnd(bool acceptDroppedFiles);
    ~CMainWnd() override;

    // The editor's start, then the program's panels docked and the photo browser's folder
    // restored; the window starts empty (in the plug-in mode: waiting for the host's layer).
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    // The editor's empty state, and the application's preview function installed on the views
    // while a photo is shown.
    void SetEmpty(int empty) override;
    // The editor's menus, with the step commands after undo and redo.
    void BuildMenus() override;
    void OpenImage(const std::string& path) override;
    void SetupHotAreas() override;
    void SetupEmptyTexts() override;

    // Follows the application's step: docks and detaches the panels, shows the step's page.
    void OnStateChanged();
    // WM_CLOSE: false keeps the window open.
    bool OnClose();

    // IMainWindow.
    platform::appkit::CWnd* GetWnd() override { return this; }
    bool CreateMainWnd(const RECT& rect, const std::string& title, HWND owner) override
    {
        return CEditorMainWnd::CreateMainWnd(rect, title, owner);
    }
    void SetEmpty(bool empty) override { SetEmpty(empty ? 1 : 0); }
    void UpdateButtons() override { m_topPanel.UpdateButtons(); }
    void FitThumbsToFaceCount() override;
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
    void RefreshFaceThumbs() override;
    void RefreshStepPanel() override { m_rightPanel.RefreshCurrentPage(); }
    void RefreshFacePointGuide() override;
    void ResetAdjustPanels() override { m_rightPanel.ResetAdjustPanels(); }
    void EnablePresetApply(bool enable) override { m_rightPanel.EnablePresetApply(enable); }
    void BrowseToFile(const std::string& path, bool show) override;
    void BrowseToFileLater(const std::string& path, bool show) override;
    void ShowSavedFile(const std::string& path, bool showFolder) override;
    CVCTRL::CToolsPanel* GetToolsPanel() override { return m_rightPanel.GetToolsPanel(); }
    void EnableAdjustSections(bool enable) override { m_rightPanel.EnableAdjustSections(enable); }

    CVCTRL::CImageDisplayArea& GetDisplayArea() { return m_displayArea; }
    bool IsEmpty() const { return m_empty != 0; }

    CTopPanel m_topPanel;
    CRightPanel m_rightPanel;
    CLeftPanel m_leftPanel;
    CBottomPanel m_bottomPanel;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInitMenuPopup(platform::appkit::CMenu* popup);
    void UpdateFileMenu();
    void RebuildEditMenu();
    void RestoreBrowserFolders();
    // Docks the panel at the side (made when it has no window yet) and shows the bar; when the
    // panel cannot be made the bar shows nothing.
    void DockAndShow(int side, CVCTRL::CDockablePanel& panel, bool resizable);
    // Detaches the side's panel (hidden) and lays out.
    void Detach(int side);
    // The step 0 state: one view, no navigators, no captions, no right panel.
    void LeaveToNoPhoto();

    CVCTRL::ImageWndPreviewFunc m_previewFunction = nullptr;
    // What BrowseToFileLater was asked, until its message comes.
    struct BrowseRequest {
        std::string path;
        bool show = false;
    };
    std::optional<BrowseRequest> m_browseLater;
};
