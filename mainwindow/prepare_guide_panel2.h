// The guide beside the view in the key-point step, where a face the detector missed is marked
// by hand with six key points: the face type (frontal or profile), an animated picture of the
// point to place next (its tip also written in the magnifier), the view zoomed onto the face
// once both eyes are placed, a frontal face's eyes and mouth corners put into left-right
// order after the fifth point, the step forward at the sixth, and the photo's information.
//
// The panel works on the application's key-point tool and magnifier; the key-point page calls
// OnAfterLayout each time it shows, which binds the tool to this panel again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/wic_wrappers.h"
#include "imageview/key_point_tool.h"
#include "mainwindow/guide_picture_panel.h"
#include "uiframework/check_button.h"
#include "uiframework/label.h"

class CPrepareGuidePanel2 : public CGuidePicturePanel {
public:
    using KEYPOINT_TIP = CVCTRL::IMGWND_TOOL::CKeyPointTool::KEYPOINT_TIP;

    static constexpr int kFrontalId = 1000;
    static constexpr int kProfileId = 1001;
    static constexpr int kFirstInfoId = 1002; // name and value of each row, in turn
    static constexpr int kInfoRows = 10;
    static constexpr UINT kBlinkTimer = 100;
    static constexpr UINT kBlinkMilliseconds = 500;
    static constexpr UINT kNextStepCommand = 210;
    // Guide picture strips (bitmap resources): twelve 200 × 200 frames, two a key point.
    static constexpr int kFrontalStrip = 3013;
    static constexpr int kProfileStrip = 3014;
    static constexpr int kFrameSize = 200;

    CPrepareGuidePanel2();

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override;
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void OnAfterLayout() override;

    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;

    // Makes tip i current: its frame shows, bright first, and blinks every half second.
    void HighlightTip(int index);
    // The rows' values from the current photo's tags.
    void FillPhotoInfo();
    // The tips of the face type (0 frontal, 1 profile).
    const std::vector<KEYPOINT_TIP>& TipsOf(int faceType) const
    {
        return faceType == 1 ? m_profileTips : m_frontalTips;
    }
    // The frame of the guide strip shown now.
    int CurrentFrame() const;

    CVCTRL::CLabel m_title;
    CVCTRL::CImageRadioButton m_frontal;
    CVCTRL::CImageRadioButton m_profile;
    CVCTRL::CLabel m_instructions;
    CVCTRL::CLabel m_infoTitle;
    std::array<CVCTRL::CLabel, kInfoRows> m_infoNames;
    std::array<CVCTRL::CLabel, kInfoRows> m_infoValues;
    CWICBitmap m_guidePictures[2]; // frontal, profile
    std::vector<KEYPOINT_TIP> m_frontalTips;
    std::vector<KEYPOINT_TIP> m_profileTips;
    RECT m_guideRect{};
    std::int32_t m_tipIndex = 0;
    std::int32_t m_blink = 0;
    std::int32_t m_nameWidth = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnFaceType(int faceType);
    void OnToolNotify(int code, LPARAM parameter);
    // After the second point: the view zooms onto the face; after the fifth: eyes and mouth
    // corners in order.
    void RunFrontalStep(int placed);
    void SetMagnifierLabel(int tip);
    void RedrawGuide();
    bool InFilterDialogMode() const;

    unsigned m_nameWidthDpi = 0; // the DPI m_nameWidth was measured at
};
