// The sliding panel shown while the blemish tool is on: size and opacity rows over the Apply,
// Reset and Cancel footer. It is the tool's notify window: the tool tells it about selection
// changes, wheel size changes and the context menu's Apply, and the panel writes slider
// changes back into the tool (new spots, and the selected spot).
#pragma once

#include <cstdint>

#include "imageview/blemish_tool.h"
#include "uiframework/label.h"
#include "uiframework/slider.h"
#include "uiframework/split_line.h"
#include "uiframework/sub_panel.h"
#include "uiframework/value_edit.h"

namespace CVCTRL {

class CBlemishPanel : public CSubPanel {
public:
    CBlemishPanel();

    // Binds the tool (the owner also makes the panel the tool's notify window).
    void SetTool(IMGWND_TOOL::CBlemishTool* tool) { m_tool = tool; }

    int GetHeight(const UI_METRICS* metrics) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void UpdateControls() override;
    IImageWndTool* GetTool() override { return m_tool; }

    // The size a spot's radius was made with, for the tool's largest radius: the inverse of
    // the tool's size curve, rounded half to even; 1..100. The fallback when the largest
    // radius leaves no span (an image too small for the curve).
    static int SizeOfRadius(double radius, double maxRadius, int fallback);

    CLabel m_sizeLabel;
    CSlider m_sizeSlider;
    CValueEdit m_sizeEdit;
    CLabel m_opacityLabel;
    CSlider m_opacitySlider;
    CValueEdit m_opacityEdit;
    CSplitLine m_separator;
    IMGWND_TOOL::CBlemishTool* m_tool = nullptr;
    // Set while the sliders follow a tool notification, so they write nothing back.
    std::int32_t m_updating = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnToolNotify(int code);
    void OnCancel();
    void OnScroll(UINT code, HWND slider);
    void OnEditNotify(HWND edit, UINT code);
    // The tool's view when the tool is attached.
    CImageWnd* View() const { return m_tool ? m_tool->m_owner : nullptr; }
};

} // namespace CVCTRL
