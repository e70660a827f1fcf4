// The bar across the top of the main window: the logo, image buttons for the file, edit and
// help commands, the batch button, the three step tabs with ">" between them, a link shown
// once a newer version is known, and OK and Cancel in the plug-in mode. Every button hands
// its command to the application; UpdateButtons sets what is enabled, shown and checked from
// the application's state (the main window calls it after each step change, the application
// after commands). Docked at the top and never resized by the user. Its arithmetic lives in
// top_bar_layout.h.
#pragma once

#include <cstdint>
#include <memory>

#include "imageprocess/d2d_renderer.h"
#include "mainwindow/top_bar_layout.h"
#include "uiframework/check_button.h"
#include "uiframework/dockable_panel.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/image_button.h"
#include "uiframework/label.h"
#include "uiframework/push_button.h"

class CTopPanel : public CVCTRL::CDockablePanel {
public:
    static constexpr int kOpenId = 1000;
    static constexpr int kOkId = 1001;
    static constexpr int kCancelId = 1002;
    static constexpr int kPluginId = 1003;
    static constexpr int kSaveId = 1004;
    static constexpr int kSaveAsId = 1005;
    static constexpr int kUndoId = 1006;
    static constexpr int kRedoId = 1007;
    static constexpr int kHelpId = 1008;
    static constexpr int kAboutId = 1009;
    static constexpr int kBatchId = 1010;
    static constexpr int kLinkId = 1012;
    static constexpr int kFittingId = 1013;
    static constexpr int kMakeoverId = 1014;
    static constexpr int kReshapeId = 1015;
    static constexpr int kFirstArrowId = 1016;
    static constexpr int kSecondArrowId = 1017;
    // Asks for the new-version state every 5 s until the link shows.
    static constexpr std::uintptr_t kVersionTimer = 100;
    static constexpr UINT kVersionTimerPeriod = 5000;

    CTopPanel();

    // The panel's height (the size across a top panel).
    int GetDefaultSize(const CVCTRL::UI_METRICS* metrics) override;
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;

    // Enabled, shown and checked states from the application (nothing without one).
    void UpdateButtons();
    // What the texts of the batch button, the tabs and the link need across.
    TOP_BAR_TEXT_WIDTHS MeasureTexts(const CVCTRL::UI_METRICS* metrics);

    CVCTRL::CTextPushButton m_ok;
    CVCTRL::CTextPushButton m_cancel;
    CVCTRL::CImagePushButton m_open{true};
    CVCTRL::CImagePushButton m_save{true};
    CVCTRL::CImagePushButton m_saveAs{true};
    CVCTRL::CImagePushButton m_undo{true};
    CVCTRL::CImagePushButton m_redo{true};
    CVCTRL::CImagePushButton m_help{true};
    CVCTRL::CImagePushButton m_about{true};
    CVCTRL::CImagePushButton m_plugin{true}; // not made in the plug-in mode
    CVCTRL::CTextPushButton m_batch;
    CVCTRL::CTextPushButton m_link;
    CVCTRL::CTextRadioButton m_fitting{true, true};
    CVCTRL::CTextRadioButton m_makeover{true, true};
    CVCTRL::CTextRadioButton m_reshape{true, true};
    CVCTRL::CLabel m_firstArrow;
    CVCTRL::CLabel m_secondArrow;

    // The logo (the icon cache's; null when the picture is missing) and where it is drawn.
    CVCTRL::CDpiAwareImage* m_logo = nullptr;
    RECT m_logoRect{0, 0, 0, 0};
    ImageProcess::D2D::WICBitmapRenderer m_iconRenderer;
    // Read once when the panel is made.
    bool m_pluginMode = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool CreateChildren();
    void OnCommand(int id);
    void OnVersionTimer();
    void OpenDownloadPage();
    void DrawLogo(platform::gfx::RenderTarget* dc);

    std::shared_ptr<platform::gfx::DrawingContext> m_drawingContext;
};
