// The panel docked at the right of the main window: one page per editing step, shown as the
// step changes (key points, face points, make-over, reshape, at the page indexes 0 to 3).
// Every page is a three-part page with the navigator section on top: the two checking steps
// show their guide panel as the scrolling content, the two retouch steps an accordion of
// slider panels under their tool and preset strips. A page is made the first time it shows
// and refreshes its panels each time it shows again.
#pragma once

#include <array>
#include <cstdint>

#include "imageview/blemish_panel.h"
#include "imageview/navi_panel.h"
#include "mainwindow/makeover_panels.h"
#include "mainwindow/prepare_guide_panel2.h"
#include "mainwindow/prepare_guide_panel3.h"
#include "mainwindow/preset_strip_source.h"
#include "mainwindow/prev_next_panel.h"
#include "mainwindow/redeye_panel.h"
#include "mainwindow/reshape_adjust_panels.h"
#include "mainwindow/skin_mask_panel.h"
#include "uiframework/fixed_preset_panel.h"
#include "uiframework/three_part_page.h"
#include "uiframework/tools_panel.h"

class CRightPanel;

class CRightPanel_KeyPoint : public CVCTRL::CDockablePanelChild_3Part {
public:
    explicit CRightPanel_KeyPoint(CRightPanel* owner);

    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnActivate() override;

    CVCTRL::CNaviPanel m_navigator;
    CPrepareGuidePanel2 m_guide;

private:
    CRightPanel* owner_;
};

class CRightPanel_FacePoint : public CVCTRL::CDockablePanelChild_3Part {
public:
    explicit CRightPanel_FacePoint(CRightPanel* owner);

    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnActivate() override;

    CVCTRL::CNaviPanel m_navigator;
    CPrepareGuidePanel3 m_guide;
    CPrevNextPanel m_prevNext;

private:
    CRightPanel* owner_;
};

class CRightPanel_Makeover : public CVCTRL::CDockablePanelChild_3Part {
public:
    // The three tools of the strip, in order: their picture names, commands and key names.
    struct TOOL_ENTRY {
        const char* image;
        std::uint16_t command;
        const char* key;
        const char* tooltip;
    };
    static constexpr std::array<TOOL_ENTRY, 3> kTools{{
        {"tool_blemish", 211, "[B]", "IDS_TOOLTIP_BLEMISH"},
        {"tool_redeye", 212, "[E]", "IDS_TOOLTIP_REDEYE"},
        {"tool_skinarea", 213, "[S]", "IDS_TOOLTIP_SKINMASK"},
    }};
    // The accordion's section titles, in order.
    static constexpr std::array<const char*, 6> kSectionTitles{
        "IDS_MAKEOVERADJUSTPANEL_SKIN_DETAILS_TITLE", "IDS_MAKEOVERADJUSTPANEL_SKIN_COLOR_TITLE",
        "IDS_MAKEOVERADJUSTPANEL_FACE_CONTOUR_TITLE", "IDS_EYE", "IDS_EYEBROW", "IDS_MOUTH"};

    explicit CRightPanel_Makeover(CRightPanel* owner);

    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnActivate() override;

    // The make-over panels in the order their sections stand (and are refreshed).
    std::array<CSliderSubPanel*, 6> AdjustPanels()
    {
        return {&m_skinDetails, &m_skinColor, &m_faceContour, &m_eye, &m_eyebrow, &m_mouth};
    }

    CVCTRL::CNaviPanel m_navigator;
    CVCTRL::CToolsPanel m_tools;
    CAdjustmentPresetStripSource m_presetSource;
    CVCTRL::CFixedPresetPanel m_presets{&m_presetSource};
    CVCTRL::CBlemishPanel m_blemish;
    CMVRedeyePanel m_redeye;
    CSkinMaskPanel m_skinMask;
    CMakeoverAdjustPanel_SkinDetails m_skinDetails;
    CMakeoverAdjustPanel_SkinColor m_skinColor;
    CMakeoverAdjustPanel_FaceContour m_faceContour;
    CMakeoverAdjustPanel_Eye m_eye;
    CMakeoverAdjustPanel_Eyebrow m_eyebrow;
    CMakeoverAdjustPanel_Mouth m_mouth;
    CPrevNextPanel m_prevNext;

private:
    // The blemish and skin-mask panels bound to the application's blemish tool and pair
    // brush: each reloaded from its tool when it is a window, and made its tool's notify
    // window.
    void BindToolPanels();

    CRightPanel* owner_;
};

class CRightPanel_Reshape : public CVCTRL::CDockablePanelChild_3Part {
public:
    // The accordion's section titles, in order.
    static constexpr std::array<const char*, 4> kSectionTitles{"IDS_FACE", "IDS_EYE", "IDS_NOSE", "IDS_MOUTH"};

    explicit CRightPanel_Reshape(CRightPanel* owner);

    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnActivate() override;

    CVCTRL::CNaviPanel m_navigator;
    CAdjustmentPresetStripSource m_presetSource;
    CVCTRL::CFixedPresetPanel m_presets{&m_presetSource};
    CPrevNextPanel m_prevNext;
    CReshapeAdjustPanel_Eye m_eye;
    CReshapeAdjustPanel_Nose m_nose;
    CReshapeAdjustPanel_Mouth m_mouth;
    CReshapeAdjustPanel_Face m_face;

private:
    CRightPanel* owner_;
};

class CRightPanel : public CVCTRL::CDockablePanel {
public:
    enum PAGE : int { kKeyPointPage = 0, kFacePointPage = 1, kMakeoverPage = 2, kReshapePage = 3 };
    // The width at 96 DPI.
    static constexpr int kWidth = 300;

    CRightPanel();

    int GetDefaultSize(const CVCTRL::UI_METRICS* metrics) override { return metrics->ScaleX(kWidth); }
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;

    // The tool strip whose checks follow the make-over tools (commands 211 to 213): the
    // make-over page's while that page shows, none after the key-point page showed. The main
    // window hands it to the application.
    CVCTRL::CToolsPanel* GetToolsPanel() const { return m_toolsPanel; }
    void SetToolsPanel(CVCTRL::CToolsPanel* strip) { m_toolsPanel = strip; }

    // What the application asks of the pages through the main window:
    // the shown page reloads its panels as when it became the shown page;
    void RefreshCurrentPage();
    // the make-over accordion enabled or disabled as a whole (off while a tool of the strip is on);
    void EnableAdjustSections(bool enable);
    // the two retouch pages back at their first section, opened and scrolled into view;
    void ResetAdjustPanels();
    // Apply Preset of both preset strips.
    void EnablePresetApply(bool enable);

    CRightPanel_KeyPoint m_keyPoint{this};
    CRightPanel_FacePoint m_facePoint{this};
    CRightPanel_Makeover m_makeover{this};
    CRightPanel_Reshape m_reshape{this};

private:
    CVCTRL::CToolsPanel* m_toolsPanel = nullptr;
};
