// The bar along the bottom edge of the image display area: three layout buttons (after view
// alone, side by side, stacked), the wide press-and-hold button that shows the unprocessed
// photo, the zoom label, the four zoom radio buttons (fit, fill, one to one, the chosen step),
// the step-list button and zoom in and out.
//
// The bar follows the display area's after view as a navigator: the zoom buttons show the
// view's zoom, the layout buttons and the before button are enabled only while the view has a
// preview source, the zoom and layout controls are disabled while a tool has taken over the
// view, and the before button looks pressed whenever the view shows the unprocessed image.
// Its layout commands act on its parent, so the bar lives only as a display area's child.
//
// Lengths are at 96 DPI and scaled: u = one scaled pixel, c = the row's control height (30),
// g = the gap (6), the bar 36 high, the before button at most 300 wide.
#pragma once

#include <cstdint>
#include <string>

#include "imageview/navigator_ctrl.h"
#include "platform/appkit/menu.h"
#include "uiframework/check_button.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/label.h"
#include "uiframework/push_button.h"

namespace CVCTRL {

class CImageWnd;
class CImageDisplayArea;

// Children of the bar (their control ids and the commands they send).
constexpr std::intptr_t kIdaSingleViewId = 1000;
constexpr std::intptr_t kIdaLeftRightId = 1001;
constexpr std::intptr_t kIdaTopBottomId = 1002;
constexpr std::intptr_t kIdaFitId = 1003;
constexpr std::intptr_t kIdaFillId = 1004;
constexpr std::intptr_t kIdaOneToOneId = 1005;
constexpr std::intptr_t kIdaStepId = 1006;
constexpr std::intptr_t kIdaSelectScaleId = 1007;
constexpr std::intptr_t kIdaZoomInId = 1008;
constexpr std::intptr_t kIdaZoomOutId = 1009;
constexpr std::intptr_t kIdaShowBeforeId = 1010;
constexpr std::intptr_t kIdaZoomLabelId = 0xFFFF;
// Items of the step menu: 100 + the zoom step.
constexpr UINT kIdaStepMenuFirst = 100;

// Sizes of the bar at a DPI pair.
int IdaBarHeight(const UI_METRICS* metrics);     // 36
int IdaControlHeight(const UI_METRICS* metrics); // 30
int IdaGap(const UI_METRICS* metrics);           // 6
int IdaBeforeWidth(const UI_METRICS* metrics);   // 300

// A layout button: a frame icon, with a vertical (kind 1) or horizontal (kind 2) divider.
class CIDARadioButton : public CCheckButton {
public:
    explicit CIDARadioButton(int layoutKind);

    // A visible child; a non-empty text becomes the tooltip (the button draws no text).
    bool Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    // The icon in a client area of W × H: the frame rectangle (left, top, right, bottom) and
    // the divider's (empty for kind 0).
    struct ICON {
        float frame[4] = {0, 0, 0, 0};
        float divider[4] = {0, 0, 0, 0};
        bool hasDivider = false;
    };
    static ICON IconGeometry(int layoutKind, int width, int height, int unit);

    std::int32_t m_layoutKind;
};

// A glyph button: 0 the step-list triangles, 1 plus, 2 minus; other values draw nothing.
class CIDAPushButton : public CBaseButton {
public:
    explicit CIDAPushButton(int glyph);

    bool Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    // Plus and minus: the filled rectangles (left, top, right, bottom); the minus has one.
    struct BARS {
        int count = 0;
        float rects[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    };
    static BARS BarGeometry(int glyph, int width, int height, bool pressed);
    // The step-list glyph: the upper triangle (apex, right, left) and the lower one (left,
    // right, apex), each as x, y pairs.
    struct TRIANGLES {
        float up[6] = {0, 0, 0, 0, 0, 0};
        float down[6] = {0, 0, 0, 0, 0, 0};
    };
    static TRIANGLES TriangleGeometry(int width, int height, bool pressed, int unit);

    std::int32_t m_glyph;
};

// The press-and-hold button: the target view shows its unprocessed image exactly while the
// left button is held on it; losing the capture ends it.
class CShowBeforeButton : public CPushButton {
public:
    CShowBeforeButton();

    CImageWnd* m_targetView = nullptr; // not owned

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Release();
};

class CIDAPanel : public CD2DBaseWnd, public INavigatorCtrl {
public:
    CIDAPanel();
    ~CIDAPanel() override;

    // The bar as a visible child over the bottom strip of the parent's client area.
    bool Create(HWND parent, std::intptr_t id);
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    void OnDestroyWnd() override;

    // INavigatorCtrl.
    void OnImageChanged(int newImage, int cleared) override;
    void OnViewChanged(const float viewRect[4], int imageWidth, int imageHeight, int zoomMode,
                       int zoomStep) override;
    void SetNavigationLocked(int locked) override;
    void OnShowOriginal(int shown) override;

    // The row at a client width: x and width of each child in member order (the three layout
    // buttons, the label, fit, fill, one to one, step, step list, zoom in, zoom out, before),
    // from the widths the label and the four text buttons need.
    struct ROW {
        int top = 0;
        int height = 0;
        int x[12] = {};
        int width[12] = {};
    };
    static ROW LayoutRow(int width, const UI_METRICS* metrics, const int textWidths[5]);

    // Opens the step menu over its button; a chosen step becomes the step button's and the
    // view's zoom.
    void ShowStepMenu();

    CIDARadioButton m_singleViewButton{0};
    CIDARadioButton m_leftRightButton{1};
    CIDARadioButton m_topBottomButton{2};
    CLabel m_zoomLabel;
    CTextRadioButton m_fitButton{true, true};
    CTextRadioButton m_fillButton{true, true};
    CTextRadioButton m_oneToOneButton{true, true};
    CTextRadioButton m_stepButton{true, true};
    CIDAPushButton m_selectScaleButton{0};
    CIDAPushButton m_zoomInButton{1};
    CIDAPushButton m_zoomOutButton{2};
    CShowBeforeButton m_showBeforeButton;
    platform::appkit::CMenu m_scaleMenu;
    std::int32_t m_selectedStep = 6;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCommand(int id);
    CImageDisplayArea* ParentArea();
    bool ViewIsWindow();
};

} // namespace CVCTRL
