// The six slider panels of the make-over step: skin details, skin colour, face contour, eye,
// eyebrow and mouth. Each writes the application's live make-over record (or the record it
// is given) through the gesture protocol of CSliderSubPanel; each row's field, range, page
// step, change code and track come from the panel's table (makeover_rows.h). The step page
// places a panel in an accordion section (CScrollAccordionPanelHost::AddSection), which
// creates it at GetHeight for the section's metrics; the page calls Refresh when it shows.
//
// Eye and eyebrow rows hold a plain value for profile faces and a left and a right value for
// frontal ones; with both sides chosen a slider shows the mean of the two and writes both.
// The face-contour sliders fan out over seven face areas, each with a shadow and a highlight
// value.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "mainwindow/makeover_rows.h"
#include "uiframework/check_button.h"

class CMVMorvaneApp;

// Make-over change codes of the panels' resets and of the colorize check box.
constexpr std::int32_t kMakeoverResetSkinDetails = 28;
constexpr std::int32_t kMakeoverResetSkinColor = 29;
constexpr std::int32_t kMakeoverResetFaceContour = 30;
constexpr std::int32_t kMakeoverEyeColorize = 35;
constexpr std::int32_t kMakeoverResetEye = 38;
constexpr std::int32_t kMakeoverResetEyebrow = 41;
constexpr std::int32_t kMakeoverResetMouth = 48;
// Every face-contour slider writes this code.
constexpr std::int32_t kMakeoverFaceContour = 27;

// The first of the three radio buttons of the eye and eyebrow panels (both, left, right) and
// of the face-contour modes (both, shadow, highlight); the others take the next two ids.
constexpr std::intptr_t kMakeoverBothId = 1000;
// The eye panel's colorize check box.
constexpr std::intptr_t kMakeoverColorizeId = 1003;

// The base of the panels whose one table writes plain fields (skin details, skin colour,
// mouth): its rows made, laid out above the reset button, loaded and stored.
class CMakeoverPlainPanel : public CSliderSubPanel {
public:
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void LoadValues() override;
    void StoreValue(CVCTRL::CSlider* slider) override;

    ADJUST_PARAM_MAKEOVER& live;
    CMakeoverRows rows;

protected:
    // record: the live record the panel writes; changeCode: the control that changed it last.
    CMakeoverPlainPanel(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode, std::span<const MakeoverRow> table);
};

// A panel writing the live make-over record; the change code beside it names the control
// that made the last change.
class CMakeoverAdjustPanel_SkinDetails : public CMakeoverPlainPanel {
public:
    CMakeoverAdjustPanel_SkinDetails(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode);
    explicit CMakeoverAdjustPanel_SkinDetails(CMVMorvaneApp& app);

    static const MakeoverHeight kHeight;

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override { return kHeight.Pixels(metrics); }
    bool ResetValues() override;
};

class CMakeoverAdjustPanel_SkinColor : public CMakeoverPlainPanel {
public:
    CMakeoverAdjustPanel_SkinColor(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode);
    explicit CMakeoverAdjustPanel_SkinColor(CMVMorvaneApp& app);

    static const MakeoverHeight kHeight;

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override { return kHeight.Pixels(metrics); }
    bool ResetValues() override;
};

// Three groups of eight rows at one place, one per mode (both, shadow, highlight); the first
// row of each sets all seven areas. Disabled for a profile face.
class CMakeoverAdjustPanel_FaceContour : public CFaceTypeSliderSubPanel {
public:
    enum Mode { Both = 0, Shadow = 1, Highlight = 2 };

    CMakeoverAdjustPanel_FaceContour(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode);
    explicit CMakeoverAdjustPanel_FaceContour(CMVMorvaneApp& app);

    static const MakeoverHeight kHeight;

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override { return kHeight.Pixels(metrics); }
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void LoadValues() override;
    bool ResetValues() override;
    void StoreValue(CVCTRL::CSlider* slider) override;

    // Shows the group of the mode and hides the other two.
    void ShowMode(Mode mode);

    ADJUST_PARAM_MAKEOVER& live;
    std::array<CVCTRL::CTextRadioButton, 3> modeButtons;
    std::array<CMakeoverRows, 3> groups;
    CVCTRL::CSplitLine line;
    Mode mode = Both;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The base of the eye and eyebrow panels: the side buttons (frontal faces only), the side they
// choose, and the rows of one table showing and writing that side.
class CMakeoverSidedPanel : public CFaceTypeSliderSubPanel {
public:
    // Builds the panel for the current face's type and creates its window.
    bool Create(int x, int y, int width, HWND parent) override;
    // The height for the face type the panel is built for.
    int GetHeight(const CVCTRL::UI_METRICS* metrics) override;
    void StoreValue(CVCTRL::CSlider* slider) override;

    // The side the sliders show and write: plain for a profile face, else the chosen button.
    MakeoverSide Side();

    std::array<CVCTRL::CTextRadioButton, 3> sideButtons;
    ADJUST_PARAM_MAKEOVER& live;
    CMakeoverRows rows;

protected:
    // frontalHeight, profileHeight: the panel's heights for the two face types.
    CMakeoverSidedPanel(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode, std::span<const MakeoverRow> table,
                        const MakeoverHeight& frontalHeight, const MakeoverHeight& profileHeight);

    // The three buttons, both checked; none for a profile face.
    bool CreateSideButtons();
    // The buttons at the top margin from the slider column; the top of the rows below.
    int LayoutSideButtons(const CVCTRL::UI_METRICS* metrics);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    const MakeoverHeight& frontalHeight_;
    const MakeoverHeight& profileHeight_;
};

class CMakeoverAdjustPanel_Eye : public CMakeoverSidedPanel {
public:
    CMakeoverAdjustPanel_Eye(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode);
    explicit CMakeoverAdjustPanel_Eye(CMVMorvaneApp& app);

    static const MakeoverHeight kFrontalHeight;
    static const MakeoverHeight kProfileHeight;

    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void LoadValues() override;
    bool ResetValues() override;

    // The colorize check box: one undo step per click, for both eyes at once.
    void OnColorize();

    CVCTRL::CLabel irisColorHeading;
    CVCTRL::CTextCheckButton colorize;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CMakeoverAdjustPanel_Eyebrow : public CMakeoverSidedPanel {
public:
    CMakeoverAdjustPanel_Eyebrow(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode);
    explicit CMakeoverAdjustPanel_Eyebrow(CMVMorvaneApp& app);

    static const MakeoverHeight kFrontalHeight;
    static const MakeoverHeight kProfileHeight;

    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void LoadValues() override;
    bool ResetValues() override;
};

// The teeth rows follow the current face's mouth-open flag; the lip rows are always enabled.
class CMakeoverAdjustPanel_Mouth : public CMakeoverPlainPanel {
public:
    CMakeoverAdjustPanel_Mouth(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode);
    explicit CMakeoverAdjustPanel_Mouth(CMVMorvaneApp& app);

    static const MakeoverHeight kHeight;

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override { return kHeight.Pixels(metrics); }
    void LoadValues() override;
    bool ResetValues() override;
};
