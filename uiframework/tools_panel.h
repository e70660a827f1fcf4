// The tool strip at the top of a retouch step page: rows of 32-px tool icons. A click on a
// command-only tool sends its command to the main window; a tool with a sub-panel is checked
// and its sub-panel opens inside the strip under the icons, and unchecking it (or the
// sub-panel's close request) closes it again and sends the command once more, so the
// application turns a tool on and off with one command. At most one tool is checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imageprocess/d2d_renderer.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/fixed_height_panel.h"
#include "uiframework/split_line.h"
#include "uiframework/sub_panel.h"

namespace CVCTRL {

class CToolsPanel : public CFixedHeightPanel {
public:
    struct tagTOOL {
        CDpiAwareImage* image = nullptr;    // not owned
        CDpiAwareImage* hotImage = nullptr; // not owned; drawn when hot or checked
        std::string toolTipText;
        std::uint16_t command = 0;
        CSubPanel* panel = nullptr; // not owned; null for a command-only tool
        std::int32_t checked = 0;
        RECT rect{};
        std::int32_t row = 0;
    };

    CToolsPanel();
    ~CToolsPanel() override;

    // Appends a tool to row 0; the new number of tools, or -1 without both images.
    std::int64_t AddTool(CDpiAwareImage* image, CDpiAwareImage* hotImage, std::uint16_t command, CSubPanel* panel,
                         const std::string& toolTipText);
    // The command of the first checked tool, or 0.
    std::uint16_t GetCheckedCommand() const;
    // Checks or unchecks the tool (another checked tool is unchecked first), showing or hiding
    // its sub-panel; with notify, each change sends the tool's command to the main window.
    void SetToolCheck(std::int64_t index, bool check, bool notify);
    // Shows the sub-panel under the rows (made on first showing) or hides it, and takes the
    // strip's new height.
    void ShowToolPanel(CSubPanel* panel, bool show);
    // The icon rectangles of every row.
    void LayoutTools();

    int GetHeight(const UI_METRICS* metrics) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnDestroyWnd() override;
    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    std::int32_t rowCount = 1;
    std::vector<RECT> rows;
    std::vector<tagTOOL> tools;
    std::int64_t checkedIndex = -1;
    std::int64_t hotIndex = -1;
    CSplitLine splitLine;
    CSubPanel* shownPanel = nullptr; // not owned
    ImageProcess::D2D::WICBitmapRenderer iconRenderer;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Unchecks the tool, hides its sub-panel and sends its command: what closing a tool means.
    void CloseTool(std::int64_t index);
    void SendToolCommand(std::uint16_t command);
    std::int64_t ToolAt(POINT point) const;
    void DrawIcon(platform::gfx::RenderTarget* dc, const CDpiAwareImage* image, const RECT& rect,
                  const UI_METRICS* metrics);
};

} // namespace CVCTRL
