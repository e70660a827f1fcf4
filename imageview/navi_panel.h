// The navigator section of the panel column: a small copy of the photograph the bound image
// view shows, with the frame of its visible part; a click or a drag in the copy scrolls the
// bound view. With zoom controls its title bar also carries fit, fill, one-to-one, a step
// button with the list of the 13 steps, and zoom in and out.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"
#include "imageview/image_wnd.h"
#include "imageview/navigator.h"
#include "imageview/navigator_ctrl.h"
#include "uiframework/accordion.h"
#include "uiframework/check_button.h"
#include "uiframework/image_button.h"
#include "uiframework/menu_combo_box.h"
#include "uiframework/sub_panel.h"

namespace CVCTRL {

// Control ids of the section and its body.
constexpr std::intptr_t kNaviSmallViewId = 1000;
constexpr std::intptr_t kNaviFitId = 1001;
constexpr std::intptr_t kNaviFillId = 1002;
constexpr std::intptr_t kNaviOneToOneId = 1003;
constexpr std::intptr_t kNaviStepId = 1004;
constexpr std::intptr_t kNaviStepListId = 1005;
constexpr std::intptr_t kNaviZoomInId = 1006;
constexpr std::intptr_t kNaviZoomOutId = 1007;
// Posted to the section: have the bound view announce an update and its view again.
constexpr UINT kMsgNaviRefresh = 0x412;
// The timer that coalesces image updates into one refresh of the small copy.
constexpr std::uintptr_t kNaviRefreshTimer = 101;
constexpr UINT kNaviRefreshDelay = 500;

class CNaviPanel;

// The body: the small view over the whole client, 220 pixels high at 96 DPI.
class CNaviSubPanel : public CSubPanel {
public:
    explicit CNaviSubPanel(CNaviPanel* section) : section_(section) {}

    int GetHeight(const UI_METRICS* metrics) override { return metrics->ScaleY(220); }
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;

    CImageWnd view;

private:
    CNaviPanel* section_;
};

class CNaviPanel : public CAccordionTitlePanel, public INavigatorCtrl {
public:
    CNaviPanel();
    ~CNaviPanel() override;

    // INavigatorCtrl.
    void OnImageChanged(int newImage, int cleared) override;
    void OnViewChanged(const float viewRect[4], int imageWidth, int imageHeight, int zoomMode,
                       int zoomStep) override;
    void SetNavigationLocked(int locked) override;

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    void OnAfterLayout() override;
    void OnDestroyWnd() override;

    // Copies the bound view's picture (scaled down to 200 pixels high at 96 DPI when taller)
    // into the small view, with its mask and its display transform.
    void RefreshSmallImage();

    // Declared before the body, so that they outlive the small view that points to them.
    CImageDataInfo smallImage;
    CImageDataInfo smallMask;
    IMGWND_TOOL::CNaviRectTool rectTool;
    CNaviSubPanel subPanel{this};
    CTextRadioButton fitButton{true, true};
    CTextRadioButton fillButton{true, true};
    CTextRadioButton oneToOneButton{true, true};
    CTextRadioButton stepButton{true, true};
    CMenuComboBox stepList;
    CImagePushButton zoomInButton{true};
    CImagePushButton zoomOutButton{true};

    // The zoom controls exist only when this is set before the window is made.
    std::int32_t zoomControls = 0;
    std::int32_t newImage = 0;
    std::int32_t selectedStep = 6;
    // Set while the controls follow the view, so that the list does not zoom the view back.
    std::int32_t updating = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCommand(int id, int code);
    void ZoomToSelectedStep();
};

} // namespace CVCTRL
