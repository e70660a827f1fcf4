// The two-button strip at the bottom of the face-point, make-over and reshape pages: previous
// and next. The reshape page's panel is made in the last step, so its second button reads
// "save as" and opens the save-as command before the (then idle) step forward.
#pragma once

#include <cstdint>

#include "uiframework/fixed_height_panel.h"
#include "uiframework/push_button.h"

class CPrevNextPanel : public CVCTRL::CFixedHeightPanel {
public:
    static constexpr int kPreviousId = 1000;
    static constexpr int kNextId = 1001;
    // The main window's save-as command, sent before the step forward in the last step.
    static constexpr UINT kSaveAsCommand = 103;
    static constexpr int kGap = 6;

    // The two button rectangles for the panel's width: equal halves with the gap between them;
    // an odd remainder leaves the last pixel column empty.
    struct Layout {
        RECT previous;
        RECT next;
    };
    static Layout ComputeLayout(int width, int rowStep);

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override;
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;

    CVCTRL::CPushButton m_previous;
    CVCTRL::CPushButton m_next;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPrevious();
    void OnNext();
};
