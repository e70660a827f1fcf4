// The guide beside the view in the face-point step, where the fitted points of the current
// face are checked and dragged: a picture explaining the part of the face under the pointer,
// which eyebrows are visible and whether the mouth is open, and every change of the points and
// of these options written back into the current face, marking the document modified.
//
// The panel works on the current face's face-point tool; the face-point page calls
// OnAfterLayout each time it shows, which loads the current face into the tool again.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "foundation/wic_wrappers.h"
#include "mainwindow/guide_picture_panel.h"
#include "uiframework/check_button.h"
#include "uiframework/label.h"

class CFace;
namespace CVCTRL::IMGWND_TOOL {
class CFacePointTool;
}

class CPrepareGuidePanel3 : public CGuidePicturePanel {
public:
    static constexpr int kLeftBrowId = 1000;
    static constexpr int kRightBrowId = 1001;
    static constexpr int kMouthOpenId = 1002;
    static constexpr int kMouthClosedId = 1003;
    static constexpr int kPictureSize = 200; // the pictures' side at 96 DPI

    CPrepareGuidePanel3();

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override;
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void OnAfterLayout() override;

    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;

    CVCTRL::CLabel m_title{true};
    CVCTRL::CLabel m_optionsHeading;
    CVCTRL::CLabel m_browLabel;
    CVCTRL::CTextCheckButton m_leftBrow;
    CVCTRL::CTextCheckButton m_rightBrow;
    CVCTRL::CLabel m_mouthLabel;
    // Segments: the chosen one filled, so the pair reads as one choice.
    CVCTRL::CTextRadioButton m_mouthOpen{true, true};
    CVCTRL::CTextRadioButton m_mouthClosed{true, true};
    std::map<int, CWICBitmap> m_pictures; // by resource id
    std::int32_t m_currentPicture;
    RECT m_pictureRect{};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnBrowCommand();
    void OnMouthCommand();
    void OnToolNotify(int code, LPARAM parameter);
    void RedrawPicture();
    // The two check boxes and the two radio buttons.
    std::array<CVCTRL::CCheckButton*, 4> Buttons() { return {&m_leftBrow, &m_rightBrow, &m_mouthOpen, &m_mouthClosed}; }
    // The current face and its tool; false when there is none.
    static bool CurrentFace(CFace*& face, CVCTRL::IMGWND_TOOL::CFacePointTool*& tool);
};
