// The least main window the right panel's tests and window check need: an image view at the
// left showing a picture and the right panel docked at the right edge. Every other part of the
// main window is absent.
#pragma once

#include <string>

#include "app/main_window.h"
#include "imageview/image_wnd.h"
#include "mainwindow/right_panel.h"
#include "platform/window/window.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/panel_geometry.h"

class ViewPanelMain : public CVCTRL::CD2DBaseWnd, public IMainWindow {
public:
    ~ViewPanelMain() override
    {
        view.RemoveAllTools();
        DestroyWindow();
    }

    platform::appkit::CWnd* GetWnd() override { return this; }
    void SetEmpty(bool) override {}
    void UpdateButtons() override {}
    void FitThumbsToFaceCount() override {}
    int GetDisplayLayout() override { return 0; }
    void SetDisplayLayout(int) override {}
    bool HasZoomableView() override { return true; }
    void SetViewZoom(int) override {}
    void ZoomViewStep(bool) override {}
    CVCTRL::CImageWnd* GetAfterView() override { return &view; }
    CVCTRL::CImageWnd* GetBeforeView() override { return nullptr; }
    bool SetImages(CImageDataInfo*, const CImageDataInfo*, const CImageDataInfo*, const CImageDataInfo*) override
    {
        return false;
    }
    void ClearImages() override {}
    void SetPreviewFunction(CVCTRL::ImageWndPreviewFunc) override {}
    CVCTRL::CToolsPanel* GetToolsPanel() override { return right.GetToolsPanel(); }

    // The panel keeps its width at the right edge; the view takes the rest.
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS*) override
    {
        if (!view.m_hWnd || !right.m_hWnd)
            return;
        const RECT r = CVCTRL::RectInParent(right.m_hWnd);
        const int across = r.right - r.left;
        platform::MoveWindow(view.m_hWnd, 0, 0, width - across, height, true);
        platform::MoveWindow(right.m_hWnd, width - across, 0, across, height, true);
    }

    // Once the window is made: the view showing `image` (previewed from `source`) and the panel
    // `panelWidth` wide at the right, shown. False when either cannot be made.
    bool CreateViewAndPanel(int panelWidth)
    {
        RECT client{};
        platform::GetClientRect(m_hWnd, client);
        if (!view.Create({0, 0, client.right - panelWidth, client.bottom}, m_hWnd, 1))
            return false;
        view.m_notifyNavigators = 1;
        if (!view.SetImage(&image, &source, nullptr, nullptr) || !right.Create(m_hWnd, CVCTRL::kDockRight, true))
            return false;
        platform::MoveWindow(right.m_hWnd, client.right - panelWidth, 0, panelWidth, client.bottom, true);
        platform::ShowWindow(right.m_hWnd, SW_SHOW);
        return true;
    }

    CImageDataInfo image, source;
    CVCTRL::CImageWnd view;
    CRightPanel right;
};
