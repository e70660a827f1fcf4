// The face list on the left of the main window: Add and Delete buttons above a list that
// scrolls the strip of face thumbnails with an up and a down arrow and the mouse wheel.
#pragma once

#include "mainwindow/thumbs_wnd.h"
#include "uiframework/base_wnd.h"
#include "uiframework/dockable_panel.h"
#include "uiframework/push_button.h"

class CThumbList : public CVCTRL::CBaseWnd {
public:
    static constexpr int kUpId = 1000;
    static constexpr int kDownId = 1001;
    static constexpr int kStripId = 1002;

    CThumbList();

    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;

    CVCTRL::CCustomPushButton m_up;
    CVCTRL::CCustomPushButton m_down;
    CThumbsWnd m_thumbs;
    // How far the strip's top lies above its home just below the up button; never above 0.
    int m_offset = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ScrollUp();
    void ScrollDown();
    void MoveStrip();
    void Relayout();
};

class CLeftPanel : public CVCTRL::CDockablePanel {
public:
    static constexpr int kListId = 1000;
    static constexpr int kAddId = 1001;
    static constexpr int kDeleteId = 1002;

    // Its width: a thumbnail cell and the margins.
    int GetDefaultSize(const CVCTRL::UI_METRICS* metrics) override;
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;

    CThumbList m_list;
    CVCTRL::CPushButton m_add;
    CVCTRL::CPushButton m_delete;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnDeleteFace();
};
